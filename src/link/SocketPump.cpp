// The socket pump (see SocketPump.h).
#include "link/SocketPump.h"

#include "link/Protocol.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kestrel {

namespace {

// Errors that mean "nothing now, try again later".
bool WouldBlock(int err)
{
    return err == EWOULDBLOCK || err == EAGAIN || err == EINTR;
}

// Errors of a send that may clear up by themselves (no buffer memory).
bool TransientSendError(int err)
{
    return WouldBlock(err) || err == ENOBUFS || err == ENOMEM;
}

bool SetNonBlocking(int fd)
{
    int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

std::string Cut(std::string_view text, std::size_t max)
{
    return std::string(text.substr(0, std::min(text.size(), max)));
}

} // namespace

CSocketPump::CSocketPump(const Clock& clock)
    : mClock(clock), mStreamPort(proto::kDefaultStreamPort), mStatusPort(proto::kDefaultStatusPort)
{
}

CSocketPump::~CSocketPump()
{
    DisconnectServer();
}

void CSocketPump::ResetLink()
{
    // Called once at start-up, when there is nothing to close; a socket that
    // is open all the same is closed rather than leaked.
    CloseFd(mStreamFd, false);
    CloseFd(mDatagramFd, false);
    mStreamAddr = {};
    mDatagramAddr = {};
    mStreamReceive = {};
    mStreamSend = {};
    mDatagramReceive = {};
    mDatagramSend = {};
    mStreamFault = false;
    mLargestStreamBlock = kLargestStreamBlock;
}

void CSocketPump::SetPorts(std::uint16_t streamPort, std::uint16_t statusPort)
{
    mStreamPort = streamPort;
    mStatusPort = statusPort;
}

void CSocketPump::CloseFd(int& fd, bool shutdownFirst)
{
    if (fd < 0)
        return;
    if (shutdownFirst)
        shutdown(fd, SHUT_RDWR);
    close(fd);
    fd = -1;
}

// A connect that waits at most the connect time limit: the socket is made
// non-blocking first, so a host that never answers cannot hold the console
// for the system's two-minute connect time-out. Returns 0 or an errno value.
sockaddr_in CSocketPump::ServerAddress(std::uint16_t port) const
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr = mServerAddress;
    return a;
}

int CSocketPump::ConnectBounded(int fd, const sockaddr_in& to) const
{
    if (!SetNonBlocking(fd))
        return errno ? errno : EINVAL;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0)
        return 0;
    if (errno != EINPROGRESS && errno != EINTR)
        return errno;
    pollfd p{fd, POLLOUT, 0};
    int n;
    do {
        n = poll(&p, 1, mConnectTimeoutMs);
    } while (n < 0 && errno == EINTR);
    if (n == 0)
        return ETIMEDOUT;
    if (n < 0)
        return errno;
    int err = 0;
    socklen_t len = sizeof err;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
        return errno;
    return err;
}

