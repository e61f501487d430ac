// A raw print device on loopback (see RawSink.h).
#include "support/RawSink.h"

#include <arpa/inet.h>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kestrel::test {

// Accepts connections on a loopback port in a background thread and stores what each one sent as
// one job. The constructor starts the thread only once the port and the wake pipe both exist; the
// thread reads a connection to its end, then adds to the two lists under mMutex and notifies.
// Callers wait for a job count and get copies of the lists under the same mutex. The destructor
// writes to the pipe and joins the thread before it closes any descriptor.
RawSink::RawSink(bool keepBytes) : mKeep(keepBytes)
{
    mListen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The port in a is still 0, so bind picks a free one, and getsockname writes it back for
    // mPort. If a step fails, mPort stays 0 and no thread starts.
    if (mListen >= 0 && bind(mListen, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        listen(mListen, 8) == 0 && getsockname(mListen, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        mPort = ntohs(a.sin_port);
    if (pipe2(mWake, O_CLOEXEC) != 0)
        mWake[0] = mWake[1] = -1;
    if (mPort != 0 && mWake[0] >= 0)
        mThread = std::thread([this] { Run(); });
}

RawSink::~RawSink()
{
    if (mWake[1] >= 0) {
        char c = 'x';
        (void)!write(mWake[1], &c, 1);
    }
    if (mThread.joinable())
        mThread.join();
    for (int fd : {mListen, mWake[0], mWake[1]})
        if (fd >= 0)
            close(fd);
}

void RawSink::Run()
{
    // One connection at a time, as a printer's raw port takes them.
    std::vector<char> buf(1 << 16);
    for (;;) {
        pollfd p[2] = {{mListen, POLLIN, 0}, {mWake[0], POLLIN, 0}};
        if (poll(p, 2, -1) < 0)
            continue;
        // The wake byte is never read, so the pipe stays readable for whichever poll comes next.
        if (p[1].revents)
            return;
        int fd = accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::string bytes;
        std::size_t size = 0;
        for (;;) {
            pollfd q[2] = {{fd, POLLIN, 0}, {mWake[0], POLLIN, 0}};
            if (poll(q, 2, -1) < 0)
                continue;
            if (q[1].revents) {
                close(fd);
                return;
            }
            ssize_t n = read(fd, buf.data(), buf.size());
            if (n <= 0)
                break;
            size += static_cast<std::size_t>(n);
            if (mKeep)
                bytes.append(buf.data(), static_cast<std::size_t>(n));
        }
        close(fd);
        std::lock_guard lock(mMutex);
        // With mKeep false this adds an empty string, so both lists keep the same length and
        // index.
        mJobs.push_back(std::move(bytes));
        mSizes.push_back(size);
        mChanged.notify_all();
    }
}

bool RawSink::WaitForJobs(std::size_t count, int timeoutMs)
{
    std::unique_lock lock(mMutex);
    return mChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return mJobs.size() >= count; });
}

std::vector<std::string> RawSink::Jobs()
{
    std::lock_guard lock(mMutex);
    return mJobs;
}

std::vector<std::size_t> RawSink::JobSizes()
{
    std::lock_guard lock(mMutex);
    return mSizes;
}

} // namespace kestrel::test
