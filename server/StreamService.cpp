// The stream service's connection machine (see StreamService.h).
#include "StreamService.h"

#include "ServerLog.h"
#include "ServerSocket.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <new>
#include <poll.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <vector>

namespace tq80 {

namespace {

using Clock = std::chrono::steady_clock;
namespace proto = kestrel::proto;

constexpr std::size_t kChunk = 65536;
// What one connection may read or send in one loop turn.
constexpr std::size_t kSlice = 4 * kChunk;
constexpr int kSweepMs = 250;
// How long an honest client may take to send its header: a connection
// behind that is the first to make room at the connection cap.
constexpr long long kGraceMs = 1000;
// Stores up to this size are always admitted (within the connection cap).
constexpr std::uint64_t kSmallStore = 1u << 20;
constexpr std::uint64_t kNoPause = static_cast<std::uint64_t>(-1);
// Filler of oversized replies: visible in a dump, harmless to a text parser.
constexpr char kFiller = '#';

long long Ms(Clock::duration d)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

} // namespace

std::uint32_t ReplyLengthFor(std::uint64_t bodySize)
{
    if (bodySize <= proto::kReplySlack)
        return 0;
    std::uint64_t l = bodySize - proto::kReplySlack;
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
    Clock::time_point opened = Clock::now();
    Clock::time_point lastActivity = opened;
    unsigned char header[proto::kRequestHeaderSize] = {};
    std::size_t headerHave = 0;
    proto::RequestHeader request;
    std::string path; // normalised; empty when the path is refused

    // store
    std::uint64_t contentLeft = 0;
    std::uint64_t reserved = 0; // of the service's pending bytes
    CPendingFile pending;       // invalid when the content is read and dropped
    PathStatus storeStatus = PathStatus::Ok;

    // reply: the header, then the file, then filler (a fault)
    unsigned char reply[proto::kReplyHeaderSize] = {};
    SOpenFile file;
    std::uint64_t filler = 0;
    std::uint64_t sent = 0;
    Clock::time_point sendStart;
    std::uint64_t pauseAt = kNoPause;
    bool closeAtPause = false;
    int timer = 0;

    // Bytes of the whole reply.
    [[nodiscard]] std::uint64_t Total() const { return proto::kReplyHeaderSize + file.size + filler; }

    // How far a transfer is behind the pace an honest client keeps
    // (positive: behind): a store's content and a reply being taken.
    [[nodiscard]] long long LatenessMs(Clock::time_point now, const Limits& limits) const
    {
        if (phase == Phase::Content) {
            const std::uint64_t got = request.length - contentLeft;
            return Ms(now - opened) - kGraceMs -
                   static_cast<long long>(got * 1000 / limits.minBytesPerSecond);
        }
        if (phase == Phase::Sending)
            return Ms(now - sendStart) - kGraceMs -
                   static_cast<long long>(sent * 1000 / limits.minBytesPerSecond);
        return 0;
    }

    // Who makes room at the connection cap: a connection still without its
    // header (the console sends it the moment it connects), the oldest
    // first; one done and waiting for the client's close; a transfer
    // behind its pace. 0: not to be replaced.
    [[nodiscard]] long long ReplaceScore(Clock::time_point now, const Limits& limits) const
    {
        switch (phase) {
        case Phase::Header:
            return 1 + Ms(now - opened);
        case Phase::Lingering:
            return 1 + Ms(now - lastActivity);
        case Phase::Content:
        case Phase::Sending:
            return std::max(0LL, LatenessMs(now, limits));
        default:
            return 0; // the server's own wait (a fault)
        }
    }
};

CStreamService::CStreamService(EventLoop& loop, const CPathGuard& guard, ServerModel& model,
                               const FaultSettings& faults, const CServerLog& log)
    : mLoop(loop), mGuard(guard), mModel(model), mFaults(faults), mLog(log),
      mRest(loop, "stream service", log)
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
}

bool CStreamService::Listen(const std::string& address, int port, std::string& error)
{
    mListener = OpenServerSocket(address, port, SOCK_STREAM, mPort, error);
    if (!mListener)
        return false;
    mLoop.Watch(mListener.Get(), POLLIN, [this](short) { OnAccept(); });
    return true;
}

