// tq80-sim as a process: its start-up lines, its exit codes, and its
// stream and status services seen from outside, with a stalling client
// beside a working one and paths that try to leave the root.
#include "link/Protocol.h"
#include "support/PrivateCupsd.h"
#include "support/ProtoClient.h"
#include "support/SimProcess.h"

#include <arpa/inet.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace proto = kestrel::proto;
using kestrel::test::SimProcess;
using kestrel::test::TempDir;

// Separate from kestrel::test::RunResult, which RunSim converts into this one; -1 stands until a
// status has been filled in.
struct RunResult
{
    int exitCode = -1;
    std::string output; // stdout and stderr
};

// Runs tq80-sim to its end with args (for the flags that end it at once),
// in this process's environment.
RunResult RunSim(const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {TQ80_SIM_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env;
    // The environ array ends with a null pointer, which stops the loop.
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    kestrel::test::RunResult r = kestrel::test::RunTool(argv, env, 10000);
    return {r.status, std::move(r.output)};
}

// A final newline adds no empty entry, so back() on the result is the last line printed.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// A file that can't be opened reads as an empty string, so a missing file fails a comparison with
// non-empty content.
std::string ReadText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ServerIoProcess, PrintsItsPortsThenReadyAndExitsCleanlyOnSignals)
{
    // Each signal gets its own root and process, since the first server is gone after its signal.
    for (int sig : {SIGTERM, SIGINT}) {
        TempDir tmp;
        SimProcess sim(tmp.Path() + "/root");
        ASSERT_TRUE(sim.Ready()) << sim.Output();
        EXPECT_GT(sim.Port("stream"), 0);
        EXPECT_GT(sim.Port("status"), 0);
        std::vector<std::string> lines = Lines(sim.Output());
        // Guards the fixed indexes below: two port lines and "ready" are the least a started
        // server prints.
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[0], "stream-port " + std::to_string(sim.Port("stream")));
        EXPECT_EQ(lines[1], "status-port " + std::to_string(sim.Port("status")));
        EXPECT_EQ(lines.back(), "ready");
        // Lines between the second and the last may only name further ports; with five lines in
        // all, indexes 2 and 3 are checked.
        for (std::size_t i = 2; i + 1 < lines.size(); ++i)
            EXPECT_TRUE(lines[i].find("-port ") != std::string::npos) << lines[i];

        // Watch the exit without reaping, so the process stays SimProcess's.
        kill(sim.Pid(), sig);
        siginfo_t info{};
        ASSERT_EQ(waitid(P_PID, static_cast<id_t>(sim.Pid()), &info, WEXITED | WNOWAIT), 0);
        // A process that died of the signal itself would give CLD_KILLED here, with the signal
        // number in si_status. CLD_EXITED with status 0 shows that the server handled the signal
        // and returned.
        EXPECT_EQ(info.si_code, CLD_EXITED) << sig;
        EXPECT_EQ(info.si_status, 0) << sig;
        // WNOWAIT left the child waitable, so Stop can still collect it and see the same exit
        // code.
        EXPECT_EQ(sim.Stop(), 0);
    }
}

