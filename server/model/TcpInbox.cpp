// TCP listeners of the model (see TcpInbox.h).
#include "TcpInbox.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tq80 {

namespace {

void SetNonBlocking(int fd)
{
    int fl = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, fl | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
}

} // namespace

CTcpInbox::CTcpInbox(EventLoop& loop, Mode mode, std::size_t maxBytes)
    : mLoop(loop), mMode(mode), mMaxBytes(maxBytes)
{
}

CTcpInbox::~CTcpInbox()
{
    while (!mConns.empty())
        Close(mConns.begin()->first);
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
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, SOMAXCONN) != 0) {
        error = address + ":" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    mPort = ntohs(a.sin_port);
    SetNonBlocking(fd);
    mListenFd = fd;
    mLoop.Watch(fd, POLLIN, [this](short) { Accept(); });
    return true;
}

void CTcpInbox::Accept()
{
    for (;;) {
        int fd = accept(mListenFd, nullptr, nullptr);
        if (fd < 0)
            return;
        SetNonBlocking(fd);
        auto c = std::make_unique<Conn>();
        Conn& ref = *c;
        mConns[fd] = std::move(c);
        ArmIdle(fd, ref);
        mLoop.Watch(fd, POLLIN, [this, fd](short ev) { OnEvent(fd, ev); });
    }
}

void CTcpInbox::ArmIdle(int fd, Conn& c)
{
    if (c.timer)
        mLoop.CancelTimer(c.timer);
    c.timer = mLoop.AddTimer(static_cast<std::uint32_t>(mIdleMs), [this, fd] {
        auto it = mConns.find(fd);
        if (it != mConns.end()) {
            it->second->timer = 0;
            Close(fd);
        }
    });
}

void CTcpInbox::OnEvent(int fd, short revents)
{
    auto it = mConns.find(fd);
    if (it == mConns.end())
        return;
    Conn& c = *it->second;
    if (!c.out.empty()) {
        // Answer pending: send what the socket takes.
        while (c.sent < c.out.size()) {
            ssize_t n = send(fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            if (n <= 0)
                break;
            c.sent += static_cast<std::size_t>(n);
        }
        Close(fd);
        return;
    }
    char buf[65536];
    for (;;) {
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            ArmIdle(fd, c);
            return;
        }
        if (n <= 0) {
            Finish(fd, c);
            return;
        }
        if (c.in.size() + static_cast<std::size_t>(n) > mMaxBytes)
            c.overflow = true; // read on and drop, so the sender completes
        else
            c.in.append(buf, static_cast<std::size_t>(n));
        if (mMode == Mode::Line && c.in.find('\n') != std::string::npos) {
            Finish(fd, c);
            return;
        }
    }
}

void CTcpInbox::Finish(int fd, Conn& c)
{
    if (mMode == Mode::Data) {
        std::string data = std::move(c.in);
        bool overflow = c.overflow;
        Close(fd);
        if (!overflow && !data.empty() && mOnData)
            mOnData(std::move(data));
        return;
    }
    std::string line = c.in.substr(0, c.in.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    std::string answer = c.overflow ? "error line too long" : mOnLine ? mOnLine(line) : "error no handler";
    // The handler may have closed everything (it never does today); look again.
    auto it = mConns.find(fd);
    if (it == mConns.end())
        return;
    it->second->out = answer + "\n";
    it->second->sent = 0;
    mLoop.SetEvents(fd, POLLOUT);
}

void CTcpInbox::Close(int fd)
{
    auto it = mConns.find(fd);
    if (it == mConns.end())
        return;
    if (it->second->timer)
        mLoop.CancelTimer(it->second->timer);
    mLoop.Unwatch(fd);
    ::close(fd);
    mConns.erase(it);
}

} // namespace tq80