void CStreamService::OnAccept()
{
    // One connection per turn: the listener stays readable while more wait,
    // so a flood of connects cannot hold up the connections already open,
    // and the common single connect costs no extra call that finds none.
    const int fd = ::accept4(mListener.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) {
        mRest.Accepted();
        Admit(fd);
        return;
    }
    if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN || errno == EWOULDBLOCK)
        return;
    mRest.Rest(mListener.Get(), errno);
}

void CStreamService::Admit(int fd)
{
    CUniqueFd socket(fd);
    if (mConnections.size() >= mLimits.maxConnections && !EvictOne()) {
        mLog.Lazy(
            [] { return std::string("connection refused: every place is taken by a request under way"); });
        return; // closed
    }
    try {
        auto c = std::make_unique<Connection>(std::move(socket));
        mConnections[fd] = std::move(c);
        mLoop.Watch(fd, POLLIN, [this, fd](short revents) { OnEvent(fd, revents); });
        // Slow and idle connections are looked for only while there are any:
        // an idle server has no timer of this service.
        if (!mSweepTimer)
            mSweepTimer = mLoop.AddTimer(
                kSweepMs, [this] { Sweep(); }, true);
        // The console sends its header the moment it is connected: read it
        // now rather than on the next turn.
        OnEvent(fd, POLLIN);
    } catch (const std::bad_alloc&) {
        mConnections.erase(fd);
        mLoop.Unwatch(fd);
        mLog.Error("stream service: out of memory, a connection was closed");
    }
}

bool CStreamService::EvictOne()
{
    // The connection that least looks like a console at work.
    const auto now = Clock::now();
    int victim = -1;
    long long worst = 0;
    for (const auto& [fd, c] : mConnections) {
        const long long score = c->ReplaceScore(now, mLimits);
        if (score > worst) {
            worst = score;
            victim = fd;
        }
    }
    if (victim < 0)
        return false;
    mLog.Lazy(
        [] { return std::string("connection limit: an idle or slow connection makes room for a new one"); });
    Drop(victim);
    return true;
}

void CStreamService::OnEvent(int fd, short revents)
{
    auto it = mConnections.find(fd);
    if (it == mConnections.end())
        return;
    Connection& c = *it->second;
    try {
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
    } catch (const std::bad_alloc&) {
        // Whatever this connection needed, the server goes on without it.
        mLog.Error("stream service: out of memory, a connection was closed");
        Drop(fd);
    }
}

void CStreamService::ReadRequest(Connection& c)
{
    using Phase = Connection::Phase;
    const int fd = c.fd.Get();
    char buf[kChunk];
    // A bounded slice per turn, so one fast client cannot keep the loop
    // from the others.
    for (std::size_t taken = 0; taken < kSlice;) {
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
                mLog.Lazy([&] {
                    return "store " + c.path + ": connection closed with " + std::to_string(c.contentLeft) +
                           " content bytes missing; nothing stored";
                });
            Drop(fd);
            return;
        }
        const std::size_t got = static_cast<std::size_t>(n);
        taken += got;
        if (c.phase == Phase::Lingering)
            continue; // of no interest; the linger time runs on regardless
        c.lastActivity = Clock::now();

        if (c.phase == Phase::Header) {
            c.headerHave += got;
            if (c.headerHave < sizeof c.header)
                continue;
            c.request = proto::RequestHeader::Decode(c.header);
            c.path = CPathGuard::Normalize(c.request.path);
            if (c.request.operation == proto::kOpFetchFile) {
                StartFetch(c);
                return;
            }
            if (c.request.operation != proto::kOpStoreFile) {
                mLog.Lazy([&] {
                    return "operation " + std::to_string(c.request.operation) + ": not served, closed";
                });
                Drop(fd);
                return;
            }
            StartStore(c);
            if (mConnections.count(fd) == 0 || c.phase != Phase::Content)
                return;
            continue;
        }

        // Content of a store; kept only when the path can be stored at all,
        // otherwise read and dropped so the client's send completes.
        if (c.pending.Valid() && !c.pending.Write(std::string_view(buf, got))) {
            c.storeStatus = PathStatus::IoError;
            c.pending = CPendingFile{};
        }
        c.contentLeft -= got;
        if (c.contentLeft == 0) {
            FinishStore(c);
            return;
        }
    }
}