bool CSocketPump::ConnectServer(std::string_view host)
{
    // Forget the previous address, then look the name up (first IPv4 address).
    mHaveAddress = false;
    mServerAddress = {};
    mServerHost.clear();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::string name(host);
    if (name.empty() || getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    for (addrinfo* a = found; a; a = a->ai_next) {
        if (a->ai_family == AF_INET) {
            mServerAddress = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr;
            mHaveAddress = true;
            break;
        }
    }
    freeaddrinfo(found);
    if (!mHaveAddress)
        return false;

    // Stream socket. An operation still pending on the old connection
    // belongs to a session with the previous server: it must not carry on
    // over the new connection, so it is given up as a fault.
    if (mStreamReceive.pending || mStreamSend.pending) {
        CancelStreamTransfers();
        mStreamFault = true;
    }
    CloseFd(mStreamFd, true);
    mStreamAddr = ServerAddress(mStreamPort);
    mStreamFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (mStreamFd >= 0 && ConnectBounded(mStreamFd, mStreamAddr) != 0)
        CloseFd(mStreamFd, false);

    // Datagram socket; its connect only fixes the peer address.
    CloseFd(mDatagramFd, true);
    mDatagramAddr = ServerAddress(mStatusPort);
    mDatagramFd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (mDatagramFd >= 0 && ConnectBounded(mDatagramFd, mDatagramAddr) != 0)
        CloseFd(mDatagramFd, false);

    bool both = mStreamFd >= 0 && mDatagramFd >= 0;
    if (both)
        mServerHost = Cut(host, kMaxText);
    return both;
}

bool CSocketPump::OpenStream(bool& done)
{
    done = false;
    mStreamFault = false;
    if (mStreamFd >= 0) {
        done = true; // reuse the connection that is open
        return true;
    }
    if (!mHaveAddress)
        return false;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    int size = kStreamReceiveBufferSize;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    mStreamAddr = ServerAddress(mStreamPort);
    if (ConnectBounded(fd, mStreamAddr) != 0) {
        close(fd);
        return false;
    }
    mStreamFd = fd;
    done = true;
    return true;
}

void CSocketPump::CloseStream(bool& done)
{
    // close() releases the descriptor even when it reports an error, so the
    // flag is always set: a Close that never completed would stall the queue.
    if (mStreamFd >= 0)
        close(mStreamFd);
    mStreamFd = -1;
    mStreamFault = false;
    done = true;
}

void CSocketPump::StartStreamReceive(bool& done, unsigned char* buffer, std::uint32_t& length)
{
    mStreamReceive.done = &done;
    mStreamReceive.buffer = buffer;
    mStreamReceive.length = &length;
    done = false;
    mStreamReceive.startSeconds = mClock.Seconds();
    mStreamReceive.pending = mStreamFd >= 0;
    mStreamFault = false;
}

void CSocketPump::StartStreamSend(bool& done, const unsigned char* data, std::uint32_t& length)
{
    mStreamSend.done = &done;
    mStreamSend.data = data;
    mStreamSend.length = &length;
    mStreamSend.sent = 0;
    done = false;
    mStreamSend.pending = true;
    mStreamFault = false;
}

void CSocketPump::StartDatagramReceive(const DatagramDescriptor& d)
{
    mDatagramReceive.done = d.done;
    mDatagramReceive.buffer = d.buffer;
    mDatagramReceive.length = d.length;
    if (d.done)
        *d.done = false;
    mDatagramReceive.pending = mDatagramFd >= 0 && d.done && d.length;
}

void CSocketPump::StartDatagramSend(const DatagramDescriptor& d)
{
    mDatagramSend.done = d.done;
    mDatagramSend.data = d.buffer;
    mDatagramSend.length = d.length;
    if (d.done)
        *d.done = false;
    mDatagramSend.pending = d.done && d.length;
}

void CSocketPump::CancelStreamTransfers()
{
    mStreamReceive.pending = false;
    mStreamSend.pending = false;
}

void CSocketPump::CancelAllTransfers()
{
    CancelStreamTransfers();
    mDatagramReceive.pending = false;
    mDatagramSend.pending = false;
}

void CSocketPump::PumpSockets()
{
    // 1. Writability, tested afresh on every pass with a zero time-out; a
    // failed test counts as not writable. Only a socket with a send pending
    // is asked: the answer is read by nothing else, and an idle console then
    // makes no system call at all on its tick.
    bool streamWritable = false;
    bool datagramWritable = false;
    pollfd fds[2];
    nfds_t n = 0;
    int streamIndex = -1;
    int datagramIndex = -1;
    if (mStreamFd >= 0 && mStreamSend.pending) {
        streamIndex = static_cast<int>(n);
        fds[n++] = pollfd{mStreamFd, POLLOUT, 0};
    }
    if (mDatagramFd >= 0 && mDatagramSend.pending) {
        datagramIndex = static_cast<int>(n);
        fds[n++] = pollfd{mDatagramFd, POLLOUT, 0};
    }
    if (n > 0 && poll(fds, n, 0) > 0) {
        if (streamIndex >= 0)
            streamWritable = (fds[streamIndex].revents & POLLOUT) != 0;
        if (datagramIndex >= 0)
            datagramWritable = (fds[datagramIndex].revents & POLLOUT) != 0;
    }

    PumpDatagramReceive();
    PumpDatagramSend(datagramWritable);
    PumpStreamReceive();
    PumpStreamSend(streamWritable);
}

void CSocketPump::PumpDatagramReceive()
{
    ReceiveSlot& s = mDatagramReceive;
    if (!s.pending)
        return;
    if (mDatagramFd < 0) {
        s.pending = false;
        return;
    }
    // MSG_TRUNC reports the datagram's real size, so a reply longer than the
    // caller's buffer fails the receive instead of arriving cut.
    ssize_t k = recv(mDatagramFd, s.buffer, *s.length, MSG_TRUNC);
    if (k >= 0) {
        s.pending = false;
        if (static_cast<std::uint64_t>(k) <= *s.length)
            *s.done = true;
        return;
    }
    if (WouldBlock(errno))
        return;
    s.pending = false; // a hard failure: the owner's time-out recovers
}

void CSocketPump::PumpDatagramSend(bool writable)
{
    SendSlot& s = mDatagramSend;
    if (!s.pending || !writable || mDatagramFd < 0)
        return;
    ssize_t k = send(mDatagramFd, s.data, *s.length, MSG_NOSIGNAL);
    if (k >= 0) {
        s.pending = false;
        *s.done = true;
    }
    // A failed send stays pending and is tried again on the next pass.
}

void CSocketPump::PumpStreamReceive()
{
    ReceiveSlot& s = mStreamReceive;
    if (!s.pending)
        return;
    if (mStreamFd < 0) {
        s.pending = false;
        mStreamFault = true;
        return;
    }
    ssize_t k = recv(mStreamFd, s.buffer, *s.length, 0);
    if (k >= 0) {
        *s.length = static_cast<std::uint32_t>(k); // 0: the server closed
        s.pending = false;
        *s.done = true;
        return;
    }
    if (WouldBlock(errno)) {
        if (*s.length == 0 || mClock.Seconds() - s.startSeconds > kStreamReceiveQuietSeconds) {
            *s.length = 0;
            s.pending = false;
            *s.done = true;
        }
        return;
    }
    // Hard failure (reset, for example): the receive is given up without
    // completing; the session layer sees the fault.
    s.pending = false;
    mStreamFault = true;
}

void CSocketPump::PumpStreamSend(bool writable)
{
    SendSlot& s = mStreamSend;
    if (!s.pending)
        return;
    if (mStreamFd < 0) {
        // No connection to send on: this send could never complete.
        s.pending = false;
        mStreamFault = true;
        return;
    }
    if (!writable)
        return;
    std::uint32_t total = *s.length;
    if (s.sent < total) {
        ssize_t k = send(mStreamFd, s.data + s.sent, total - s.sent, MSG_NOSIGNAL);
        if (k < 0) {
            if (!TransientSendError(errno)) {
                s.pending = false;
                mStreamFault = true;
            }
            return; // a transient failure is tried again on the next pass
        }
        s.sent += static_cast<std::uint32_t>(k);
    }
    if (s.sent >= total) {
        s.pending = false;
        *s.done = true;
    }
}

void CSocketPump::DisconnectServer()
{
    CloseFd(mDatagramFd, true);
    CloseFd(mStreamFd, true);
    mDatagramAddr = {};
    mStreamAddr = {};
}

void CSocketPump::SetServerName(std::string_view text)
{
    mServerName = Cut(text, kMaxText);
    ++mNamesRevision;
}

void CSocketPump::SetServerPort(std::string_view text)
{
    mServerPortName = Cut(text, kMaxText);
    ++mNamesRevision;
}

std::string CSocketPump::ServerShareName() const
{
    if (mServerHost.empty())
        return {};
    return "\\\\" + mServerHost + "\\ORVELLIAN";
}

std::string CSocketPump::PortSuffix() const
{
    if (mServerHost.empty() || mLptPort <= 0)
        return {};
    std::string s = " via LPT";
    s += static_cast<char>('0' + mLptPort % 10);
    s += ':';
    if (!mServerName.empty())
        s += "   (" + mServerName + ")";
    return s;
}

} // namespace kestrel
