// The Download Files for Printing dialog on the fake view: what it opens
// with, the file selection and its limits, the printer choice when none is
// known (and when it is cancelled), the progress bar as blocks go out, the
// file that cannot be opened, and closing while a file is being copied.
#include "admin/DownloadDialog.h"
#include "base/CatalogEntries.h"
#include "base/Clock.h"
#include "base/DiagnosticLog.h"
#include "base/MessageCatalog.h"
#include "base/Ports.h"
#include "link/LinkContext.h"
#include "support/FakeDialogView.h"
#include "support/QueuedPrompts.h"
#include "support/SimProcess.h"
#include "support/SpoolerDouble.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace kestrel {
namespace {

using test::SpoolerDouble;
using Kind = QueuedPrompts::Kind;

class Printers final : public IPrinterList
{
public:
    std::vector<PrinterInfo> EnumPrinters() override { return printers; }
    std::vector<PrinterInfo> printers{{"tq80hall", "\\\\tq80\\9100", "Tq80"}, {"office", "", "Laser"}};
};

class DownloadDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mCatalog.LoadFile(KESTREL_CATALOG_PATH));
        LocaleDateTimeInfo locale;
        locale.shortDatePattern = "yyyy-MM-dd";
        locale.timePattern = "HH:mm:ss";
        mFormats = BuildDateTimeFormats(locale);
        mLink.Pump().SetServerName("tq80hall");
        // One block per tick, so each tick moves the bar by one step.
        mDialog.Download().SetStepLimits(1, 1);
        mView.Open();
    }

    std::string File(const std::string& name, std::size_t size)
    {
        const std::string path = mDir.Path() + "/" + name;
        std::ofstream(path, std::ios::binary) << std::string(size, 'x');
        return path;
    }
    std::string Text(const CatalogEntry& e) const { return CatalogText(mCatalog, e.section, e.entry); }
    void Select(std::vector<std::string> files)
    {
        mPrompts.setNextOpenFiles(std::move(files));
        mView.Click(kIdDownloadSelect);
    }
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (const auto& item : mView.At(kIdDownloadList).items)
            rows.push_back(item.text);
        return rows;
    }
    // Ticks until the dialog is idle again (bounded).
    void RunToIdle()
    {
        for (int i = 0; i < 1000 && mDialog.Download().GetListState() != CFileDownload::ListState::Idle; ++i)
            mDialog.DeliverTick();
        ASSERT_EQ(mDialog.Download().GetListState(), CFileDownload::ListState::Idle);
    }
    bool Enabled(int id) { return mView.At(id).enabled; }

    test::TempDir mDir;
    CMessageCatalog mCatalog;
    ConsoleDateTimeFormats mFormats;
    ManualClock mClock;
    DiagnosticLog mLog{mClock};
    CLinkContext mLink{mClock, mLog};
    QueuedPrompts mPrompts;
    Printers mPrinters;
    SpoolerDouble mSpooler;
    CDownloadDialog mDialog{mLink, mPrompts, mPrinters, mSpooler, mCatalog, mFormats, mClock, "Ines Quill"};
    FakeDialogView mView{&mDialog};
};

TEST_F(DownloadDialog, OpensEmptyWithItsTwoColumns)
{
    const auto& columns = mView.At(kIdDownloadList).columns;
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].title, Text(kFilesColFile));
    EXPECT_EQ(columns[0].width, 455);
    EXPECT_EQ(columns[0].align, ListAlign::Left);
    EXPECT_EQ(columns[1].title, Text(kFilesColSize));
    EXPECT_EQ(columns[1].width, 120);
    EXPECT_EQ(columns[1].align, ListAlign::Centre);
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(mView.At(kIdDownloadSpooling).text, "");
    EXPECT_EQ(mView.At(kIdDownloadProgress).position, 0);
    EXPECT_TRUE(Enabled(kIdDownloadSelect));
    EXPECT_FALSE(Enabled(kIdDownloadStart));
}

TEST_F(DownloadDialog, SelectionTakesEachFileOnceAndAtMost128)
{
    // A cancelled choice changes nothing.
    mPrompts.setNextOpenFiles({});
    mView.Click(kIdDownloadSelect);
    EXPECT_TRUE(Rows().empty());
    EXPECT_FALSE(Enabled(kIdDownloadStart));
    const OpenFilesChoice& offered = mPrompts.lastOpenChoice();
    EXPECT_EQ(offered.title, Text(kFilesOpenTitle));
    EXPECT_EQ(offered.filter, "PostScript files (*.ps);;Encapsulated PostScript files (*.eps);;"
                              "Print files (*.prn);;All files (*)");

    const std::string a = File("a.ps", 10), b = File("b.ps", 2000);
    Select({a, b, a});
    EXPECT_EQ(Rows(), (std::vector<std::string>{b + "\t2000", a + "\t10"}));
    EXPECT_TRUE(Enabled(kIdDownloadStart));
    EXPECT_TRUE(mPrompts.messages().empty());

    // 130 names: the first 128 are taken (two of them listed already), and
    // the message ending in the limit comes once.
    std::vector<std::string> many{a, b};
    for (int i = 0; i < 128; ++i)
        many.push_back(mDir.Path() + "/n" + std::to_string(i) + ".ps");
    Select(many);
    EXPECT_EQ(Rows().size(), 128u);
    EXPECT_EQ(Rows().front(), mDir.Path() + "/n125.ps\t0");
    ASSERT_EQ(mPrompts.messages().size(), 1u);
    EXPECT_EQ(mPrompts.messages()[0], Text(kFilesTooMany) + "\n128");
    // The open dialog comes back in the folder of the last selection.
    mPrompts.setNextOpenFiles({});
    mView.Click(kIdDownloadSelect);
    EXPECT_EQ(mPrompts.lastOpenChoice().folder, mDir.Path());
}

