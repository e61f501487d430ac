// Server sockets (see ServerSocket.h).
#include "ServerSocket.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace tq80 {

// Opens non-blocking server sockets and eases a listener through spells when accept() fails.
// OpenServerSocket tries the resolved addresses in turn and keeps the first that binds.
// CListenerRest expects Rest after a failed accept and Accepted after a good one; the failing flag
// they share limits the log to one line when trouble starts and one when it ends.
CUniqueFd OpenServerSocket(const std::string& address, int port, int type, int& boundPort, std::string& error)
{
    boundPort = 0;
    if (port < 0 || port > 65535) {
        error = "port out of range";
        return {};
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = type;
    // With a null host name this flag yields the wildcard address, so an empty address means all
    // interfaces.
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    std::string service = std::to_string(port);
    int rc = ::getaddrinfo(address.empty() ? nullptr : address.c_str(), service.c_str(), &hints, &found);
    if (rc != 0) {
        error = std::string("cannot resolve ") + address + ": " + gai_strerror(rc);
        return {};
    }
    CUniqueFd fd;
    error = "no address";
    for (addrinfo* a = found; a && !fd; a = a->ai_next) {
        // Owned per candidate: a failed bind or listen closes it on continue, while error keeps
        // the latest reason.
        CUniqueFd s(::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
        if (!s) {
            error = std::strerror(errno);
            continue;
        }
        int one = 1;
        if (type == SOCK_STREAM)
            ::setsockopt(s.Get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(s.Get(), a->ai_addr, a->ai_addrlen) != 0 ||
            (type == SOCK_STREAM && ::listen(s.Get(), SOMAXCONN) != 0)) {
            error =
                std::string("cannot listen on ") + address + " port " + service + ": " + std::strerror(errno);
            continue;
        }
        fd = std::move(s);
    }
    ::freeaddrinfo(found);
    if (!fd)
        return {};

    // Port 0 lets the kernel choose, so the real number has to be read back from the socket.
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    if (::getsockname(fd.Get(), reinterpret_cast<sockaddr*>(&bound), &len) == 0) {
        if (bound.ss_family == AF_INET)
            boundPort = ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
        else if (bound.ss_family == AF_INET6)
            boundPort = ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port);
    }
    // An earlier candidate may have failed and left its reason here.
    error.clear();
    return fd;
}

namespace {

constexpr int kAcceptPauseMs = 100;

} // namespace

CListenerRest::CListenerRest(EventLoop& loop, std::string name, const CServerLog& log)
    : mLoop(loop), mName(std::move(name)), mLog(log)
{
}

CListenerRest::~CListenerRest()
{
    // The timer's callback uses this object, so it must not outlive it.
    if (mTimer)
        mLoop.CancelTimer(mTimer);
}

void CListenerRest::Rest(int listenFd, int err)
{
    if (!mFailing)
        mLog.Error(mName + ": cannot accept connections (" + std::strerror(err) + "); retrying every " +
                   std::to_string(kAcceptPauseMs) + " ms");
    mFailing = true;
    mLoop.SetEvents(listenFd, 0);
    mTimer = mLoop.AddTimer(kAcceptPauseMs, [this, listenFd] {
        // The timer has fired; zero keeps the destructor from cancelling a spent id.
        mTimer = 0;
        mLoop.SetEvents(listenFd, POLLIN);
    });
}

void CListenerRest::Accepted()
{
    if (mFailing) {
        mLog.Error(mName + ": accepting connections again");
        mFailing = false;
    }
}

} // namespace tq80
