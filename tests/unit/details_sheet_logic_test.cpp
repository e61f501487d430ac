// The Reprint Options sheet's dialog logic, run modally through the dialog
// runner by the opener as the job list page opens it, over real loopback
// sockets: a missing ticket ends the sheet without a word; OK is offered
// once the ticket has loaded and disabled the moment it is pressed, and the
// sheet closes when the store has ended; options too long to send and a
// store that did not arrive are told; Cancel while the fetch is in flight
// gives back the busy count. Also the Simple page's job lines.
#include "base/CatalogEntries.h"
#include "base/Clock.h"
#include "base/DiagnosticLog.h"
#include "base/MessageCatalog.h"
#include "link/LinkContext.h"
#include "link_test_peer.h"
#include "support/ConsoleDoubles.h"
#include "support/SimProcess.h"
#include "tickets/ControlFileNamer.h"
#include "tickets/DetailsLines.h"
#include "tickets/DetailsSheetLogic.h"
#include "tickets/ReprintSheetOpener.h"
#include "tickets/TicketExchange.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

using linktest::LoopbackPeer;

// The tests rely on the order of the sections and on their defaults. Copies comes first and Job
// Note second, so Items()[1] is the note, and the keys CP and A1 tie ticket values to them.
// Because Copies defaults to 1, a ticket with CP=1 counts as unchanged while CP=2 is listed as a
// change.
constexpr const char* kConfiguration = "%%BeginData:\r\n[Copies]\r\ntype=i\r\ndetect=CP\r\ndefault=1\r\n"
                                       "[Job Note]\r\ntype=n\r\ndetect=A1\r\ndefault=\r\nsimple=1\r\n";

// Counts what the logic asks of the sheet's pages.
struct RecordingPages final : IDetailsPages
{
    void ActivateEveryPage() override { ++activations; }
    int activations = 0;
};

// Holds the link, the exchange and the opener with a scripted dialog runner, so each test needs
// only a peer and a script for the operator.
class DetailsSheetLogicTest : public ::testing::Test
{
protected:
    // A constructor cannot use the ASSERT macros, which return from the function, so a catalog
    // that fails to load is reported here and the test still runs on.
    DetailsSheetLogicTest() : log(clock, ""), link(clock, log)
    {
        EXPECT_TRUE(catalog.LoadFile(KESTREL_CATALOG_PATH));
    }

    std::string Text(const CatalogEntry& e) const { return CatalogText(catalog, e.section, e.entry); }
    // Announces 13 bytes fewer than the body holds: the 28 bytes of a ticket line followed by
    // "=CP=5" and its newline are announced as 15. A body shorter than 13 bytes would wrap the
    // unsigned subtraction into a huge length. It is static so that peer handlers which capture
    // nothing can call it.
    static std::string FileReply(const std::string& body)
    {
        return linktest::ReplyHeaderBytes(0, static_cast<std::uint32_t>(body.size() - 13)) + body;
    }
    // Reads one whole request header before replying, and records it, so a test can count the
    // requests that reached the peer. The handler owns its copy of the reply because it runs after
    // this function has returned.
    static LoopbackPeer::Handler Answer(std::string reply)
    {
        return [reply = std::move(reply)](int fd, LoopbackPeer& p) {
            p.Record(linktest::ReadExact(fd, proto::kRequestHeaderSize));
            linktest::SendAll(fd, reply);
        };
    }
    // The tick as the job list page hands it on: the sheet's step, then the link.
    bool TickUntil(const std::function<bool()>& pred)
    {
        // The opener steps before the predicate is asked, so a condition sees what the sheet made
        // of the current round.
        return linktest::StepUntil(link, [&] {
            opener.Step();
            return pred();
        });
    }
    // Runs the sheet with script playing the operator (pages attached first).
    int Run(std::function<void(CDetailsSheetLogic&, FakeDialogView&)> script)
    {
        // The script is queued first because opener.Run is modal: it plays the script inside the
        // call and returns only when the sheet is over. The cast holds because the opener runs no
        // other kind of logic in these tests.
        dialogs.scripts.push_back([this, script](IDialogLogic& logic, FakeDialogView& view) {
            script(static_cast<CDetailsSheetLogic&>(logic), view);
        });
        return opener.Run(job, kConfiguration, catalog);
    }

