// The console's own status record reads what tq80-sim serves: the status
// reply the service would send (framed and measured as on the wire) goes
// through CCopierStatus::Parse, and every value, tray and text is held
// against what the simulated server means by it, in every copier type with
// its trays, in every state the copier and its jobs pass through, and in
// the tray layouts the settings allow. The job list the console would fetch
// at the same moment stands in for its job table.
#include "StatusService.h"
#include "base/CatalogEntries.h"
#include "base/CheckedFormat.h"
#include "link/Protocol.h"
#include "server/model_fixture.h"
#include "views/CopierStatus.h"
#include "views/StatusPageModel.h"

#include <set>

using namespace tq80;
using namespace tq80::test;
using kestrel::CCopierStatus;

namespace {

// The console's lookups over the job list as the console reads it.
class ListedJobs : public kestrel::IJobLookup
{
public:
    // Takes the list over by value, so the lookups answer from one fixed reading of it.
    explicit ListedJobs(std::vector<ListedJob> jobs) : mJobs(std::move(jobs)) {}
    [[nodiscard]] std::optional<kestrel::RippingJobInfo> FindRippingJob(std::uint32_t number) const override
    {
        // A job matches by number, with at least one bit of 0x84 set and 0x20 clear: flags 0x04
        // pass, 0x24 do not. The first match in list order wins.
        for (const ListedJob& j : mJobs)
            if (j.number == number && (j.flags & 0x84) != 0 && (j.flags & 0x20) == 0)
                return kestrel::RippingJobInfo{j.name, static_cast<std::uint32_t>(j.count)};
        return std::nullopt;
    }
    [[nodiscard]] std::optional<kestrel::PrintingJobInfo> FindPrintingJob() const override
    {
        // Only the head of the list is looked at, so a printing job further down would not be
        // found and its name would be missing from the status.
        if (!mJobs.empty() && (mJobs[0].flags & 0x58) != 0 && (mJobs[0].flags & 0x20) == 0)
            return kestrel::PrintingJobInfo{mJobs[0].name, "state"};
        return std::nullopt;
    }

private:
    std::vector<ListedJob> mJobs;
};

// A test sets options or settings, calls Make, moves the model on and then calls ExpectAgrees,
// which reads afresh and compares. The accessors of the console answer from the last read, so a
// test must read again after each change before it looks at them.
class StatusConsole : public ModelTest
{
protected:
    // Parses the reply the status service would send now.
    void Read()
    {
        // Starts as true, so the check below passes only if the framing clears it.
        bool cut = true;
        const std::string reply = FrameStatusReply(model->StatusText(), &cut);
        EXPECT_FALSE(cut) << "the status text fits one reply";
        const auto* bytes = reinterpret_cast<const unsigned char*>(reply.data());
        // The length comes from the reply's own bytes and is what Parse is given; a wrong length
        // word would cut the record short or run past it.
        const std::size_t length = kestrel::proto::StatusReplyLength(bytes, reply.size());
        EXPECT_EQ(length, reply.size()) << "the length word counts the whole reply";
        // The model is not advanced between framing the status and taking the list, so both
        // describe the same moment.
        ListedJobs jobs(List());
        parsed = console.Parse(bytes, length, jobs, "\\\\sim\\ORVELLIAN");
    }

