// The simulated server's jobs: from arrival through the job list, the
// ticket, ripping and printing into the accounting file, and the job
// commands of the console's control files.
#include "base/MessageCatalog.h"
#include "server/model_fixture.h"

#include <set>

using namespace tq80;
using namespace tq80::test;
using kestrel::kSecJobDetails;

namespace {

const ListedJob* Listed(const std::vector<ListedJob>& list, std::uint32_t number)
{
    for (const ListedJob& j : list)
        if (j.number == number)
            return &j;
    return nullptr;
}

} // namespace

TEST_F(ModelTest, JobFlowsFromSpoolThroughRipAndPrintIntoAccounting)
{
    Make();
    model->Advance(5000); // warm-up
    std::uint32_t gen0 = Status().generation();
    std::uint32_t n = model->Spool(PostScript("Quarterly, report", "alice", 3));
    ASSERT_NE(n, 0u);

    auto list = List();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].number, n);
    EXPECT_EQ(list[0].flags, 0x01u); // spooling
    EXPECT_EQ(list[0].queue, 1u);
    EXPECT_EQ(list[0].count, 3);
    EXPECT_EQ(list[0].name, "Quarterly, report");
    EXPECT_EQ(list[0].owner, "alice");
    EXPECT_EQ(list[0].text8, "PostScript");
    EXPECT_NEAR(list[0].timestamp, static_cast<long>(model->ServerNow()), 5);
    EXPECT_NE(Status().generation(), gen0);

    // The ticket the console fetches: "%%" line, then a mode and tokens.
    std::string body = TicketBody(File(TicketPath(n)));
    ASSERT_FALSE(body.empty());
    EXPECT_EQ(body[0], '=');
    EXPECT_NE(body.find("CP=1"), std::string::npos);

    // Ripping page by page, in the units of the list's count.
    std::set<std::uint32_t> seenDone;
    ASSERT_TRUE(AdvanceUntil(
        [&] {
            StatusView s = Status();
            if (s.rippingJob() == n) {
                EXPECT_EQ(List()[0].flags & 0x04u, 0x04u);
                EXPECT_LE(s.rippingDone(), 3u);
                EXPECT_EQ(s.rippingPage(), std::min(s.rippingDone() + 1, 3u));
                seenDone.insert(s.rippingDone());
            }
            return List()[0].flags == 0x08; // printing
        },
        60000, 20));
    EXPECT_GE(seenDone.size(), 2u);

    // Printing: the figures count copy, page and sheet; the state word
    // walks through the printing states.
    std::set<std::uint32_t> states;
    std::set<std::uint32_t> pages;
    ASSERT_TRUE(AdvanceUntil(
        [&] {
            StatusView s = Status();
            if (s.printFigure(2)) {
                EXPECT_EQ(s.printFigure(1), 1u);
                pages.insert(s.printFigure(2));
                states.insert(s.stateWord() >> 8);
            }
            return List().empty();
        },
        60000, 20));
    EXPECT_EQ(pages, (std::set<std::uint32_t>{1, 2, 3}));
    EXPECT_TRUE(states.count(0x11) && states.count(0x12) && states.count(0x15) && states.count(0x16));
    EXPECT_EQ(Status().stateWord(), 0u);
    EXPECT_EQ(Status().printFigure(2), 0u);

    auto acc = Accounting();
    ASSERT_EQ(acc.size(), 1u);
    const auto& r = acc[0];
    ASSERT_EQ(r.size(), 23u);
    EXPECT_EQ(r[0], "32"); // completed
    EXPECT_EQ(r[1], "1");
    EXPECT_EQ(r[2], std::to_string(n));
    EXPECT_EQ(r[3], std::to_string(list[0].timestamp));
    EXPECT_EQ(r[7], "\"alice\"");
    EXPECT_EQ(r[9], "\"Quarterly, report\"");
    EXPECT_EQ(r[14], "1");
    EXPECT_EQ(r[15], "3");
    EXPECT_EQ(r[17], "3");
    EXPECT_EQ(r[18], "A4");
    EXPECT_EQ(r[22], "\"\"");
    // The ticket and data of a finished job are gone.
    EXPECT_TRUE(File(TicketPath(n)).empty());
}

