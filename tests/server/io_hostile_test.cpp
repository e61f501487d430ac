// The stream service and the model's listeners against clients that try to
// hold the server up: requests that drip, floods of connections, stores
// larger than the server takes at once, and a process out of descriptors.
// The console's own requests are answered throughout.
#include "model/TcpInbox.h"
#include "server/io_harness.h"
#include "support/ProtoClient.h"

#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

namespace proto = kestrel::proto;
using iotest::Harness;
using iotest::Reply;

// A request must arrive whole in time: a client that drips its header or
// its content, each byte just before the idle limit, is closed all the same.
TEST(IoHostile, DrippingRequestsAreClosedAtTheirDeadline)
{
    Harness h;
    h.stream.SetLimits({.idleMs = 5000, .lingerMs = 200, .headerMs = 300, .minBytesPerSecond = 1 << 20});
    const int header = h.Connect();
    const int content = h.Connect();
    h.Send(content, Harness::Header(proto::kOpStoreFile, "/drip.txt", 1 << 20));
    const std::string request = Harness::Header(proto::kOpFetchFile, "/x", 100);
    int steps = 0;
    for (; steps < 40 && (steps < 2 || h.stream.ConnectionCount() > 0); ++steps) {
        ::send(header, request.data() + steps, 1, MSG_NOSIGNAL);
        ::send(content, "d", 1, MSG_NOSIGNAL);
        h.Pump(50);
        if (steps == 1) {
            EXPECT_EQ(h.stream.ConnectionCount(), 2u); // both still in time
        }
    }
    // Closed at the deadline, long before the idle limit would have.
    EXPECT_EQ(h.stream.ConnectionCount(), 0u);
    EXPECT_LT(steps, 40);
    EXPECT_FALSE(std::filesystem::exists(h.root + "/drip.txt"));
    EXPECT_TRUE(h.model.stored.empty());
}

// At the connection cap a new connection takes the place of the one
// furthest behind, so the console gets in past a flood of idle ones.
TEST(IoHostile, FloodOfIdleConnectionsLeavesRoomForTheConsole)
{
    Harness h;
    h.stream.SetLimits({.headerMs = 60000, .maxConnections = 16});
    h.WriteRootFile("orvellia/spool/joblist.txt", "% Tq80 job list\n%%BeginData\n");
    std::vector<int> idle;
    for (int i = 0; i < 40; ++i) {
        idle.push_back(h.Connect());
        h.Pump(2);
    }
    h.Pump(1200); // every idle one is now well behind a console's pace
    EXPECT_LE(h.stream.ConnectionCount(), 16u);
    Reply r = h.Fetch("/orvellia/spool/joblist.txt");
    ASSERT_TRUE(r.gotHeader);
    EXPECT_EQ(r.body, "% Tq80 job list\n%%BeginData\n");
    ASSERT_TRUE(h.Store("/inq/control/00000001.prt", "PAUSE"));
    ASSERT_EQ(h.model.stored.size(), 1u);
    EXPECT_LE(h.stream.ConnectionCount(), 16u);
}

// Stores above 1 MB hold a bounded amount of disk between them; the next
// large one is closed unread, and small ones (the console's) still land.
// Unfinished stores leave nothing behind.
TEST(IoHostile, LargeStoresInProgressAreBounded)
{
    Harness h;
    h.stream.SetLimits({.maxPendingBytes = 5u << 20});
    const int first = h.Connect();
    h.Send(first, Harness::Header(proto::kOpStoreFile, "/big/one.bin", 3u << 20) + std::string(1 << 20, 'o'));
    h.Pump(50);
    const int second = h.Connect();
    h.Send(second, Harness::Header(proto::kOpStoreFile, "/big/two.bin", 3u << 20));
    std::string rest;
    EXPECT_TRUE(h.ReadFor(second, 1000, rest)); // closed unread
    ASSERT_TRUE(h.Store("/inq/control/00000002.prt", "RESUME"));
    EXPECT_EQ(h.model.stored.size(), 1u);
    ::close(first);
    h.Pump(100);
    for (const auto& e : std::filesystem::recursive_directory_iterator(h.root))
        EXPECT_EQ(e.path().filename().string().find("one.bin"), std::string::npos) << e.path();
    // The room is given back: another large store fits now.
    const int third = h.Connect();
    h.Send(third,
           Harness::Header(proto::kOpStoreFile, "/big/three.bin", 3u << 20) + std::string(3u << 20, 't'));
    EXPECT_TRUE(h.ReadFor(third, 3000, rest));
    EXPECT_EQ(std::filesystem::file_size(h.root + "/big/three.bin"), 3u << 20);
}

