// The ticket exchange over real loopback sockets: the ticket fetch with its
// request header and body, a missing ticket, the reprint store byte for byte,
// a request refused while the previous one runs, an abandoned request that
// counts as ended, a queue that refuses, and options that are not taken.
#include "base/Clock.h"
#include "base/DiagnosticLog.h"
#include "link/LinkContext.h"
#include "link_test_peer.h"
#include "support/SimProcess.h"
#include "tickets/ControlFileNamer.h"
#include "tickets/TicketExchange.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

using linktest::LoopbackPeer;
using linktest::StepUntil;

class TicketExchangeTest : public ::testing::Test
{
protected:
    TicketExchangeTest()
        : log(clock, dir.Path() + "/link.log"), link(clock, log), exchange(link.Queue(), names)
    {
    }

    // A reply that carries body as the server sends a file: L = size - 13.
    static std::string FileReply(const std::string& body)
    {
        std::uint32_t l = body.size() > proto::kReplySlack ? static_cast<std::uint32_t>(body.size() - 13) : 0;
        return linktest::ReplyHeaderBytes(0, l) + body;
    }
    // A handler that records the request header and answers with reply.
    static LoopbackPeer::Handler Answer(std::string reply)
    {
        return [reply = std::move(reply)](int fd, LoopbackPeer& p) {
            p.Record(linktest::ReadExact(fd, proto::kRequestHeaderSize));
            linktest::SendAll(fd, reply);
        };
    }

    test::TempDir dir;
    ManualClock clock;
    DiagnosticLog log;
    CLinkContext link;
    CControlFileNamer names{100};
    CTicketExchange exchange;
};

TEST_F(TicketExchangeTest, FetchesTheTicketOfTheJob)
{
    LoopbackPeer peer;
    peer.Then(Answer(FileReply("%%Tq80-Ticket: 000042\n=CP=2,PS=4\n")));
    ASSERT_TRUE(peer.Connect(link));
    EXPECT_FALSE(exchange.FetchDone());
    ASSERT_EQ(exchange.RequestTicket(42), CTicketExchange::Start::kQueued);
    EXPECT_FALSE(exchange.FetchDone());
    EXPECT_EQ(exchange.TicketBody(), "");
    ASSERT_TRUE(StepUntil(link, [&] { return exchange.FetchDone(); }));
    EXPECT_EQ(exchange.FetchOutcome(), RequestOutcome::kDelivered);
    EXPECT_EQ(exchange.TicketBody(), "=CP=2,PS=4\n");

    const std::vector<std::string> recorded = peer.Recorded();
    ASSERT_EQ(recorded.size(), 1u);
    const auto* h = reinterpret_cast<const unsigned char*>(recorded[0].data());
    proto::RequestHeader header = proto::RequestHeader::Decode(h);
    EXPECT_EQ(header.operation, proto::kOpFetchFile);
    EXPECT_EQ(header.path, "/orvellia/queue/000042.jtk");
    EXPECT_EQ(header.length, 4096u);
}

TEST_F(TicketExchangeTest, AMissingTicketEndsWithAnEmptyBody)
{
    LoopbackPeer peer;
    peer.Then(Answer(FileReply("%%old\n=CP=1\n")));
    peer.Then(Answer(linktest::ReplyHeaderBytes(proto::kReplyRefused, 0)));
    ASSERT_TRUE(peer.Connect(link));
    ASSERT_EQ(exchange.RequestTicket(1), CTicketExchange::Start::kQueued);
    ASSERT_TRUE(StepUntil(link, [&] { return exchange.FetchDone(); }));
    ASSERT_EQ(exchange.TicketBody(), "=CP=1\n");
    // The next fetch starts from a cleared buffer.
    ASSERT_EQ(exchange.RequestTicket(2), CTicketExchange::Start::kQueued);
    ASSERT_TRUE(StepUntil(link, [&] { return exchange.FetchDone(); }));
    EXPECT_EQ(exchange.FetchOutcome(), RequestOutcome::kFailed);
    EXPECT_EQ(exchange.FetchResult(), khbReadSessionRefused);
    EXPECT_EQ(exchange.ReceivedLength(), 0u);
    EXPECT_EQ(exchange.TicketBody(), "");
}

TEST_F(TicketExchangeTest, StoresTheReprintControlFile)
{
    LoopbackPeer peer;
    peer.Then([](int fd, LoopbackPeer& p) { p.Record(linktest::ReadToEnd(fd)); });
    ASSERT_TRUE(peer.Connect(link));
    ASSERT_EQ(exchange.SetOptions("PS-3,CP=1"), CTicketExchange::Options::kAccepted);
    ASSERT_EQ(exchange.SendReprint(1234), CTicketExchange::Start::kQueued);
    ASSERT_TRUE(StepUntil(link, [&] { return exchange.SendDone(); }));
    EXPECT_EQ(exchange.SendOutcome(), RequestOutcome::kDelivered);
    ASSERT_TRUE(StepUntil(link, [&] { return peer.Recorded().size() == 1; }));

    // The header, then the content: no line end, no zero byte.
    const std::string content = "%%CAI_CONTROL_TAG:REPRINT-JOB,1234,PS-3,CP=1";
    const std::string bytes = peer.Recorded()[0];
    ASSERT_EQ(bytes.size(), 80 + content.size());
    proto::RequestHeader h =
        proto::RequestHeader::Decode(reinterpret_cast<const unsigned char*>(bytes.data()));
    EXPECT_EQ(h.operation, proto::kOpStoreFile);
    EXPECT_EQ(h.path, "/inq/control/00000100.prt");
    EXPECT_EQ(h.length, content.size());
    EXPECT_EQ(h.reserved1, 0u);
    EXPECT_EQ(h.reserved2, 0u);
    EXPECT_EQ(bytes.substr(80), content);
    EXPECT_EQ(exchange.SendRequest().Path(), "/inq/control/00000100.prt");
    EXPECT_EQ(exchange.SendRequest().Content(), content);
}