TEST_F(ModelTest, JobListReadsWhicheverLineTheConsoleKeepsFirst)
{
    Make();
    std::uint32_t a = model->Spool(PostScript("First", "", 1));
    std::uint32_t b = model->Spool(PostScript("Second \"quoted\"", "bob", 2));
    std::uint32_t c = model->Spool(PostScript(std::string(80, 'x'), "carol", 1));
    std::string file = File(model->JobListPath());
    auto list = ReadJobList(file);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].number, a);
    EXPECT_EQ(list[0].owner, ""); // no %%For: no owner
    EXPECT_EQ(list[1].number, b);
    EXPECT_EQ(list[1].name, "Second 'quoted'");
    EXPECT_EQ(list[2].number, c);
    EXPECT_EQ(list[2].name, std::string(63, 'x'));

    // The console drops a line it may not show; the next line is then read
    // without stepping over its first character, and must still read right.
    std::size_t first = file.find("%%BeginData\n") + 12;
    std::size_t comma = file.find(',', first);
    std::string dropped = file;
    dropped.replace(comma + 1, 1, "0"); // queue 0: never kept
    auto rest = ReadJobList(dropped);
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[0].number, b);
    EXPECT_EQ(rest[0].count, 2);
    EXPECT_EQ(rest[1].number, c);
}

TEST_F(ModelTest, PausePendingThenPausedAndResume)
{
    Make();
    model->Advance(5000);
    std::uint32_t n = model->Spool(PostScript("Long", "", 20));
    ASSERT_TRUE(AdvanceUntil([&] { return Status().printFigure(2) == 2; }));
    Control(Word(kSecJobDetails, 31));
    EXPECT_EQ(Status().pauseBits(), 4u); // the side under way finishes first
    ASSERT_TRUE(AdvanceUntil([&] { return Status().pauseBits() == 8; }, 5000, 10));
    std::uint32_t page = Status().printFigure(2);
    model->Advance(30000);
    EXPECT_EQ(Status().pauseBits(), 8u);
    EXPECT_EQ(Status().printFigure(2), page);
    EXPECT_EQ(model->FindJob(n)->phase, JobPhase::Printing);

    Control(Word(kSecJobDetails, 32) + std::string(1, '\0')); // a trailing zero is ignored
    EXPECT_EQ(Status().pauseBits(), 0u);
    ASSERT_TRUE(AdvanceUntil([&] { return List().empty(); }, 120000, 200));
    ASSERT_EQ(Accounting().size(), 1u);
    EXPECT_EQ(Accounting()[0][15], "20");

    // Paused with nothing printing: paused at once.
    Control(Word(kSecJobDetails, 31));
    EXPECT_EQ(Status().pauseBits(), 8u);
}

TEST_F(ModelTest, StopDeleteAndMoveBothWays)
{
    Make();
    model->Advance(5000);
    std::string stop = Word(kSecJobDetails, 33), del = Word(kSecJobDetails, 34),
                move = Word(kSecJobDetails, 35);
    std::uint32_t printing = model->Spool(PostScript("Printing", "", 50));
    model->Advance(1000); // spooled and ripping before the others arrive
    std::uint32_t held = model->Spool(PostScript("Held", "", 1, "%%Tq80-Queue: hold\n"));
    std::uint32_t waiting = model->Spool(PostScript("Waiting", "", 1));
    ASSERT_TRUE(AdvanceUntil([&] { return model->FindJob(printing)->phase == JobPhase::Printing; }));
    EXPECT_EQ(List()[0].number, printing); // the printing job leads the list

    // Stop: the job ends with an error, stays listed, and is recorded.
    Control(Word(kSecJobDetails, 31));
    Control(stop + std::to_string(printing));
    auto afterStop = List();
    const ListedJob* s = Listed(afterStop, printing);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->flags, 0x48u);
    EXPECT_EQ(s->text6, "model test"); // the creator column; the error is in the accounting file
    ASSERT_EQ(Accounting().size(), 1u);
    EXPECT_EQ(Accounting()[0][0], "72");
    EXPECT_EQ(Accounting()[0][22], "\"Stopped by operator\"");
    Control(Word(kSecJobDetails, 32));

    // Move the waiting job to the hold queue before it prints, and the held
    // job to the print queue: the held one prints, the moved one waits.
    Control(move + std::to_string(waiting) + ",5,1");
    Control(move + std::to_string(held) + ",3,1");
    EXPECT_EQ(Listed(List(), waiting)->queue, 5u);
    EXPECT_EQ(Listed(List(), held)->queue, 1u);
    ASSERT_TRUE(AdvanceUntil([&] { return !Listed(List(), held); }));
    model->Advance(30000);
    ASSERT_NE(Listed(List(), waiting), nullptr);
    EXPECT_EQ(Listed(List(), waiting)->flags, 0x02u);

    // Delete: gone with its ticket, no accounting record.
    Control(del + std::to_string(waiting));
    Control(del + std::to_string(printing));
    EXPECT_TRUE(List().empty());
    EXPECT_TRUE(File(TicketPath(waiting)).empty());
    EXPECT_EQ(Accounting().size(), 2u); // the stop and the held job's print

    // Commands for jobs that do not exist change nothing.
    std::uint32_t gen = Status().generation();
    Control(stop + "999");
    Control(move + "999,5,1");
    Control(del + "x");
    EXPECT_EQ(Status().generation(), gen);
}

