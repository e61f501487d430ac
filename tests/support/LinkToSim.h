// A console link connected to a tq80-sim process, as the console connects
// on choosing the server.
#pragma once

#include "link/LinkContext.h"
#include "support/SimProcess.h"

#include <cstdint>

namespace kestrel::test {

// Points link at sim's stream and status ports and connects it; false when
// the connection fails.
[[nodiscard]] inline bool ConnectLink(CLinkContext& link, const SimProcess& sim)
{
    link.Pump().SetPorts(static_cast<std::uint16_t>(sim.Port("stream")),
                         static_cast<std::uint16_t>(sim.Port("status")));
    if (!link.Pump().ConnectServer("127.0.0.1"))
        return false;
    link.SetConnected(true);
    return true;
}

} // namespace kestrel::test
