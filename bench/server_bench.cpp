// The reference server's own cost, each figure beside an anchor measured in
// the same run:
//
//  - BM_IdleCpu: CPU time an idle tq80-sim uses, against a plain poll loop
//    with the same timers (20 ms clock tick, 250 ms connection sweep) that
//    does nothing else; both run side by side for the same seconds.
//  - BM_StatusExchanges: status requests answered per second with 32 in
//    flight, against a minimal server doing the same work (decode the
//    request, build the status text from the same values, frame it, send).
//  - BM_Fetch4k: 4 KB fetches per second, one after the other, against a
//    minimal server doing the same work (accept, read the header, open the
//    file below the root, send the reply header and the file, wait for the
//    client's close).
//  - BM_StatusWhileRawJobSpools: how long status exchanges take while a
//    250 MB raw job arrives (worst and median), against the same exchanges
//    with nothing else going on.
//
// Counters: server and anchor figures and their ratio (server / anchor for
// costs, anchor / server for rates: the goal is a ratio of at most 1.5 for
// idle CPU and 1.2 for the rates).
#include "StatusService.h"
#include "link/Protocol.h"
#include "model/ServerFiles.h"
#include "support/ProtoClient.h"
#include "support/SimProcess.h"

#include <algorithm>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace proto = kestrel::proto;
using Clock = std::chrono::steady_clock;

// --- the anchors, each a child process ---------------------------------------

// A child process running body until killed; body gets the ready pipe to
// write its port to.
class Child
{
public:
    template <typename Body> explicit Child(Body body)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        mPid = ::fork();
        if (mPid == 0) {
            ::close(fds[0]);
            body(fds[1]);
            ::_exit(0);
        }
        ::close(fds[1]);
        int port = 0;
        if (::read(fds[0], &port, sizeof port) == sizeof port)
            mPort = port;
        ::close(fds[0]);
    }
    ~Child()
    {
        if (mPid > 0) {
            ::kill(mPid, SIGKILL);
            ::waitpid(mPid, nullptr, 0);
        }
    }
    [[nodiscard]] int Pid() const { return mPid; }
    [[nodiscard]] int Port() const { return mPort; }

private:
    int mPid = -1;
    int mPort = 0;
};

int BoundPort(int fd)
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

int LoopbackSocket(int type)
{
    int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    if (type == SOCK_STREAM)
        ::listen(fd, SOMAXCONN);
    return fd;
}

// A plain poll loop with tq80-sim's timers, doing nothing at them.
void PlainPollLoop(int ready)
{
    int zero = 0;
    (void)!::write(ready, &zero, sizeof zero);
    auto tick = Clock::now(), sweep = tick;
    for (;;) {
        auto now = Clock::now();
        if (now >= tick)
            tick = now + std::chrono::milliseconds(20);
        if (now >= sweep)
            sweep = now + std::chrono::milliseconds(250);
        auto wait = std::min(tick, sweep) - now;
        timespec ts{0, static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count())};
        ::ppoll(nullptr, 0, &ts, nullptr);
    }
}

// The status values an idle server of copier type 2 reports.
tq80::StatusValues IdleValues()
{
    tq80::StatusValues v;
    v.copierType = 2;
    v.storageTotal = 4000000;
    v.storageFree = 4000000;
    v.secondStorageTotal = 65536;
    v.secondStorageFree = 65536;
    v.trays = {12, 4, 1, 1, 1, 1, 2, 4, 1, 3, 9, 1, 4, 7, 0};
    return v;
}

// Answers each status request with the status text built from the values
// and framed, as tq80-sim does, and nothing else.
void MinimalStatusServer(int ready)
{
    int fd = LoopbackSocket(SOCK_DGRAM);
    int port = BoundPort(fd);
    (void)!::write(ready, &port, sizeof port);
    unsigned char buf[2048];
    for (;;) {
        sockaddr_storage from{};
        socklen_t len = sizeof from;
        ssize_t n = ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n <= 0 || !proto::IsStatusRequest(buf, static_cast<std::size_t>(n)))
            continue;
        const std::string reply = tq80::FrameStatusReply(tq80::StatusText(IdleValues()));
        ::sendto(fd, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
    }
}