TEST(ServerIoProcess, BadCommandLinesExitWithUsage)
{
    TempDir tmp;
    // An unknown flag, no arguments at all, and a flag whose value is missing.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--root", tmp.Path(), "--no-such-flag"},
          {},
          {"--root", tmp.Path(), "--stream-port"}}) {
        RunResult r = RunSim(args);
        EXPECT_EQ(r.exitCode, 2) << r.output;
        EXPECT_NE(r.output.find("usage: tq80-sim"), std::string::npos) << r.output;
    }
    RunResult help = RunSim({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--stall-body"), std::string::npos);
}

TEST(ServerIoProcess, ABusyPortOrAMissingCatalogIsAnError)
{
    TempDir tmp;
    SimProcess first(tmp.Path() + "/one");
    ASSERT_TRUE(first.Ready());
    // The second server has a root of its own and doesn't reuse the first one's status port, which
    // leaves the stream port as the conflict. The expected code is 1, apart from the 2 of a bad
    // command line.
    RunResult busy =
        RunSim({"--root", tmp.Path() + "/two", "--stream-port", std::to_string(first.Port("stream")),
                "--status-port", "0", "--catalog", KESTREL_CATALOG_PATH});
    EXPECT_EQ(busy.exitCode, 1) << busy.output;
    for (const auto& line : Lines(busy.output))
        EXPECT_NE(line, "ready");

    RunResult noCatalog = RunSim({"--root", tmp.Path() + "/three", "--stream-port", "0", "--status-port", "0",
                                  "--catalog", tmp.Path() + "/none.txt"});
    EXPECT_EQ(noCatalog.exitCode, 1) << noCatalog.output;
    EXPECT_NE(noCatalog.output.find("catalog"), std::string::npos);
}

class ServerIoTransfer : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can rely on a
    // server that is ready.
    void SetUp() override { ASSERT_TRUE(sim.Ready()) << sim.Output(); }

    // Must stay declared before sim: members are initialised in this order and sim's root path is
    // built from tmp. Destruction runs the other way, so sim goes before the directory it works
    // in.
    TempDir tmp;
    SimProcess sim{tmp.Path() + "/root"};
    int StreamPort() const { return sim.Port("stream"); }
};

TEST_F(ServerIoTransfer, StoredFilesComeBackByteForByte)
{
    const std::string control = "%%CAI_CONTROL_TAG:REPRINT-JOB,7\n";
    ASSERT_TRUE(kestrel::test::Store(StreamPort(), "/inq/control/00000007.prt", control));
    // Read from disk first and then through a fetch, so a failure shows whether storing or
    // fetching changed the bytes.
    EXPECT_EQ(ReadText(sim.Root() + "/inq/control/00000007.prt"), control);

    auto r = kestrel::test::Fetch(StreamPort(), "/inq/control/00000007.prt");
    ASSERT_TRUE(r.gotHeader);
    EXPECT_EQ(r.header.status, proto::kReplyOk);
    EXPECT_EQ(r.body, control);
    // The length field is smaller than the body by kReplySlack, so a client must add that constant
    // to know how many bytes to expect.
    EXPECT_EQ(r.header.length + proto::kReplySlack, control.size());

    // Several 64 KiB blocks, every byte value.
    std::string big(4 * 65536 + 777, '\0');
    // 31 is odd, so i * 31 runs through all 256 byte values. The i >> 9 term shifts the pattern
    // every 512 bytes, which makes bytes 65536 apart differ by 128; two neighbouring blocks that
    // changed places would be noticed.
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 31 + (i >> 9));
    ASSERT_TRUE(kestrel::test::Store(StreamPort(), "/orvellia/spool/big.bin", big));
    EXPECT_EQ(ReadText(sim.Root() + "/orvellia/spool/big.bin"), big);
    // The capacity of 1 MiB leaves room for the 262921 bytes of the file.
    auto rb = kestrel::test::Fetch(StreamPort(), "/orvellia/spool/big.bin", 1u << 20);
    EXPECT_EQ(rb.header.status, proto::kReplyOk);
    // Compared inside EXPECT_TRUE so that a mismatch doesn't print both binary strings in full.
    EXPECT_TRUE(rb.body == big);
}