    // Declaration order matters here. The log needs the clock, the link needs both, the exchange
    // needs the link's queue, and the opener refers to the four helpers above it, so each must be
    // built earlier and destroyed later than its users.
    ManualClock clock;
    DiagnosticLog log;
    CLinkContext link;
    CMessageCatalog catalog;
    CControlFileNamer names{7};
    CTicketExchange exchange{link.Queue(), names};
    test::ScriptedDialogs dialogs;
    QueuedPrompts prompts;
    CReprintSheetOpener opener{link, exchange, dialogs, prompts};
    SheetJob job{42, "Brochure", "dora", 3};
};

TEST_F(DetailsSheetLogicTest, AMissingTicketEndsTheSheetWithoutAWord)
{
    LoopbackPeer peer;
    peer.Then(Answer(linktest::ReplyHeaderBytes(proto::kReplyRefused, 0)));
    ASSERT_TRUE(peer.Connect(link));
    bool sawOpen = false;
    // The script runs within Run, so sawOpen also proves after the call that the script was played
    // at all.
    const int result = Run([&](CDetailsSheetLogic& sheet, FakeDialogView& view) {
        sawOpen = opener.IsOpen();
        // The sheet's extra buttons are hidden; OK waits for the ticket.
        for (int id : {kIdSheetHelp, kIdSheetApply}) {
            EXPECT_FALSE(view.At(id).visible);
            EXPECT_FALSE(view.At(id).enabled);
        }
        EXPECT_FALSE(view.At(kIdOk).enabled);
        ASSERT_TRUE(TickUntil([&] { return view.Ended(); }));
        EXPECT_FALSE(sheet.Steps().Loaded());
        EXPECT_TRUE(sheet.Lines().empty());
    });
    EXPECT_TRUE(sawOpen);
    EXPECT_FALSE(opener.IsOpen());
    EXPECT_EQ(result, kIdCancel);
    EXPECT_TRUE(prompts.shown().empty());
    EXPECT_EQ(link.BusyCount(), 0);
}

TEST_F(DetailsSheetLogicTest, OkIsOfferedOnceLoadedDisabledWhenPressedAndTheSheetClosesAfterTheStore)
{
    LoopbackPeer peer;
    // CP=2 differs from its default and becomes a changed line. ZZ belongs to no item of the
    // configuration, yet it must come back unaltered in the stored options.
    peer.Then(Answer(FileReply("%%Tq80-Ticket: 000042\n=CP=2,A1='',ZZ=9\n")));
    peer.Then([](int fd, LoopbackPeer& p) { p.Record(linktest::ReadToEnd(fd)); });
    ASSERT_TRUE(peer.Connect(link));
    RecordingPages pages;
    const int result = Run([&](CDetailsSheetLogic& sheet, FakeDialogView& view) {
        sheet.AttachPages(&pages);
        ASSERT_TRUE(TickUntil([&] { return view.At(kIdOk).enabled; }));
        EXPECT_TRUE(sheet.Steps().Loaded());
        EXPECT_EQ(pages.activations, 1) << "the pages are built again from the ticket";
        const std::vector<DetailsLine> lines = sheet.Lines();
        ASSERT_GE(lines.size(), 6u);
        // Three job lines, a blank one and the heading come first, so index 5 is the first changed
        // option.
        EXPECT_EQ(lines[5].text, "    Copies   2");

        ASSERT_TRUE(sheet.Options().Items()[1].SetTypedValue("urgent"));
        view.Click(kIdOk);
        EXPECT_FALSE(view.At(kIdOk).enabled) << "disabled at once";
        EXPECT_FALSE(view.Ended()) << "the sheet waits for the store";
        EXPECT_EQ(pages.activations, 2) << "the pages store their editors first";
        view.Click(kIdOk); // a second press does nothing
        opener.Step();
        EXPECT_EQ(link.BusyCount(), 1) << "held while the store is in flight";
        ASSERT_TRUE(TickUntil([&] { return view.Ended(); }));
        sheet.AttachPages(nullptr);
    });
    // A completed store gives the same result as Cancel, so the result alone does not tell the two
    // apart.
    EXPECT_EQ(result, kIdCancel);
    EXPECT_TRUE(prompts.shown().empty());
    EXPECT_EQ(link.BusyCount(), 0);
    // The peer records the store only once it has read to the end of the connection, which may be
    // after the sheet has closed. Waiting for both records also protects the index below.
    ASSERT_TRUE(linktest::StepUntil(link, [&] { return peer.Recorded().size() == 2; }));
    EXPECT_EQ(peer.Recorded()[1].substr(80), "%%CAI_CONTROL_TAG:REPRINT-JOB,42,A1-\"urgent\",CP-2,ZZ=9");
}

