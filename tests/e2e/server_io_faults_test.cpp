// tq80-sim's fault flags, each against a fresh server process: dropped
// status replies, stalls before and inside a reply, a close in the middle of
// the body, refusals and oversized replies.
#include "link/Protocol.h"
#include "support/ProtoClient.h"
#include "support/SimProcess.h"

#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

namespace proto = kestrel::proto;
using kestrel::test::SimProcess;
using kestrel::test::TempDir;

// At 2000 bytes the file fits into each capacity the cases ask for (65280 and 3000), and its
// halfway point, used by the cases that cut or stall the body, is byte 1000.
const std::string kFile(2000, 'f');

// A fetch read in two steps: what arrives within firstMs, then the rest
// until the server closes (or 3 s of silence).
struct SplitFetch
{
    // Both strings hold raw bytes from the socket, with the reply header still in front of the
    // body.
    std::string first;
    std::string all;
};

// A failed connection returns both strings empty, so it shows up in the caller's size checks on
// the full reply.
SplitFetch FetchInTwoSteps(int port, const std::string& path, std::uint32_t capacity, int firstMs)
{
    SplitFetch out;
    int fd = kestrel::test::ConnectLoopback(port);
    if (fd < 0)
        return out;
    proto::RequestHeader h;
    h.operation = proto::kOpFetchFile;
    h.path = path;
    h.length = capacity;
    auto bytes = h.Bytes();
    kestrel::test::SendAll(fd, bytes.data(), bytes.size());
    char buf[65536];
    // The first step reads only until its time is up.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(firstMs);
    // The time left is worked out anew on each turn, so data that trickles in can't stretch the
    // first step: with firstMs 400 and a block arriving at 100 ms, the next poll waits at most 300
    // ms.
    for (;;) {
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
                .count());
        if (left <= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, left) <= 0)
            break;
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        out.all.append(buf, static_cast<std::size_t>(n));
    }
    // Copied before the second read appends to it, which makes first a prefix of all.
    out.first = out.all;
    out.all += kestrel::test::ReadUntilClose(fd, 3000);
    close(fd);
    return out;
}

struct FaultCase
{
    const char* name;
    std::vector<std::string> flags;
    std::function<void(SimProcess&)> check;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it, a
// failure would show the struct as raw bytes.
void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

class ServerIoFaults : public ::testing::TestWithParam<FaultCase>
{
};

TEST_P(ServerIoFaults, Behaves)
{
    TempDir tmp;
    SimProcess sim(tmp.Path() + "/root", GetParam().flags);
    ASSERT_TRUE(sim.Ready()) << sim.Output();
    // The fault is already active here, since the flags are given at start-up. The checks compare
    // fetched bodies with this file, so the store has to come before them.
    ASSERT_TRUE(kestrel::test::Store(sim.Port("stream"), "/data/file.txt", kFile));
    GetParam().check(sim);
}

// One character per request, in the order sent: 'r' for a reply, '-' for none. The requests run
// one after another, so the position in the string is the request's number.
std::string Answered(SimProcess& sim, int n)
{
    std::string seen;
    for (int i = 0; i < n; ++i)
        seen += kestrel::test::StatusExchange(sim.Port("status"), "KESTREL", 400).has_value() ? 'r' : '-';
    return seen;
}

const FaultCase kCases[] = {
    {"DropEverySecondStatus",
     {"--drop-status-every", "2"},
     [](SimProcess& sim) { EXPECT_EQ(Answered(sim, 6), "r-r-r-"); }},
    {"DropAllStatus",
     {"--drop-status"},
     [](SimProcess& sim) {
         EXPECT_EQ(Answered(sim, 3), "---");
         // Fetches are still served.
         EXPECT_EQ(kestrel::test::Fetch(sim.Port("stream"), "/data/file.txt").body, kFile);
     }},
    {"StallBeforeReply",
     {"--stall-reply", "800"},
     [](SimProcess& sim) {
         // 400 ms is half the stall, so the first step ends before the reply starts, and the 3 s
         // of the second step outlast the remaining 400 ms.
         SplitFetch f = FetchInTwoSteps(sim.Port("stream"), "/data/file.txt", 65280, 400);
         EXPECT_EQ(f.first, "");
         // Fatal, because substr below throws when its offset lies past the end of a short reply.
         ASSERT_EQ(f.all.size(), proto::kReplyHeaderSize + kFile.size());
         EXPECT_EQ(f.all.substr(proto::kReplyHeaderSize), kFile);
         // The status service answers while a fetch is stalled.
         EXPECT_TRUE(kestrel::test::StatusExchange(sim.Port("status")).has_value());
     }},
    {"StallMidBody",
     {"--stall-body", "800"},
     [](SimProcess& sim) {
         SplitFetch f = FetchInTwoSteps(sim.Port("stream"), "/data/file.txt", 65280, 400);
         // The header and the first 1000 body bytes must arrive before the stall; the other 1000
         // come in the second step.
         EXPECT_EQ(f.first.size(), proto::kReplyHeaderSize + kFile.size() / 2);
         EXPECT_EQ(f.all.substr(proto::kReplyHeaderSize), kFile);
     }},
    {"CloseMidReply",
     {"--close-mid-reply"},
     [](SimProcess& sim) {
         auto r = kestrel::test::Fetch(sim.Port("stream"), "/data/file.txt");
         ASSERT_TRUE(r.gotHeader);
         // The header still reports success although only 1000 of the 2000 bytes follow, so the
         // status alone doesn't tell a client that it has the whole file.
         EXPECT_EQ(r.header.status, proto::kReplyOk);
         EXPECT_EQ(r.body, kFile.substr(0, kFile.size() / 2));
     }},
    {"RefuseEveryFetch",
     {"--refuse"},
     [](SimProcess& sim) {
         auto r = kestrel::test::Fetch(sim.Port("stream"), "/data/file.txt");
         ASSERT_TRUE(r.gotHeader);
         EXPECT_FALSE(r.header.FileFollows());
         EXPECT_EQ(r.body, "");
         // Stores still land.
         ASSERT_TRUE(kestrel::test::Store(sim.Port("stream"), "/data/second.txt", "second"));
     }},
    {"OversizeReply",
     {"--oversize", "64"},
     [](SimProcess& sim) {
         auto r = kestrel::test::Fetch(sim.Port("stream"), "/data/file.txt", 3000);
         ASSERT_TRUE(r.gotHeader);
         EXPECT_EQ(r.header.status, proto::kReplyOk);
         // The excess counts from the requested capacity, not from the file size: 3000 + 64 = 3064
         // bytes, of which the first 2000 are the file.
         ASSERT_EQ(r.body.size(), 3000u + 64u);
         EXPECT_EQ(r.body.substr(0, kFile.size()), kFile);
         // The announced length includes the excess, so header and body agree with each other and
         // only the capacity is exceeded.
         EXPECT_EQ(r.header.length + proto::kReplySlack, r.body.size());
     }},
};

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Flags, ServerIoFaults, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
