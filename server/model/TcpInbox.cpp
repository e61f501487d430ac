// TCP listeners of the model (see TcpInbox.h).
#include "TcpInbox.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <new>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace tq80 {

namespace {

using Clock = std::chrono::steady_clock;

// The most one recv call takes, and the size of the stack buffer in OnEvent.
constexpr std::size_t kChunk = 65536;
// What one connection may read in one loop turn.
constexpr std::size_t kSlice = 4 * kChunk;
// Idle connections are found by polling, so with a limit of 30000 ms one is closed up to about 250
// ms after it has passed, or later if the loop is busy.
constexpr int kSweepMs = 250;

} // namespace

// mRest is built from mName, not from name, which has been moved from by then. This relies on
// mName being declared before mRest in the class.
CTcpInbox::CTcpInbox(EventLoop& loop, Mode mode, std::size_t maxBytes, std::size_t maxConnections,
                     std::string name)
    : mLoop(loop), mMode(mode), mMaxBytes(maxBytes), mMaxConnections(maxConnections), mName(std::move(name)),
      mRest(loop, mName, CServerLog::Quiet())
{
}

CTcpInbox::~CTcpInbox()
{
    // Close erases the entry, so each turn takes the new first one instead of stepping an
    // iterator. Data sinks still open are destroyed without End(), as for a lost connection.
    while (!mConns.empty())
        Close(mConns.begin()->first);
    if (mSweepTimer)
        mLoop.CancelTimer(mSweepTimer);
    if (mListenFd >= 0) {
        mLoop.Unwatch(mListenFd);
        ::close(mListenFd);
    }
}

bool CTcpInbox::Listen(const std::string& address, int port, std::string& error)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    if (inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1) {
        error = "not an IPv4 address: " + address;
        return false;
    }
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        // The message is built before close, which may change errno.
        error = address + ":" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    // With port 0 the kernel picks the port, so the real number has to be read back for Port().
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    mPort = ntohs(a.sin_port);
    // Set only once the socket listens, so after a failed Listen the destructor has no descriptor
    // to close.
    mListenFd = fd;
    mLoop.Watch(fd, POLLIN, [this](short) { Accept(); });
    return true;
}

void CTcpInbox::Accept()
{
    // The bound keeps a burst of new connections from holding the loop; those beyond 64 stay in
    // the kernel's queue.
    for (int round = 0; round < 64; ++round) {
        int fd = ::accept4(mListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // The call was interrupted, or the peer gave up before it was accepted. Neither says
            // anything about the next connection in the queue.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            mRest.Rest(mListenFd, errno);
            return;
        }
        mRest.Accepted();
        // With the limit at 32 and 32 open, the longest idle one is closed and the new one takes
        // its place. EvictOne fails only when none is open, which here means a limit of 0.
        if (mConns.size() >= mMaxConnections && !EvictOne()) {
            ::close(fd);
            continue;
        }
        try {
            auto c = std::make_unique<Conn>();
            if (mMode == Mode::Data && mMakeSink)
                c->sink = mMakeSink();
            // Stored before the watch is set, because OnEvent ignores a descriptor it does not
            // find in the map.
            mConns[fd] = std::move(c);
            mLoop.Watch(fd, POLLIN, [this, fd](short ev) { OnEvent(fd, ev); });
            // Idle connections are looked for only while there are any: an
            // idle server has no timer of this listener.
            if (!mSweepTimer)
                mSweepTimer = mLoop.AddTimer(
                    kSweepMs, [this] { Sweep(); }, true);
        } catch (const std::exception& e) {
            mConns.erase(fd);
            mLoop.Unwatch(fd);
            ::close(fd);
            std::fprintf(stderr, "tq80-sim: %s: a connection was closed: %s\n", mName.c_str(), e.what());
        }
    }
}

bool CTcpInbox::EvictOne()
{
    int victim = -1;
    Clock::time_point oldest = Clock::time_point::max();
    for (const auto& [fd, c] : mConns)
        if (c->lastActivity < oldest) {
            oldest = c->lastActivity;
            victim = fd;
        }
    if (victim < 0)
        return false;
    Close(victim);
    return true;
}