void CStreamService::StartStore(Connection& c)
{
    const std::uint64_t length = c.request.length;
    const bool large = length > kSmallStore;
    if (length > mLimits.maxStoreBytes || (large && mPendingBytes + length > mLimits.maxPendingBytes)) {
        mLog.Lazy([&] {
            return "store " + c.path + ": " + std::to_string(length) +
                   " bytes announced, more than a store may hold now; closed, nothing stored";
        });
        Drop(c.fd.Get());
        return;
    }
    if (large) {
        c.reserved = length;
        mPendingBytes += length;
    }
    c.phase = Connection::Phase::Content;
    c.contentLeft = length;
    if (c.path.empty())
        c.storeStatus = PathStatus::Invalid;
    else
        c.storeStatus = mGuard.BeginWrite(c.path, c.pending);
    if (c.contentLeft == 0)
        FinishStore(c);
}

void CStreamService::FinishStore(Connection& c)
{
    PathStatus status = c.storeStatus;
    std::string content;
    bool tooLarge = false;
    if (status == PathStatus::Ok) {
        // The model acts on small files (control files, the configuration):
        // it gets their content; a larger file it finds as stored.
        tooLarge = c.pending.Size() > ServerModel::kMaxStoredContent;
        if (!tooLarge && !c.pending.ReadBack(content, ServerModel::kMaxStoredContent))
            status = PathStatus::IoError;
        if (status == PathStatus::Ok)
            status = mGuard.Commit(c.pending);
    }
    c.pending = CPendingFile{};
    if (status != PathStatus::Ok) {
        mLog.Lazy([&] {
            return "store \"" + (c.path.empty() ? c.request.path : c.path) + "\": " + PathStatusName(status) +
                   ", refused";
        });
    } else {
        mLog.Lazy([&] {
            return "store " + c.path + ": " + std::to_string(c.request.length) + " bytes" +
                   (tooLarge ? " (too large for the server to act on)" : "");
        });
        try {
            mModel.OnStored(c.path, content);
        } catch (const std::exception& e) {
            mLog.Error("store " + c.path + ": the model failed: " + e.what());
        }
    }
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
        mLog.Lazy([&] { return "fetch " + c.path + ": refused (fault)"; });
        Refuse(c);
        return;
    }
    if (c.path.empty()) {
        mLog.Lazy([&] {
            return "fetch \"" + c.request.path + "\": " + PathStatusName(PathStatus::Invalid) + ", refused";
        });
        Refuse(c);
        return;
    }
    try {
        mModel.BeforeFetch(c.path);
    } catch (const std::exception& e) {
        mLog.Error("fetch " + c.path + ": the model failed: " + e.what());
    }
    PathStatus status = mGuard.OpenFile(c.path, c.file);
    if (status != PathStatus::Ok) {
        mLog.Lazy([&] { return "fetch " + c.path + ": " + PathStatusName(status) + ", refused"; });
        Refuse(c);
        return;
    }

    // The size is checked before a byte is read.
    const std::uint64_t capacity = c.request.length;
    const std::uint64_t size = c.file.size;
    const int oversize = mFaults.oversizeBytes;
    if (oversize > 0) {
        // Fault: more than the client can take, and a header that admits it.
        c.filler = std::max(size, capacity) - size + static_cast<std::uint64_t>(oversize);
    } else if (size > capacity) {
        mLog.Lazy([&] {
            return "fetch " + c.path + ": " + std::to_string(size) + " bytes, more than the " +
                   std::to_string(capacity) + " offered; refused";
        });
        c.file = SOpenFile{};
        Refuse(c);
        return;
    }
    const std::uint64_t body = size + c.filler;
    proto::ReplyHeader reply;
    reply.status = proto::kReplyOk;
    reply.length = ReplyLengthFor(body);
    reply.Encode(c.reply);
    mLog.Lazy([&] { return "fetch " + c.path + ": " + std::to_string(size) + " bytes"; });

    const std::uint64_t half = proto::kReplyHeaderSize + body / 2;
    c.pauseAt = kNoPause;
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
    proto::ReplyHeader reply;
    reply.status = proto::kReplyRefused;
    reply.length = 0;
    reply.Encode(c.reply);
    c.file = SOpenFile{};
    c.filler = 0;
    c.pauseAt = kNoPause;
    StartSending(c);
}