TEST_F(DetailsSheetLogicTest, OptionsTooLongAreToldAndOkComesBack)
{
    LoopbackPeer peer;
    // The note of 120 quote characters is what makes the options too long. The peer has no second
    // handler, since no store is expected to reach it.
    peer.Then(Answer(FileReply("%%Tq80-Ticket: 000042\n=CP=2,A1='" + std::string(120, '"') + "'\n")));
    ASSERT_TRUE(peer.Connect(link));
    Run([&](CDetailsSheetLogic& sheet, FakeDialogView& view) {
        ASSERT_TRUE(TickUntil([&] { return view.At(kIdOk).enabled; }));
        view.Click(kIdOk);
        EXPECT_FALSE(view.Ended());
        EXPECT_TRUE(view.At(kIdOk).enabled) << "nothing went out: the operator may try again";
        ASSERT_EQ(prompts.messages().size(), 1u);
        EXPECT_EQ(prompts.messages()[0], Text(kReprintTooLong));
        EXPECT_EQ(sheet.Steps().CurrentState(), CDetailsSheetSteps::State::kIdle);
    });
    EXPECT_EQ(link.BusyCount(), 0);
}

TEST_F(DetailsSheetLogicTest, AStoreThatDoesNotArriveIsToldAndTheSheetCloses)
{
    LoopbackPeer peer;
    peer.Then(Answer(FileReply("%%Tq80-Ticket: 000042\n=CP=2,A1=''\n")));
    peer.Then([](int fd, LoopbackPeer& p) { p.WaitClientClose(fd); });
    ASSERT_TRUE(peer.Connect(link));
    Run([&](CDetailsSheetLogic& sheet, FakeDialogView& view) {
        ASSERT_TRUE(TickUntil([&] { return view.At(kIdOk).enabled; }));
        view.Click(kIdOk);
        // The store must already be waiting in the queue when the queue is emptied, otherwise the
        // deletion would have nothing to abandon.
        ASSERT_TRUE(
            TickUntil([&] { return sheet.Steps().CurrentState() == CDetailsSheetSteps::State::kAwaitSend; }));
        // Another owner's time-out abandons the queue.
        link.Queue().Session_Delete_All();
        ASSERT_TRUE(TickUntil([&] { return view.Ended(); }));
    });
    peer.Release();
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0], Text(kReprintNotSent));
    EXPECT_EQ(link.BusyCount(), 0);
}

