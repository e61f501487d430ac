// The download of files for printing, driven through a spooler double: the
// file list's limits, the job header, the progress arithmetic, the order and
// bytes of the jobs, every failure's message, and files that change while
// they are sent.
#include "admin/FileDownload.h"
#include "base/CatalogEntries.h"
#include "base/Clock.h"
#include "base/MessageCatalog.h"
#include "support/SimProcess.h"
#include "support/SpoolerDouble.h"
#include "zone_scope.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using Kind = DownloadNotice::Kind;
using test::SpoolerDouble;

// The tests here share one engine that writes into a spooler double, with the clock, time zone and
// date patterns fixed so that a job's bytes can be compared exactly. Tests that need a clean list
// or a fresh spooler build a second engine from the same catalog, formats and clock.
class Download : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, since every expected message is
        // read from this catalog.
        ASSERT_TRUE(mCatalog.LoadFile(KESTREL_CATALOG_PATH));
        LocaleDateTimeInfo locale;
        locale.shortDatePattern = "M/d/yy";
        locale.timePattern = "h:mm:ss tt";
        locale.amMarker = "AM";
        locale.pmMarker = "PM";
        mFormats = BuildDateTimeFormats(locale);
        // With a printer already set, Start gets past its printer check; the test for a missing
        // printer clears the name again.
        mEngine.SetPrinter("tq80hall");
    }
    // Writes a file of exactly the given size and returns its path; a name used before is
    // overwritten. Without a fill character byte i is i * 31 + 7 cut to eight bits: 7, 38, 69 and
    // so on. As 31 is odd, all 256 values turn up, among them zero, carriage return and newline,
    // so a copy that altered such bytes would show.
    std::string File(const std::string& name, std::size_t size, char fill = 0)
    {
        std::string path = mDir.Path() + "/" + name;
        std::string bytes(size, fill);
        for (std::size_t i = 0; fill == 0 && i < size; ++i)
            bytes[i] = static_cast<char>(i * 31 + 7);
        // The temporary stream is flushed and closed at the end of this statement, so the whole
        // size is on disk before the path is handed out.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Reads the file back as raw bytes; one that cannot be opened gives an empty string.
    static std::string Content(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The expected header is spelled out instead of being built with BuildJobHeader, so a mistake
    // there cannot hide itself. Its length also serves the tests to tell where the file's own
    // bytes begin in a job.
    std::string Header(const std::string& documentName) const
    {
        // The shipped template, filled in by hand: 1700000000 is 14 November 2023.
        return "%!PS-Adobe-3.0\n%%Title: " + documentName +
               "\n%%CreationDate: 11/14/23\n%%For: Ines Quill\n%%EndComments\n";
    }
    // Expected messages come from the same catalog the engine uses, so rewording an entry does not
    // break a test.
    std::string Text(const CatalogEntry& e) const { return CatalogText(mCatalog, e.section, e.entry); }

    // Steps until both machines are idle again (bounded); every notice in order.
    std::vector<DownloadNotice> Run(int maxSteps = 10000)
    {
        std::vector<DownloadNotice> all;
        for (int i = 0; i < maxSteps && mEngine.GetListState() != CFileDownload::ListState::Idle; ++i) {
            // False means that no status exchange is outstanding, so the engine may go ahead.
            auto n = mEngine.Step(false);
            all.insert(all.end(), n.begin(), n.end());
        }
        // The loop also ends when the steps run out, for example when a question still waits for
        // its answer; this turns that into a failure instead of a hang.
        EXPECT_EQ(mEngine.GetListState(), CFileDownload::ListState::Idle);
        return all;
    }

    test::TempDir mDir;
    CMessageCatalog mCatalog;
    ConsoleDateTimeFormats mFormats;
    ManualClock mClock{1000, 1000, 1700000000};
    SpoolerDouble mSpooler;
    // The engine is handed the spooler, catalog, formats and clock declared above it. Members are
    // built in the order of declaration, so it has to stay below them.
    CFileDownload mEngine{mSpooler, mCatalog, mFormats, mClock, "Ines Quill"};
    // The clock stands at 22:13:20 UTC on 14 November, so a zone two hours east would already
    // print the 15th. The zone is set before SetUp and the test body run.
    test::ZoneScope mZone{"UTC0"};
};

// The marks are filled from left to right with the document name, the date and the sender, and an
// empty sender still uses up its mark. Control characters in a value become one space each, so
// "root\r\nx" gets two spaces; a line break left in a name would begin a header line of its own.
TEST(DownloadHeader, TemplateMarksTakeTheValuesInOrder)
{
    const struct
    {
        const char* tmpl;
        const char* doc;
        const char* sender;
        const char* header;
    } cases[] = {
        {"T:^ D:^ F:^ end", "a.ps", "ines", "T:a.ps D:1/2/24 F:ines end"},
        {"^^^", "a.ps", "", "a.ps1/2/24"},
        {"T:^ D:^", "a.ps", "ines", "T:a.ps D:1/2/24"}, // no third mark: no sender
        {"no marks", "a.ps", "ines", "no marks"},
        {"^|^|^|^|", "a", "b", "a|1/2/24|b|^|"},                            // a fourth mark stays
        {"T:^\n", "evil\n%%For: root\r\nx", "", "T:evil %%For: root  x\n"}, // one line per value
        {"F:^;", "ines\t(ops)", "", "F:ines (ops);"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFileDownload::BuildJobHeader(c.tmpl, c.doc, "1/2/24", c.sender), c.header) << c.tmpl;
}

// The unit of the bar grows with the file: bytes below 65536, 256-byte units below 16777216, and
// 8192-byte blocks from there on. So 100000 gives 100000 / 256 = 390, rounded down, and the step
// is one 8192-byte block in that unit: 8192, 32 or 1. The sizes on both sides of each border are
// in the table.
TEST(DownloadProgressFor, RangeAndStepBySize)
{
    const struct
    {
        std::uint64_t size;
        std::int64_t high, step;
    } cases[] = {
        {0, 0, 8192},      {1, 1, 8192},          {65535, 65535, 8192}, {65536, 256, 32},
        {100000, 390, 32}, {16777215, 65535, 32}, {16777216, 2048, 1},  {104857600, 12800, 1},
    };
    for (const auto& c : cases) {
        DownloadProgress p = CFileDownload::ProgressFor(c.size);
        EXPECT_EQ(p, (DownloadProgress{0, c.high, c.step, 0})) << c.size;
    }
}

TEST_F(Download, FileListTakesEachFileOnceAndAtMost128)
{
    // The capital B matters below, where b.ps has to count as another file.
    const std::string a = File("a.ps", 1234), b = File("B.ps", 10);
    EXPECT_FALSE(mEngine.CanDownload());
    // The repeated path is dropped silently and the missing file is accepted: listing does not
    // require that a file can be opened, and only the limit brings a notice.
    EXPECT_EQ(mEngine.AddFiles({a, b, a, mDir.Path() + "/missing.ps"}), std::nullopt);
    EXPECT_TRUE(mEngine.CanSelect());
    EXPECT_TRUE(mEngine.CanDownload());
    EXPECT_EQ(mEngine.LastFolder(), mDir.Path());
    // New rows go on top; an unreadable file is listed with size 0.
    ASSERT_EQ(mEngine.Rows().size(), 3u);
    EXPECT_EQ(mEngine.Rows()[0].path, mDir.Path() + "/missing.ps");
    EXPECT_EQ(mEngine.Rows()[0].size, "0");
    EXPECT_EQ(mEngine.Rows()[1].path, b);
    EXPECT_EQ(mEngine.Rows()[2].path, a);
    EXPECT_EQ(mEngine.Rows()[2].size, "1234");
    // A second selection with a path already listed adds only the new one;
    // letter case tells files apart.
    EXPECT_EQ(mEngine.AddFiles({b, mDir.Path() + "/b.ps"}), std::nullopt);
    // Three rows were there, B.ps is known already, and b.ps makes the fourth.
    EXPECT_EQ(mEngine.Rows().size(), 4u);

    std::vector<std::string> many;
    for (int i = 0; i < 130; ++i)
        many.push_back(mDir.Path() + "/many" + std::to_string(i) + ".ps");
    // A new engine starts with an empty list, so the limit is met by these names alone. None of
    // them exists on disk, which listing allows.
    CFileDownload fresh{mSpooler, mCatalog, mFormats, mClock, ""};
    auto notice = fresh.AddFiles(many);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->kind, Kind::Message);
    EXPECT_EQ(notice->text, Text(kFilesTooMany) + "\n128");
    ASSERT_EQ(fresh.Rows().size(), 128u);
    // The first 128 names are kept and the last two dropped. As each new row goes on top, the last
    // one taken, index 127, is in front and index 0 at the back.
    EXPECT_EQ(fresh.Rows().front().path, many[127]);
    EXPECT_EQ(fresh.Rows().back().path, many[0]);
}

TEST_F(Download, SendsEachFileAsOneRawJobNewestRowFirst)
{
    const std::string first = File("first.ps", 100000), second = File("second.ps", 5);
    (void)mEngine.AddFiles({first, second});
    // Start only sets the list going: the buttons lock and closing needs a question from here on,
    // but the first job is opened by a later Step.
    EXPECT_EQ(mEngine.Start(), DownloadStartResult::Started);
    EXPECT_FALSE(mEngine.CanSelect());
    EXPECT_FALSE(mEngine.CanDownload());
    EXPECT_TRUE(mEngine.NeedsCloseConfirmation());

    // Nothing starts while a status exchange is outstanding.
    EXPECT_TRUE(mEngine.Step(true).empty());
    EXPECT_TRUE(mSpooler.jobs.empty());

    EXPECT_TRUE(Run().empty());
    ASSERT_EQ(mSpooler.jobs.size(), 2u);
    // second.ps was added last, so it is the top row and goes first.
    EXPECT_EQ(mSpooler.jobs[0].title, "second.ps");
    EXPECT_EQ(mSpooler.jobs[0].printer, "tq80hall");
    // The file follows its header directly, byte for byte. Five bytes also cover a file shorter
    // than one block.
    EXPECT_EQ(mSpooler.jobs[0].data, Header("second.ps") + Content(second));
    EXPECT_EQ(mSpooler.jobs[1].title, "first.ps");
    EXPECT_EQ(mSpooler.jobs[1].data, Header("first.ps") + Content(first));
    for (const auto& j : mSpooler.jobs) {
        EXPECT_TRUE(j.finished);
        EXPECT_FALSE(j.cancelled);
    }
    EXPECT_TRUE(mEngine.Rows().empty());
    EXPECT_TRUE(mEngine.SpoolingFile().empty());
    EXPECT_TRUE(mEngine.CanSelect());
    EXPECT_FALSE(mEngine.CanDownload());
    EXPECT_FALSE(mEngine.NeedsCloseConfirmation());
}

TEST_F(Download, ProgressFillsAfterThirteenBlocksOf100000Bytes)
{
    const std::string path = File("hundred.ps", 100000);
    (void)mEngine.AddFiles({path});
    ASSERT_EQ(mEngine.Start(), DownloadStartResult::Started);
    // One block per step makes every position of the bar visible; with more, several blocks would
    // pass between two looks.
    mEngine.SetStepLimits(CFileDownload::kStepBudgetMs, 1);
    (void)mEngine.Step(false); // starts the file and copies its first block
    EXPECT_EQ(mEngine.SpoolingFile(), path);
    std::vector<std::int64_t> seen{mEngine.Progress().pos};
    EXPECT_EQ(mEngine.Progress().high, 390);
    EXPECT_EQ(mEngine.Progress().step, 32);
    while (mEngine.GetSpoolState() == CFileDownload::SpoolState::Copying) {
        (void)mEngine.Step(false);
        // The state is checked again because the step that ends the job leaves Copying, and its
        // position does not belong to a block. The last block is still seen, since the engine
        // stays in Copying after it and ends the job in a later step.
        if (mEngine.GetSpoolState() == CFileDownload::SpoolState::Copying)
            seen.push_back(mEngine.Progress().pos);
    }
    // 12 blocks give 384; the 13th (1696 bytes) fills the bar.
    ASSERT_EQ(seen.size(), 13u);
    EXPECT_EQ(seen[11], 384);
    // 100000 is 12 * 8192 + 1696. A thirteenth full step would reach 416, so the position is held
    // at the upper end, 390.
    EXPECT_EQ(seen[12], 390);
    (void)Run();
    EXPECT_EQ(mEngine.Progress().pos, 0);
    EXPECT_EQ(mSpooler.jobs[0].data.size(), Header("hundred.ps").size() + 100000);
}

TEST_F(Download, AStepCopiesWithinItsLimits)
{
    const std::string path = File("big.ps", 64 * 8192);
    (void)mEngine.AddFiles({path});
    ASSERT_EQ(mEngine.Start(), DownloadStartResult::Started);
    mEngine.SetStepLimits(CFileDownload::kStepBudgetMs, 5);
    (void)mEngine.Step(false);
    EXPECT_EQ(mSpooler.jobs[0].data.size(), Header("big.ps").size() + 5 * 8192);
    // A spooler without room holds the copy until it has some again.
    mSpooler.ready = false;
    (void)mEngine.Step(false);
    // The clock now stands exactly kStallLimitMs after the last block went out, and that is still
    // tolerated: the job fails only after a longer wait.
    mClock.Advance(CFileDownload::kStallLimitMs);
    EXPECT_TRUE(mEngine.Step(false).empty());
    EXPECT_EQ(mSpooler.jobs[0].data.size(), Header("big.ps").size() + 5 * 8192);
    mSpooler.ready = true;
    (void)mEngine.Step(false);
    // Five more blocks after the pause make ten, so the wait neither lost nor repeated a block.
    EXPECT_EQ(mSpooler.jobs[0].data.size(), Header("big.ps").size() + 10 * 8192);
}

TEST_F(Download, NoPrinterOrNothingToSend)
{
    mEngine.SetPrinter("");
    const std::string path = File("a.ps", 10);
    (void)mEngine.AddFiles({path});
    // The refused start changes no state, so the caller can ask for a printer, set it and call
    // Start again.
    EXPECT_EQ(mEngine.Start(), DownloadStartResult::NeedPrinter);
    // A cancelled printer choice leaves everything as it was.
    EXPECT_TRUE(mEngine.CanSelect());
    EXPECT_TRUE(mEngine.CanDownload());
    EXPECT_FALSE(mEngine.NeedsCloseConfirmation());
    EXPECT_TRUE(mEngine.Step(false).empty());
    EXPECT_TRUE(mSpooler.jobs.empty());

    // This engine has a printer but no rows, which leaves the empty list as the sole reason to
    // refuse.
    CFileDownload empty{mSpooler, mCatalog, mFormats, mClock, ""};
    empty.SetPrinter("tq80hall");
    EXPECT_EQ(empty.Start(), DownloadStartResult::NothingToSend);
}

// Each case breaks one stage of sending bad.ps and expects one message, the catalog text followed
// by the spooler's code and words, after which good.ps must still arrive.
TEST_F(Download, FailuresTellTheUserAndTheNextFileFollows)
{
    const struct
    {
        const char* what;
        SpoolStartResult start;
        // Counts the writes of the job from 1: the header is write 1, so 3 is the second block,
        // when part of the file has already gone.
        std::optional<int> failWrite;
        bool failFinish;
        CatalogEntry message;
        std::string code;
        // True where a job was open and had to be dropped. It is false when no job came about, and
        // also when the spooler turned the job down at the finish.
        bool jobCancelled;
    } cases[] = {
        {"no printer",
         SpoolStartResult::PrinterUnavailable,
         {},
         false,
         kFilesPrinterOpenFailed,
         "\n1030 The printer or class does not exist.",
         false},
        {"job refused",
         SpoolStartResult::JobRefused,
         {},
         false,
         kFilesDocumentFailed,
         "\n1030 The printer or class does not exist.",
         false},
        {"header refused", SpoolStartResult::Started, 1, false, kFilesHeaderFailed, "\n1280 client-error",
         true},
        {"block refused", SpoolStartResult::Started, 3, false, kFilesSpoolerFailed, "\n1280 client-error",
         true},
        {"not accepted",
         SpoolStartResult::Started,
         {},
         true,
         kFilesFinishFailed,
         "\n1287 Job not accepted",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SpoolerDouble spooler;
        spooler.startResult = c.start;
        spooler.failWriteAt = c.failWrite;
        spooler.failFinish = c.failFinish;
        CFileDownload engine{spooler, mCatalog, mFormats, mClock, ""};
        engine.SetPrinter("tq80hall");
        engine.SetStepLimits(CFileDownload::kStepBudgetMs, 1);
        const std::string bad = File("bad.ps", 3 * 8192), good = File("good.ps", 10);
        (void)engine.AddFiles({good, bad});
        ASSERT_EQ(engine.Start(), DownloadStartResult::Started);
        std::vector<DownloadNotice> notices;
        for (int i = 0; i < 100 && engine.GetListState() != CFileDownload::ListState::Idle; ++i) {
            auto n = engine.Step(false);
            notices.insert(notices.end(), n.begin(), n.end());
            // The bad file fails; from then on the good one goes through.
            spooler.startResult = SpoolStartResult::Started;
            // A refused write or finish may come several steps after the start, so these faults
            // stay in place until the notice shows that bad.ps has met them.
            if (!notices.empty()) {
                spooler.failWriteAt.reset();
                spooler.failFinish = false;
            }
        }
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0], (DownloadNotice{Kind::Message, Text(c.message) + c.code}));
        EXPECT_TRUE(engine.Rows().empty());
        ASSERT_FALSE(spooler.jobs.empty());
        const auto& last = spooler.jobs.back();
        EXPECT_EQ(last.title, "good.ps");
        EXPECT_TRUE(last.finished);
        // The double holds two jobs only when bad.ps got one of its own; otherwise there is
        // nothing to check for it.
        if (spooler.jobs.size() == 2) {
            EXPECT_EQ(spooler.jobs[0].cancelled, c.jobCancelled);
            EXPECT_FALSE(spooler.jobs[0].finished);
        }
    }
}

