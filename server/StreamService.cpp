// The stream service's connection machine (see StreamService.h).
#include "StreamService.h"

#include "ServerLog.h"
#include "ServerSocket.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

namespace tq80 {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kChunk = 65536;
constexpr int kSweepMs = 250;
constexpr int kAcceptPauseMs = 100;
constexpr std::size_t kNoPause = static_cast<std::size_t>(-1);
// Filler of oversized replies: visible in a dump, harmless to a text parser.
constexpr char kFiller = '#';

} // namespace

std::uint32_t ReplyLengthFor(std::size_t bodySize)
{
    if (bodySize <= kestrel::proto::kReplySlack)
        return 0;
    std::size_t l = bodySize - kestrel::proto::kReplySlack;
    return l > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(l);
}

struct CStreamService::Connection
{
    enum class Phase
    {
        Header,      // reading the 80-byte request header
        Content,     // reading a store's content
        StallBefore, // fault: waiting before the fetch reply
        Sending,     // writing the reply
        StallMid,    // fault: waiting in the middle of the body
        Lingering,   // answer sent, write side shut: waiting for the client's close
    };

    explicit Connection(CUniqueFd f) : fd(std::move(f)) {}

    CUniqueFd fd;
    Phase phase = Phase::Header;
    Clock::time_point lastActivity = Clock::now();
    unsigned char header[kestrel::proto::kRequestHeaderSize] = {};
    std::size_t headerHave = 0;
    kestrel::proto::RequestHeader request;
    std::string path; // normalised; empty when the path is refused
    std::uint64_t contentLeft = 0;
    std::string content;
    std::string out; // reply header and body
    std::size_t outPos = 0;
    std::size_t pauseAt = kNoPause;
    bool closeAtPause = false;
    int timer = 0;
};

CStreamService::CStreamService(EventLoop& loop, const CPathGuard& guard, ServerModel& model,
                               const FaultSettings& faults, const CServerLog& log)
    : mLoop(loop), mGuard(guard), mModel(model), mFaults(faults), mLog(log)
{
}

CStreamService::~CStreamService()
{
    while (!mConnections.empty())
        Drop(mConnections.begin()->first);
    if (mListener)
        mLoop.Unwatch(mListener.Get());
    if (mSweepTimer)
        mLoop.CancelTimer(mSweepTimer);
    if (mAcceptTimer)
        mLoop.CancelTimer(mAcceptTimer);
}

bool CStreamService::Listen(const std::string& address, int port, std::string& error)
{
    mListener = OpenServerSocket(address, port, SOCK_STREAM, mPort, error);
    if (!mListener)
        return false;
    mLoop.Watch(mListener.Get(), POLLIN, [this](short) { OnAccept(); });
    mSweepTimer = mLoop.AddTimer(
        kSweepMs, [this] { Sweep(); }, true);
    return true;
}

void CStreamService::OnAccept()
{
    for (;;) {
        int fd = ::accept4(mListener.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            // Out of descriptors or memory: the listener would stay readable
            // and spin the loop, so stop watching it for a moment; the
            // pending connections wait in the backlog.
            mLog.Error(std::string("accept: ") + std::strerror(errno));
            mLoop.SetEvents(mListener.Get(), 0);
            mAcceptTimer = mLoop.AddTimer(kAcceptPauseMs, [this] {
                mAcceptTimer = 0;
                mLoop.SetEvents(mListener.Get(), POLLIN);
            });
            return;
        }
        mConnections[fd] = std::make_unique<Connection>(CUniqueFd(fd));
        mLoop.Watch(fd, POLLIN, [this, fd](short revents) { OnEvent(fd, revents); });
    }
}

void CStreamService::OnEvent(int fd, short revents)
{
    auto it = mConnections.find(fd);
    if (it == mConnections.end())
        return;
    Connection& c = *it->second;
    switch (c.phase) {
    case Connection::Phase::Header:
    case Connection::Phase::Content:
    case Connection::Phase::Lingering:
        // recv() tells an error or the client's close apart from data.
        ReadRequest(c);
        return;
    case Connection::Phase::Sending:
        if (revents & (POLLERR | POLLHUP | POLLNVAL)) {
            Drop(fd);
            return;
        }
        SendSome(c);
        return;
    case Connection::Phase::StallBefore:
    case Connection::Phase::StallMid:
        if (revents & (POLLERR | POLLHUP | POLLNVAL))
            Drop(fd);
        return;
    }
}

