// The console's link against a real tq80-sim process: fetch and store round
// trips through the transfers and the session queue, a store of several
// 65536-byte blocks, refused and oversized replies, a reply cut short, the
// status datagram exchange, and a path that tries to leave the server's root.
#include "base/Clock.h"
#include "base/DiagnosticLog.h"
#include "link/LinkContext.h"
#include "link/Protocol.h"
#include "link/Transfers.h"
#include "support/ProtoClient.h"
#include "support/LinkToSim.h"
#include "support/SimProcess.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace kestrel {
namespace {

using test::SimProcess;
using test::TempDir;

std::string Pattern(std::size_t n)
{
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 131 + 17) & 0xFF);
    return s;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& content)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// One console link connected to one server process.
class LinkSim : public ::testing::Test
{
protected:
    void Start(std::vector<std::string> faults = {})
    {
        sim = std::make_unique<SimProcess>(dir.Path() + "/root", std::move(faults));
        ASSERT_TRUE(sim->Ready()) << sim->Output();
        ASSERT_TRUE(test::ConnectLink(link, *sim));
    }
    std::string Root() const { return sim->Root(); }

    // Ticks (transfer polls, pump, queue) until pred holds; at most 10 s.
    template <typename Pred> bool TickUntil(Pred pred, int wallMs = 10000)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wallMs);
        long steps = 0;
        while (!pred()) {
            if ((++steps & 255) == 0 && std::chrono::steady_clock::now() > deadline)
                return false;
            link.PollTransfers();
            link.StepLink();
            if ((steps & 63) == 0)
                std::this_thread::yield();
        }
        return true;
    }

    // Fetches path with a fresh transfer of size bytes; returns it done.
    std::unique_ptr<CFetchTransfer> Fetch(const std::string& path, std::uint32_t size)
    {
        auto f = std::make_unique<CFetchTransfer>(link, size);
        f->Fetch(10000, path);
        EXPECT_TRUE(TickUntil([&] { return f->Done(); })) << path;
        return f;
    }

    TempDir dir;
    ManualClock clock;
    DiagnosticLog log{clock, dir.Path() + "/link.log"};
    CLinkContext link{clock, log};
    std::unique_ptr<SimProcess> sim;
};

TEST_F(LinkSim, FetchRoundTrips)
{
    Start();
    // Sizes around the reply's length rule (L = size - 13) and the receive
    // block size, up to the largest file the room rule always lets through
    // (the header's 16 bytes and the 1040-byte margin short of the buffer).
    for (std::size_t size : {std::size_t{1}, std::size_t{12}, std::size_t{13}, std::size_t{5000},
                             std::size_t{65535}, std::size_t{200000}, std::size_t{262144 - 1056}}) {
        SCOPED_TRACE(size);
        const std::string content = Pattern(size);
        WriteFile(Root() + "/orvellia/f.bin", content);
        auto f = Fetch("/orvellia/f.bin", 262144);
        EXPECT_EQ(f->Result(), khbReadSessionAllOK);
        ASSERT_EQ(f->ReceivedCount(), size);
        EXPECT_EQ(std::memcmp(f->Buffer(), content.data(), size), 0);
    }
    // Files closer to the buffer size than the 1040-byte margin: the read is
    // given up as too large when a receive leaves less than 1040 bytes of
    // room while bytes are still missing, and completes when the last
    // receive happens to bring all the rest. Which of the two depends on how
    // the server's bytes arrive; the file is never delivered cut or garbled.
    for (std::size_t size : {std::size_t{262144}, std::size_t{262144 - 500}}) {
        SCOPED_TRACE(size);
        const std::string content = Pattern(size);
        WriteFile(Root() + "/orvellia/f.bin", content);
        auto full = Fetch("/orvellia/f.bin", 262144);
        if (full->Result() == khbReadSessionAllOK) {
            ASSERT_EQ(full->ReceivedCount(), size);
            EXPECT_EQ(std::memcmp(full->Buffer(), content.data(), size), 0);
        } else {
            EXPECT_EQ(full->Result(), khbReadSessionTooLarge);
            EXPECT_EQ(full->ReceivedCount(), 0u);
        }
    }
}