TEST_F(TicketExchangeTest, OptionsThatCannotBeSentAreNotTaken)
{
    ASSERT_EQ(exchange.SetOptions("CP-2"), CTicketExchange::Options::kAccepted);
    EXPECT_EQ(exchange.SetOptions(std::string(4096, 'x')), CTicketExchange::Options::kTooLong);
    EXPECT_EQ(exchange.SetOptions("CP-"), CTicketExchange::Options::kUnreadable);
    EXPECT_EQ(exchange.SetOptions("US-\"" + std::string(126, 'u') + "\""),
              CTicketExchange::Options::kUnreadable);
    EXPECT_EQ(exchange.OptionsText(), "CP-2"); // the last accepted stands
    // The longest string that reads back is taken whole.
    std::string longest;
    while (longest.size() + 11 <= 4095)
        longest += (longest.empty() ? "" : ",") + std::string("AB=1234567");
    EXPECT_EQ(exchange.SetOptions(longest), CTicketExchange::Options::kAccepted);
    EXPECT_EQ(exchange.OptionsText(), longest);
}

TEST_F(TicketExchangeTest, AnAbandonedRequestCountsAsEnded)
{
    LoopbackPeer peer;
    // The first fetch is never answered; the second one is.
    peer.Then([](int fd, LoopbackPeer& p) {
        p.Record(linktest::ReadExact(fd, proto::kRequestHeaderSize));
        p.WaitClientClose(fd);
    });
    peer.Then(Answer(FileReply("%%\n=CP=5\n")));
    ASSERT_TRUE(peer.Connect(link));
    ASSERT_EQ(exchange.RequestTicket(3), CTicketExchange::Start::kQueued);
    ASSERT_TRUE(StepUntil(link, [&] { return peer.Recorded().size() == 1; }));
    // While it runs a second fetch is refused, not queued over it.
    EXPECT_EQ(exchange.RequestTicket(4), CTicketExchange::Start::kBusy);
    EXPECT_EQ(exchange.FetchOutcome(), RequestOutcome::kInFlight);

    // Another owner's time-out abandons the queue.
    link.Queue().Session_Delete_All();
    EXPECT_TRUE(exchange.FetchDone());
    EXPECT_EQ(exchange.FetchOutcome(), RequestOutcome::kAbandoned);
    EXPECT_EQ(exchange.TicketBody(), "");

    ASSERT_EQ(exchange.RequestTicket(4), CTicketExchange::Start::kQueued);
    ASSERT_TRUE(StepUntil(link, [&] { return exchange.FetchDone(); }));
    EXPECT_EQ(exchange.TicketBody(), "=CP=5\n");

    // A store abandoned the same way: the next one may go.
    peer.Then([](int fd, LoopbackPeer& p) { p.WaitClientClose(fd); });
    ASSERT_EQ(exchange.SetOptions("CP-1"), CTicketExchange::Options::kAccepted);
    ASSERT_EQ(exchange.SendReprint(4), CTicketExchange::Start::kQueued);
    EXPECT_EQ(exchange.SendReprint(4), CTicketExchange::Start::kBusy);
    link.Queue().Session_Delete_All();
    EXPECT_TRUE(exchange.SendDone());
    EXPECT_EQ(exchange.SendOutcome(), RequestOutcome::kAbandoned);
    EXPECT_EQ(exchange.SendReprint(4), CTicketExchange::Start::kQueued);
    EXPECT_EQ(exchange.SendRequest().Path(), "/inq/control/00000101.prt"); // a refusal draws no name
    peer.Release();
}

TEST_F(TicketExchangeTest, ARefusedRequestEndsAtOnce)
{
    // Nothing steps the queue: 31 requests fill its ring.
    std::vector<std::unique_ptr<linktest::StoreRequest>> fill;
    for (int i = 0; i < 31; ++i) {
        fill.push_back(std::make_unique<linktest::StoreRequest>("/x", "y"));
        ASSERT_EQ(link.Queue().QueueRequest(fill.back()->request), QueueResult::kQueued);
    }
    EXPECT_EQ(exchange.RequestTicket(5), CTicketExchange::Start::kRefused);
    EXPECT_TRUE(exchange.FetchDone());
    EXPECT_EQ(exchange.FetchOutcome(), RequestOutcome::kFailed);
    EXPECT_EQ(exchange.FetchResult(), khbReadSessionQueueFull);
    EXPECT_EQ(exchange.SendReprint(5), CTicketExchange::Start::kRefused);
    EXPECT_TRUE(exchange.SendDone());
    EXPECT_EQ(exchange.SendOutcome(), RequestOutcome::kFailed);
    link.Queue().ResetQueues();
}

} // namespace
} // namespace kestrel