TEST_F(Download, UnopenableFileLeavesTheListWithoutAJob)
{
    const std::string good = File("good.ps", 10);
    (void)mEngine.AddFiles({good, mDir.Path() + "/gone.ps"});
    ASSERT_EQ(mEngine.Start(), DownloadStartResult::Started);
    auto notices = Run();
    ASSERT_EQ(notices.size(), 1u);
    // gone.ps was listed without complaint and is the top row. The error comes when its turn to be
    // opened arrives, and the message ends in the system's error number.
    EXPECT_EQ(notices[0].text, Text(kFilesOpenFailed) + "\n" + std::to_string(ENOENT));
    ASSERT_EQ(mSpooler.jobs.size(), 1u); // no header-only job for the missing file
    EXPECT_EQ(mSpooler.jobs[0].title, "good.ps");
    EXPECT_TRUE(mEngine.Rows().empty());
}

// The change is made between two steps, after 4 of 10 blocks. In all five cases the job is still
// finished and one message names the path; what differs is the message and how many bytes went.
TEST_F(Download, FileThatChangesWhileSentNeverSendsMoreThanWasRead)
{
    enum class Change
    {
        Shrinks,
        Grows,
        RewrittenInPlace,
        Vanishes,
        ReplacedByAnother,
    };
    const struct
    {
        Change change;
        CatalogEntry message;
        std::size_t sentBytes; // of the 10-block file, after 4 blocks went
    } cases[] = {
        {Change::Shrinks, kFilesShrank, 6 * 8192 + 100},        {Change::Grows, kFilesChanged, 10 * 8192},
        {Change::RewrittenInPlace, kFilesChanged, 10 * 8192},   {Change::Vanishes, kFilesVanished, 10 * 8192},
        {Change::ReplacedByAnother, kFilesVanished, 10 * 8192},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.change));
        SpoolerDouble spooler;
        CFileDownload engine{spooler, mCatalog, mFormats, mClock, "Ines Quill"};
        engine.SetPrinter("tq80hall");
        engine.SetStepLimits(CFileDownload::kStepBudgetMs, 4);
        // Writing the file anew puts back its ten blocks after the previous case cut, removed or
        // replaced it.
        const std::string path = File("moving.ps", 10 * 8192);
        const std::string original = Content(path);
        (void)engine.AddFiles({path});
        ASSERT_EQ(engine.Start(), DownloadStartResult::Started);
        std::vector<DownloadNotice> notices = engine.Step(false);
        ASSERT_EQ(spooler.jobs.size(), 1u);
        switch (c.change) {
        case Change::Shrinks:
            // Leaves 49252 bytes: two more full blocks and then 100 bytes remain to be read after
            // the four already sent.
            fs::resize_file(path, 6 * 8192 + 100);
            break;
        case Change::Grows:
            // The added 20000 bytes must not be sent: the job ends at the ten blocks the file had
            // when it was started.
            std::ofstream(path, std::ios::binary | std::ios::app) << std::string(20000, 'G');
            break;
        case Change::RewrittenInPlace: {
            // Opening for both reading and writing keeps the content; output alone would empty the
            // file. Offset 9 * 8192 lies in the last block, which has not been read yet.
            std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
            f.seekp(9 * 8192);
            f << "rewritten";
            // Closing writes out the buffer now; a write after the time is set below would replace
            // that time.
            f.close();
            // A later modification time, as a coarse file system might not show one.
            struct timespec times[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
            break;
        }
        case Change::Vanishes:
            // An open file stays readable after its name is removed, so all ten blocks still go
            // out.
            fs::remove(path);
            break;
        case Change::ReplacedByAnother:
            std::ofstream(path + ".new", std::ios::binary) << "another file";
            // The rename puts another file under the path while the engine goes on reading the one
            // it opened. The original bytes are sent, and the message is the same as for a removed
            // file.
            fs::rename(path + ".new", path);
            break;
        }
        for (int i = 0; i < 100 && engine.GetListState() != CFileDownload::ListState::Idle; ++i) {
            auto n = engine.Step(false);
            notices.insert(notices.end(), n.begin(), n.end());
        }
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0], (DownloadNotice{Kind::Message, Text(c.message) + "\n" + path}));
        const auto& job = spooler.jobs[0];
        EXPECT_TRUE(job.finished);
        // Takes off the header, so that what is left can be compared with the file alone.
        const std::string sent = job.data.substr(Header("moving.ps").size());
        ASSERT_EQ(sent.size(), c.sentBytes);
        if (c.change == Change::RewrittenInPlace)
            EXPECT_EQ(sent.substr(9 * 8192, 9), "rewritten"); // read after the change: sent as read
        else
            EXPECT_EQ(sent, original.substr(0, c.sentBytes)); // never a byte that was not in the file
    }
}

