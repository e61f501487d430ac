// A small scripted loopback server for the link's unit tests: a TCP listener
// and a UDP socket on ephemeral 127.0.0.1 ports, served by one thread. Each
// accepted stream connection is handed to the next scripted handler, so a
// test controls exactly what the console's sockets see: a reply in pieces, a
// stall, a refusal, a reset.
#pragma once

#include "base/Clock.h"
#include "base/DiagnosticLog.h"
#include "link/FetchSession.h"
#include "link/LinkContext.h"
#include "link/Protocol.h"
#include "link/StoreSession.h"
#include "support/ProtoClient.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kestrel::linktest {

// Blocking helpers for handlers.
inline bool SendAll(int fd, const std::string& bytes)
{
    return test::SendAll(fd, bytes.data(), bytes.size());
}

// Reads exactly n bytes (less when the peer closes or timeoutMs passes quietly).
inline std::string ReadExact(int fd, std::size_t n, int timeoutMs = 5000)
{
    std::string out;
    char buf[65536];
    while (out.size() < n) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0)
            break;
        ssize_t k = recv(fd, buf, std::min(sizeof buf, n - out.size()), 0);
        if (k <= 0)
            break;
        out.append(buf, static_cast<std::size_t>(k));
    }
    return out;
}

// Reads until the peer closes (or timeoutMs passes quietly).
inline std::string ReadToEnd(int fd, int timeoutMs = 5000)
{
    return test::ReadUntilClose(fd, timeoutMs);
}

inline std::string ReplyHeaderBytes(std::uint32_t status, std::uint32_t length)
{
    proto::ReplyHeader h;
    h.status = status;
    h.length = length;
    std::string s(proto::kReplyHeaderSize, '\0');
    h.Encode(reinterpret_cast<unsigned char*>(s.data()));
    return s;
}

inline std::string Pattern(std::size_t n, unsigned seed = 7)
{
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 31 + seed) & 0xFF);
    return s;
}

