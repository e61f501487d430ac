// The socket pump against in-test loopback peers: connecting (and its time
// limit), the four operation slots, partial sends, the 7-second receive rule
// on a hand-driven clock, datagram sizes, and the server identity texts.
#include "link/SocketPump.h"
#include "link_test_peer.h"

#include <chrono>
#include <gtest/gtest.h>

namespace kestrel {
namespace {

using linktest::LoopbackPeer;

class LinkPump : public ::testing::Test
{
protected:
    // Pumps until pred holds (bounded by real time).
    template <typename Pred> bool PumpUntil(Pred pred, int wallMs = 5000)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wallMs);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            pump.PumpSockets();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return true;
    }
    void PumpFor(int wallMs)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wallMs);
        while (std::chrono::steady_clock::now() < deadline) {
            pump.PumpSockets();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    bool ConnectTo(LoopbackPeer& peer)
    {
        pump.SetPorts(peer.StreamPort(), peer.StatusPort());
        return pump.ConnectServer("127.0.0.1");
    }

    ManualClock clock;
    CSocketPump pump{clock};
};

TEST_F(LinkPump, ConnectsBothSocketsAndKeepsThemWhenLookupFails)
{
    LoopbackPeer peer;
    ASSERT_TRUE(ConnectTo(peer));
    EXPECT_TRUE(pump.HasStreamSocket());
    EXPECT_TRUE(pump.HasDatagramSocket());
    EXPECT_EQ(pump.ServerHost(), "127.0.0.1");

    // A failed lookup reports false and touches no socket.
    EXPECT_FALSE(pump.ConnectServer("no-such-host.invalid"));
    EXPECT_FALSE(pump.ConnectServer(""));
    EXPECT_TRUE(pump.HasStreamSocket());
    EXPECT_TRUE(pump.HasDatagramSocket());
    EXPECT_FALSE(pump.HasResolvedAddress());

    pump.DisconnectServer();
    EXPECT_FALSE(pump.HasStreamSocket());
    EXPECT_FALSE(pump.HasDatagramSocket());
}

TEST_F(LinkPump, RefusedStreamConnectLeavesDatagramOpen)
{
    LoopbackPeer peer;
    // A port nobody listens on: take one and free it again.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
    close(probe);

    pump.SetPorts(ntohs(a.sin_port), peer.StatusPort());
    EXPECT_FALSE(pump.ConnectServer("127.0.0.1"));
    EXPECT_FALSE(pump.HasStreamSocket());
    EXPECT_TRUE(pump.HasDatagramSocket());
    bool done = true;
    EXPECT_FALSE(pump.OpenStream(done));
    EXPECT_FALSE(done);
    EXPECT_FALSE(pump.HasStreamSocket());
}

// A listener whose accept queue is full drops further connection attempts, as
// a host that does not answer would: every connect gives up after its limit
// instead of the system's two minutes.
TEST_F(LinkPump, ConnectToSilentHostIsBounded)
{
    LoopbackPeer udpPeer;
    int l = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(l, 0);
    socklen_t len = sizeof a;
    getsockname(l, reinterpret_cast<sockaddr*>(&a), &len);
    int filler = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(connect(filler, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);

    pump.SetPorts(ntohs(a.sin_port), udpPeer.StatusPort());
    pump.SetConnectTimeout(300);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(pump.ConnectServer("127.0.0.1"));
    bool done = true;
    EXPECT_FALSE(pump.OpenStream(done));
    auto elapsed = std::chrono::steady_clock::now() - t0;
    EXPECT_FALSE(done);
    EXPECT_FALSE(pump.HasStreamSocket());
    EXPECT_LT(elapsed, std::chrono::seconds(3));
    close(filler);
    close(l);
}

TEST_F(LinkPump, ReceiveWithNoSocketNeverCompletes)
{
    unsigned char buf[64];
    std::uint32_t len = sizeof buf;
    bool done = true;
    pump.StartStreamReceive(done, buf, len);
    EXPECT_FALSE(done);
    CSocketPump::DatagramDescriptor d{&done, buf, &len};
    pump.StartDatagramReceive(d);
    clock.Advance(60000);
    for (int i = 0; i < 100; ++i)
        pump.PumpSockets();
    EXPECT_FALSE(done);
}

TEST_F(LinkPump, StreamReceiveCompletions)
{
    LoopbackPeer peer;
    peer.Then([](int fd, LoopbackPeer& p) {
        linktest::SendAll(fd, "hello");
        p.WaitRelease();
    });
    ASSERT_TRUE(ConnectTo(peer));
    unsigned char buf[64];

    // Asking for 0 bytes completes at once with 0.
    std::uint32_t len = 0;
    bool done = false;
    pump.StartStreamReceive(done, buf, len);
    pump.PumpSockets();
    EXPECT_TRUE(done);
    EXPECT_EQ(len, 0u);

    // Data: the count is written back.
    len = sizeof buf;
    pump.StartStreamReceive(done, buf, len);
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), len), "hello");

    // The server closes: the receive completes with 0.
    len = sizeof buf;
    pump.StartStreamReceive(done, buf, len);
    peer.Release();
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    EXPECT_EQ(len, 0u);
    EXPECT_FALSE(pump.StreamFaulted());
}