    // Every value as the server means it; returns the state code.
    std::uint32_t ExpectAgrees(const std::string& what)
    {
        SCOPED_TRACE(what);
        Read();
        // EXPECT and not ASSERT throughout: the fatal form returns without a value, which does not
        // compile in a function that returns one.
        EXPECT_TRUE(parsed);
        EXPECT_FALSE(console.IsReset());
        const CCopierStatus& s = console;
        EXPECT_EQ(s.formatVersion(), 5u);
        EXPECT_EQ(s.pauseBits(), model->PauseBits());
        EXPECT_EQ(s.copierType(), static_cast<std::uint32_t>(model->Copier().Type()));
        EXPECT_EQ(s.stateWord(), model->StateWord());
        EXPECT_EQ(s.stateDetail(), model->Copier().StateDetail());
        EXPECT_EQ(s.jobStorageFigure(), model->Jobs().size());
        EXPECT_EQ(s.jobListGeneration(), model->Generation());
        EXPECT_LE(s.storageFree(), s.storageTotal());
        EXPECT_LE(s.secondStorageFree(), s.secondStorageTotal());

        // A flat list of three values a tray, in the order code, paper, loaded; tray 2 therefore
        // starts at index 6.
        const std::vector<std::uint32_t> trays = model->Copier().TrayValues();
        // The console keeps at most kMaxTrays, so the expected count is capped in the same way.
        EXPECT_EQ(s.trayCount(), std::min<std::size_t>(trays.size() / 3, kestrel::kMaxTrays));
        for (std::size_t i = 0; i < s.trayCount(); ++i) {
            EXPECT_EQ(s.trayCode(i), trays[3 * i]) << "tray " << i;
            EXPECT_EQ(s.trayPaper(i), trays[3 * i + 1]) << "tray " << i;
            EXPECT_EQ(s.trayLoaded(i), trays[3 * i + 2]) << "tray " << i;
        }

        // The job being ripped and the job being printed, found in the list
        // the console would fetch at the same moment.
        const SJob* ripping = nullptr;
        const SJob* printing = nullptr;
        for (const SJob& j : model->Jobs()) {
            if (j.phase == JobPhase::Ripping)
                ripping = &j;
            // A job in its finishing phase still counts as the printing one, so its name and the
            // page figure must stay until it leaves that phase.
            if (j.phase == JobPhase::Printing || j.phase == JobPhase::Finishing)
                printing = &j;
        }
        // The name reaches the console through the job list, whose reader keeps 63 characters,
        // hence the cut in the comparison.
        if (ripping) {
            EXPECT_EQ(s.rippingJobId(), ripping->number);
            EXPECT_EQ(s.Text(kestrel::kSlotRippingName), ripping->name.substr(0, 63));
            EXPECT_EQ(s.RippingJobCount(), static_cast<std::uint32_t>(ripping->pages));
            EXPECT_LE(s.rippingDone(), s.RippingJobCount()) << "done counts in the units of the job's count";
            // The page being ripped counts from 1: for a job of 3 pages it runs from 1 to 3, and 0
            // is wrong while something rips.
            EXPECT_GE(s.rippingPage(), 1u);
            EXPECT_LE(s.rippingPage(), s.RippingJobCount());
            sawRipping = true;
        } else {
            EXPECT_EQ(s.Text(kestrel::kSlotRippingName), "");
        }
        if (printing) {
            EXPECT_NE(s.printFigure2(), 0u) << "something prints: the page figure is there";
            EXPECT_EQ(s.Text(kestrel::kSlotPrintingName), printing->name.substr(0, 63));
            sawPrinting = true;
        } else {
            // The figure must fall back to zero as soon as nothing prints.
            EXPECT_EQ(s.printFigure2(), 0u);
        }

        // Texts: a known state with a signal of its own, the model's name,
        // trays and papers the catalog names.
        const std::uint32_t word = s.stateWord() & 0xFFFF;
        // Entry 34 is the text for an unknown state with the number filled in. Getting exactly
        // that text means the console has no wording for the word served.
        EXPECT_NE(s.Text(kestrel::kSlotState),
                  kestrel::FormatChecked(Word(kestrel::kSecCopierStatus, 34), {word}))
            << "a state the console does not know: 0x" << std::hex << word;
        // The signal hangs on the high byte alone, so the low byte is masked off first.
        EXPECT_TRUE(kestrel::CStatusPageModel::SignalFor(word & 0xFF00).has_value());
        // The catalog counts from 1 and the types from 0: type 0 has entry 1, type 14 has entry
        // 15.
        EXPECT_EQ(s.Text(kestrel::kSlotModel),
                  Word(kestrel::kSecCopierTypes, static_cast<int>(s.copierType()) + 1));
        EXPECT_EQ(s.Text(kestrel::kSlotServer), "\\\\sim\\ORVELLIAN");
        // The code is bits 8 to 14: a word of 0x2200 gives 0x22. Bit 15 is left out and the low
        // byte plays no part.
        return (word & 0x7F00) >> 8;
    }

