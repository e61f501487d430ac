// Opening the server's sockets: a non-blocking listening TCP socket or a
// bound UDP socket on the --bind address.
#pragma once

#include "UniqueFd.h"

#include <string>

namespace tq80 {

// type is SOCK_STREAM (listens) or SOCK_DGRAM. Port 0 picks a free port.
// Returns the socket and sets boundPort to the port actually bound, or
// returns an invalid fd with a reason in error.
[[nodiscard]] CUniqueFd OpenServerSocket(const std::string& address, int port, int type, int& boundPort,
                                         std::string& error);

} // namespace tq80