// Makes the next close send a reset instead of an orderly end.
inline void ResetOnClose(int fd)
{
    linger l{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
}

class LoopbackPeer
{
public:
    using Handler = std::function<void(int fd, LoopbackPeer& peer)>;
    using DatagramHandler = std::function<std::string(const std::string& request)>;

    // rcvbuf > 0 sets a small receive buffer on the listener (inherited by
    // accepted connections) so that the console's sends are taken slowly.
    explicit LoopbackPeer(int rcvbuf = 0)
    {
        mListen = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(mListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (rcvbuf > 0)
            setsockopt(mListen, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(mListen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(mListen, 16);
        mStreamPort = LocalPort(mListen);
        mUdp = socket(AF_INET, SOCK_DGRAM, 0);
        bind(mUdp, reinterpret_cast<sockaddr*>(&a), sizeof a);
        mStatusPort = LocalPort(mUdp);
        mThread = std::thread([this] { RunStream(); });
        mUdpThread = std::thread([this] { RunDatagrams(); });
    }
    ~LoopbackPeer()
    {
        Release();
        mStop = true;
        if (mThread.joinable())
            mThread.join();
        if (mUdpThread.joinable())
            mUdpThread.join();
        close(mListen);
        close(mUdp);
    }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    [[nodiscard]] std::uint16_t StreamPort() const { return mStreamPort; }
    [[nodiscard]] std::uint16_t StatusPort() const { return mStatusPort; }

    // Handlers for the next connections, in order. A connection without a
    // handler is held open, its input dropped, until the client closes it.
    void Then(Handler h)
    {
        std::lock_guard<std::mutex> l(mMutex);
        mHandlers.push_back(std::move(h));
    }
    void OnDatagram(DatagramHandler h)
    {
        std::lock_guard<std::mutex> l(mMutex);
        mDatagram = std::move(h);
    }

    // Handlers may wait here until the test releases them (or the peer stops).
    void WaitRelease()
    {
        std::unique_lock<std::mutex> l(mMutex);
        mCv.wait(l, [this] { return mReleased || mStop; });
    }
    // Waits until the client closes the connection (or the test releases the
    // handler, or the peer stops); whatever the client sends is read and dropped.
    void WaitClientClose(int fd)
    {
        char buf[4096];
        for (;;) {
            {
                std::lock_guard<std::mutex> l(mMutex);
                if (mReleased || mStop)
                    return;
            }
            pollfd p{fd, POLLIN, 0};
            int n = poll(&p, 1, 20);
            if (n < 0)
                return;
            if (n > 0 && recv(fd, buf, sizeof buf, 0) <= 0)
                return;
        }
    }
    // A counted gate: a handler waits until the test has opened it n times
    // (or releases it, or the peer stops), so that what the client reads in
    // one receive does not depend on thread timing.
    void WaitGate(int n)
    {
        std::unique_lock<std::mutex> l(mMutex);
        mCv.wait(l, [this, n] { return mGates >= n || mReleased || mStop; });
    }
    void OpenGate()
    {
        {
            std::lock_guard<std::mutex> l(mMutex);
            ++mGates;
        }
        mCv.notify_all();
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> l(mMutex);
            mReleased = true;
        }
        mCv.notify_all();
    }
    // Handlers report what they saw here.
    void Record(std::string bytes)
    {
        std::lock_guard<std::mutex> l(mMutex);
        mRecorded.push_back(std::move(bytes));
    }
    [[nodiscard]] std::vector<std::string> Recorded()
    {
        std::lock_guard<std::mutex> l(mMutex);
        return mRecorded;
    }
    [[nodiscard]] int Accepted() const { return mAccepted; }
    [[nodiscard]] int HandlersDone() const { return mHandlersDone; }
    [[nodiscard]] int DatagramsAnswered() const { return mDatagramsAnswered; }

    // Points a link context at this peer and connects it.
    bool Connect(CLinkContext& link)
    {
        link.Pump().SetPorts(mStreamPort, mStatusPort);
        bool ok = link.Pump().ConnectServer("127.0.0.1");
        link.SetConnected(ok);
        return ok;
    }

private:
    static std::uint16_t LocalPort(int fd)
    {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        return ntohs(a.sin_port);
    }

    // Datagrams are served by their own thread, so a stream handler that
    // waits never holds up a status reply.
    void RunDatagrams()
    {
        while (!mStop) {
            pollfd p{mUdp, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0)
                continue;
            char buf[2048];
            sockaddr_in from{};
            socklen_t len = sizeof from;
            ssize_t k = recvfrom(mUdp, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
            DatagramHandler h;
            {
                std::lock_guard<std::mutex> l(mMutex);
                h = mDatagram;
            }
            if (k >= 0 && h) {
                std::string reply = h(std::string(buf, static_cast<std::size_t>(k)));
                if (!reply.empty())
                    sendto(mUdp, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
                ++mDatagramsAnswered;
            }
        }
    }

    void RunStream()
    {
        while (!mStop) {
            pollfd p{mListen, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0)
                continue;
            int fd = accept(mListen, nullptr, nullptr);
            if (fd < 0)
                continue;
            ++mAccepted;
            Handler h;
            {
                std::lock_guard<std::mutex> l(mMutex);
                if (!mHandlers.empty()) {
                    h = std::move(mHandlers.front());
                    mHandlers.pop_front();
                }
            }
            if (h)
                h(fd, *this);
            else
                WaitClientClose(fd);
            close(fd);
            ++mHandlersDone;
        }
    }

    int mListen = -1;
    int mUdp = -1;
    std::uint16_t mStreamPort = 0;
    std::uint16_t mStatusPort = 0;
    std::thread mThread;
    std::thread mUdpThread;
    std::atomic<bool> mStop{false};
    std::atomic<int> mAccepted{0};
    std::atomic<int> mHandlersDone{0};
    std::atomic<int> mDatagramsAnswered{0};
    std::mutex mMutex;
    std::condition_variable mCv;
    bool mReleased = false;
    int mGates = 0;
    std::deque<Handler> mHandlers;
    DatagramHandler mDatagram;
    std::vector<std::string> mRecorded;
};

// Steps the link until pred holds, at most maxSteps steps and wallMs of real
// time (the pump never waits, so a loopback exchange needs many steps).
template <typename Pred>
bool StepUntil(CLinkContext& link, Pred pred, int wallMs = 10000, long maxSteps = 5000000)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wallMs);
    for (long i = 0; i < maxSteps; ++i) {
        if (pred())
            return true;
        link.StepLink();
        if ((i & 63) == 63) {
            if (std::chrono::steady_clock::now() > deadline)
                return pred();
            std::this_thread::yield();
        }
    }
    return pred();
}

// Steps the link for a while of real time (for "nothing happens" checks).
inline void StepFor(CLinkContext& link, int wallMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wallMs);
    while (std::chrono::steady_clock::now() < deadline) {
        link.StepLink();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// The owner's side of one fetch session, as the job list poll builds it.
struct FetchRequest : FetchSession
{
    std::vector<unsigned char> buffer;
    bool done = false;
    std::uint16_t result = 0xBEEF;

    FetchRequest(const std::string& path, std::uint32_t size) : buffer(size)
    {
        capacity = size;
        Prepare(path, buffer.data(), done, result);
    }
    [[nodiscard]] std::string Body() const
    {
        return std::string(reinterpret_cast<const char*>(buffer.data()), received);
    }
};

// The owner's side of one store session, as the control file store builds it.
struct StoreRequest : StoreSession
{
    bool done = false;
    std::uint16_t result = 0xBEEF;

    StoreRequest(const std::string& path, const std::string& content)
    {
        Prepare(path, content, false, done, result);
    }
};

} // namespace kestrel::linktest