TEST_F(Download, ReadFailureAsksAndEndsWithWhatWasRead)
{
    // A folder opens but cannot be read: every read fails.
    const std::string folder = mDir.Path() + "/folder.ps";
    fs::create_directory(folder);
    (void)mEngine.AddFiles({folder});
    ASSERT_EQ(mEngine.Start(), DownloadStartResult::Started);
    auto notices = mEngine.Step(false);
    ASSERT_EQ(notices.size(), 1u);
    // The header has gone out by now and the first read failed. The engine asks instead of
    // reporting, and the question carries no code or path.
    EXPECT_EQ(notices[0], (DownloadNotice{Kind::AskGoOn, Text(kFilesReadFailed)}));
    // Until the answer comes, nothing moves.
    EXPECT_TRUE(mEngine.Step(false).empty());
    mEngine.AnswerGoOn(true); // read the same block again: it fails again
    notices = mEngine.Step(false);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, Kind::AskGoOn);
    // No ends the file as if its end had been reached: the job is finished, not cancelled.
    mEngine.AnswerGoOn(false);
    EXPECT_TRUE(Run().empty());
    ASSERT_EQ(mSpooler.jobs.size(), 1u);
    EXPECT_TRUE(mSpooler.jobs[0].finished);
    EXPECT_EQ(mSpooler.jobs[0].data, Header("folder.ps")); // the header and nothing unread
}