void CStreamService::ReadRequest(Connection& c)
{
    using Phase = Connection::Phase;
    const int fd = c.fd.Get();
    char buf[kChunk];
    // A bounded number of reads per pass, so one fast client cannot keep the
    // loop from the others.
    for (int round = 0; round < 16; ++round) {
        std::size_t want = kChunk;
        if (c.phase == Phase::Header)
            want = sizeof c.header - c.headerHave;
        else if (c.phase == Phase::Content && c.contentLeft < want)
            want = static_cast<std::size_t>(c.contentLeft);

        ssize_t n = ::recv(
            fd, c.phase == Phase::Header ? reinterpret_cast<char*>(c.header) + c.headerHave : buf, want, 0);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                return;
            Drop(fd);
            return;
        }
        if (n == 0) {
            // The client closed. A store whose content is incomplete is
            // dropped unwritten; a lingering connection is done.
            if (c.phase == Phase::Content)
                mLog.Line("store " + c.path + ": connection closed with " + std::to_string(c.contentLeft) +
                          " content bytes missing; nothing stored");
            Drop(fd);
            return;
        }
        if (c.phase == Phase::Lingering)
            continue; // of no interest; the linger time runs on regardless
        c.lastActivity = Clock::now();
        const std::size_t got = static_cast<std::size_t>(n);

        if (c.phase == Phase::Header) {
            c.headerHave += got;
            if (c.headerHave < sizeof c.header)
                continue;
            c.request = kestrel::proto::RequestHeader::Decode(c.header);
            c.path = CPathGuard::Normalize(c.request.path);
            if (c.request.operation == kestrel::proto::kOpFetchFile) {
                StartFetch(c);
                return;
            }
            if (c.request.operation != kestrel::proto::kOpStoreFile) {
                mLog.Line("operation " + std::to_string(c.request.operation) + ": not served, closed");
                Drop(fd);
                return;
            }
            if (c.request.length > mLimits.maxStoreBytes) {
                mLog.Line("store " + c.path + ": " + std::to_string(c.request.length) +
                          " bytes announced, more than a store may hold; closed, nothing stored");
                Drop(fd);
                return;
            }
            c.phase = Phase::Content;
            c.contentLeft = c.request.length;
            if (!c.path.empty())
                c.content.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(c.contentLeft, 1u << 20)));
            if (c.contentLeft == 0) {
                FinishStore(c);
                return;
            }
            continue;
        }

        // Content of a store; kept only when the path can be stored at all,
        // otherwise read and dropped so the client's send completes.
        if (!c.path.empty())
            c.content.append(buf, got);
        c.contentLeft -= got;
        if (c.contentLeft == 0) {
            FinishStore(c);
            return;
        }
    }
}

void CStreamService::FinishStore(Connection& c)
{
    if (c.path.empty()) {
        mLog.Line("store \"" + c.request.path + "\": " + PathStatusName(PathStatus::Invalid) + ", refused");
    } else {
        PathStatus status = mGuard.WriteFile(c.path, c.content);
        if (status != PathStatus::Ok) {
            mLog.Line("store " + c.path + ": " + PathStatusName(status) + ", refused");
        } else {
            mLog.Line("store " + c.path + ": " + std::to_string(c.content.size()) + " bytes");
            try {
                mModel.OnStored(c.path, c.content);
            } catch (const std::exception& e) {
                mLog.Error("store " + c.path + ": the model failed: " + e.what());
            }
        }
    }
    c.content.clear();
    c.content.shrink_to_fit();
    Linger(c);
}

void CStreamService::StartFetch(Connection& c)
{
    const int stall = mFaults.stallBeforeReplyMs;
    if (stall > 0) {
        c.phase = Connection::Phase::StallBefore;
        mLoop.SetEvents(c.fd.Get(), 0);
        const int fd = c.fd.Get();
        c.timer = mLoop.AddTimer(static_cast<std::uint32_t>(stall), [this, fd] {
            auto it = mConnections.find(fd);
            if (it == mConnections.end())
                return;
            it->second->timer = 0;
            AnswerFetch(*it->second);
        });
        return;
    }
    AnswerFetch(c);
}

void CStreamService::AnswerFetch(Connection& c)
{
    if (mFaults.refuseAll) {
        mLog.Line("fetch " + c.path + ": refused (fault)");
        Refuse(c);
        return;
    }
    if (c.path.empty()) {
        mLog.Line("fetch \"" + c.request.path + "\": " + PathStatusName(PathStatus::Invalid) + ", refused");
        Refuse(c);
        return;
    }
    try {
        mModel.BeforeFetch(c.path);
    } catch (const std::exception& e) {
        mLog.Error("fetch " + c.path + ": the model failed: " + e.what());
    }
    std::string body;
    PathStatus status = mGuard.ReadFile(c.path, body);
    if (status != PathStatus::Ok) {
        mLog.Line("fetch " + c.path + ": " + PathStatusName(status) + ", refused");
        Refuse(c);
        return;
    }

    const std::size_t capacity = c.request.length;
    const int oversize = mFaults.oversizeBytes;
    if (oversize > 0) {
        // Fault: more than the client can take, and a header that admits it.
        std::size_t total = std::max(body.size(), capacity) + static_cast<std::size_t>(oversize);
        body.resize(total, kFiller);
    } else if (body.size() > capacity) {
        mLog.Line("fetch " + c.path + ": " + std::to_string(body.size()) + " bytes, more than the " +
                  std::to_string(capacity) + " offered; refused");
        Refuse(c);
        return;
    }

    kestrel::proto::ReplyHeader reply;
    reply.status = kestrel::proto::kReplyOk;
    reply.length = ReplyLengthFor(body.size());
    c.out.assign(kestrel::proto::kReplyHeaderSize, '\0');
    reply.Encode(reinterpret_cast<unsigned char*>(c.out.data()));
    c.out += body;
    mLog.Line("fetch " + c.path + ": " + std::to_string(body.size()) + " bytes");

    const std::size_t half = kestrel::proto::kReplyHeaderSize + body.size() / 2;
    if (mFaults.closeMidReply) {
        c.pauseAt = half;
        c.closeAtPause = true;
    } else if (mFaults.stallMidBodyMs > 0) {
        c.pauseAt = half;
    }
    StartSending(c);
}

