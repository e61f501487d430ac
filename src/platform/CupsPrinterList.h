// The system's printers as the CUPS scheduler lists them: each queue's name,
// its port written the way the console's server chooser reads it
// ("\\host\queue", taken from the queue's device URI) and its driver (the
// queue's make and model).
//
// Listing runs on the user interface thread, so every exchange with the
// scheduler is bounded: the connect and each wait for a reply give up after
// the time-out, and a scheduler that does not answer gives an empty list.
#pragma once

#include "base/Ports.h"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

typedef struct _http_s http_t;

namespace kestrel {

// Where the scheduler is and how long to wait for it.
struct CupsServer
{
    static constexpr int kDefaultTimeoutMs = 2000;

    // Host name, address or local socket path; empty: the one the CUPS
    // client configuration names (CUPS_SERVER, client.conf, the default).
    std::string host;
    // TCP port; 0: the configured IPP port.
    int port = 0;
    // Bound of the connect and of every wait for the scheduler, in ms.
    int timeoutMs = kDefaultTimeoutMs;
};

// When an exchange with the scheduler gives up. A connection's waits end in
// short steps; the first step after the deadline ends the library's call,
// however many waits it makes.
struct CupsDeadline
{
    std::chrono::steady_clock::time_point end;
};

// A connection to the scheduler at server's host and port (empty, 0: the
// client configuration's), the connect bounded by timeoutMs. deadline is set
// timeoutMs from now and bounds every wait on the connection until it is
// set again; it must outlive the connection. Null when the scheduler cannot
// be reached.
[[nodiscard]] http_t* ConnectToScheduler(const CupsServer& server, int timeoutMs, CupsDeadline& deadline);

class CCupsPrinterList final : public IPrinterList
{
public:
    explicit CCupsPrinterList(CupsServer server = {});

    // The scheduler's queues in its order; empty when it cannot be reached
    // or does not answer within the time-out.
    [[nodiscard]] std::vector<PrinterInfo> EnumPrinters() override;

    // The port text for a device URI. Network URIs (socket, lpd, ipp, ipps,
    // smb) become "\\host\queue": the queue is the last segment of the
    // URI's path, for socket:// the TCP port (9100 when the URI gives none),
    // for smb:// with a workgroup the host is the server after it. The
    // user name and password a URI may carry are never part of the text.
    // Any other URI, or one whose host or queue is missing or would not
    // survive in that form (a backslash, a control character), is kept as
    // it stands, less its user information.
    [[nodiscard]] static std::string PortFromDeviceUri(std::string_view uri);

private:
    CupsServer mServer;
};

} // namespace kestrel