TEST_F(LinkSim, StoreThroughSendTransferComesBack)
{
    Start();
    CSendTransfer s(link);
    s.Send(false, "%%CAI_CONTROL_TAG:PAUSE", 0, "/inq/spool/00000001.txt");
    ASSERT_TRUE(TickUntil([&] { return s.Done(); }));
    EXPECT_EQ(s.Result(), khbReadSessionAllOK);
    // The text travels with its zero byte.
    ASSERT_TRUE(TickUntil([&] { return std::filesystem::exists(Root() + "/inq/spool/00000001.txt"); }, 3000));
    EXPECT_EQ(ReadFile(Root() + "/inq/spool/00000001.txt"), std::string("%%CAI_CONTROL_TAG:PAUSE\0", 24));

    auto f = Fetch("/inq/spool/00000001.txt", 10240);
    EXPECT_EQ(f->Result(), khbReadSessionAllOK);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f->Buffer()), f->ReceivedCount()),
              std::string("%%CAI_CONTROL_TAG:PAUSE\0", 24));
}

TEST_F(LinkSim, StoreLargerThanOneBlockGoesOutInBlocks)
{
    Start();
    const std::string content = Pattern(300000);
    proto::RequestHeader h;
    h.operation = proto::kOpStoreFile;
    h.path = "/orvellia/big.bin";
    h.length = static_cast<std::uint32_t>(content.size());
    std::vector<unsigned char> bytes(80 + content.size());
    h.Encode(bytes.data());
    std::memcpy(bytes.data() + 80, content.data(), content.size());
    std::uint32_t length = static_cast<std::uint32_t>(bytes.size());
    bool done = false;
    std::uint16_t result = 0xFFFF;
    SessionRequest r;
    r.kind = kSessionStore;
    r.data = bytes.data();
    r.requestLength = &length;
    r.done = &done;
    r.result = &result;
    ASSERT_EQ(link.Queue().QueueRequest(r), QueueResult::kQueued);
    ASSERT_TRUE(TickUntil([&] { return done; }));
    EXPECT_EQ(result, khbReadSessionAllOK);
    EXPECT_EQ(length, 0u);
    ASSERT_TRUE(
        TickUntil([&] { return ReadFile(Root() + "/orvellia/big.bin").size() == content.size(); }, 5000));
    EXPECT_TRUE(ReadFile(Root() + "/orvellia/big.bin") == content);
    // 300080 bytes: four full blocks and a fifth.
    std::string logText = ReadFile(dir.Path() + "/link.log");
    EXPECT_NE(logText.find("LL Queue Writing block 5"), std::string::npos);
    EXPECT_EQ(logText.find("LL Queue Writing block 6"), std::string::npos);
}

TEST_F(LinkSim, RefusalsDeliverNothing)
{
    Start();
    WriteFile(Root() + "/orvellia/cfg.txt", Pattern(20000));
    WriteFile(dir.Path() + "/x", "outside the root");
    struct Case
    {
        const char* path;
        std::uint32_t size;
    };
    // Missing, escaping the root, a directory, larger than the capacity offered.
    for (Case c : {Case{"/orvellia/missing", 10240}, Case{"/../x", 10240}, Case{"/orvellia", 10240},
                   Case{"/orvellia/cfg.txt", 10240}}) {
        SCOPED_TRACE(c.path);
        auto f = Fetch(c.path, c.size);
        EXPECT_EQ(f->Result(), khbReadSessionRefused);
        EXPECT_EQ(f->ReceivedCount(), 0u);
    }
}

