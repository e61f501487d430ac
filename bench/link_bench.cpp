// Throughput of the console's server link against tq80-sim on loopback: one
// 512000-byte fetch (the accounting download's size) and 1000 stores of
// control-file-sized texts, each driven through the session queue by stepping
// the pump as fast as it will go. The same work done by a plain blocking
// client (ProtoClient) is measured beside it as the floor.
//
// Counters: bytes_per_second (fetch), items_per_second = sessions per second
// (store), steps_per_session = StepLink calls one session took.
#include "base/Clock.h"
#include "base/DiagnosticLog.h"
#include "link/LinkContext.h"
#include "link/Protocol.h"
#include "support/ProtoClient.h"
#include "support/SimProcess.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

using namespace kestrel;

constexpr std::uint32_t kFetchSize = 512000;
// The queue gives up a reply that leaves less than 1040 bytes of room while
// more is expected, so the console's buffer carries that margin (and the
// reply header's 16 bytes) beyond the file.
constexpr std::uint32_t kFetchBuffer = kFetchSize + 2048;
// Not a multiple of the batch size used below: with 16 to a batch, 62 batches cover 992 stores and
// a last one carries the remaining 8.
constexpr int kStores = 1000;
const char* const kFetchPath = "/orvellia/account.dat";

// One server process for the whole run.
struct Server
{
    // Declared before sim so that it is destroyed after it: members go in reverse order, and the
    // server's root lies inside this directory.
    test::TempDir dir;
    std::unique_ptr<test::SimProcess> sim;
    Server()
    {
        // The process object comes first because the paths below are built from its Root().
        sim = std::make_unique<test::SimProcess>(dir.Path() + "/root");
        std::filesystem::create_directories(sim->Root() + "/orvellia");
        std::string content(kFetchSize, '\0');
        // The alphabet over and over, so byte 27 is 'B'. The benchmarks compare the length of what
        // they fetch, not this content.
        for (std::size_t i = 0; i < content.size(); ++i)
            content[i] = static_cast<char>('A' + i % 26);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before any benchmark can ask for it.
        std::ofstream(sim->Root() + kFetchPath, std::ios::binary) << content;
    }
    [[nodiscard]] int Stream() const { return sim->Port("stream"); }
    [[nodiscard]] int Status() const { return sim->Port("status"); }
};

// Built on the first call and kept until the program exits, so all four benchmarks talk to the
// same process and its start-up falls outside their timed loops, each of which is preceded by a
// call to this.
Server& TheServer()
{
    static Server server;
    return server;
}

// A console link connected to the server.
struct Link
{
    // The order matters: members are initialised as declared, log takes clock, and link takes
    // both.
    SystemClock clock;
    DiagnosticLog log{clock, ""};
    CLinkContext link{clock, log};
    // Returns false both when the server is not ready and when the connection fails. The ports are
    // read from the running process and must be set before ConnectServer.
    bool Connect()
    {
        Server& s = TheServer();
        if (!s.sim->Ready())
            return false;
        link.Pump().SetPorts(static_cast<std::uint16_t>(s.Stream()), static_cast<std::uint16_t>(s.Status()));
        link.SetConnected(link.Pump().ConnectServer("127.0.0.1"));
        return link.IsConnected();
    }
};