// Answers each fetch with the file below root, as tq80-sim does: header,
// file, shut the write side, wait for the client's close.
void MinimalFetchServer(int ready, const std::string& root)
{
    int dir = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int listener = LoopbackSocket(SOCK_STREAM);
    int port = BoundPort(listener);
    (void)!::write(ready, &port, sizeof port);
    std::vector<char> body(1 << 20);
    for (;;) {
        int c = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0)
            continue;
        unsigned char head[proto::kRequestHeaderSize];
        std::size_t have = 0;
        while (have < sizeof head) {
            ssize_t n = ::recv(c, head + have, sizeof head - have, 0);
            if (n <= 0)
                break;
            have += static_cast<std::size_t>(n);
        }
        const proto::RequestHeader request = proto::RequestHeader::Decode(head);
        std::string rel = request.path.substr(request.path.find_first_not_of('/'));
        int f = ::openat(dir, rel.c_str(), O_RDONLY | O_CLOEXEC);
        ssize_t size = f >= 0 ? ::read(f, body.data(), body.size()) : -1;
        if (f >= 0)
            ::close(f);
        unsigned char reply[proto::kReplyHeaderSize];
        proto::ReplyHeader r;
        r.status = size >= 0 ? proto::kReplyOk : proto::kReplyRefused;
        r.length = size > 13 ? static_cast<std::uint32_t>(size - 13) : 0;
        r.Encode(reply);
        ::send(c, reply, sizeof reply, MSG_NOSIGNAL);
        if (size > 0)
            ::send(c, body.data(), static_cast<std::size_t>(size), MSG_NOSIGNAL);
        ::shutdown(c, SHUT_WR);
        while (::recv(c, head, sizeof head, 0) > 0) {
        }
        ::close(c);
    }
}

// --- measuring ---------------------------------------------------------------------

// Nanoseconds a process has run on a CPU (its /proc schedstat).
double CpuNs(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = 0;
    in >> ns;
    return ns;
}

// Status exchanges completed per second with `inFlight` requests
// outstanding, over seconds.
double StatusRate(int port, int inFlight, double seconds)
{
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
    unsigned char request[proto::kStatusRequestSize];
    proto::EncodeStatusRequest(request, "KESTREL");
    for (int i = 0; i < inFlight; ++i)
        ::send(fd, request, sizeof request, 0);
    long answered = 0;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    unsigned char buf[1024];
    while (Clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) {
            // A lost datagram: put the pipeline back to its depth.
            for (int i = 0; i < inFlight; ++i)
                ::send(fd, request, sizeof request, 0);
            continue;
        }
        if (::recv(fd, buf, sizeof buf, 0) > 0) {
            ++answered;
            ::send(fd, request, sizeof request, 0);
        }
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    ::close(fd);
    return static_cast<double>(answered) / elapsed;
}

double FetchRate(int port, const std::string& path, double seconds)
{
    long done = 0;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        auto r = kestrel::test::Fetch(port, path, 65280, 2000);
        if (r.body.size() == 4096)
            ++done;
    }
    return static_cast<double>(done) / std::chrono::duration<double>(Clock::now() - start).count();
}

// One tq80-sim over a fresh root for a benchmark, with a 4 KB file to fetch.
struct Sim
{
    kestrel::test::TempDir dir;
    std::unique_ptr<kestrel::test::SimProcess> sim;
    Sim()
    {
        sim = std::make_unique<kestrel::test::SimProcess>(dir.Path() + "/root",
                                                          std::vector<std::string>{"--settings", Settings()});
        std::filesystem::create_directories(sim->Root() + "/data");
        std::ofstream(sim->Root() + "/data/4k.bin", std::ios::binary) << std::string(4096, 'k');
    }
    std::string Settings()
    {
        std::string path = dir.Path() + "/settings.txt";
        std::ofstream(path) << "admin_password=a\noperator_password=o\nwarmup_ms=0\nstandby_after_ms=0\n";
        return path;
    }
};