    // One record serves all reads of a test, so a text left over from an earlier reply would show
    // up in the next comparison.
    CCopierStatus console{catalog};
    bool parsed = false;
    // Set by ExpectAgrees and not cleared within a test, so that a test can prove the ripping and
    // printing branches were really taken.
    bool sawRipping = false;
    bool sawPrinting = false;
};

TEST_F(StatusConsole, EveryCopierTypeWithItsTrays)
{
    for (int type = 0; type <= 14; ++type) {
        SCOPED_TRACE("copier type " + std::to_string(type));
        // The type has to be set before Make, which builds the model from the options.
        options.copierType = type;
        Make();
        EXPECT_EQ(ExpectAgrees("powered on"), 0x22u) << "warming up";
        model->Advance(5000);
        EXPECT_EQ(ExpectAgrees("idle"), 0x00u);
        // Without a tray the loops below would pass without checking anything.
        ASSERT_GE(console.trayCount(), 1u);
        for (std::size_t i = 0; i < console.trayCount(); ++i) {
            // The name given for code 0 is the yardstick: a tray or paper that gets the same name
            // counts as one the catalog does not name.
            EXPECT_NE(console.TrayName(console.trayCode(i)), console.TrayName(0)) << "tray " << i;
            EXPECT_NE(console.PaperName(console.trayPaper(i)), console.PaperName(0)) << "tray " << i;
        }

        // Each tray taken out in turn: the state names that tray and its paper.
        const std::vector<STray> trays = model->Copier().Trays();
        for (const STray& t : trays) {
            ASSERT_EQ(model->Command("tray-missing " + std::to_string(t.code)), "ok tray-missing");
            EXPECT_EQ(ExpectAgrees("tray missing"), 0x38u);
            // Paper first, tray second; the two arguments fill the catalog text in that order.
            EXPECT_EQ(console.Text(kestrel::kSlotState),
                      kestrel::FormatChecked(Word(kestrel::kSecCopierStatus, 25),
                                             {console.PaperName(t.paper), console.TrayName(t.code)}));
            // Ends the condition, so that the next round's text can only name its own tray.
            ASSERT_EQ(model->Command("clear"), "ok clear");
        }
    }
}

TEST_F(StatusConsole, CopierConditions)
{
    options.copierType = 2;
    Make();
    model->Advance(5000);
    struct Case
    {
        const char* command;
        std::uint32_t code;
        const char* text;
    };
    // The two check-machine rows share state 0x39 and differ in the text: 7 is shown as a number,
    // while 2 has a wording of its own. The code alone does not settle the text.
    const Case cases[] = {
        {"door-open", 0x32, "Door open"},
        {"jam", 0x33, "Paper jam"},
        {"no-toner", 0x35, "No toner"},
        {"check-machine 7", 0x39, "Check the machine (code 7)"},
        {"check-machine 2", 0x39, "No user identification"},
    };
    for (const Case& c : cases) {
        // Only the start of the answer is compared, because the rows differ in command word and
        // argument.
        ASSERT_EQ(model->Command(c.command).substr(0, 2), "ok") << c.command;
        EXPECT_EQ(ExpectAgrees(c.command), c.code);
        EXPECT_EQ(console.Text(kestrel::kSlotState), c.text);
        EXPECT_EQ(kestrel::CStatusPageModel::SignalFor(console.stateWord() & 0xFF00),
                  kestrel::kSignalWarning);
        ASSERT_EQ(model->Command("clear"), "ok clear");
        // Back to idle after each row, so no condition carries over into the next.
        EXPECT_EQ(ExpectAgrees("cleared"), 0x00u);
    }

    // Tabloid is in tray 4, which runs empty: the job waits for paper.
    ASSERT_EQ(model->Command("paper-out 4"), "ok paper-out");
    // The code in the print data picks the paper. The job is spooled after the tray has run empty,
    // so it meets the shortage instead of printing.
    const std::uint32_t t = model->Spool(PostScript("Tabloid", "", 1,
                                                    "systemdict begin currentpagedevice /CAI1 known\r\n"
                                                    "{<< /CAI1 (PS-7) >> setpagedevice} if end\r\n"));
    ASSERT_NE(t, 0u);
    // Shifted without the 0x7F00 mask that ExpectAgrees uses, so bit 15 must be clear for this to
    // match.
    ASSERT_TRUE(AdvanceUntil([&] { return model->StateWord() >> 8 == 0x37; }));
    EXPECT_EQ(ExpectAgrees("paper missing"), 0x37u);
    EXPECT_EQ(console.Text(kestrel::kSlotState), "Paper missing: Tabloid in Tray 4");
    const std::string& trays = console.Text(kestrel::kSlotModel);
    EXPECT_FALSE(trays.empty());
}

TEST_F(StatusConsole, AJobThroughEveryStateItPasses)
{
    // Written before Make. The idle time applies to the end of the test, where the copier has to
    // reach standby without a command.
    WriteSettings("admin_password=a\noperator_password=o\nstandby_after_ms=20000\n");
    options.copierType = 7;
    Make();
    // Collects the state codes met on the way, for the check that none of the expected ones was
    // skipped.
    std::set<std::uint32_t> codes;
    codes.insert(ExpectAgrees("powered on"));
    model->Advance(5000);

    const std::uint32_t colour = model->Spool(PostScript("Colour brochure, 3 pages", "alice", 3));
    const std::uint32_t black = model->Spool(PostScript("Black memo", "bob", 2,
                                                        "systemdict begin currentpagedevice /CAI1 known\r\n"
                                                        "{<< /CAI1 (CM=1) >> setpagedevice} if end\r\n"));
    ASSERT_NE(colour, 0u);
    ASSERT_NE(black, 0u);
    // The predicate does the checking itself: every time it is tried, the whole status is read and
    // compared, so passing states are caught, not just the end.
    ASSERT_TRUE(AdvanceUntil(
        [&] {
            codes.insert(ExpectAgrees("printing"));
            return model->Jobs().empty();
        },
        180000, 50));
    // Guards against a run in which no read happened to fall on a ripping or printing job.
    EXPECT_TRUE(sawRipping);
    EXPECT_TRUE(sawPrinting);
    // 0x22 comes from the read straight after power on, the others from the loop above.
    for (std::uint32_t c : {0x10u, 0x11u, 0x12u, 0x13u, 0x14u, 0x15u, 0x16u, 0x19u, 0x22u})
        EXPECT_TRUE(codes.count(c)) << "state code 0x" << std::hex << c << " not seen";

    // Pause pending while a side prints, then paused, then resumed.
    model->Spool(PostScript("Long", "", 10));
    // The pause has to arrive while the copier is in state 0x12; only then is there a pending
    // stage to see.
    ASSERT_TRUE(AdvanceUntil([&] { return model->StateWord() >> 8 == 0x12; }, 60000, 20));
    Control(Word(kestrel::kSecJobDetails, 31));
    ExpectAgrees("pause pending");
    EXPECT_EQ(console.pauseBits(), 4u);
    EXPECT_EQ(console.Text(kestrel::kSlotPause), "Pause pending");
    // Bits 4 stand for pending and 8 for paused. This waits on the model, so the console needs the
    // read that follows.
    ASSERT_TRUE(AdvanceUntil([&] { return model->PauseBits() == 8; }, 10000, 20));
    ExpectAgrees("paused");
    EXPECT_EQ(console.Text(kestrel::kSlotPause), "Paused");
    Control(Word(kestrel::kSecJobDetails, 32));
    ExpectAgrees("resumed");
    EXPECT_EQ(console.Text(kestrel::kSlotPause), "Ready");
    // The queue must run empty first, so that calibration and standby are not mixed with the long
    // job.
    ASSERT_TRUE(AdvanceUntil([&] { return model->Jobs().empty(); }, 180000, 200));

    // Calibration, then standby after the idle time.
    Control("%!PS\ncalibrateprinter\n");
    // Read without advancing the model, so calibration must show at once.
    EXPECT_EQ(ExpectAgrees("calibrating"), 0x17u);
    ASSERT_TRUE(AdvanceUntil([&] { return model->StateWord() >> 8 == 0x24; }, 60000, 500));
    EXPECT_EQ(ExpectAgrees("standby"), 0x24u);
    EXPECT_EQ(console.Text(kestrel::kSlotState), "In standby mode");
}

TEST_F(StatusConsole, TrayLayoutsOfTheSettings)
{
    // Three numbers a tray, the last one 0 or 1. The layouts run from a single tray to eight and
    // include 0 and 15 as tray and paper numbers.
    const char* layouts[] = {
        "1:4:1",
        "12:4:1,1:1:0,2:4:1,3:9:1,4:7:0,5:3:1,14:4:1,15:12:0", // eight: the table's size
        "0:0:0,15:15:1",
        "13:15:0",
    };
    for (const char* layout : layouts) {
        SCOPED_TRACE(layout);
        WriteSettings(std::string("standby_after_ms=0\ntrays=") + layout + "\n");
        // A new model for each layout, made after the settings are written.
        Make();
        model->Advance(5000);
        ExpectAgrees("layout");
        // No cap here, unlike in ExpectAgrees: eight trays must give all 24 values, so a dropped
        // tray fails.
        EXPECT_EQ(console.trayCount() * 3, model->Copier().TrayValues().size());
        // An empty tray reads as such.
        ASSERT_EQ(model->Command("paper-out " + std::to_string(console.trayCode(0))), "ok paper-out");
        // Reads again before the loaded value is looked at; the command addressed the tray by its
        // code, while the accessor takes its position.
        ExpectAgrees("first tray empty");
        EXPECT_EQ(console.trayLoaded(0), 0u);
    }
}

} // namespace