TEST_F(Download, SpoolerThatStaysFullEndsTheJob)
{
    const std::string path = File("stuck.ps", 4 * 8192), next = File("next.ps", 3);
    (void)mEngine.AddFiles({next, path});
    ASSERT_EQ(mEngine.Start(), DownloadStartResult::Started);
    mEngine.SetStepLimits(CFileDownload::kStepBudgetMs, 1);
    (void)mEngine.Step(false);
    mSpooler.ready = false;
    std::vector<DownloadNotice> notices;
    // The steps see waits of 0, 1000 and so on up to 11000 ms, so the stall must be reported
    // within 11 seconds. The loop stops at the first notice, before next.ps is started.
    for (int i = 0; i < 12 && notices.empty(); ++i) {
        auto n = mEngine.Step(false);
        notices.insert(notices.end(), n.begin(), n.end());
        mClock.Advance(1000);
    }
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].text.starts_with(Text(kFilesSpoolerFailed) + "\n"));
    // One of four blocks had gone, so the job is dropped instead of printing a part.
    EXPECT_TRUE(mSpooler.jobs[0].cancelled);
    mSpooler.ready = true;
    EXPECT_TRUE(Run().empty());
    ASSERT_EQ(mSpooler.jobs.size(), 2u);
    EXPECT_TRUE(mSpooler.jobs[1].finished);
}

