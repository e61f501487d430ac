// The templates of the Download Files dialog (106) and the calibration
// wizard (204), built by the toolkit and driven by their real logic: the
// controls by id, the file list's columns and cells, the progress bar at
// rest, the wizard picture drawn stretched into its frame and each page's
// controls laid out over it.
#include "UiTestApp.h"
#include "admin/CalibrationDialog.h"
#include "admin/CommandSlot.h"
#include "admin/DownloadDialog.h"
#include "admin/ui/WizardPicture.h"
#include "base/Clock.h"
#include "base/DiagnosticLog.h"
#include "base/MessageCatalog.h"
#include "base/Ports.h"
#include "frame/ui/DialogRunner.h"
#include "link/LinkContext.h"
#include "support/QueuedPrompts.h"
#include "support/SimProcess.h"
#include "support/SpoolerDouble.h"

#include <fstream>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

namespace kestrel {
namespace {

class NoPrinters final : public IPrinterList
{
public:
    std::vector<PrinterInfo> EnumPrinters() override { return {}; }
};

class IdleSlot final : public ICommandSlot
{
public:
    bool SendCommandText(std::string) override { return true; }
    bool CommandSendPending() const override { return false; }
    std::uint16_t LastCommandResult() const override { return 0; }
};

template <typename T> T* Find(QWidget& dialog, int id)
{
    return dialog.findChild<T*>(QString::number(id));
}

// A dialog built from its template with the logic's view attached and
// opened, as the runner does before its modal loop.
struct Opened
{
    Opened(IDialogLogic& logic)
        : logic(logic), dialog(*FindDialogTemplate(logic.TemplateId()), logic, nullptr,
                               TemplateCustomControls(logic.TemplateId()))
    {
        logic.AttachView(&dialog.Controls());
        logic.OnInitDialog(dialog.Controls());
    }
    ~Opened() { logic.AttachView(nullptr); }
    IDialogLogic& logic;
    CTemplateDialog dialog;
};

TEST(DownloadTemplate, FileListColumnsButtonsAndProgressBar)
{
    test::UiApp();
    CMessageCatalog catalog;
    ASSERT_TRUE(catalog.LoadFile(KESTREL_CATALOG_PATH));
    ManualClock clock;
    DiagnosticLog log(clock, "");
    CLinkContext link(clock, log);
    link.Pump().SetServerName("tq80hall");
    QueuedPrompts prompts;
    NoPrinters printers;
    test::SpoolerDouble spooler;
    const ConsoleDateTimeFormats formats = BuildDateTimeFormats(LocaleDateTimeInfo{});
    CDownloadDialog logic(link, prompts, printers, spooler, catalog, formats, clock, "");
    Opened opened(logic);
    QDialog& dialog = opened.dialog;

    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Download Files for Printing"));
    auto* list = Find<QTreeWidget>(dialog, kIdDownloadList);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->columnCount(), 2);
    EXPECT_EQ(list->headerItem()->text(0), QString::fromStdString(CatalogText(catalog, kSecFiles, 11)));
    EXPECT_EQ(list->headerItem()->text(1), QString::fromStdString(CatalogText(catalog, kSecFiles, 12)));
    EXPECT_EQ(list->columnWidth(0), 455);
    EXPECT_EQ(list->columnWidth(1), 120);
    EXPECT_TRUE(list->headerItem()->textAlignment(1) & Qt::AlignHCenter);
    // Both columns fit in the list as the template places it.
    EXPECT_GE(list->width(), 455 + 120);

    auto* select = Find<QPushButton>(dialog, kIdDownloadSelect);
    auto* start = Find<QPushButton>(dialog, kIdDownloadStart);
    auto* close = Find<QPushButton>(dialog, kIdCancel);
    ASSERT_TRUE(select && start && close);
    EXPECT_TRUE(select->isEnabled());
    EXPECT_FALSE(start->isEnabled());
    EXPECT_EQ(close->text(), QStringLiteral("Close"));
    auto* spooling = Find<QLabel>(dialog, kIdDownloadSpooling);
    ASSERT_NE(spooling, nullptr);
    EXPECT_TRUE(spooling->text().isEmpty());
    auto* bar = Find<QProgressBar>(dialog, kIdDownloadProgress);
    ASSERT_NE(bar, nullptr);
    // At rest the bar is empty, not the busy animation of an empty range.
    EXPECT_LT(bar->minimum(), bar->maximum());
    EXPECT_EQ(bar->value(), 0);