void BM_LinkFetch512k(benchmark::State& state)
{
    Link l;
    if (!l.Connect()) {
        state.SkipWithError("tq80-sim did not start");
        return;
    }
    // Allocated once, outside the loop, so the timing holds no allocation of the reply buffer.
    std::vector<unsigned char> buffer(kFetchBuffer);
    std::array<unsigned char, 80> header{};
    long steps = 0;
    long sessions = 0;
    for (auto _ : state) {
        // The request holds pointers to these locals, so they must outlive the session; the wait
        // on done below sees to that. They are declared afresh so that each session starts with
        // done false and nothing received.
        std::uint32_t received = 0;
        std::uint32_t capacity = kFetchBuffer;
        std::uint32_t requestLength = 80;
        std::uint16_t spareWord = 0;
        std::uint8_t spareByte = 255;
        bool done = false;
        std::uint16_t result = 0;
        proto::RequestHeader h;
        h.operation = proto::kOpFetchFile;
        h.path = kFetchPath;
        // Asks for the whole buffer, 514048 bytes, not the file's size. With the file and the
        // 16-byte reply header in, 2032 bytes are still free, above the 1040 the queue insists on.
        h.length = capacity;
        h.Encode(header.data());
        SessionRequest r;
        r.kind = kSessionFetch;
        r.data = header.data();
        r.requestLength = &requestLength;
        r.replyBuffer = buffer.data();
        r.receivedCount = &received;
        r.capacity = &capacity;
        r.spareWord = &spareWord;
        r.spareByte = &spareByte;
        r.done = &done;
        r.result = &result;
        if (l.link.Queue().QueueRequest(r) != QueueResult::kQueued) {
            state.SkipWithError("queue refused the request");
            return;
        }
        // No sleep between steps: the link is polled flat out, so the step count depends on how
        // fast the replies arrive as well as on the work done.
        while (!done) {
            l.link.StepLink();
            ++steps;
        }
        ++sessions;
        // A short reply counts as a failure too, since bytes_per_second below assumes the full
        // 512000 for every iteration.
        if (result != khbReadSessionAllOK || received != kFetchSize) {
            state.SkipWithError("fetch failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFetchSize);
    state.counters["steps_per_session"] = benchmark::Counter(static_cast<double>(steps) / sessions);
}
// Rates are taken from wall time: part of the work happens in the server process, which this
// thread's CPU time would leave out.
BENCHMARK(BM_LinkFetch512k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BlockingClientFetch512k(benchmark::State& state)
{
    Server& s = TheServer();
    for (auto _ : state) {
        test::FetchResult r = test::Fetch(s.Stream(), kFetchPath, kFetchSize);
        if (r.body.size() != kFetchSize) {
            state.SkipWithError("fetch failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFetchSize);
}
BENCHMARK(BM_BlockingClientFetch512k)->Unit(benchmark::kMillisecond)->UseRealTime();

// About 60 bytes, the size of a one-line job control file.
std::string ControlText(int i)
{
    // Each "%%" prints one percent sign, so the text starts with two. Job 42 gives 58 characters,
    // well inside the buffer.
    char text[96];
    std::snprintf(text, sizeof text, "%%%%CAI_CONTROL_TAG:DELETE-JOB,%06d,QUEUE=PRINT,USER=bench", i);
    return text;
}

void BM_LinkStore1000(benchmark::State& state)
{
    Link l;
    if (!l.Connect()) {
        state.SkipWithError("tq80-sim did not start");
        return;
    }
    // Stores go out in batches that fit the request ring, as several owners'
    // requests would queue up.
    constexpr int kBatch = 16;
    // Holds everything a queued request points to. The vector of these is never resized, so the
    // addresses stay valid while a batch is in flight.
    struct Store
    {
        std::vector<unsigned char> bytes;
        std::uint32_t length = 0;
        bool done = false;
        std::uint16_t result = 0;
        SessionRequest request;
    };
    std::vector<Store> batch(kBatch);
    long steps = 0;
    long sessions = 0;
    for (auto _ : state) {
        for (int first = 0; first < kStores; first += kBatch) {
            int n = std::min(kBatch, kStores - first);
            for (int k = 0; k < n; ++k) {
                Store& s = batch[k];
                std::string text = ControlText(first + k);
                char path[64];
                // The names repeat in every iteration, 00000000 to 00000999, so later iterations
                // store to the same paths again.
                std::snprintf(path, sizeof path, "/bench/%08d.prt", first + k);
                proto::RequestHeader h;
                h.operation = proto::kOpStoreFile;
                h.path = path;
                // The stored body includes a terminating zero: 58 characters make a length of 59
                // and a request of 139 bytes with its 80-byte header. The zero comes from the fill
                // in assign, as memcpy copies the text alone.
                h.length = static_cast<std::uint32_t>(text.size() + 1);
                s.bytes.assign(80 + text.size() + 1, 0);
                h.Encode(s.bytes.data());
                std::memcpy(s.bytes.data() + 80, text.data(), text.size());
                s.length = static_cast<std::uint32_t>(s.bytes.size());
                // Slots are reused, and a done left true by the previous batch would end the wait
                // below at once.
                s.done = false;
                s.request = SessionRequest{};
                s.request.kind = kSessionStore;
                s.request.data = s.bytes.data();
                s.request.requestLength = &s.length;
                s.request.done = &s.done;
                s.request.result = &s.result;
                if (l.link.Queue().QueueRequest(s.request) != QueueResult::kQueued) {
                    state.SkipWithError("queue refused the request");
                    return;
                }
            }
            // Waiting for the last request alone relies on the queue finishing them in the order
            // they were queued; the results of the whole batch are read right after.
            while (!batch[n - 1].done) {
                l.link.StepLink();
                ++steps;
            }
            for (int k = 0; k < n; ++k) {
                if (batch[k].result != khbReadSessionAllOK) {
                    state.SkipWithError("store failed");
                    return;
                }
            }
            sessions += n;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kStores);
    state.counters["steps_per_session"] = benchmark::Counter(static_cast<double>(steps) / sessions);
}
BENCHMARK(BM_LinkStore1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BlockingClientStore1000(benchmark::State& state)
{
    Server& s = TheServer();
    for (auto _ : state) {
        for (int i = 0; i < kStores; ++i) {
            char path[64];
            // The extra "b" keeps these files apart from those BM_LinkStore1000 writes.
            std::snprintf(path, sizeof path, "/bench/b%08d.prt", i);
            std::string text = ControlText(i);
            // Matches the body BM_LinkStore1000 sends, terminating zero included, so both store
            // the same number of bytes.
            text.push_back('\0');
            if (!test::Store(s.Stream(), path, text)) {
                state.SkipWithError("store failed");
                return;
            }
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kStores);
}
BENCHMARK(BM_BlockingClientStore1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// Stands outside the unnamed namespace because it defines main, which must be global.
BENCHMARK_MAIN();