void CStreamService::StartSending(Connection& c)
{
    c.phase = Connection::Phase::Sending;
    c.sent = 0;
    c.lastActivity = c.sendStart = Clock::now();
    mLoop.SetEvents(c.fd.Get(), POLLOUT);
    SendSome(c);
}

void CStreamService::SendSome(Connection& c)
{
    const int fd = c.fd.Get();
    const std::uint64_t limit = std::min(c.pauseAt, c.Total());
    const std::uint64_t fileEnd = proto::kReplyHeaderSize + c.file.size;
    static const std::string filler(kChunk, kFiller);
    for (std::size_t slice = 0; c.sent < limit && slice < kSlice;) {
        const std::uint64_t want = std::min<std::uint64_t>(limit - c.sent, kChunk);
        ssize_t n;
        if (c.sent < proto::kReplyHeaderSize) {
            n = ::send(
                fd, c.reply + c.sent,
                static_cast<std::size_t>(std::min<std::uint64_t>(want, proto::kReplyHeaderSize - c.sent)),
                MSG_NOSIGNAL);
        } else if (c.sent < fileEnd) {
            // Straight from the file: no copy of it is ever held here.
            off_t offset = static_cast<off_t>(c.sent - proto::kReplyHeaderSize);
            n = ::sendfile(fd, c.file.fd.Get(), &offset,
                           static_cast<std::size_t>(std::min<std::uint64_t>(want, fileEnd - c.sent)));
            if (n == 0) {
                // The file shrank since it was opened: the client would wait
                // for bytes that never come, so the reply ends here.
                EndReply(c);
                return;
            }
        } else {
            n = ::send(fd, filler.data(), static_cast<std::size_t>(want), MSG_NOSIGNAL);
        }
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                return; // POLLOUT brings us back
            Drop(fd);
            return;
        }
        c.sent += static_cast<std::uint64_t>(n);
        slice += static_cast<std::size_t>(n);
        c.lastActivity = Clock::now();
    }
    if (c.sent < limit)
        return; // the slice is used up: the next turn goes on

    if (c.pauseAt != kNoPause && c.sent < c.Total()) {
        if (c.closeAtPause) {
            mLog.Lazy([&] { return "fetch " + c.path + ": closed in the middle of the body (fault)"; });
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
    c.file = SOpenFile{};
    Linger(c);
}

void CStreamService::Linger(Connection& c)
{
    // Shut the write side so the client sees the end of the reply, then read
    // until the client closes: closing with unread bytes would make the
    // kernel reset the connection and could destroy reply bytes in flight.
    if (c.reserved) {
        mPendingBytes -= c.reserved;
        c.reserved = 0;
    }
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
    mPendingBytes -= it->second->reserved;
    mLoop.Unwatch(fd);
    mConnections.erase(it); // closes the socket; an unfinished store leaves nothing
    if (mConnections.empty() && mSweepTimer) {
        mLoop.CancelTimer(mSweepTimer);
        mSweepTimer = 0;
    }
}

void CStreamService::Sweep()
{
    using Phase = Connection::Phase;
    const auto now = Clock::now();
    std::vector<int> stale;
    for (auto& [fd, c] : mConnections) {
        if (c->phase == Phase::StallBefore || c->phase == Phase::StallMid)
            continue; // the server's own wait, not the client's
        const int idle = c->phase == Phase::Lingering ? mLimits.lingerMs : mLimits.idleMs;
        bool late = Ms(now - c->lastActivity) > idle;
        // The request must arrive whole in time, however steadily it drips.
        if (c->phase == Phase::Header)
            late = late || Ms(now - c->opened) > mLimits.headerMs;
        if (c->phase == Phase::Content || c->phase == Phase::Sending)
            late = late || c->LatenessMs(now, mLimits) > mLimits.headerMs;
        if (late)
            stale.push_back(fd);
    }
    for (int fd : stale) {
        if (mConnections[fd]->phase != Phase::Lingering)
            mLog.Lazy([] { return std::string("request too slow or idle too long, closed"); });
        Drop(fd);
    }
}

} // namespace tq80
