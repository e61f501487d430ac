// Blocking protocol client for tests (see ProtoClient.h).
#include "support/ProtoClient.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kestrel::test {

// Opens a new loopback socket for each exchange and blocks until it is done. Stream requests, raw
// jobs and command lines go out over TCP through SendAll, while a status request is a single UDP
// datagram. Replies end when the peer closes, at a newline for Command, or when poll times out.
// The helpers never close a descriptor they are given; whoever called ConnectLoopback does.
int ConnectLoopback(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool SendAll(int fd, const void* data, std::size_t n)
{
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        // send may take only part of the data, so the loop goes on from where it stopped.
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would
        // end the test process.
        ssize_t k = send(fd, p, n, MSG_NOSIGNAL);
        if (k <= 0)
            return false;
        p += k;
        n -= static_cast<std::size_t>(k);
    }
    return true;
}

std::string ReadUntilClose(int fd, int timeoutMs)
{
    std::string out;
    char buf[65536];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // The limit starts again with each block, so a peer sending something every 4 seconds
        // never reaches a limit of 5000 ms. A time-out, an error and a close all return what has
        // arrived, and the caller cannot tell them apart.
        if (poll(&p, 1, timeoutMs) <= 0)
            break;
        ssize_t k = recv(fd, buf, sizeof buf, 0);
        if (k <= 0)
            break;
        out.append(buf, static_cast<std::size_t>(k));
    }
    return out;
}

FetchResult Fetch(int port, const std::string& path, std::uint32_t capacity, int timeoutMs)
{
    FetchResult r;
    int fd = ConnectLoopback(port);
    if (fd < 0)
        return r;
    r.connected = true;
    proto::RequestHeader h;
    h.operation = proto::kOpFetchFile;
    h.path = path;
    h.length = capacity;
    auto bytes = h.Bytes();
    if (SendAll(fd, bytes.data(), bytes.size())) {
        std::string all = ReadUntilClose(fd, timeoutMs);
        // A reply shorter than the header leaves gotHeader false and its bytes are dropped; one of
        // exactly the header size gives an empty body.
        if (all.size() >= proto::kReplyHeaderSize) {
            r.gotHeader = true;
            r.header = proto::ReplyHeader::Decode(reinterpret_cast<const unsigned char*>(all.data()));
            r.body = all.substr(proto::kReplyHeaderSize);
        }
    }
    close(fd);
    return r;
}

bool Store(int port, const std::string& path, const std::string& content)
{
    int fd = ConnectLoopback(port);
    if (fd < 0)
        return false;
    proto::RequestHeader h;
    h.operation = proto::kOpStoreFile;
    h.path = path;
    h.length = static_cast<std::uint32_t>(content.size());
    auto bytes = h.Bytes();
    bool ok = SendAll(fd, bytes.data(), bytes.size()) && SendAll(fd, content.data(), content.size());
    // Closes only the sending side: the server sees the end of the data while its reply can still
    // be read.
    shutdown(fd, SHUT_WR);
    ReadUntilClose(fd, 2000); // let the server finish and close
    close(fd);
    return ok;
}

std::optional<std::string> StatusExchange(int port, const std::string& name, int timeoutMs)
{
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return std::nullopt;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    unsigned char req[proto::kStatusRequestSize];
    proto::EncodeStatusRequest(req, name);
    std::optional<std::string> out;
    if (sendto(fd, req, sizeof req, 0, reinterpret_cast<sockaddr*>(&a), sizeof a) == sizeof req) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) > 0) {
            char buf[2048];
            ssize_t k = recv(fd, buf, sizeof buf, 0);
            // 0 is a valid length here: an empty datagram gives an empty string, and only an error
            // or a time-out gives nullopt.
            if (k >= 0)
                out = std::string(buf, static_cast<std::size_t>(k));
        }
    }
    close(fd);
    return out;
}

bool SendRaw(int port, const std::string& bytes)
{
    int fd = ConnectLoopback(port);
    if (fd < 0)
        return false;
    bool ok = SendAll(fd, bytes.data(), bytes.size());
    close(fd);
    return ok;
}

std::string Command(int port, const std::string& line, int timeoutMs)
{
    int fd = ConnectLoopback(port);
    if (fd < 0)
        return {};
    std::string l = line + "\n";
    std::string answer;
    if (SendAll(fd, l.data(), l.size())) {
        char c;
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0)
                break;
            // The newline is not part of the answer. On a close or time-out the part received so
            // far is returned, and the time limit applies to each byte.
            if (recv(fd, &c, 1, 0) != 1 || c == '\n')
                break;
            answer += c;
        }
    }
    close(fd);
    return answer;
}

} // namespace kestrel::test