// The quiet rule counts whole seconds on the seconds clock: more than 7 must
// have passed.
TEST_F(LinkPump, QuietStreamReceiveCompletesAfterSevenSeconds)
{
    LoopbackPeer peer;
    peer.Then([](int, LoopbackPeer& p) { p.WaitRelease(); });
    ASSERT_TRUE(ConnectTo(peer));
    unsigned char buf[64];
    std::uint32_t len = sizeof buf;
    bool done = false;
    pump.StartStreamReceive(done, buf, len);
    clock.Advance(7000);
    PumpFor(50);
    EXPECT_FALSE(done);
    EXPECT_EQ(len, sizeof buf);
    clock.Advance(1000);
    pump.PumpSockets();
    EXPECT_TRUE(done);
    EXPECT_EQ(len, 0u);
}

TEST_F(LinkPump, PartialSendFinishesOverSeveralPasses)
{
    LoopbackPeer peer(4096);
    const std::string data = linktest::Pattern(8 * 1024 * 1024);
    peer.Then([&](int fd, LoopbackPeer& p) {
        p.WaitRelease();
        p.Record(linktest::ReadExact(fd, data.size()));
    });
    ASSERT_TRUE(ConnectTo(peer));
    std::uint32_t len = static_cast<std::uint32_t>(data.size());
    bool done = false;
    pump.StartStreamSend(done, reinterpret_cast<const unsigned char*>(data.data()), len);
    // The peer does not read yet: far more than its window is outstanding.
    PumpFor(100);
    EXPECT_FALSE(done);
    peer.Release();
    int passes = 0;
    ASSERT_TRUE(PumpUntil([&] {
        ++passes;
        return done;
    }));
    EXPECT_GT(passes, 1);
    EXPECT_TRUE(PumpUntil([&] { return peer.HandlersDone() == 1; }));
    auto got = peer.Recorded();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0] == data);
}

TEST_F(LinkPump, SendIntoResetConnectionFaults)
{
    LoopbackPeer peer;
    peer.Then([](int fd, LoopbackPeer&) {
        linktest::ReadExact(fd, 1000);
        linktest::ResetOnClose(fd);
    });
    ASSERT_TRUE(ConnectTo(peer));
    // Far more than the socket buffers can hold, so sends go on after the reset.
    const std::string data = linktest::Pattern(32 << 20);
    std::uint32_t len = static_cast<std::uint32_t>(data.size());
    bool done = false;
    pump.StartStreamSend(done, reinterpret_cast<const unsigned char*>(data.data()), len);
    EXPECT_TRUE(PumpUntil([&] { return pump.StreamFaulted(); }));
    EXPECT_FALSE(done);
    // A new operation starts with a clean slate.
    pump.StartStreamSend(done, reinterpret_cast<const unsigned char*>(data.data()), len);
    EXPECT_FALSE(pump.StreamFaulted());
}

