// Opening the server's sockets: a non-blocking listening TCP socket or a
// bound UDP socket on the --bind address; and the rest a listener takes
// when it cannot accept.
#pragma once

#include "EventLoop.h"
#include "ServerLog.h"
#include "UniqueFd.h"

#include <string>

namespace tq80 {

// type is SOCK_STREAM (listens) or SOCK_DGRAM. Port 0 picks a free port.
// Returns the socket and sets boundPort to the port actually bound, or
// returns an invalid fd with a reason in error.
[[nodiscard]] CUniqueFd OpenServerSocket(const std::string& address, int port, int type, int& boundPort,
                                         std::string& error);

// Out of descriptors or memory, accept() fails while the listener stays
// readable, which would spin the loop: the listener is not watched for a
// moment instead (the pending connections wait in the backlog). Said once,
// "<name>: cannot accept connections", until accepting works again.
class CListenerRest
{
public:
    CListenerRest(EventLoop& loop, std::string name, const CServerLog& log);
    ~CListenerRest();
    CListenerRest(const CListenerRest&) = delete;
    CListenerRest& operator=(const CListenerRest&) = delete;

    // accept() on listenFd failed with err, a failure that waiting mends.
    void Rest(int listenFd, int err);
    // accept() gave a connection.
    void Accepted();

private:
    EventLoop& mLoop;
    std::string mName;
    const CServerLog& mLog;
    int mTimer = 0;
    bool mFailing = false; // reported once until accepting works again
};

} // namespace tq80
