// A small blocking client of the server's stream and status protocols, for
// tests and benchmarks: it is the floor the console's own link is measured
// against and an independent check of the server's side.
#pragma once

#include "link/Protocol.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kestrel::test {

struct FetchResult
{
    bool connected = false;
    proto::ReplyHeader header; // valid when gotHeader
    bool gotHeader = false;
    std::string body;          // everything after the 16-byte header
};

// Fetches path: sends the 80-byte header (length = capacity) and reads until
// the server closes or timeoutMs passes without data.
FetchResult Fetch(int port, const std::string& path, std::uint32_t capacity = 65280, int timeoutMs = 5000);

// Stores content as path; true when the connection took every byte.
bool Store(int port, const std::string& path, const std::string& content);

// Sends one status request datagram and waits for one reply (nullopt on
// time-out).
std::optional<std::string> StatusExchange(int port, const std::string& name = "KESTREL", int timeoutMs = 2000);

// Connects to a TCP port and sends bytes, then closes (for the raw print port).
bool SendRaw(int port, const std::string& bytes);

// A one-page job for the raw port, "Brochure" for dora, sent to the hold
// queue; its page device carries ZZ=7, which no configuration item detects,
// and OU=33 (collate and face-up output). The reprint tests start from it.
inline const std::string kHeldBrochureJob =
    "%!PS-Adobe-3.0\n%%Title: Brochure\n%%For: dora\n%%Tq80-Queue: hold\n"
    "%%EndComments\n<< /CAI1 (ZZ=7,OU=33) >> setpagedevice\n"
    "%%Page: 1 1\nshowpage\n%%EOF\n";

// Blocking socket helpers shared by the tests' own peers and clients.
// Connects a TCP socket to 127.0.0.1:port; -1 on failure.
int ConnectLoopback(int port);
// Sends every byte (false when the peer went away).
bool SendAll(int fd, const void* data, std::size_t n);
// Reads until the peer closes or timeoutMs passes without data.
std::string ReadUntilClose(int fd, int timeoutMs);

// Sends one line to the server's command channel and returns its answer line.
std::string Command(int port, const std::string& line, int timeoutMs = 5000);

} // namespace kestrel::test
