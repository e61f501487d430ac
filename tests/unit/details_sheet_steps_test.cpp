// The Reprint Options sheet's step machine over real loopback sockets: a
// missing ticket closes the sheet; the whole road from the ticket fetch to
// the stored reprint; OK before the ticket has loaded; options too long to
// send; a store that does not reach the server; and a sheet closed while its
// fetch is in flight, which gives back the busy count at once while the
// next sheet waits for that fetch to end.
#include "base/Clock.h"
#include "base/DiagnosticLog.h"
#include "link/LinkContext.h"
#include "link_test_peer.h"
#include "support/SimProcess.h"
#include "tickets/ControlFileNamer.h"
#include "tickets/DetailsSheetSteps.h"
#include "tickets/TicketExchange.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

using linktest::LoopbackPeer;
using Steps = CDetailsSheetSteps;

constexpr const char* kConfiguration = "%%BeginData:\r\n[Copies]\r\ntype=i\r\ndetect=CP\r\ndefault=1\r\n"
                                       "[Job Note]\r\ntype=n\r\ndetect=A1\r\ndefault=\r\n";

class DetailsSheetStepsTest : public ::testing::Test
{
protected:
    DetailsSheetStepsTest() : log(clock, dir.Path() + "/link.log"), link(clock, log)
    {
        log.KeepLastLine(true);
    }

    static std::string FileReply(const std::string& body)
    {
        return linktest::ReplyHeaderBytes(0, static_cast<std::uint32_t>(body.size() - 13)) + body;
    }
    static LoopbackPeer::Handler Answer(std::string reply)
    {
        return [reply = std::move(reply)](int fd, LoopbackPeer& p) {
            p.Record(linktest::ReadExact(fd, proto::kRequestHeaderSize));
            linktest::SendAll(fd, reply);
        };
    }
    // Steps the machine (and the link under it) until it asks for something.
    Steps::StepResult StepUntilResult(Steps& steps)
    {
        Steps::StepResult r = Steps::StepResult::kNothing;
        EXPECT_TRUE(
            linktest::StepUntil(link, [&] { return (r = steps.Step()) != Steps::StepResult::kNothing; }));
        return r;
    }

    test::TempDir dir;
    ManualClock clock;
    DiagnosticLog log;
    CLinkContext link;
    CControlFileNamer names{7};
    CTicketExchange exchange{link.Queue(), names};
    SheetJob job{42, "Brochure", "dora", 3};
};

TEST_F(DetailsSheetStepsTest, AMissingTicketClosesTheSheet)
{
    LoopbackPeer peer;
    peer.Then(Answer(linktest::ReplyHeaderBytes(proto::kReplyRefused, 0)));
    ASSERT_TRUE(peer.Connect(link));
    Steps steps(link, exchange, kConfiguration);
    steps.Start(job);
    EXPECT_EQ(steps.CurrentState(), Steps::State::kRequest);
    EXPECT_EQ(steps.Step(), Steps::StepResult::kNothing);
    EXPECT_EQ(steps.CurrentState(), Steps::State::kAwaitTicket);
    EXPECT_EQ(link.BusyCount(), 1);
    EXPECT_NE(log.LastLine().find("Requesting JTK"), std::string::npos);
    EXPECT_EQ(StepUntilResult(steps), Steps::StepResult::kNoTicket);
    EXPECT_EQ(link.BusyCount(), 0);
    EXPECT_FALSE(steps.Loaded());
    EXPECT_EQ(steps.Ok(), Steps::OkResult::kNotReady);
}

TEST_F(DetailsSheetStepsTest, FromTheTicketToTheStoredReprint)
{
    LoopbackPeer peer;
    peer.Then(Answer(FileReply("%%Tq80-Ticket: 000042\n=CP=2,A1='',ZZ=9\n")));
    peer.Then([](int fd, LoopbackPeer& p) { p.Record(linktest::ReadToEnd(fd)); });
    ASSERT_TRUE(peer.Connect(link));
    Steps steps(link, exchange, kConfiguration);
    steps.Start(job);
    EXPECT_EQ(steps.Ok(), Steps::OkResult::kNotReady); // before the ticket has loaded
    ASSERT_EQ(StepUntilResult(steps), Steps::StepResult::kLoaded);
    EXPECT_EQ(link.BusyCount(), 0);
    EXPECT_EQ(steps.Job()->name, "Brochure");
    ASSERT_EQ(steps.Options().Items().size(), 2u);
    EXPECT_EQ(steps.Options().Items()[0].DisplayText(), "2");

    ASSERT_TRUE(steps.Options().Items()[1].SetTypedValue("urgent"));
    ASSERT_EQ(steps.Ok(), Steps::OkResult::kSending);
    EXPECT_EQ(steps.ReprintString(), "A1-\"urgent\",CP-2,ZZ=9");
    EXPECT_EQ(steps.Ok(), Steps::OkResult::kNotReady); // once only
    ASSERT_EQ(StepUntilResult(steps), Steps::StepResult::kSent);
    EXPECT_EQ(link.BusyCount(), 0);
    ASSERT_TRUE(linktest::StepUntil(link, [&] { return peer.Recorded().size() == 2; }));
    EXPECT_EQ(peer.Recorded()[1].substr(80), "%%CAI_CONTROL_TAG:REPRINT-JOB,42,A1-\"urgent\",CP-2,ZZ=9");
}