    // A selected file: its path and size in their cells, the size centred.
    test::TempDir dir;
    const std::string path = dir.Path() + "/report.ps";
    std::ofstream(path) << std::string(1234, 'x');
    prompts.setNextOpenFiles({path});
    select->click();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QString::fromStdString(path));
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("1234"));
    EXPECT_TRUE(list->topLevelItem(0)->textAlignment(1) & Qt::AlignHCenter);
    EXPECT_TRUE(start->isEnabled());
}

class WizardTemplate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::UiApp();
        ASSERT_TRUE(mCatalog.LoadFile(KESTREL_CATALOG_PATH));
        ASSERT_TRUE(mMedia.LoadFetched("%%BeginData:"));
        mLink.SetConnected(true);
    }
    CMessageCatalog mCatalog;
    ManualClock mClock;
    DiagnosticLog mLog{mClock, ""};
    CLinkContext mLink{mClock, mLog};
    CMediaLists mMedia;
    IdleSlot mSlot;
    std::vector<PaperSource> mSources{{1, 4, true, "Tray 1", "A4"}};
};

TEST_F(WizardTemplate, PictureFillsTheFrameStretched)
{
    std::int32_t mode = CCalibrationWizard::kCalibratePrinter;
    CCalibrationDialog logic(mCatalog, mLog, mLink, mSlot, mode, mMedia, mSources);
    Opened opened(logic);
    QDialog& dialog = opened.dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Tintwise"));
    auto* picture = Find<CWizardPicture>(dialog, kIdWizardPicture);
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(picture->Picture().IsLoaded());
    EXPECT_EQ(picture->Picture().Info().width, 280);
    EXPECT_EQ(picture->Picture().Info().height, 182);
    EXPECT_EQ(picture->geometry(), dialog.rect());

    // Drawn stretched by whole pixels: a point of the frame shows the
    // picture's pixel at the same place in proportion.
    const QImage shot = picture->grab().toImage();
    const QImage& source = picture->Picture().Image();
    for (const QPoint at : {QPoint(3, 3), QPoint(shot.width() - 4, 3), QPoint(3, shot.height() - 4)}) {
        const QPoint from(at.x() * source.width() / shot.width(), at.y() * source.height() / shot.height());
        const QRgb want = source.pixel(from), got = shot.pixel(at);
        EXPECT_LE(std::abs(qRed(want) - qRed(got)) + std::abs(qGreen(want) - qGreen(got)) +
                      std::abs(qBlue(want) - qBlue(got)),
                  12)
            << at.x() << "," << at.y();
    }
}

TEST_F(WizardTemplate, EveryPageLaysItsControlsOutInsideThePicture)
{
    for (int mode : {979, 980, 985, 986, 0}) {
        SCOPED_TRACE(mode);
        std::int32_t shared = mode;
        CCalibrationDialog logic(mCatalog, mLog, mLink, mSlot, shared, mMedia, mSources);
        Opened opened(logic);
        QDialog& dialog = opened.dialog;
        const QRect frame = Find<QWidget>(dialog, kIdWizardPicture)->geometry();
        int shown = 0;
        for (int id : {kIdWizardPageText, kIdWizardPaperLabel, kIdWizardPaperList, kIdWizardMediaList,
                       kIdWizardBack, kIdWizardNext, kIdOk, kIdCancel}) {
            QWidget* w = Find<QWidget>(dialog, id);
            ASSERT_NE(w, nullptr) << id;
            if (w->isHidden())
                continue;
            ++shown;
            EXPECT_TRUE(frame.contains(w->geometry())) << id;
            if (auto* button = qobject_cast<QPushButton*>(w)) {
                EXPECT_GE(button->width(),
                          button->fontMetrics().horizontalAdvance(button->text().remove('&')))
                    << id << " " << button->text().toStdString();
            }
            // A drop-down list keeps the height of its box.
            if (auto* combo = qobject_cast<QComboBox*>(w)) {
                EXPECT_EQ(combo->height(), combo->sizeHint().height());
            }
        }
        EXPECT_FALSE(Find<QWidget>(dialog, kIdWizardNext)->isVisibleTo(&dialog));
        EXPECT_GE(shown, 2);
    }
}

} // namespace
} // namespace kestrel