// Lowers this process's descriptor limit.
class DescriptorLimit
{
public:
    // No descriptor can be opened until Restore(): the limit is the lowest
    // free number (the ones above it stay usable).
    DescriptorLimit()
    {
        ::getrlimit(RLIMIT_NOFILE, &mSaved);
        int lowest = 0;
        while (::fcntl(lowest, F_GETFD) != -1)
            ++lowest;
        rlimit lower = mSaved;
        lower.rlim_cur = static_cast<rlim_t>(lowest);
        ::setrlimit(RLIMIT_NOFILE, &lower);
    }
    ~DescriptorLimit() { Restore(); }
    void Restore() { ::setrlimit(RLIMIT_NOFILE, &mSaved); }

private:
    rlimit mSaved{};
};

// stderr into a file for the length of a test, to count what the server said.
class CapturedErrors
{
public:
    CapturedErrors() : mFile(std::tmpfile())
    {
        std::fflush(stderr);
        mSaved = ::dup(2);
        ::dup2(::fileno(mFile), 2);
    }
    ~CapturedErrors()
    {
        std::fflush(stderr);
        ::dup2(mSaved, 2);
        ::close(mSaved);
        std::fclose(mFile);
    }
    [[nodiscard]] std::string Text()
    {
        std::fflush(stderr);
        std::string out;
        std::rewind(mFile);
        char buf[4096];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, mFile))
            out.append(buf, n);
        return out;
    }

private:
    std::FILE* mFile;
    int mSaved = -1;
};

std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

// Out of descriptors, a listener rests and says so once, and the waiting
// connections are taken once there is room again.
TEST(IoHostile, ListenersOutOfDescriptorsRestAndSaySoOnce)
{
    Harness h;
    tq80::CServerLog log(false);
    tq80::CStreamService stream(h.loop, h.guard, h.model, h.faults, log);
    std::string error;
    ASSERT_TRUE(stream.Listen("127.0.0.1", 0, error)) << error;
    tq80::CTcpInbox raw(h.loop, tq80::CTcpInbox::Mode::Data, 0, 8, "raw port");
    ASSERT_TRUE(raw.Listen("127.0.0.1", 0, error)) << error;
    h.WriteRootFile("a.txt", "a");

    CapturedErrors errors;
    std::vector<int> clients;
    auto connectTo = [&](int port) {
        const int fd = kestrel::test::ConnectLoopback(port);
        EXPECT_GE(fd, 0);
        clients.push_back(fd);
        return fd;
    };
    for (int i = 0; i < 4; ++i) {
        connectTo(stream.Port());
        connectTo(raw.Port());
    }
    const int fetcher = connectTo(stream.Port());
    const std::string request = Harness::Header(proto::kOpFetchFile, "/a.txt", 100);
    ASSERT_EQ(::send(fetcher, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
    {
        DescriptorLimit limit;
        for (int i = 0; i < 30; ++i)
            h.loop.RunOnce(20);
        limit.Restore();
    }
    std::string got;
    EXPECT_TRUE(h.ReadFor(fetcher, 3000, got));
    EXPECT_EQ(Harness::Decode(got, true).body, "a");
    const std::string said = errors.Text();
    EXPECT_EQ(Count(said, "stream service: cannot accept connections"), 1u) << said;
    EXPECT_EQ(Count(said, "raw port: cannot accept connections"), 1u) << said;
    EXPECT_EQ(Count(said, "stream service: accepting connections again"), 1u) << said;
    for (int fd : clients)
        ::close(fd);
}

} // namespace