TEST_F(ModelTest, ReprintMakesANewJobWithTheMergedTicket)
{
    Make();
    model->Advance(5000);
    std::uint32_t held =
        model->Spool(PostScript("Brochure", "dora", 2,
                                "%%Tq80-Queue: hold\nsystemdict begin currentpagedevice /CAI1 known\r\n"
                                "{<< /CAI1 (DU=1) >> setpagedevice} if end\r\n"));
    ASSERT_NE(held, 0u);
    EXPECT_NE(TicketBody(File(TicketPath(held))).find("DU=1"), std::string::npos);
    Control("%%CAI_CONTROL_TAG:REPRINT-JOB," + std::to_string(held) + ",CP-3,PS-9,AC-\"dept, 7\"");
    auto list = List();
    ASSERT_EQ(list.size(), 2u);
    std::uint32_t copy = list[0].number == held ? list[1].number : list[0].number;
    EXPECT_NE(copy, held);
    EXPECT_EQ(Listed(list, copy)->queue, 1u);
    EXPECT_EQ(Listed(list, copy)->name, "Brochure");

    auto t = CTicketOptions::ParseTicket(TicketBody(File(TicketPath(copy))));
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->Mode(), '=');
    EXPECT_EQ(t->Get("CP"), "-3");
    EXPECT_EQ(t->Get("PS"), "-9");
    EXPECT_EQ(t->Get("DU"), "=1"); // kept from the old ticket
    EXPECT_EQ(t->Text("AC"), "dept, 7");

    ASSERT_TRUE(AdvanceUntil([&] { return !Listed(List(), copy); }));
    auto acc = Accounting();
    ASSERT_EQ(acc.size(), 1u);
    EXPECT_EQ(acc[0][13], "\"dept, 7\"");
    EXPECT_EQ(acc[0][14], "3");
    EXPECT_EQ(acc[0][15], "6");
    EXPECT_EQ(acc[0][18], "A3");
    EXPECT_NE(Listed(List(), held), nullptr); // the original stays held

    // A malformed option string or an unknown job reprints nothing.
    Control("%%CAI_CONTROL_TAG:REPRINT-JOB," + std::to_string(held) + ",cp-3");
    Control("%%CAI_CONTROL_TAG:REPRINT-JOB,4242,CP-1");
    EXPECT_EQ(List().size(), 1u);
    // An empty option string reprints with the old ticket.
    Control("%%CAI_CONTROL_TAG:REPRINT-JOB," + std::to_string(held) + ",");
    EXPECT_EQ(List().size(), 2u);

    // The console reads a ticket from 4096 bytes, whole or not at all (and
    // only with 1040 bytes of room: kMaxTicketFile): a
    // reprint whose ticket would be larger is refused, and print data with
    // more page-device codes than fit keeps only those that do.
    std::string many, codes;
    for (char a = 'B'; a <= 'Z'; ++a)
        for (char b = 'A'; b <= 'Z'; b += 5) {
            many += std::string(",") + a + b + "-\"" + std::string(40, 'v') + "\"";
            codes += std::string("<< /CAI1 (") + a + b + "=" + std::string(40, '7') + ") >> setpagedevice\n";
        }
    Control("%%CAI_CONTROL_TAG:REPRINT-JOB," + std::to_string(held) + many);
    EXPECT_EQ(List().size(), 2u);
    std::uint32_t coded = model->Spool(PostScript("Coded", "", 1, "%%EndComments\n" + codes));
    ASSERT_NE(coded, 0u);
    const std::string file = File(TicketPath(coded));
    EXPECT_LE(file.size(), kMaxTicketFile);
    auto kept = CTicketOptions::ParseTicket(TicketBody(file));
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->Get("BA"), "=" + std::string(40, '7'));
}