TEST(DownloadOpenFilter, PairsBecomeQtFilters)
{
    EXPECT_EQ(CDownloadDialog::OpenFilter("Text|*.txt;*.log|All|*.*|"), "Text (*.txt *.log);;All (*.*)");
    EXPECT_EQ(CDownloadDialog::OpenFilter("Lonely description"), "");
    EXPECT_EQ(CDownloadDialog::OpenFilter("Empty||PS|*.ps"), "PS (*.ps)");
    EXPECT_EQ(CDownloadDialog::OpenFilter(""), "");
}

TEST_F(DownloadDialog, ProgressBarOfA100000ByteFileFillsAfterThirteenBlocks)
{
    const std::string big = File("big.ps", 100000);
    Select({big});
    mView.Click(kIdDownloadStart);
    EXPECT_FALSE(Enabled(kIdDownloadSelect));
    EXPECT_FALSE(Enabled(kIdDownloadStart));

    mDialog.DeliverTick(); // starts the file (its header) and copies the first block
    EXPECT_EQ(mView.At(kIdDownloadSpooling).text, big);
    EXPECT_EQ(mView.At(kIdDownloadProgress).lower, 0);
    EXPECT_EQ(mView.At(kIdDownloadProgress).upper, 390);
    std::vector<int> positions{mView.At(kIdDownloadProgress).position};
    while (positions.size() < 13) {
        mDialog.DeliverTick();
        positions.push_back(mView.At(kIdDownloadProgress).position);
    }
    EXPECT_EQ(positions, (std::vector<int>{32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 390}));

    RunToIdle();
    ASSERT_EQ(mSpooler.jobs.size(), 1u);
    EXPECT_TRUE(mSpooler.jobs[0].finished);
    EXPECT_EQ(mSpooler.jobs[0].printer, "tq80hall");
    EXPECT_EQ(mSpooler.jobs[0].title, "big.ps");
    EXPECT_EQ(mView.At(kIdDownloadProgress).position, 0);
    EXPECT_EQ(mView.At(kIdDownloadSpooling).text, "");
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(Enabled(kIdDownloadSelect));
    EXPECT_FALSE(Enabled(kIdDownloadStart));
    EXPECT_TRUE(mPrompts.messages().empty());
}

TEST_F(DownloadDialog, FileThatCannotBeOpenedLeavesTheListAndTheNextIsSent)
{
    const std::string gone = File("gone.ps", 100), kept = File("kept.ps", 100);
    Select({kept, gone}); // gone.ps is the top row and goes first
    std::filesystem::remove(gone);
    mView.Click(kIdDownloadStart);
    RunToIdle();
    ASSERT_EQ(mPrompts.messages().size(), 1u);
    EXPECT_EQ(mPrompts.messages()[0], Text(kFilesOpenFailed) + "\n2");
    ASSERT_EQ(mSpooler.jobs.size(), 1u);
    EXPECT_EQ(mSpooler.jobs[0].title, "kept.ps");
    EXPECT_TRUE(mSpooler.jobs[0].finished);
    EXPECT_TRUE(Rows().empty());
}

TEST_F(DownloadDialog, WithoutAPrinterTheChoiceComesFirst)
{
    mLink.Pump().SetServerName("");
    Select({File("a.ps", 100)});

    // Cancelled: nothing is sent and both buttons stay as they were.
    mPrompts.setNextPrinter(std::nullopt);
    mView.Click(kIdDownloadStart);
    ASSERT_EQ(mPrompts.shown().size(), 3u); // the open choice, the message, the printer choice
    EXPECT_EQ(mPrompts.shown()[1].kind, Kind::Message);
    EXPECT_EQ(mPrompts.shown()[1].text, Text(kFilesNoPrinter));
    EXPECT_EQ(mPrompts.shown()[2].kind, Kind::PrinterChoice);
    EXPECT_EQ(mPrompts.shown()[2].text, Text(kFilesChoosePrinterHeading));
    EXPECT_EQ(mPrompts.lastPrinters(), (std::vector<std::string>{"tq80hall", "office"}));
    for (int i = 0; i < 5; ++i)
        mDialog.DeliverTick();
    EXPECT_TRUE(mSpooler.jobs.empty());
    EXPECT_TRUE(Enabled(kIdDownloadSelect));
    EXPECT_TRUE(Enabled(kIdDownloadStart));
    EXPECT_EQ(Rows().size(), 1u);
    EXPECT_EQ(mLink.Pump().ServerName(), "");

    // Chosen: it becomes the server display name and the file goes to it.
    mPrompts.setNextPrinter("office");
    mView.Click(kIdDownloadStart);
    EXPECT_EQ(mLink.Pump().ServerName(), "office");
    RunToIdle();
    ASSERT_EQ(mSpooler.jobs.size(), 1u);
    EXPECT_EQ(mSpooler.jobs[0].printer, "office");
    EXPECT_TRUE(mSpooler.jobs[0].finished);
}