TEST_F(LinkSim, FaultyRepliesTable)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> flags;
        std::uint16_t result;
        std::size_t received; // of a 4000-byte file
    };
    const Case cases[] = {
        {"refuse", {"--refuse"}, khbReadSessionRefused, 0},
        {"oversize", {"--oversize", "3000"}, khbReadSessionTooLarge, 0},
        // A reply that stops early keeps what arrived.
        {"close mid reply", {"--close-mid-reply"}, khbReadSessionAllOK, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.flags);
        WriteFile(Root() + "/orvellia/f.bin", Pattern(4000));
        auto f = Fetch("/orvellia/f.bin", 4000);
        EXPECT_EQ(f->Result(), c.result);
        EXPECT_EQ(f->ReceivedCount(), c.received);
        sim.reset();
    }
}

// The server stalls in the middle of the body; the console's quiet rule, on
// its seconds clock, ends the read with what arrived.
TEST_F(LinkSim, StalledReplyEndsByQuietRule)
{
    Start({"--stall-body", "20000"});
    WriteFile(Root() + "/orvellia/f.bin", Pattern(6000));
    CFetchTransfer f(link, 10240);
    f.Fetch(0, "/orvellia/f.bin");
    ASSERT_TRUE(TickUntil([&] { return f.ReceivedCount() >= 3000; }));
    EXPECT_FALSE(f.Done());
    clock.Advance(8000);
    ASSERT_TRUE(TickUntil([&] { return f.Done(); }));
    EXPECT_EQ(f.Result(), khbReadSessionAllOK);
    EXPECT_EQ(f.ReceivedCount(), 3000u);
}

// A transfer's own time limit abandons the session in the middle of a
// stalled reply; the next request runs on a connection of its own and reads
// its own file, never the rest of the abandoned reply.
TEST_F(LinkSim, TimedOutTransferAbandonsSessionAndNextRequestStartsFresh)
{
    Start({"--stall-body", "20000"});
    const std::string first = Pattern(6000);
    const std::string second(6000, 'B');
    WriteFile(Root() + "/orvellia/a.bin", first);
    WriteFile(Root() + "/orvellia/b.bin", second);
    link.RaiseBusy();
    auto a = std::make_unique<CFetchTransfer>(link, 10240);
    a->Fetch(5000, "/orvellia/a.bin");
    ASSERT_TRUE(TickUntil([&] { return a->ReceivedCount() >= 3000; }));
    clock.Advance(5001);
    link.PollTransfers();
    EXPECT_TRUE(a->Done());
    EXPECT_FALSE(a->Busy());
    EXPECT_EQ(a->Result(), khbReadSessionTimeOut);
    EXPECT_EQ(link.BusyCount(), 0);
    EXPECT_TRUE(link.Queue().RequestRing().Empty());
    EXPECT_NE(ReadFile(dir.Path() + "/link.log").find("Call to Session_Delete_All()"), std::string::npos);
    a.reset(); // completed: deleting it leaves the queue alone

    CFetchTransfer b(link, 10240);
    b.Fetch(0, "/orvellia/b.bin");
    ASSERT_TRUE(TickUntil([&] { return b.ReceivedCount() >= 3000; }));
    clock.Advance(8000); // the server stalls this reply too; the quiet rule ends it
    ASSERT_TRUE(TickUntil([&] { return b.Done(); }));
    EXPECT_EQ(b.Result(), khbReadSessionAllOK);
    ASSERT_EQ(b.ReceivedCount(), 3000u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.Buffer()), 3000), second.substr(0, 3000));
}