TEST_F(ModelTest, FailuresKeepTheJobListedWithItsError)
{
    Make();
    model->Advance(5000);
    std::uint32_t marked = model->Spool(PostScript("Broken", "", 4, "%%Tq80-Fail: limitcheck in image\n"));
    ASSERT_TRUE(AdvanceUntil([&] { return model->FindJob(marked)->phase == JobPhase::Failed; }));
    EXPECT_EQ(Listed(List(), marked)->flags, 0x44u);
    EXPECT_EQ(Listed(List(), marked)->text6, "model test"); // the creator, not the error

    EXPECT_EQ(model->Command("fail-next undefined command"), "ok fail-next");
    std::uint32_t next = model->Spool(PostScript("Next", "", 1));
    std::uint32_t after = model->Spool(PostScript("After", "", 1));
    ASSERT_TRUE(AdvanceUntil([&] { return !Listed(List(), after); }));
    EXPECT_EQ(Listed(List(), next)->flags, 0x44u);

    std::uint32_t jammed = model->Spool(PostScript("Jammed", "", 10));
    ASSERT_TRUE(AdvanceUntil([&] { return model->FindJob(jammed)->phase == JobPhase::Printing; }));
    EXPECT_EQ(model->Command("jam"), "ok jam");
    EXPECT_EQ(Status().stateWord(), 0x3300u);
    EXPECT_EQ(Listed(List(), jammed)->flags, 0x48u);
    EXPECT_EQ(Listed(List(), jammed)->text6, "model test");

    // The error log is the accounting records with the error bit.
    auto acc = Accounting();
    ASSERT_EQ(acc.size(), 4u);
    std::vector<std::string> errors;
    for (const auto& r : acc)
        if (std::stol(r[0]) & 0x40)
            errors.push_back(r[22]);
    EXPECT_EQ(errors, (std::vector<std::string>{"\"limitcheck in image\"", "\"undefined command\"",
                                                "\"Paper jam\""}));

    // While jammed nothing prints; clear lets the queue go on.
    std::uint32_t waits = model->Spool(PostScript("Waits", "", 1));
    model->Advance(20000);
    EXPECT_NE(Listed(List(), waits), nullptr);
    EXPECT_EQ(model->Command("clear"), "ok clear");
    ASSERT_TRUE(AdvanceUntil([&] { return !Listed(List(), waits); }));

    // A failed job moved back to the print queue is retried.
    Control(Word(kSecJobDetails, 35) + std::to_string(jammed) + ",3,1");
    ASSERT_TRUE(AdvanceUntil([&] { return !Listed(List(), jammed); }));

    // Long texts everywhere: the console uses 512 characters of a line, so
    // the record is cut to fit and keeps its last column, the error.
    const std::string error = "ioerror " + std::string(200, 'e');
    std::uint32_t wordy = model->Spool(
        PostScript(std::string(200, 't'), std::string(200, 'o'), 1,
                   "%%CreationDate: " + std::string(200, 'd') + "\n%%Tq80-Fail: " + error + "\n"));
    ASSERT_TRUE(AdvanceUntil([&] { return model->FindJob(wordy)->phase == JobPhase::Failed; }));
    // The console's error lookup leaves a text of 127 characters or more empty.
    EXPECT_EQ(model->FindJob(wordy)->errorText, error.substr(0, 126));
    // Its reprint, failing alike, with a long account text.
    Control("%%CAI_CONTROL_TAG:REPRINT-JOB," + std::to_string(wordy) + ",AC-\"" + std::string(120, 'a') +
            "\"");
    const std::size_t records = Accounting().size();
    ASSERT_TRUE(AdvanceUntil([&] { return Accounting().size() == records + 1; }));
    const std::string file = File(model->AccountingPath());
    const std::string last = file.substr(file.rfind('\n', file.size() - 2) + 1);
    EXPECT_LE(last.size(), 512u + 2);
    acc = Accounting();
    ASSERT_EQ(acc.back().size(), 23u);
    EXPECT_TRUE(acc.back()[22].starts_with("\"ioerror eee")) << acc.back()[22];
    EXPECT_TRUE(acc.back()[22].ends_with("\"")) << acc.back()[22];
    EXPECT_TRUE(acc.back()[9].starts_with("\"ttt")) << acc.back()[9];
    EXPECT_TRUE(acc.back()[13].starts_with("\"aaa")) << acc.back()[13];

    // The export skips one line and converts the second like a record: the
    // column titles; the error log skips both.
    auto exported = ReadAccounting(file, 1);
    ASSERT_EQ(exported.size(), acc.size() + 1);
    ASSERT_EQ(exported[0].size(), 23u);
    EXPECT_EQ(exported[0][0], "Job-State");
    EXPECT_EQ(exported[0][9], "Job-Title");
    EXPECT_EQ(exported[0][22], "Error-String");
}