TEST_F(DownloadDialog, ClosingWhileCopyingAsksFirst)
{
    // Idle: Close closes at once.
    {
        FakeDialogView idle(&mDialog);
        idle.Open();
        idle.Click(kIdCancel);
        EXPECT_EQ(idle.Result(), kIdCancel);
        EXPECT_TRUE(mPrompts.shown().empty());
        mView.Open();
    }

    Select({File("first.ps", 100000), File("second.ps", 100000)});
    mView.Click(kIdDownloadStart);
    mDialog.DeliverTick();
    mDialog.DeliverTick();
    ASSERT_EQ(mSpooler.jobs.size(), 1u);

    // No: the dialog stays open and the copying goes on.
    mPrompts.setNextAnswer(kAnswerNo);
    mView.Click(kIdCancel);
    EXPECT_FALSE(mView.Ended());
    ASSERT_EQ(mPrompts.shown().back().kind, Kind::YesNo);
    EXPECT_EQ(mPrompts.shown().back().text, Text(kFilesConfirmStop));
    const int before = mView.At(kIdDownloadProgress).position;
    mDialog.DeliverTick();
    EXPECT_GT(mView.At(kIdDownloadProgress).position, before);

    // Yes: the job under way is dropped, the rest is not sent, and the
    // dialog closes with its controls back at rest.
    mPrompts.setNextAnswer(kAnswerYes);
    mView.Click(kIdCancel);
    EXPECT_EQ(mView.Result(), kIdCancel);
    ASSERT_EQ(mSpooler.jobs.size(), 1u);
    EXPECT_TRUE(mSpooler.jobs[0].cancelled);
    EXPECT_FALSE(mSpooler.jobs[0].finished);
    EXPECT_EQ(mView.At(kIdDownloadSpooling).text, "");
    EXPECT_EQ(mView.At(kIdDownloadProgress).position, 0);
    EXPECT_TRUE(Enabled(kIdDownloadSelect));
    EXPECT_TRUE(Enabled(kIdDownloadStart));
}

TEST_F(DownloadDialog, TroubleWhileCopyingIsShownAndAnswered)
{
    // A folder opens but cannot be read: the question comes on each try;
    // Yes reads the block again, No ends the job with what was read.
    const std::string folder = mDir.Path() + "/folder.ps";
    std::filesystem::create_directory(folder);
    Select({folder});
    mPrompts.setNextAnswer(kAnswerYes);
    mPrompts.setNextAnswer(kAnswerNo);
    mView.Click(kIdDownloadStart);
    RunToIdle();
    std::vector<std::string> questions;
    for (const auto& shown : mPrompts.shown())
        if (shown.kind == Kind::YesNo)
            questions.push_back(shown.text);
    EXPECT_EQ(questions, (std::vector<std::string>(2, Text(kFilesReadFailed))));
    ASSERT_EQ(mSpooler.jobs.size(), 1u);
    EXPECT_TRUE(mSpooler.jobs[0].finished);
    // The header and nothing unread.
    const std::string& data = mSpooler.jobs[0].data;
    EXPECT_NE(data.find("%%Title: folder.ps\n"), std::string::npos);
    EXPECT_TRUE(data.ends_with("%%EndComments\n")) << data;

    // The spooler refuses a block: the job is dropped, the user is told,
    // and the next file still goes.
    mPrompts.clear();
    mSpooler = SpoolerDouble{};
    mSpooler.failWriteAt = 2; // the first file's first block (after its header)
    Select({File("second.ps", 100), File("first.ps", 100)});
    mView.Click(kIdDownloadStart);
    RunToIdle();
    ASSERT_EQ(mPrompts.messages().size(), 1u);
    EXPECT_EQ(mPrompts.messages()[0].rfind(Text(kFilesSpoolerFailed), 0), 0u);
    ASSERT_EQ(mSpooler.jobs.size(), 2u);
    EXPECT_TRUE(mSpooler.jobs[0].cancelled);
    EXPECT_TRUE(mSpooler.jobs[1].finished);
}

} // namespace
} // namespace kestrel
