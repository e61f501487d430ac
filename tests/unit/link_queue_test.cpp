// The session request queue over real loopback sockets: fetch and store
// sessions, reply headers in pieces, refused and too-large replies, the
// 7-second quiet rule on a hand-driven clock, failed connects and broken
// connections, Session_Delete_All, ring limits and the datagram queue.
#include "link/SessionQueue.h"
#include "link_test_peer.h"
#include "support/SimProcess.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace kestrel {
namespace {

using linktest::FetchRequest;
using linktest::LoopbackPeer;
using linktest::ReplyHeaderBytes;
using linktest::StepUntil;
using linktest::StoreRequest;

class LinkQueue : public ::testing::Test
{
protected:
    LinkQueue() : log(clock, dir.Path() + "/link.log"), link(clock, log) {}

    // Every diagnostic line written so far, without time stamps.
    std::vector<std::string> LogLines()
    {
        std::ifstream in(dir.Path() + "/link.log");
        std::vector<std::string> out;
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            out.push_back(line.size() > 11 ? line.substr(11) : line);
        }
        return out;
    }
    void Queue(SessionRequest& r) { ASSERT_EQ(link.Queue().QueueRequest(r), QueueResult::kQueued); }
    // True once the read has started its second receive.
    bool SecondReceiveStarted() const
    {
        return link.Queue().ReadBlocks() >= 2;
    }

    test::TempDir dir;
    ManualClock clock;
    DiagnosticLog log;
    CLinkContext link;
};

// A handler that reads the request header and answers with bytes, sent in
// the pieces given, then either closes or keeps the connection open until the
// client closes it. Piece i (from 1) waits until the test has opened the
// peer's gate i times, so the client's receives see the pieces apart.
LoopbackPeer::Handler Answer(std::vector<std::string> pieces, bool closeAfter = false)
{
    return [pieces = std::move(pieces), closeAfter](int fd, LoopbackPeer& p) {
        p.Record(linktest::ReadExact(fd, proto::kRequestHeaderSize));
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                p.WaitGate(static_cast<int>(i));
            linktest::SendAll(fd, pieces[i]);
        }
        if (!closeAfter)
            p.WaitClientClose(fd);
    };
}

TEST_F(LinkQueue, FetchCompletesAfterLPlus13BodyBytes)
{
    // Both success statuses, the whole reply in one piece or the header split.
    struct Case
    {
        std::uint32_t status;
        std::size_t firstPiece; // 0: all at once
    };
    for (Case c : {Case{0, 0}, Case{0xFFFFFFFFu, 0}, Case{0, 5}, Case{0, 16}}) {
        SCOPED_TRACE(c.firstPiece);
        LoopbackPeer peer;
        const std::string body = linktest::Pattern(3000 + 13);
        std::string all = ReplyHeaderBytes(c.status, 3000) + body;
        std::vector<std::string> pieces;
        if (c.firstPiece)
            pieces = {all.substr(0, c.firstPiece), all.substr(c.firstPiece)};
        else
            pieces = {all};
        peer.Then(Answer(pieces)); // the server keeps the connection open
        ASSERT_TRUE(peer.Connect(link));
        FetchRequest f("/orvellia/joblist", 65280);
        Queue(f.request);
        if (c.firstPiece) {
            // The first piece alone, the header or part of it, never ends the read.
            ASSERT_TRUE(StepUntil(link, [&] { return f.done || SecondReceiveStarted(); }));
            EXPECT_FALSE(f.done);
            peer.OpenGate();
        }
        ASSERT_TRUE(StepUntil(link, [&] { return f.done; }));
        EXPECT_EQ(f.result, khbReadSessionAllOK);
        EXPECT_EQ(f.received, body.size());
        EXPECT_EQ(f.capacity, 65280u - body.size());
        EXPECT_TRUE(f.Body() == body);
        auto req = peer.Recorded();
        ASSERT_EQ(req.size(), 1u);
        auto h = proto::RequestHeader::Decode(reinterpret_cast<const unsigned char*>(req[0].data()));
        EXPECT_EQ(h.operation, proto::kOpFetchFile);
        EXPECT_EQ(h.path, "/orvellia/joblist");
        EXPECT_EQ(h.length, 65280u);
    }
}

