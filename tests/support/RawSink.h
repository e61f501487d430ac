// A raw print device for tests and benchmarks: a TCP listener on loopback
// that takes every connection as one job and keeps its bytes (or only
// counts them), as a socket:// device of a print queue would.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kestrel::test {

class RawSink
{
public:
    // keepBytes false: only the byte counts are kept (for large jobs).
    explicit RawSink(bool keepBytes = true);
    ~RawSink();
    RawSink(const RawSink&) = delete;
    RawSink& operator=(const RawSink&) = delete;

    [[nodiscard]] int Port() const { return mPort; }
    [[nodiscard]] std::string Uri() const { return "socket://127.0.0.1:" + std::to_string(mPort); }

    // Waits (at most timeoutMs) until count jobs have been received in full.
    [[nodiscard]] bool WaitForJobs(std::size_t count, int timeoutMs);
    // The jobs received in full so far, in order of arrival.
    [[nodiscard]] std::vector<std::string> Jobs();
    [[nodiscard]] std::vector<std::size_t> JobSizes();

private:
    void Run();

    bool mKeep;
    int mListen = -1;
    int mPort = 0;
    int mWake[2] = {-1, -1};
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<std::string> mJobs;
    std::vector<std::size_t> mSizes;
    std::thread mThread;
};

} // namespace kestrel::test