void CStreamService::Refuse(Connection& c)
{
    kestrel::proto::ReplyHeader reply;
    reply.status = kestrel::proto::kReplyRefused;
    reply.length = 0;
    c.out.assign(kestrel::proto::kReplyHeaderSize, '\0');
    reply.Encode(reinterpret_cast<unsigned char*>(c.out.data()));
    c.pauseAt = kNoPause;
    StartSending(c);
}

void CStreamService::StartSending(Connection& c)
{
    c.phase = Connection::Phase::Sending;
    c.outPos = 0;
    c.lastActivity = Clock::now();
    mLoop.SetEvents(c.fd.Get(), POLLOUT);
    SendSome(c);
}

void CStreamService::SendSome(Connection& c)
{
    const int fd = c.fd.Get();
    for (;;) {
        const std::size_t limit = c.pauseAt == kNoPause ? c.out.size() : std::min(c.pauseAt, c.out.size());
        if (c.outPos >= limit)
            break;
        ssize_t n = ::send(fd, c.out.data() + c.outPos, std::min(limit - c.outPos, kChunk), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                return; // POLLOUT brings us back
            Drop(fd);
            return;
        }
        c.outPos += static_cast<std::size_t>(n);
        c.lastActivity = Clock::now();
    }

    if (c.pauseAt != kNoPause && c.outPos < c.out.size()) {
        if (c.closeAtPause) {
            mLog.Line("fetch " + c.path + ": closed in the middle of the body (fault)");
            EndReply(c);
            return;
        }
        c.phase = Connection::Phase::StallMid;
        c.pauseAt = kNoPause;
        mLoop.SetEvents(fd, 0);
        c.timer = mLoop.AddTimer(static_cast<std::uint32_t>(std::max(mFaults.stallMidBodyMs, 0)),
                                 [this, fd] { ResumeAfterStall(fd); });
        return;
    }
    EndReply(c);
}

void CStreamService::ResumeAfterStall(int fd)
{
    auto it = mConnections.find(fd);
    if (it == mConnections.end())
        return;
    Connection& c = *it->second;
    c.timer = 0;
    c.phase = Connection::Phase::Sending;
    c.lastActivity = Clock::now();
    mLoop.SetEvents(fd, POLLOUT);
    SendSome(c);
}

void CStreamService::EndReply(Connection& c)
{
    c.out.clear();
    c.out.shrink_to_fit();
    Linger(c);
}

void CStreamService::Linger(Connection& c)
{
    // Shut the write side so the client sees the end of the reply, then read
    // until the client closes: closing with unread bytes would make the
    // kernel reset the connection and could destroy reply bytes in flight.
    ::shutdown(c.fd.Get(), SHUT_WR);
    c.phase = Connection::Phase::Lingering;
    c.lastActivity = Clock::now();
    mLoop.SetEvents(c.fd.Get(), POLLIN);
}

void CStreamService::Drop(int fd)
{
    auto it = mConnections.find(fd);
    if (it == mConnections.end())
        return;
    if (it->second->timer)
        mLoop.CancelTimer(it->second->timer);
    mLoop.Unwatch(fd);
    mConnections.erase(it); // closes the socket
}

void CStreamService::Sweep()
{
    const auto now = Clock::now();
    std::vector<int> stale;
    for (auto& [fd, c] : mConnections) {
        using Phase = Connection::Phase;
        if (c->phase == Phase::StallBefore || c->phase == Phase::StallMid)
            continue; // the server's own wait, not the client's
        const int limit = c->phase == Phase::Lingering ? mLimits.lingerMs : mLimits.idleMs;
        if (now - c->lastActivity > std::chrono::milliseconds(limit))
            stale.push_back(fd);
    }
    for (int fd : stale) {
        if (mConnections[fd]->phase != Connection::Phase::Lingering)
            mLog.Line("connection idle too long, closed");
        Drop(fd);
    }
}

} // namespace tq80
