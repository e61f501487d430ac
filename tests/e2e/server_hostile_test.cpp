// tq80-sim as a hostile client finds it, over loopback: large unfinished
// stores and raw jobs, a flood of idle connections, stores at the server's
// temporary and future file names, links planted in the root, huge numbers
// in control files. Throughout, the server answers status requests and the
// console's fetches, touches nothing outside its root, and starts again
// cleanly afterwards.
#include "link/Protocol.h"
#include "support/ProtoClient.h"
#include "support/SimProcess.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace proto = kestrel::proto;
using kestrel::test::SimProcess;
using kestrel::test::TempDir;

const std::vector<std::string> kQuiet = {"--speed", "0.0001"};

std::string StoreHeader(const std::string& path, std::uint32_t length)
{
    proto::RequestHeader h;
    h.operation = proto::kOpStoreFile;
    h.path = path;
    h.length = length;
    auto b = h.Bytes();
    return {reinterpret_cast<const char*>(b.data()), b.size()};
}

std::string PostScript(const std::string& title)
{
    return "%!PS-Adobe-3.0\n%%Title: " + title + "\n%%Pages: 1\n%%EndComments\nshowpage\n%%EOF\n";
}

// The value of one key=value of the command channel's "state" answer.
std::string StateValue(SimProcess& sim, const std::string& key)
{
    std::istringstream in(kestrel::test::Command(sim.Port("control"), "state"));
    for (std::string word; in >> word;)
        if (word.starts_with(key + "="))
            return word.substr(key.size() + 1);
    return {};
}

// The console's side of things still works: a status reply, the job list.
void ConsoleIsServed(SimProcess& sim)
{
    auto status = kestrel::test::StatusExchange(sim.Port("status"));
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(status->find("%%BeginData"), std::string::npos);
    auto list = kestrel::test::Fetch(sim.Port("stream"), "/orvellia/spool/joblist.txt");
    ASSERT_TRUE(list.gotHeader);
    EXPECT_TRUE(list.header.FileFollows());
    EXPECT_NE(list.body.find("%%BeginData"), std::string::npos);
}

// Kilobytes of memory the process holds (VmRSS).
long ResidentKb(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("VmRSS:"))
            return std::stol(line.substr(6));
    return -1;
}

