// The copier status page's widget bound to its core page: a grab of the
// page shows the copier picture 1:1 centred in the picture frame (1038) with
// the warning signal centred on it, or the pause bars with the pause overlay
// at the picture's corner, pixel for pixel as the bitmaps hold them (beneath
// the group box around them, which the style may shade); the texts and bars
// reach their controls; Pause and Resume come back to the page; and a
// refresh repaints only what changed (nothing at all when nothing did, the
// picture frame and the state line when the copier jams).
#include "UiTestApp.h"
#include "base/DialogIds.h"
#include "base/MessageCatalog.h"
#include "base/Ports.h"
#include "support/StatusReplies.h"
#include "views/CopierStatus.h"
#include "views/JobListPage.h"
#include "base/PictureIds.h"
#include "views/StatusPage.h"
#include "views/ui/MainSheet.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPaintEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRegion>

namespace kestrel {
namespace {

using test::Reply;
using test::ReplyValues;

class Host final : public IStatusPageHost
{
public:
    [[nodiscard]] bool IsConnected() const override { return true; }
    [[nodiscard]] std::int32_t AccessLevel() const override { return 0; }
    [[nodiscard]] bool HasRight(std::string_view) const override { return true; }
    [[nodiscard]] bool BeepOnError() const override { return false; }
    [[nodiscard]] const CCopierStatus* CopierStatus() const override { return status; }
    [[nodiscard]] IAlert* Alert() override { return nullptr; }
    const CCopierStatus* status = nullptr;
};

class Requests final : public IJobActionRequests
{
public:
    bool RequestPause() override { return !std::exchange(pause, true); }
    bool RequestResume() override { return !std::exchange(resume, true); }
    void StepRequests() override {}
    [[nodiscard]] bool PauseResumeAllowed() const override { return true; }
    bool pause = false;
    bool resume = false;
};

// Collects the regions the page is asked to paint.
class PaintSpy final : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    QRegion painted;
};

// A bitmap of the resources as ARGB, with the signal list's mask colour
// made transparent.
QImage Bitmap(int id)
{
    return QImage(QStringLiteral(":/kestrel/pictures/%1.bmp").arg(id)).convertToFormat(QImage::Format_ARGB32);
}

QImage SignalCell(int index)
{
    QImage cell = Bitmap(kBmpSignals).copy(index * kSignalImageSize, 0, kSignalImageSize, kSignalImageSize);
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x)
            if ((cell.pixel(x, y) & 0xFFFFFF) == kSignalMaskRgb)
                cell.setPixel(x, y, 0);
    return cell;
}

// The picture as the page must show it: the copier 1:1, the images laid
// over it where they are not transparent.
struct Overlay
{
    QImage image;
    QPoint at; // relative to the picture's corner
};
QImage Expected(int picture, const std::vector<Overlay>& overlays)
{
    QImage out = Bitmap(picture);
    for (const Overlay& o : overlays)
        for (int y = 0; y < o.image.height(); ++y)
            for (int x = 0; x < o.image.width(); ++x)
                if (qAlpha(o.image.pixel(x, y)) != 0)
                    out.setPixel(o.at.x() + x, o.at.y() + y, o.image.pixel(x, y));
    return out;
}

int Mismatches(const QImage& shot, QPoint corner, const QImage& expected)
{
    int wrong = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if ((shot.pixel(corner.x() + x, corner.y() + y) | 0xFF000000) !=
                (expected.pixel(x, y) | 0xFF000000))
                ++wrong;
    return wrong;
}

class StatusPageWidget : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(catalog.LoadFile(KESTREL_CATALOG_PATH));
        host.status = &status;
        page.SetPauseRequests(&requests);
        widget.Bind(&page);
        widget.show();
        QCoreApplication::processEvents();
    }
    void TearDown() override { widget.Bind(nullptr); }

    void Show(std::uint32_t stateWord, std::uint32_t pause = 0)
    {
        ReplyValues v;
        v.copierType = 2;
        v.stateWord = stateWord;
        v.pause = pause;
        v.storageTotal = 4000000;
        v.storageFree = 3000000;
        v.trays = {{12, 4, 1}};
        const std::string r = Reply(v);
        ASSERT_TRUE(status.Parse(reinterpret_cast<const unsigned char*>(r.data()), r.size(), jobs, {}));
        page.OnceASecond(false);
    }
    // Where a 128 x 128 picture sits centred in the frame.
    QPoint PictureCorner() const
    {
        const QRect f = widget.PictureFrame();
        return {f.x() + f.width() / 2 - 64, f.y() + f.height() / 2 - 64};
    }
    // The page as painted, without the group box around the picture, whose
    // style shades what lies beneath it.
    QImage Grab()
    {
        QList<QGroupBox*> groups = widget.findChildren<QGroupBox*>();
        for (QGroupBox* g : groups)
            if (g->geometry().contains(widget.PictureFrame()))
                g->hide();
        QImage shot = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        for (QGroupBox* g : groups)
            g->show();
        return shot;
    }
    template <typename T> T* Control(int id) { return widget.findChild<T*>(QString::number(id)); }

    QApplication& qapp = test::UiApp(); // before any widget
    CMessageCatalog catalog;
    test::StubJobLookup jobs;
    CCopierStatus status{catalog};
    Host host;
    Requests requests;
    CStatusPage page{catalog, host};
    CMyPropertyPage1 widget;
};