void CTcpInbox::Sweep()
{
    const auto now = Clock::now();
    // Collected first, because Close erases from mConns and would invalidate the iterator of the
    // loop above.
    std::vector<int> idle;
    for (const auto& [fd, c] : mConns)
        if (now - c->lastActivity > std::chrono::milliseconds(mIdleMs))
            idle.push_back(fd);
    for (int fd : idle)
        Close(fd);
}

void CTcpInbox::OnEvent(int fd, short revents)
{
    auto it = mConns.find(fd);
    if (it == mConns.end())
        return;
    // This reference dies with the map entry: after Close or Finish, return without touching c.
    Conn& c = *it->second;
    try {
        if (!c.out.empty()) {
            // Answer pending: send what the socket takes.
            while (c.sent < c.out.size()) {
                // MSG_NOSIGNAL makes a vanished peer an error result instead of a SIGPIPE, which
                // would by default end the process.
                ssize_t n = ::send(fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
                // The socket is full for now. c.sent keeps the place: if 60 of 100 bytes went out,
                // the next event goes on at byte 60.
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                    return;
                if (n <= 0)
                    break;
                c.sent += static_cast<std::size_t>(n);
                c.lastActivity = Clock::now();
            }
            Close(fd);
            return;
        }
        char buf[kChunk];
        // Reading ends after about 256 KB, four full chunks, even if more is waiting, so other
        // connections get their turn.
        for (std::size_t taken = 0; taken < kSlice;) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                return;
            if (n < 0) {
                Close(fd); // lost: a sink that heard no End() knows
                return;
            }
            // Zero means that the peer has finished sending, which completes a Data connection.
            if (n == 0) {
                Finish(fd, c);
                return;
            }
            const std::size_t got = static_cast<std::size_t>(n);
            taken += got;
            c.lastActivity = Clock::now();
            if (mMode == Mode::Data) {
                if (c.sink && !c.discard && !c.sink->Take(std::string_view(buf, got))) {
                    c.discard = true; // read on and drop, so the sender completes
                    c.sink.reset();
                }
                continue;
            }
            // Tested before appending, so c.in never grows past mMaxBytes: with a limit of 1000
            // and 900 held, a piece of 101 bytes is an overflow and is not stored.
            if (c.in.size() + got > mMaxBytes)
                c.overflow = true;
            else
                c.in.append(buf, got);
            if (c.overflow || c.in.find('\n') != std::string::npos) {
                Finish(fd, c);
                return;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tq80-sim: %s: a connection was closed: %s\n", mName.c_str(), e.what());
        Close(fd);
    }
}

void CTcpInbox::Finish(int fd, Conn& c)
{
    if (mMode == Mode::Data) {
        // The sink and the flag are taken out first, because Close destroys c. End() thus runs
        // when the connection is already gone from the map.
        std::unique_ptr<DataSink> sink = std::move(c.sink);
        const bool complete = !c.discard;
        Close(fd);
        if (sink && complete)
            sink->End();
        return;
    }
    // Without a newline find gives npos and substr takes everything, so a last line ended by the
    // peer's close still counts. Bytes after the first newline are ignored.
    std::string line = c.in.substr(0, c.in.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    std::string answer = c.overflow ? "error line too long" : mOnLine ? mOnLine(line) : "error no handler";
    // The handler may have closed everything (it never does today); look again.
    auto it = mConns.find(fd);
    if (it == mConns.end())
        return;
    // The added newline keeps out from being empty even for an empty answer, and a filled out is
    // what switches OnEvent to sending.
    it->second->out = answer + "\n";
    it->second->sent = 0;
    mLoop.SetEvents(fd, POLLOUT);
}

void CTcpInbox::Close(int fd)
{
    auto it = mConns.find(fd);
    if (it == mConns.end())
        return;
    // Unwatched before closing, since the kernel may give the same number to the next descriptor
    // opened.
    mLoop.Unwatch(fd);
    ::close(fd);
    // Destroys the Conn together with any sink still in it; a sink that ends here never hears
    // End().
    mConns.erase(it);
    if (mConns.empty() && mSweepTimer) {
        mLoop.CancelTimer(mSweepTimer);
        mSweepTimer = 0;
    }
}

} // namespace tq80