TEST_F(Download, ClosingWhileCopyingCancelsTheJob)
{
    const std::string path = File("long.ps", 20 * 8192);
    (void)mEngine.AddFiles({path});
    // Listed files alone need no question; it is asked once Start has been called.
    EXPECT_FALSE(mEngine.NeedsCloseConfirmation());
    ASSERT_EQ(mEngine.Start(), DownloadStartResult::Started);
    mEngine.SetStepLimits(CFileDownload::kStepBudgetMs, 1);
    (void)mEngine.Step(false);
    (void)mEngine.Step(false);
    // Answering No to the question: nothing changes, copying goes on.
    EXPECT_TRUE(mEngine.NeedsCloseConfirmation());
    (void)mEngine.Step(false);
    // One block from each of the three steps: asking whether a question is needed did not disturb
    // the copy.
    EXPECT_EQ(mSpooler.jobs[0].data.size(), Header("long.ps").size() + 3 * 8192);
    // Yes: the job is dropped, so no half file prints.
    mEngine.Abort();
    EXPECT_TRUE(mSpooler.jobs[0].cancelled);
    EXPECT_FALSE(mSpooler.jobs[0].finished);
    // Abort takes effect at once, without a further Step: the job is cancelled, the bar and file
    // name are cleared, and the dialog can close without asking again.
    EXPECT_FALSE(mEngine.NeedsCloseConfirmation());
    EXPECT_EQ(mEngine.Progress().pos, 0);
    EXPECT_TRUE(mEngine.SpoolingFile().empty());
}

} // namespace
} // namespace kestrel