void BM_IdleCpu(benchmark::State& state)
{
    const double seconds = static_cast<double>(state.range(0));
    for (auto _ : state) {
        Sim sim;
        Child plain(PlainPollLoop);
        if (!sim.sim->Ready() || plain.Pid() <= 0) {
            state.SkipWithError("could not start the processes");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500)); // past the start-up work
        const double s0 = CpuNs(sim.sim->Pid()), p0 = CpuNs(plain.Pid());
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const double s1 = CpuNs(sim.sim->Pid()), p1 = CpuNs(plain.Pid());
        state.counters["server_cpu_us_per_s"] = (s1 - s0) / 1000 / seconds;
        state.counters["anchor_cpu_us_per_s"] = (p1 - p0) / 1000 / seconds;
        state.counters["ratio"] = (s1 - s0) / std::max(1.0, p1 - p0);
    }
}
BENCHMARK(BM_IdleCpu)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond);

void BM_StatusExchanges(benchmark::State& state)
{
    const int inFlight = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Sim sim;
        Child minimal(MinimalStatusServer);
        if (!sim.sim->Ready() || minimal.Port() == 0) {
            state.SkipWithError("could not start the servers");
            return;
        }
        // Alternating rounds, so both see the same machine.
        double server = 0, anchor = 0;
        for (int round = 0; round < 3; ++round) {
            server += StatusRate(sim.sim->Port("status"), inFlight, 1.0);
            anchor += StatusRate(minimal.Port(), inFlight, 1.0);
        }
        state.counters["server_per_s"] = server / 3;
        state.counters["anchor_per_s"] = anchor / 3;
        state.counters["ratio"] = anchor / std::max(1.0, server);
    }
}
BENCHMARK(BM_StatusExchanges)->Arg(32)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

void BM_Fetch4k(benchmark::State& state)
{
    for (auto _ : state) {
        Sim sim;
        const std::string root = sim.sim->Root();
        Child minimal([&](int ready) { MinimalFetchServer(ready, root); });
        if (!sim.sim->Ready() || minimal.Port() == 0) {
            state.SkipWithError("could not start the servers");
            return;
        }
        double server = 0, anchor = 0;
        for (int round = 0; round < 3; ++round) {
            server += FetchRate(sim.sim->Port("stream"), "/data/4k.bin", 1.0);
            anchor += FetchRate(minimal.Port(), "/data/4k.bin", 1.0);
        }
        state.counters["server_per_s"] = server / 3;
        state.counters["anchor_per_s"] = anchor / 3;
        state.counters["ratio"] = anchor / std::max(1.0, server);
    }
}
BENCHMARK(BM_Fetch4k)->Iterations(1)->Unit(benchmark::kSecond);

// Milliseconds of each status exchange while something else goes on.
std::vector<double> ExchangeTimes(int port, int count)
{
    std::vector<double> ms;
    for (int i = 0; i < count; ++i) {
        const auto t0 = Clock::now();
        if (kestrel::test::StatusExchange(port, "KESTREL", 2000))
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms;
}

void BM_StatusWhileRawJobSpools(benchmark::State& state)
{
    for (auto _ : state) {
        Sim sim;
        if (!sim.sim->Ready()) {
            state.SkipWithError("could not start the server");
            return;
        }
        const std::vector<double> quiet = ExchangeTimes(sim.sim->Port("status"), 200);
        std::atomic<bool> sending{true};
        std::thread sender([&] {
            int fd = kestrel::test::ConnectLoopback(sim.sim->Port("raw"));
            std::string data = "%!PS-Adobe-3.0\n%%Title: Large\n%%EndComments\n";
            data.resize(250u << 20, ' ');
            kestrel::test::SendAll(fd, data.data(), data.size());
            ::close(fd);
            sending = false;
        });
        std::vector<double> busy;
        while (sending) {
            const auto t0 = Clock::now();
            if (kestrel::test::StatusExchange(sim.sim->Port("status"), "KESTREL", 2000))
                busy.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        sender.join();
        std::sort(busy.begin(), busy.end());
        if (busy.empty() || quiet.empty()) {
            state.SkipWithError("no exchanges");
            return;
        }
        state.counters["busy_exchanges"] = static_cast<double>(busy.size());
        state.counters["busy_median_ms"] = busy[busy.size() / 2];
        state.counters["busy_max_ms"] = busy.back();
        state.counters["quiet_median_ms"] = quiet[quiet.size() / 2];
        state.counters["quiet_max_ms"] = quiet.back();
    }
}
BENCHMARK(BM_StatusWhileRawJobSpools)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