TEST_F(LinkQueue, ReplyEndsWhenServerCloses)
{
    LoopbackPeer peer;
    const std::string body = linktest::Pattern(200000);
    peer.Then(Answer({ReplyHeaderBytes(0, 200000) + body}, true));
    ASSERT_TRUE(peer.Connect(link));
    FetchRequest f("big", 300000);
    Queue(f.request);
    ASSERT_TRUE(StepUntil(link, [&] { return f.done; }));
    EXPECT_EQ(f.result, khbReadSessionAllOK);
    EXPECT_EQ(f.received, body.size());
    EXPECT_TRUE(f.Body() == body);
}

TEST_F(LinkQueue, RefusedAndTooLargeRepliesDeliverNothing)
{
    struct Case
    {
        const char* name;
        std::string reply;
        std::uint32_t buffer;
        std::uint16_t result;
    };
    const std::string big = linktest::Pattern(5000);
    const Case cases[] = {
        {"refused", ReplyHeaderBytes(proto::kReplyRefused, 4) + "nope", 65280, khbReadSessionRefused},
        {"too large", ReplyHeaderBytes(0, 5000) + big, 2000, khbReadSessionTooLarge},
        // Under 1040 bytes of room, and more of the file missing than fits.
        {"small buffer", ReplyHeaderBytes(0, 1500) + big.substr(0, 1513), 1000, khbReadSessionTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackPeer peer;
        if (std::string(c.name) == "small buffer")
            peer.Then(Answer({c.reply.substr(0, 400), c.reply.substr(400)}));
        else
            peer.Then(Answer({c.reply}));
        ASSERT_TRUE(peer.Connect(link));
        FetchRequest f("x", c.buffer);
        f.received = 77;
        Queue(f.request);
        ASSERT_TRUE(StepUntil(link, [&] { return f.done; }));
        EXPECT_EQ(f.result, c.result);
        EXPECT_EQ(f.received, 0u);
    }
}

// The room rule: once the reply header is in, the read fails only when the
// bytes still expected exceed the room left, however the bytes arrive; a
// file that fits its buffer is delivered to its last byte.
TEST_F(LinkQueue, RoomRuleDeliversEveryFileThatFits)
{
    struct Case
    {
        const char* name;
        std::uint32_t fileSize;
        std::uint32_t length; // the reply's length word L
        std::uint32_t buffer;
        std::size_t firstPiece; // bytes of the reply in the first piece; 0: all at once
        bool delivered;
    };
    const Case cases[] = {
        {"file 1040 bytes short of the buffer, one piece", 9200, 9200 - 13, 10240, 0, true},
        {"file fills the buffer exactly", 10240, 10240 - 13, 10240, 0, true},
        {"well inside the margin, two pieces", 9000, 9000 - 13, 10240, 4000, true},
        {"second piece under 1040 bytes of room", 9600, 9600 - 13, 10240, 9500, true},
        {"a ticket of 4000 bytes into 4096, two pieces", 4000, 4000 - 13, 4096, 3100, true},
        {"small buffer, two pieces", 900, 900 - 13, 1000, 400, true},
        {"one byte too many", 10241, 10241 - 13, 10240, 0, false},
        {"L + 13 beyond the buffer", 10240, 10240, 10240, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackPeer peer;
        const std::string file = linktest::Pattern(c.fileSize);
        std::string all = ReplyHeaderBytes(0, c.length) + file;
        if (c.firstPiece)
            peer.Then(Answer({all.substr(0, c.firstPiece), all.substr(c.firstPiece)}, true));
        else
            peer.Then(Answer({all}, true));
        ASSERT_TRUE(peer.Connect(link));
        FetchRequest f("cfg", c.buffer);
        Queue(f.request);
        if (c.firstPiece) {
            ASSERT_TRUE(StepUntil(link, [&] { return f.done || SecondReceiveStarted(); }));
            peer.OpenGate();
        }
        ASSERT_TRUE(StepUntil(link, [&] { return f.done; }));
        if (c.delivered) {
            EXPECT_EQ(f.result, khbReadSessionAllOK);
            ASSERT_EQ(f.received, c.fileSize);
            EXPECT_TRUE(f.Body().substr(0, c.fileSize) == file);
        } else {
            EXPECT_EQ(f.result, khbReadSessionTooLarge);
            EXPECT_EQ(f.received, 0u);
        }
    }
}

TEST_F(LinkQueue, QuietServerEndsReadAfterSevenSecondsKeepingWhatArrived)
{
    LoopbackPeer peer;
    peer.Then(Answer({ReplyHeaderBytes(0, 1000) + std::string(300, 'a')}));
    ASSERT_TRUE(peer.Connect(link));
    FetchRequest f("slow", 65280);
    Queue(f.request);
    ASSERT_TRUE(StepUntil(link, [&] { return f.received == 300; }));
    // The second receive is now pending; the server says nothing more.
    clock.Advance(7000);
    linktest::StepFor(link, 50);
    EXPECT_FALSE(f.done);
    clock.Advance(1000);
    ASSERT_TRUE(StepUntil(link, [&] { return f.done; }));
    EXPECT_EQ(f.result, khbReadSessionAllOK);
    EXPECT_EQ(f.received, 300u);
}

TEST_F(LinkQueue, HeaderCutShortByQuietServerGivesEmptyReply)
{
    LoopbackPeer peer;
    peer.Then(Answer({std::string(10, '\0')}));
    ASSERT_TRUE(peer.Connect(link));
    FetchRequest f("short", 65280);
    Queue(f.request);
    ASSERT_TRUE(StepUntil(link, [&] { return SecondReceiveStarted(); }));
    clock.Advance(8000);
    ASSERT_TRUE(StepUntil(link, [&] { return f.done; }));
    EXPECT_EQ(f.received, 0u);
    EXPECT_EQ(f.capacity, 65280u);
}

TEST_F(LinkQueue, StoreSendsBlocksAndClosesWithoutReading)
{
    LoopbackPeer peer;
    const std::string content = linktest::Pattern(200000);
    peer.Then([&](int fd, LoopbackPeer& p) {
        p.Record(linktest::ReadExact(fd, 80 + content.size()));
        p.WaitRelease(); // never answers: the store must not wait for a reply
    });
    ASSERT_TRUE(peer.Connect(link));
    StoreRequest s("/inq/control/00000001.prt", content);
    Queue(s.request);
    ASSERT_TRUE(StepUntil(link, [&] { return s.done; }));
    EXPECT_EQ(s.result, khbReadSessionAllOK);
    EXPECT_EQ(s.requestLength, 0u);
    EXPECT_FALSE(link.Pump().HasStreamSocket());
    ASSERT_TRUE(StepUntil(link, [&] { return peer.Recorded().size() == 1; }));
    EXPECT_TRUE(peer.Recorded()[0] == std::string(reinterpret_cast<char*>(s.bytes.data()), s.bytes.size()));

    // 200080 bytes go out as 65536 * 3 + 3472.
    std::vector<std::string> expected = {"LL Queue Open Session",    "LL Queue Writing block 1",
                                         "LL Queue Writing block 2", "LL Queue Writing block 3",
                                         "LL Queue Writing block 4", "LL Queue Reading block 1",
                                         "LL Queue Close Session"};
    EXPECT_EQ(LogLines(), expected);
}

TEST_F(LinkQueue, BackToBackRequestsRunInOrderOnFreshConnections)
{
    LoopbackPeer peer;
    peer.Then(Answer({ReplyHeaderBytes(0, 3) + "one"}, true));
    peer.Then(Answer({ReplyHeaderBytes(0, 3) + "two"}, true));
    ASSERT_TRUE(peer.Connect(link));
    FetchRequest a("a", 65280);
    FetchRequest b("b", 65280);
    Queue(a.request);
    Queue(b.request);
    ASSERT_TRUE(StepUntil(link, [&] { return a.done; }));
    EXPECT_FALSE(b.done);
    EXPECT_EQ(a.request.state, kRequestExpanded);
    ASSERT_TRUE(StepUntil(link, [&] { return b.done; }));
    EXPECT_EQ(a.Body(), "one");
    EXPECT_EQ(b.Body(), "two");
    // The first reused the connection made by ConnectServer; the second made its own.
    EXPECT_EQ(peer.Accepted(), 2);
    auto req = peer.Recorded();
    ASSERT_EQ(req.size(), 2u);
    EXPECT_EQ(req[0][4], 'a');
    EXPECT_EQ(req[1][4], 'b');
}

TEST_F(LinkQueue, FailedConnectEndsSessionWithFailure)
{
    // No server was ever resolved: nothing to connect to.
    StoreRequest s("/inq/control/00000002.prt", "PAUSE");
    FetchRequest f("cfg", 10240);
    f.received = 5;
    Queue(s.request);
    Queue(f.request);
    ASSERT_TRUE(StepUntil(
        link, [&] { return s.done && f.done; }, 2000));
    EXPECT_EQ(s.result, khbReadSessionConnectFailed);
    EXPECT_EQ(f.result, khbReadSessionConnectFailed);
    EXPECT_EQ(f.received, 0u);
    EXPECT_FALSE(link.Queue().SessionRunning());
    EXPECT_TRUE(link.Queue().RequestRing().Empty());
}

TEST_F(LinkQueue, ConnectionResetEndsSessionAsBroken)
{
    LoopbackPeer peer;
    // Fetch: the server reads the request and resets.
    peer.Then([](int fd, LoopbackPeer& p) {
        linktest::ReadExact(fd, 80);
        linktest::SendAll(fd, ReplyHeaderBytes(0, 100000) + std::string(1000, 'z'));
        linktest::ResetOnClose(fd);
    });
    // Store: the server takes the start of a large body and resets.
    peer.Then([](int fd, LoopbackPeer&) {
        linktest::ReadExact(fd, 1000);
        linktest::ResetOnClose(fd);
    });
    ASSERT_TRUE(peer.Connect(link));
    FetchRequest f("x", 200000);
    Queue(f.request);
    ASSERT_TRUE(StepUntil(link, [&] { return f.done; }));
    EXPECT_EQ(f.result, khbReadSessionLinkBroken);
    EXPECT_EQ(f.received, 0u);

    StoreRequest s("/inq/control/00000003.prt", linktest::Pattern(4 << 20));
    Queue(s.request);
    ASSERT_TRUE(StepUntil(link, [&] { return s.done; }));
    EXPECT_EQ(s.result, khbReadSessionLinkBroken);
}

// The connection goes between the request and the reply (the frame
// disconnecting, a connect to another server): the read that follows can
// never complete, so the session ends as broken instead of waiting for ever.
TEST_F(LinkQueue, ConnectionGoneBeforeReadEndsSessionAsBroken)
{
    for (bool fetch : {true, false}) {
        SCOPED_TRACE(fetch ? "fetch" : "store");
        LoopbackPeer peer;
        ASSERT_TRUE(peer.Connect(link));
        FetchRequest f("cfg", 10240);
        StoreRequest s("/inq/control/00000004.prt", "PAUSE");
        SessionRequest& r = fetch ? f.request : s.request;
        Queue(r);
        ASSERT_TRUE(StepUntil(link, [&] {
            const SessionCommand* c = link.Queue().CommandRing().Front();
            return c && c->code == kCommandRead && c->state == kCommandNew;
        }));
        link.Pump().DisconnectServer();
        ASSERT_TRUE(StepUntil(
            link, [&] { return *r.done; }, 2000));
        EXPECT_EQ(*r.result, khbReadSessionLinkBroken);
        EXPECT_FALSE(link.Queue().SessionRunning());
    }
}

TEST_F(LinkQueue, DeleteAllAbandonsRunningSessionAndNextRequestStartsFresh)
{
    LoopbackPeer peer;
    // The first session gets half a reply and then silence.
    peer.Then(Answer({ReplyHeaderBytes(0, 5000) + std::string(2000, 'o')}));
    peer.Then(Answer({ReplyHeaderBytes(0, 4) + "next"}, true));
    ASSERT_TRUE(peer.Connect(link));
    FetchRequest a("a", 65280);
    Queue(a.request);
    ASSERT_TRUE(StepUntil(link, [&] { return a.received == 2000; }));
    ASSERT_TRUE(link.Pump().HasStreamSocket());

    link.Queue().Session_Delete_All();
    EXPECT_EQ(LogLines().back(), "Call to Session_Delete_All()");
    EXPECT_TRUE(link.Queue().RequestRing().Empty());
    EXPECT_FALSE(link.Queue().SessionRunning());
    // The abandoned reply's connection is not handed to the next session.
    EXPECT_FALSE(link.Pump().HasStreamSocket());

    FetchRequest b("b", 65280);
    Queue(b.request);
    link.StepLink();
    EXPECT_EQ(b.request.state, kRequestExpanded) << "expanded on the next step";
    ASSERT_TRUE(StepUntil(link, [&] { return b.done; }));
    EXPECT_EQ(b.Body(), "next");
    // The abandoned request has ended, with its own result and nothing kept.
    EXPECT_TRUE(a.done);
    EXPECT_EQ(a.result, khbReadSessionAbandoned);
    EXPECT_EQ(a.received, 0u);
    EXPECT_EQ(peer.Accepted(), 2);

    // With nothing running, Session_Delete_All writes no line.
    auto lines = LogLines().size();
    link.Queue().Session_Delete_All();
    EXPECT_EQ(LogLines().size(), lines);
}

TEST_F(LinkQueue, FullRingRefusesInsteadOfLosingRequests)
{
    LoopbackPeer peer;
    for (int i = 0; i < 31; ++i)
        peer.Then(Answer({ReplyHeaderBytes(0, 1) + std::string(1, static_cast<char>('A' + i % 26))}, true));
    ASSERT_TRUE(peer.Connect(link));
    std::vector<std::unique_ptr<FetchRequest>> fetches;
    for (int i = 0; i < 31; ++i) {
        fetches.push_back(std::make_unique<FetchRequest>("f", 2048));
        ASSERT_EQ(link.Queue().QueueRequest(fetches.back()->request), QueueResult::kQueued) << i;
    }
    FetchRequest extra("extra", 2048);
    EXPECT_EQ(link.Queue().QueueRequest(extra.request), QueueResult::kRingFull);
    EXPECT_EQ(link.Queue().RequestRing().Size(), 31);
    ASSERT_TRUE(StepUntil(link, [&] { return fetches.back()->done; }));
    for (int i = 0; i < 31; ++i) {
        EXPECT_TRUE(fetches[i]->done);
        EXPECT_EQ(fetches[i]->Body(), std::string(1, static_cast<char>('A' + i % 26))) << i;
    }

    // The datagram inbox refuses in the same way.
    std::vector<DatagramOp> ops(32);
    bool flag = false;
    std::uint32_t len = 0;
    unsigned char buf[4];
    for (int i = 0; i < 32; ++i) {
        ops[i] = DatagramOp{kDatagramSend, buf, &len, nullptr, nullptr, &flag};
        EXPECT_EQ(link.Queue().QueueDatagram(ops[i]), i < 31 ? QueueResult::kQueued : QueueResult::kRingFull);
    }
}

// An owner whose buffer could not be allocated offers no room and no buffer:
// the session still runs and delivers nothing, as an empty reply.
TEST_F(LinkQueue, FetchWithoutRoomRunsAndDeliversNothing)
{
    LoopbackPeer peer;
    peer.Then(Answer({ReplyHeaderBytes(0, 3) + "abcdefghijklmnop"}, true));
    ASSERT_TRUE(peer.Connect(link));
    FetchRequest f("cfg", 0);
    f.request.replyBuffer = nullptr;
    Queue(f.request);
    ASSERT_TRUE(StepUntil(link, [&] { return f.done; }));
    EXPECT_EQ(f.result, khbReadSessionAllOK);
    EXPECT_EQ(f.received, 0u);
    EXPECT_TRUE(StepUntil(link, [&] { return peer.Recorded().size() == 1; })) << "the request went out";
}

TEST_F(LinkQueue, RequestsTheQueueCannotRunAreRefused)
{
    FetchRequest f("x", 64);
    f.request.kind = 0x1003;
    EXPECT_EQ(link.Queue().QueueRequest(f.request), QueueResult::kBadRequest);
    f.request.kind = kSessionFetch;
    f.request.done = nullptr;
    EXPECT_EQ(link.Queue().QueueRequest(f.request), QueueResult::kBadRequest);
    f.request.done = &f.done;
    f.request.replyBuffer = nullptr;
    EXPECT_EQ(link.Queue().QueueRequest(f.request), QueueResult::kBadRequest) << "room but no buffer";
    DatagramOp op{3, nullptr, nullptr, nullptr, nullptr, &f.done};
    EXPECT_EQ(link.Queue().QueueDatagram(op), QueueResult::kBadRequest);
    EXPECT_TRUE(link.Queue().RequestRing().Empty());
    EXPECT_TRUE(link.Queue().DatagramInbox().Empty());
}

// An owner that keeps one request record and queues it again (as the polls
// do) gets a second session even when it leaves the record marked expanded;
// the same record queued while it is still in the ring is refused, so it can
// never run twice and end the request behind it.
TEST_F(LinkQueue, RecordUsedAgainRunsAndIsNeverQueuedTwice)
{
    LoopbackPeer peer;
    peer.Then(Answer({ReplyHeaderBytes(0, 3) + "one"}, true));
    peer.Then(Answer({ReplyHeaderBytes(0, 3) + "two"}, true));
    peer.Then(Answer({ReplyHeaderBytes(0, 5) + "after"}, true));
    ASSERT_TRUE(peer.Connect(link));
    FetchRequest f("again", 2048);
    Queue(f.request);
    EXPECT_EQ(link.Queue().QueueRequest(f.request), QueueResult::kBadRequest);
    EXPECT_EQ(link.Queue().RequestRing().Size(), 1);
    ASSERT_TRUE(StepUntil(link, [&] { return f.done; }));
    EXPECT_EQ(f.Body(), "one");

    // Used again without touching the state: it still runs.
    ASSERT_EQ(f.request.state, kRequestExpanded);
    f.received = 0;
    f.capacity = 2048;
    f.requestLength = 80;
    Queue(f.request);
    FetchRequest behind("behind", 2048);
    Queue(behind.request);
    ASSERT_TRUE(StepUntil(link, [&] { return f.done; }));
    EXPECT_EQ(f.Body(), "two");
    EXPECT_FALSE(behind.done);
    ASSERT_TRUE(StepUntil(link, [&] { return behind.done; }));
    EXPECT_EQ(behind.Body(), "after");
}

TEST_F(LinkQueue, DatagramsWaitWhileStreamConnectionIsOpen)
{
    LoopbackPeer peer;
    peer.OnDatagram([](const std::string&) { return std::string(40, 's'); });
    peer.Then(Answer({ReplyHeaderBytes(0, 2) + "ok"}, true));
    ASSERT_TRUE(peer.Connect(link));

    unsigned char reply[512];
    std::uint32_t replyLen = sizeof reply;
    unsigned char request[84];
    proto::EncodeStatusRequest(request, "KESTREL");
    std::uint32_t requestLen = sizeof request;
    bool arrived = false;
    bool sent = false;
    DatagramOp rx{kDatagramReceive, nullptr, nullptr, reply, &replyLen, &arrived};
    DatagramOp tx{kDatagramSend, request, &requestLen, nullptr, nullptr, &sent};
    ASSERT_EQ(link.Queue().QueueDatagram(rx), QueueResult::kQueued);
    ASSERT_EQ(link.Queue().QueueDatagram(tx), QueueResult::kQueued);
    // The connection made by ConnectServer is still open: nothing goes out.
    linktest::StepFor(link, 50);
    EXPECT_FALSE(sent);
    EXPECT_EQ(rx.kind, kDatagramMoved + kDatagramReceive);
    EXPECT_EQ(link.Queue().DatagramRing().Size(), 2);

    // The first session closes it; then the exchange runs, receive first.
    FetchRequest f("cfg", 10240);
    Queue(f.request);
    ASSERT_TRUE(StepUntil(link, [&] { return f.done && arrived; }));
    EXPECT_TRUE(sent);
    EXPECT_EQ(reply[39], 's');
    auto lines = LogLines();
    auto read = std::find(lines.begin(), lines.end(), "LL Queue Read Datagram");
    auto write = std::find(lines.begin(), lines.end(), "LL Queue Write Datagram");
    auto close = std::find(lines.begin(), lines.end(), "LL Queue Close Session");
    EXPECT_TRUE(close < read && read < write);
}

TEST_F(LinkQueue, ResetQueuesEmptiesEveryRing)
{
    FetchRequest f("x", 64);
    Queue(f.request);
    bool flag = false;
    DatagramOp op{kDatagramSend, f.header.data(), &f.requestLength, nullptr, nullptr, &flag};
    ASSERT_EQ(link.Queue().QueueDatagram(op), QueueResult::kQueued);
    link.Queue().ResetQueues();
    EXPECT_TRUE(link.Queue().RequestRing().Empty());
    EXPECT_TRUE(link.Queue().CommandRing().Empty());
    EXPECT_TRUE(link.Queue().DatagramInbox().Empty());
    EXPECT_EQ(link.Queue().RequestRing().WriteIndex(), 0);
}

} // namespace
} // namespace kestrel