TEST_F(StatusPageWidget, TheCopierAndTheWarningSignalAreDrawnCentredInThePictureFrame)
{
    const QRect frame = widget.PictureFrame();
    ASSERT_GE(frame.width(), 128);
    ASSERT_GE(frame.height(), 128);

    // Before any status: the unknown-copier emblem, no signal.
    EXPECT_EQ(Mismatches(Grab(), PictureCorner(), Expected(kBmpUnknownCopier, {})), 0);

    Show(0x3300); // paper jam
    EXPECT_EQ(widget.Picture().Resource(), kBmpBrisaCL50);
    const QPoint centred(64 - kSignalImageSize / 2, 64 - kSignalImageSize / 2);
    const QImage shot = Grab();
    EXPECT_EQ(
        Mismatches(shot, PictureCorner(), Expected(kBmpBrisaCL50, {{SignalCell(kSignalWarning), centred}})),
        0);
    // The warning triangle really is there: its red edge at the centre line.
    bool red = false;
    for (int x = 0; x < kSignalImageSize && !red; ++x) {
        const QRgb p = shot.pixel(PictureCorner().x() + centred.x() + x, PictureCorner().y() + 64 + 10);
        red = qRed(p) > 180 && qGreen(p) < 80 && qBlue(p) < 80;
    }
    EXPECT_TRUE(red);
    // Outside the frame the page is the page: nothing of the picture.
    EXPECT_EQ(shot.pixel(frame.left() - 2, frame.center().y()),
              shot.pixel(frame.left() - 3, frame.center().y()));

    ASSERT_NE(Control<QLabel>(kIdStatusStateLine), nullptr);
    EXPECT_EQ(Control<QLabel>(kIdStatusStateLine)->text(), QStringLiteral("Ready, Paper jam"));
    EXPECT_EQ(Control<QLabel>(kIdStatusStorageText)->text(), QStringLiteral("1,000,000 / 4,000,000"));
    EXPECT_EQ(Control<QProgressBar>(kIdStatusStorageBar)->maximum(), 15625);
    EXPECT_EQ(Control<QProgressBar>(kIdStatusStorageBar)->value(), 3906);
    // The second storage is 0 of 0: an empty bar, not Qt's busy indicator.
    EXPECT_GT(Control<QProgressBar>(kIdStatusSecondStorageBar)->maximum(), 0);
}

TEST_F(StatusPageWidget, PausedShowsThePauseBarsAndTheOverlayAtThePictureCorner)
{
    Show(0x3E00, 8);
    const QPoint centred(64 - kSignalImageSize / 2, 64 - kSignalImageSize / 2);
    EXPECT_EQ(Mismatches(Grab(), PictureCorner(),
                         Expected(kBmpBrisaCL50, {{SignalCell(kSignalPause), centred},
                                                  {SignalCell(kSignalPause), QPoint(0, 0)}})),
              0);
}

TEST_F(StatusPageWidget, PauseAndResumeComeBackToThePage)
{
    page.FrameStep();
    auto* pause = Control<QPushButton>(kIdStatusPause);
    auto* resume = Control<QPushButton>(kIdStatusResume);
    ASSERT_NE(pause, nullptr);
    ASSERT_NE(resume, nullptr);
    EXPECT_TRUE(pause->isEnabled());
    pause->click();
    EXPECT_TRUE(requests.pause);
    EXPECT_TRUE(resume->hasFocus());
    resume->click();
    EXPECT_TRUE(requests.resume);
    EXPECT_TRUE(pause->hasFocus());
}

TEST_F(StatusPageWidget, ARefreshRepaintsOnlyWhatChanged)
{
    Show(0x0000);
    QCoreApplication::processEvents();
    PaintSpy spy;
    widget.installEventFilter(&spy);

    Show(0x0000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(spy.painted.isEmpty()) << "an unchanged second paints nothing";

    Show(0x3300);
    QCoreApplication::processEvents();
    widget.removeEventFilter(&spy);
    const QRect frame = widget.PictureFrame();
    EXPECT_TRUE(spy.painted.contains(frame.center()));
    const QRegion allowed = QRegion(frame) + Control<QLabel>(kIdStatusStateLine)->geometry();
    EXPECT_TRUE((spy.painted - allowed).isEmpty()) << "only the picture frame and the state line";
    EXPECT_FALSE(spy.painted.intersects(Control<QPushButton>(kIdStatusPause)->geometry()));
}

} // namespace
} // namespace kestrel