// Several owners' requests queued at once run one after the other, each on
// its own connection, in the order queued.
TEST_F(LinkSim, BackToBackRequestsRunInOrder)
{
    Start();
    WriteFile(Root() + "/orvellia/one.txt", "first file");
    WriteFile(Root() + "/orvellia/three.txt", "third file");
    CFetchTransfer one(link, 10240);
    CSendTransfer two(link);
    CFetchTransfer three(link, 10240);
    one.Fetch(10000, "/orvellia/one.txt");
    two.Send(false, "stored between", 10000, "/orvellia/two.txt");
    three.Fetch(10000, "/orvellia/three.txt");
    EXPECT_EQ(link.Queue().RequestRing().Size(), 3);
    std::string order;
    ASSERT_TRUE(TickUntil([&] {
        if (one.Done() && order.find('1') == std::string::npos)
            order += '1';
        if (two.Done() && order.find('2') == std::string::npos)
            order += '2';
        if (three.Done() && order.find('3') == std::string::npos)
            order += '3';
        return order.size() == 3;
    }));
    EXPECT_EQ(order, "123");
    EXPECT_EQ(one.Result(), khbReadSessionAllOK);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(one.Buffer()), one.ReceivedCount()), "first file");
    EXPECT_EQ(two.Result(), khbReadSessionAllOK);
    EXPECT_EQ(three.Result(), khbReadSessionAllOK);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(three.Buffer()), three.ReceivedCount()),
              "third file");
    ASSERT_TRUE(TickUntil([&] { return std::filesystem::exists(Root() + "/orvellia/two.txt"); }, 3000));
    EXPECT_EQ(ReadFile(Root() + "/orvellia/two.txt"), std::string("stored between\0", 15));
}

TEST_F(LinkSim, StatusExchangeRunsOnceStreamConnectionIsClosed)
{
    Start();
    unsigned char reply[512] = {};
    std::uint32_t replyLength = sizeof reply;
    unsigned char request[proto::kStatusRequestSize];
    proto::EncodeStatusRequest(request, "KESTREL");
    std::uint32_t requestLength = sizeof request;
    bool arrived = false;
    bool sent = false;
    DatagramOp rx{kDatagramReceive, nullptr, nullptr, reply, &replyLength, &arrived};
    DatagramOp tx{kDatagramSend, request, &requestLength, nullptr, nullptr, &sent};
    ASSERT_EQ(link.Queue().QueueDatagram(rx), QueueResult::kQueued);
    ASSERT_EQ(link.Queue().QueueDatagram(tx), QueueResult::kQueued);
    for (int i = 0; i < 200; ++i)
        link.StepLink();
    EXPECT_FALSE(sent) << "the connect's stream connection is still open";

    WriteFile(Root() + "/orvellia/cfg.txt", "x");
    auto f = Fetch("/orvellia/cfg.txt", 10240);
    ASSERT_TRUE(TickUntil([&] { return arrived; }));
    EXPECT_TRUE(sent);
    EXPECT_EQ(reply[0], 0xFF);
    EXPECT_EQ(std::memcmp(reply + 1, "CAI", 3), 0);
    std::uint32_t length = proto::GetLE32(reply + proto::kStatusReplyLengthOffset);
    EXPECT_GT(length, 16u);
    EXPECT_LE(length, proto::kStatusReplyMax);
    std::string text(reinterpret_cast<const char*>(reply), length);
    EXPECT_NE(text.find("%%BeginData"), std::string::npos);
    EXPECT_NE(text.find("%%EndData"), std::string::npos);
}

TEST_F(LinkSim, StoppedServerEndsSessionsWithConnectFailure)
{
    Start();
    WriteFile(Root() + "/orvellia/cfg.txt", "cfg");
    auto first = Fetch("/orvellia/cfg.txt", 10240); // closes the connect's connection
    EXPECT_EQ(first->Result(), khbReadSessionAllOK);
    sim->Stop();
    auto f = Fetch("/orvellia/cfg.txt", 10240);
    EXPECT_EQ(f->Result(), khbReadSessionConnectFailed);
    CSendTransfer s(link);
    s.Send(false, "PAUSE", 0, "/inq/control/00000001.prt");
    ASSERT_TRUE(TickUntil([&] { return s.Done(); }));
    EXPECT_EQ(s.Result(), khbReadSessionConnectFailed);
}

} // namespace
} // namespace kestrel