TEST_F(DetailsSheetLogicTest, CancelWhileTheFetchRunsGivesBackTheBusyCount)
{
    LoopbackPeer peer;
    peer.Then([](int fd, LoopbackPeer& p) {
        p.Record(linktest::ReadExact(fd, proto::kRequestHeaderSize));
        p.WaitGate(1);
        linktest::SendAll(fd, FileReply("%%Tq80-Ticket: 000042\n=CP=5\n"));
    });
    ASSERT_TRUE(peer.Connect(link));
    const int result = Run([&](CDetailsSheetLogic& sheet, FakeDialogView& view) {
        // The peer records the request before it waits at the gate, so one record means the fetch
        // is under way and its reply is still held back.
        ASSERT_TRUE(TickUntil([&] { return peer.Recorded().size() == 1; }));
        EXPECT_EQ(link.BusyCount(), 1);
        view.Click(kIdCancel);
        EXPECT_TRUE(view.Ended());
        EXPECT_EQ(link.BusyCount(), 0) << "the polls may run again at once";
        EXPECT_EQ(sheet.Steps().CurrentState(), CDetailsSheetSteps::State::kClosed);
    });
    EXPECT_EQ(result, kIdCancel);
    EXPECT_EQ(link.BusyCount(), 0);
    opener.Step(); // no sheet: nothing
    // The abandoned fetch ends by itself in the exchange.
    peer.OpenGate();
    // The exchange belongs to the fixture and not to the sheet, so it can finish the fetch after
    // the sheet has gone, without raising the busy count again.
    ASSERT_TRUE(linktest::StepUntil(link, [&] { return exchange.FetchDone(); }));
    EXPECT_EQ(link.BusyCount(), 0);
}

TEST_F(DetailsSheetLogicTest, WithoutAJobOkOnlyDisablesItself)
{
    CDetailsSheetLogic sheet(link, exchange, prompts, catalog, kConfiguration, std::nullopt);
    FakeDialogView view(&sheet);
    view.Open();
    // With no job there is no ticket whose arrival would offer OK, so the test enables the button
    // by hand.
    view.Enable(kIdOk, true);
    view.Click(kIdOk);
    EXPECT_FALSE(view.At(kIdOk).enabled);
    EXPECT_FALSE(view.Ended());
    sheet.DeliverTick();
    EXPECT_EQ(sheet.Steps().CurrentState(), CDetailsSheetSteps::State::kIdle);
    EXPECT_EQ(link.BusyCount(), 0);
}

// The Simple page's lines for a few tickets against one configuration.
TEST(DetailsLines, JobLinesThenTheChangedOptions)
{
    CMessageCatalog catalog;
    ASSERT_TRUE(catalog.LoadFile(KESTREL_CATALOG_PATH));
    const auto text = [&](const CatalogEntry& e) { return CatalogText(catalog, e.section, e.entry); };
    const SheetJob job{7, "Brochure", "dora", 12};
    struct Case
    {
        const char* configuration;
        const char* ticket;
        std::vector<std::string> changed; // after the heading; empty: no lines at all
    };
    const Case cases[] = {
        {kConfiguration, "=CP=1", {"    " + text(kJobNoChanges)}},
        {kConfiguration, "=CP=4,A1='rush'", {"    Copies   4", "    Job Note   rush"}},
        {kConfiguration, "=ZZ=4", {"    " + text(kJobNoChanges)}}, // a key no item detects
        {"no sections here", "=CP=4", {}},
        {kConfiguration, "", {}}, // no ticket
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticket);
        CReprintOptions options;
        (void)options.Load(c.configuration, c.ticket);
        const std::vector<DetailsLine> lines = BuildDetailsLines(job, options, catalog);
        if (c.changed.empty()) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 5 + c.changed.size());
        EXPECT_EQ(lines[0].text, "Job name: Brochure");
        EXPECT_EQ(lines[1].text, "Owner: dora");
        EXPECT_EQ(lines[2].text, "Size: 12");
        EXPECT_EQ(lines[3].text, "");
        EXPECT_EQ(lines[4].text, text(kJobChangedHeading));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Only the three job lines are black; the blank line at index 3 already has the change
            // colour, like the heading and the options below it.
            EXPECT_EQ(lines[i].colour, i < 3 ? kBlack : kChangeColour) << i;
            EXPECT_TRUE(lines[i].windowBackground);
            if (i >= 5)
                EXPECT_EQ(lines[i].text, c.changed[i - 5]);
        }
    }
}

} // namespace
} // namespace kestrel