TEST_F(ModelTest, CopierConditionsInTheStateWord)
{
    options.copierType = 2; // trays: manual feed, 1 Letter, 2 A4, 3 A3, 4 Tabloid (empty)
    Make();
    EXPECT_EQ(Status().stateWord(), 0x2200u); // warming up after power-on
    model->Advance(5000);
    EXPECT_EQ(Status().stateWord(), 0u);

    struct Case
    {
        const char* command;
        std::uint32_t word;
        std::uint32_t detail;
    };
    const Case cases[] = {
        {"door-open", 0x3200, 0},
        {"no-toner", 0x3500, 0},
        {"tray-missing 3", 0x3800 | (3 << 4) | 9, 0},
        {"check-machine 7", 0x3900, 7},
        {"check-machine 2", 0x3900, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(model->Command(c.command).substr(0, 2), "ok");
        EXPECT_EQ(Status().stateWord(), c.word);
        EXPECT_EQ(Status().stateDetail(), c.detail);
        EXPECT_EQ(model->Command("clear"), "ok clear");
        EXPECT_EQ(Status().stateWord(), 0u);
    }

    // A door opened while printing halts the job without failing it.
    std::uint32_t n = model->Spool(PostScript("Door", "", 3));
    ASSERT_TRUE(AdvanceUntil([&] { return model->FindJob(n)->phase == JobPhase::Printing; }));
    EXPECT_EQ(model->Command("door-open"), "ok door-open");
    std::uint32_t page = Status().printFigure(2);
    model->Advance(20000);
    EXPECT_EQ(Status().printFigure(2), page);
    EXPECT_EQ(model->FindJob(n)->phase, JobPhase::Printing);
    EXPECT_EQ(model->Command("clear"), "ok clear");
    ASSERT_TRUE(AdvanceUntil([&] { return !model->FindJob(n); }));

    // Tabloid lives in tray 4, which is empty: paper missing, tray 4, paper 7.
    EXPECT_EQ(model->Command("paper-out 4"), "ok paper-out");
    std::uint32_t t = model->Spool(PostScript("Tabloid", "", 1,
                                              "systemdict begin currentpagedevice /CAI1 known\r\n"
                                              "{<< /CAI1 (PS-7) >> setpagedevice} if end\r\n"));
    ASSERT_TRUE(AdvanceUntil([&] { return Status().stateWord() == (0x3700u | (4 << 4) | 7); }));
    EXPECT_EQ(model->Command("load 4"), "ok load");
    ASSERT_TRUE(AdvanceUntil([&] { return !model->FindJob(t); }));

    EXPECT_EQ(model->Command("bogus").substr(0, 5), "error");
    EXPECT_EQ(model->Command("tray-missing 11"), "error no such tray");
}