TEST_F(DetailsSheetStepsTest, OptionsTooLongAreToldNotSent)
{
    // A note of 120 double quotes, each escaped when written: too long a token.
    LoopbackPeer peer;
    peer.Then(Answer(FileReply("%%Tq80-Ticket: 000042\n=CP=2,A1='" + std::string(120, '"') + "'\n")));
    ASSERT_TRUE(peer.Connect(link));
    Steps steps(link, exchange, kConfiguration);
    steps.Start(job);
    ASSERT_EQ(StepUntilResult(steps), Steps::StepResult::kLoaded);
    EXPECT_EQ(steps.Ok(), Steps::OkResult::kTooLong);
    EXPECT_EQ(steps.CurrentState(), Steps::State::kIdle);
    // The operator shortens the note and presses OK again.
    ASSERT_TRUE(steps.Options().Items()[1].SetTypedValue("short"));
    EXPECT_EQ(steps.Ok(), Steps::OkResult::kSending);
}

TEST_F(DetailsSheetStepsTest, AStoreThatDoesNotArriveIsTold)
{
    LoopbackPeer peer;
    peer.Then(Answer(FileReply("%%Tq80-Ticket: 000042\n=CP=2,A1=''\n")));
    peer.Then([](int fd, LoopbackPeer& p) { p.WaitClientClose(fd); });
    ASSERT_TRUE(peer.Connect(link));
    Steps steps(link, exchange, kConfiguration);
    steps.Start(job);
    ASSERT_EQ(StepUntilResult(steps), Steps::StepResult::kLoaded);
    ASSERT_EQ(steps.Ok(), Steps::OkResult::kSending);
    EXPECT_EQ(steps.Step(), Steps::StepResult::kNothing);
    EXPECT_EQ(steps.CurrentState(), Steps::State::kAwaitSend);
    EXPECT_NE(log.LastLine().find("Sending Job Reprint"), std::string::npos);
    // Another owner's time-out abandons the queue.
    link.Queue().Session_Delete_All();
    EXPECT_EQ(steps.Step(), Steps::StepResult::kSendFailed);
    EXPECT_EQ(link.BusyCount(), 0);
    peer.Release();
}

TEST_F(DetailsSheetStepsTest, ClosingWhileTheFetchRunsGivesBackTheBusyCount)
{
    LoopbackPeer peer;
    // The first fetch is answered only when the test opens the gate.
    peer.Then([](int fd, LoopbackPeer& p) {
        p.Record(linktest::ReadExact(fd, proto::kRequestHeaderSize));
        p.WaitGate(1);
        linktest::SendAll(fd, FileReply("%%Tq80-Ticket: 000042\n=CP=5\n"));
    });
    peer.Then(Answer(FileReply("%%Tq80-Ticket: 000043\n=CP=6\n")));
    ASSERT_TRUE(peer.Connect(link));
    {
        Steps first(link, exchange, kConfiguration);
        first.Start(job);
        EXPECT_EQ(first.Step(), Steps::StepResult::kNothing);
        ASSERT_TRUE(linktest::StepUntil(link, [&] { return peer.Recorded().size() == 1; }));
        EXPECT_EQ(link.BusyCount(), 1);
        first.Close();
        EXPECT_EQ(link.BusyCount(), 0); // the polls may run again at once
        EXPECT_EQ(first.Step(), Steps::StepResult::kNothing);
        EXPECT_EQ(first.CurrentState(), Steps::State::kClosed);
    }
    // The next sheet waits for that fetch without holding the busy count.
    Steps second(link, exchange, kConfiguration);
    second.Start(SheetJob{43, "Other", "eve", 1});
    EXPECT_EQ(second.Step(), Steps::StepResult::kNothing);
    EXPECT_EQ(second.CurrentState(), Steps::State::kRequest);
    EXPECT_EQ(link.BusyCount(), 0);
    peer.OpenGate();
    ASSERT_EQ(StepUntilResult(second), Steps::StepResult::kLoaded);
    EXPECT_EQ(second.Options().Items()[0].DisplayText(), "6"); // its own ticket
    EXPECT_EQ(link.BusyCount(), 0);
}

TEST_F(DetailsSheetStepsTest, WithoutASelectedJobNothingStarts)
{
    Steps steps(link, exchange, kConfiguration);
    steps.Start(std::nullopt);
    EXPECT_EQ(steps.Step(), Steps::StepResult::kNothing);
    EXPECT_EQ(steps.CurrentState(), Steps::State::kIdle);
    EXPECT_EQ(steps.Ok(), Steps::OkResult::kNotReady);
    EXPECT_EQ(link.BusyCount(), 0);
}

} // namespace
} // namespace kestrel