TEST_F(LinkPump, DatagramReplyThatFitsCompletesUnreported)
{
    LoopbackPeer peer;
    peer.OnDatagram([](const std::string& req) {
        return req.size() == 84 ? std::string(100, 'x') : std::string(600, 'y');
    });
    ASSERT_TRUE(ConnectTo(peer));
    unsigned char reply[512];
    std::uint32_t replyLen = sizeof reply;
    bool replyDone = false;
    unsigned char request[84] = {};
    std::uint32_t requestLen = sizeof request;
    bool sent = false;
    pump.StartDatagramReceive({&replyDone, reply, &replyLen});
    pump.StartDatagramSend({&sent, request, &requestLen});
    ASSERT_TRUE(PumpUntil([&] { return replyDone; }));
    EXPECT_TRUE(sent);
    EXPECT_EQ(replyLen, 512u) << "the received count is not written back";
    EXPECT_EQ(reply[99], 'x');

    // A reply longer than the receive length fails the receive for good.
    requestLen = 10;
    pump.StartDatagramReceive({&replyDone, reply, &replyLen});
    pump.StartDatagramSend({&sent, request, &requestLen});
    ASSERT_TRUE(PumpUntil([&] { return sent && peer.DatagramsAnswered() == 2; }));
    PumpFor(100);
    EXPECT_FALSE(replyDone);
}

// A session's pending receive must not carry over to the connection made
// for another server.
TEST_F(LinkPump, ReconnectGivesUpPendingStreamOperation)
{
    LoopbackPeer first;
    LoopbackPeer second;
    second.Then([](int fd, LoopbackPeer& p) {
        linktest::SendAll(fd, "for the next session");
        p.WaitRelease();
    });
    ASSERT_TRUE(ConnectTo(first));
    unsigned char buf[64];
    std::uint32_t len = sizeof buf;
    bool done = false;
    pump.StartStreamReceive(done, buf, len);
    ASSERT_TRUE(ConnectTo(second));
    EXPECT_TRUE(pump.StreamFaulted());
    PumpFor(100);
    EXPECT_FALSE(done);
}

TEST_F(LinkPump, CancelClearsPendingOperations)
{
    LoopbackPeer peer;
    peer.Then([](int fd, LoopbackPeer& p) {
        p.WaitRelease();
        linktest::SendAll(fd, "late");
        p.WaitRelease();
    });
    ASSERT_TRUE(ConnectTo(peer));
    unsigned char buf[16];
    std::uint32_t len = sizeof buf;
    bool done = false;
    pump.StartStreamReceive(done, buf, len);
    pump.CancelStreamTransfers();
    peer.Release();
    PumpFor(100);
    EXPECT_FALSE(done);
}

TEST(LinkPumpTexts, ShareNameAndPortSuffix)
{
    LoopbackPeer peer;
    ManualClock clock;
    CSocketPump pump(clock);
    EXPECT_EQ(pump.ServerShareName(), "");
    EXPECT_EQ(pump.PortSuffix(), "");
    pump.SetLptPort(1);
    EXPECT_EQ(pump.PortSuffix(), "") << "no host known yet";

    pump.SetPorts(peer.StreamPort(), peer.StatusPort());
    ASSERT_TRUE(pump.ConnectServer("127.0.0.1"));
    EXPECT_EQ(pump.ServerShareName(), "\\\\127.0.0.1\\ORVELLIAN");
    EXPECT_EQ(pump.PortSuffix(), " via LPT1:");
    pump.SetServerName("Tq80 Colour");
    EXPECT_EQ(pump.PortSuffix(), " via LPT1:   (Tq80 Colour)");
    pump.SetLptPort(0);
    EXPECT_EQ(pump.PortSuffix(), "");

    pump.SetServerName(std::string(300, 'n'));
    pump.SetServerPort(std::string(300, 'p'));
    EXPECT_EQ(pump.ServerName().size(), 255u);
    EXPECT_EQ(pump.ServerPort().size(), 255u);
}

} // namespace
} // namespace kestrel