// Large stores and raw jobs that never finish, and a flood of idle
// connections: nothing of them is held in memory, the console is answered,
// and when they go they leave nothing in the root.
TEST(ServerHostile, UnfinishedLargeTransfersAndIdleFloods)
{
    TempDir tmp;
    SimProcess sim(tmp.Path() + "/root", kQuiet);
    ASSERT_TRUE(sim.Ready()) << sim.Output();
    ConsoleIsServed(sim);
    const long before = ResidentKb(sim.Pid());

    std::vector<int> open;
    const std::string chunk(1 << 20, 's');
    for (int i = 0; i < 4; ++i) {
        int fd = kestrel::test::ConnectLoopback(sim.Port("stream"));
        ASSERT_GE(fd, 0);
        std::string head = StoreHeader("/usrfonts/big" + std::to_string(i) + ".pfb", 64u << 20);
        ASSERT_TRUE(kestrel::test::SendAll(fd, head.data(), head.size()));
        for (int m = 0; m < 8; ++m)
            ASSERT_TRUE(kestrel::test::SendAll(fd, chunk.data(), chunk.size()));
        open.push_back(fd);
    }
    for (int i = 0; i < 6; ++i) {
        int fd = kestrel::test::ConnectLoopback(sim.Port("raw"));
        ASSERT_GE(fd, 0);
        std::string job = PostScript("unfinished " + std::to_string(i));
        ASSERT_TRUE(kestrel::test::SendAll(fd, job.data(), job.size()));
        for (int m = 0; m < 8; ++m)
            ASSERT_TRUE(kestrel::test::SendAll(fd, chunk.data(), chunk.size()));
        open.push_back(fd);
    }
    for (int i = 0; i < 400; ++i) {
        int fd = kestrel::test::ConnectLoopback(sim.Port("stream"));
        if (fd >= 0)
            open.push_back(fd);
    }

    // The console's requests are answered, its stores act.
    ConsoleIsServed(sim);
    ASSERT_TRUE(kestrel::test::Store(sim.Port("stream"), "/inq/control/00000001.prt",
                                     "%%CAI_CONTROL_TAG:PAUSE-PRINTER"));
    EXPECT_EQ(StateValue(sim, "pause"), "8");
    // 80 MB went in; what the server holds for it is a small fraction.
    const long grown = ResidentKb(sim.Pid()) - before;
    EXPECT_LT(grown, 24 * 1024) << "resident kilobytes grew by " << grown;

    // Gone without finishing (a reset, not a close: a raw job ends with
    // its sender's close).
    for (int fd : open) {
        linger abort{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        ::close(fd);
    }
    ConsoleIsServed(sim);
    EXPECT_EQ(StateValue(sim, "jobs"), "0");
    for (const auto& e : fs::recursive_directory_iterator(sim.Root())) {
        const std::string name = e.path().filename().string();
        EXPECT_EQ(name.find("big"), std::string::npos) << e.path();
        EXPECT_EQ(name.find(".tq80-"), std::string::npos) << e.path();
    }
}

// A raw job of 200 MB spools in slices: status requests and fetches are
// answered while it arrives, and it becomes a job whole.
TEST(ServerHostile, LargeRawJobSpoolsWhileTheConsoleIsAnswered)
{
    TempDir tmp;
    SimProcess sim(tmp.Path() + "/root", kQuiet);
    ASSERT_TRUE(sim.Ready()) << sim.Output();
    constexpr std::size_t kSize = 200u << 20;
    bool sent = false;
    std::thread sender([&] {
        int fd = kestrel::test::ConnectLoopback(sim.Port("raw"));
        std::string data = PostScript("Big raw job");
        data.resize(kSize, ' ');
        sent = fd >= 0 && kestrel::test::SendAll(fd, data.data(), data.size());
        ::close(fd);
    });
    int answered = 0;
    for (int i = 0; i < 20; ++i) {
        ConsoleIsServed(sim);
        ++answered;
    }
    sender.join();
    EXPECT_TRUE(sent);
    EXPECT_EQ(answered, 20);
    // Spooled once the sender closed (the command channel waits its turn).
    for (int i = 0; i < 50 && StateValue(sim, "jobs") != "1"; ++i)
        ConsoleIsServed(sim);
    EXPECT_EQ(StateValue(sim, "jobs"), "1");
    std::uintmax_t size = 0;
    for (const auto& e : fs::directory_iterator(sim.Root() + "/orvellia/queue"))
        if (e.path().extension() == ".dat")
            size = e.file_size();
    EXPECT_EQ(size, kSize);
}

// Folders stored where the server keeps its files (the temporary names an
// earlier server used, the ticket and data of the next job), links planted
// in the root, and numbers far out of range: the server goes on, writes its
// files, touches nothing outside, and starts again cleanly.
TEST(ServerHostile, NamesInTheWayLinksAndHugeNumbersDoNotStopTheServer)
{
    TempDir tmp;
    const std::string root = tmp.Path() + "/root";
    const fs::path outside = fs::path(tmp.Path()) / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "keep.pfb") << "outside the root";
    fs::create_directories(root);
    fs::create_directory_symlink("../outside", fs::path(root) / "usrfonts");

    auto sim = std::make_unique<SimProcess>(root, kQuiet);
    ASSERT_TRUE(sim->Ready()) << sim->Output();
    const int port = sim->Port("stream");
    const std::string pid = std::to_string(sim->Pid());
    for (const std::string& dir :
         {"/orvellia/state/server.state.tmp" + pid, "/orvellia/spool/joblist.txt.tmp" + pid,
          "/orvellia/config/server.cfg.tmp" + pid, std::string("/orvellia/queue/000001.jtk"),
          std::string("/orvellia/queue/000001.dat"), std::string("/orvellia/queue/000002.jtk")})
        ASSERT_TRUE(kestrel::test::Store(port, dir + "/in-the-way", "x")) << dir;
    // Through the planted link: refused, nothing written outside.
    EXPECT_TRUE(kestrel::test::Store(port, "/usrfonts/planted.pfb", "x"));
    // Numbers out of any range.
    const std::string clock = StateValue(*sim, "clock");
    ASSERT_TRUE(kestrel::test::Store(port, "/inq/control/00000001.prt",
                                     "%!PS\nstatusdict begin 99999999999999999999999 settimeofday end\n"));
    ASSERT_TRUE(kestrel::test::Store(port, "/inq/control/00000002.prt",
                                     "%%CAI_CONTROL_TAG:STOP-JOB,99999999999999999999"));
    EXPECT_NEAR(std::stod(StateValue(*sim, "clock")), std::stod(clock), 5);
    // Two jobs, at the names that were in the way; the fonts are deleted.
    ASSERT_TRUE(kestrel::test::Store(port, "/inq/control/00000003.prt", PostScript("First")));
    ASSERT_TRUE(kestrel::test::Store(port, "/inq/control/00000004.prt", PostScript("Second")));
    ASSERT_TRUE(kestrel::test::Store(port, "/inq/control/00000005.prt",
                                     "%!PS\n/ControlFile (/meridia/bin/control.bat) (w) file def\n"));
    EXPECT_EQ(StateValue(*sim, "jobs"), "2");
    for (const char* ticket : {"/orvellia/queue/000001.jtk", "/orvellia/queue/000002.jtk"}) {
        auto t = kestrel::test::Fetch(port, ticket, 4096);
        ASSERT_TRUE(t.gotHeader) << ticket;
        EXPECT_TRUE(t.body.starts_with("%%Tq80-Ticket:")) << ticket;
    }
    ConsoleIsServed(*sim);

    // A clean restart over the same root keeps the jobs.
    EXPECT_EQ(sim->Stop(), 0);
    sim = std::make_unique<SimProcess>(root, kQuiet);
    ASSERT_TRUE(sim->Ready()) << sim->Output();
    EXPECT_EQ(StateValue(*sim, "jobs"), "2");
    ConsoleIsServed(*sim);

    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(outside))
        ++entries;
    EXPECT_EQ(entries, 1u);
    std::ifstream kept(outside / "keep.pfb");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "outside the root");
}

} // namespace