TEST_F(ServerIoTransfer, MissingFilesAndEscapesAreRefusedAndTouchNothingOutside)
{
    const fs::path outside = fs::path(tmp.Path()) / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "secret") << "secret";
    // A relative link target resolves from the directory holding the link, so this one leads from
    // the root to its sibling outside. The second link reaches the same place by an absolute path.
    fs::create_directory_symlink("../outside", fs::path(sim.Root()) / "link");
    fs::create_directory_symlink(outside, fs::path(sim.Root()) / "abslink");

    // Besides a missing file and the ways out through ".." and the links, this asks for a link to
    // a directory and for the root itself, neither of which is a regular file.
    for (const std::string path :
         {"/no/such/file.txt", "/../outside/secret", "/link/secret", "/abslink/secret", "/link", "/"}) {
        auto r = kestrel::test::Fetch(StreamPort(), path);
        ASSERT_TRUE(r.gotHeader) << path;
        EXPECT_FALSE(r.header.FileFollows()) << path;
        EXPECT_EQ(r.body, "") << path;
    }
    // Store reports success for these paths too, so its result says nothing about where the data
    // went; the directory checks below decide. In "/x/../../escaped.txt" the first ".." cancels x
    // and the second climbs above the root.
    for (const std::string path : {"/../escaped.txt", "/../outside/secret", "/link/new.txt",
                                   "/link/newdir/new.txt", "/abslink/new.txt", "/x/../../escaped.txt"})
        EXPECT_TRUE(kestrel::test::Store(StreamPort(), path, "overwritten")) << path;

    EXPECT_EQ(ReadText(outside / "secret"), "secret");
    std::size_t outsideEntries = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(outside))
        ++outsideEntries;
    // The one entry is secret; new.txt or newdir written through a link would raise the count.
    EXPECT_EQ(outsideEntries, 1u);
    std::set<std::string> top;
    for (auto& e : fs::directory_iterator(tmp.Path()))
        top.insert(e.path().filename().string());
    // An escaped.txt written one level above the root would appear in this set.
    EXPECT_EQ(top, (std::set<std::string>{"outside", "root"}));
}

TEST_F(ServerIoTransfer, StatusReplyIsFramedAndCarriesTheMarkers)
{
    auto reply = kestrel::test::StatusExchange(sim.Port("status"));
    ASSERT_TRUE(reply.has_value());
    // Fatal, because the fixed-offset reads below need these bytes to exist.
    ASSERT_GE(reply->size(), 12u);
    EXPECT_LE(reply->size(), proto::kStatusReplyMax);
    const auto* p = reinterpret_cast<const unsigned char*>(reply->data());
    EXPECT_EQ(p[0], 0xFF);
    EXPECT_EQ(reply->substr(1, 3), "CAI");
    EXPECT_EQ(proto::GetLE32(p + 4), proto::kOpStatus);
    // The length field counts the whole reply, header included.
    EXPECT_EQ(proto::GetLE32(p + proto::kStatusReplyLengthOffset), reply->size());
    std::size_t begin = reply->find("%%BeginData");
    std::size_t end = reply->find("%%EndData");
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LT(begin, end);
}

// The caller owns the returned descriptor and closes it.
int ConnectTcp(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    return fd;
}

TEST_F(ServerIoTransfer, AStalledClientDoesNotHoldUpAnother)
{
    ASSERT_TRUE(kestrel::test::Store(StreamPort(), "/a.txt", "served"));
    // The first client sends half a request header and then nothing.
    int stalled = ConnectTcp(StreamPort());
    proto::RequestHeader h;
    h.operation = proto::kOpFetchFile;
    h.path = "/a.txt";
    h.length = 1000;
    auto bytes = h.Bytes();
    // The rest of the same buffer is sent later from offset 40, so the two pieces together form
    // one valid request.
    ASSERT_EQ(send(stalled, bytes.data(), 40, 0), 40);

    // The stalled connection is still open at this point, so a server that finished one client
    // before turning to the next could not answer here.
    auto r = kestrel::test::Fetch(StreamPort(), "/a.txt", 65280, 2000);
    EXPECT_EQ(r.body, "served");
    auto status = kestrel::test::StatusExchange(sim.Port("status"));
    EXPECT_TRUE(status.has_value());

    // The stalled client, once it goes on, gets its answer too.
    ASSERT_EQ(send(stalled, bytes.data() + 40, bytes.size() - 40, 0),
              static_cast<ssize_t>(bytes.size() - 40));
    std::string all;
    char buf[4096];
    // Ends when the server closes the connection or after 2 s without data.
    for (;;) {
        pollfd p{stalled, POLLIN, 0};
        if (poll(&p, 1, 2000) <= 0)
            break;
        ssize_t n = recv(stalled, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        all.append(buf, static_cast<std::size_t>(n));
    }
    close(stalled);
    // The bytes were read straight from the socket, so the reply header is skipped before the body
    // is compared.
    EXPECT_EQ(all.substr(proto::kReplyHeaderSize), "served");
}

} // namespace
