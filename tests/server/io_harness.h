// In-process harness of the server's services: the services on an event loop
// over a temporary root, a model that records what the services hand it,
// and non-blocking client sockets whose waits step the loop, so a test runs
// server and clients in one thread, in an order it chooses.
#pragma once

#include "EventLoop.h"
#include "PathGuard.h"
#include "ServerModel.h"
#include "StatusService.h"
#include "StreamService.h"
#include "link/Protocol.h"
#include "support/SimProcess.h"

#include <arpa/inet.h>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace iotest {

// Stands in for the copier model: records the calls the services make.
class RecordingModel : public tq80::ServerModel
{
public:
    std::string status = "%%BeginData\n0,5,1,0,2\n%%EndData";
    std::vector<std::pair<std::string, std::string>> stored;
    std::vector<std::string> fetched;

    std::string StatusText() override { return status; }
    void OnStored(const std::string& path, const std::string& content) override
    {
        stored.emplace_back(path, content);
    }
    void BeforeFetch(const std::string& path) override { fetched.push_back(path); }
};

struct Reply
{
    bool gotHeader = false;
    kestrel::proto::ReplyHeader header;
    std::string body;
    bool closed = false; // the server ended the connection
};

class Harness
{
public:
    Harness() : root(tmp.Path() + "/root"), guard((std::filesystem::create_directories(root), root))
    {
        std::string error;
        EXPECT_TRUE(stream.Listen("127.0.0.1", 0, error)) << error;
        EXPECT_TRUE(status.Listen("127.0.0.1", 0, error)) << error;
    }

    ~Harness() { CloseClients(); }

    void CloseClients()
    {
        for (int fd : mClients)
            ::close(fd);
        mClients.clear();
    }

    // Steps the loop for about ms milliseconds.
    void Pump(int ms)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end)
            loop.RunOnce(5);
    }

    void WriteRootFile(const std::string& rel, const std::string& content)
    {
        auto p = std::filesystem::path(root) / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }

    [[nodiscard]] std::string ReadRootFile(const std::string& rel) const
    {
        std::ifstream in(std::filesystem::path(root) / rel, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // A connected, non-blocking client socket (closed with the harness).
    int Connect()
    {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(stream.Port()));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ::fcntl(fd, F_SETFL, O_NONBLOCK);
        mClients.push_back(fd);
        return fd;
    }

    // Sends every byte, stepping the loop while the socket is full.
    void Send(int fd, const std::string& bytes)
    {
        std::size_t pos = 0;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (pos < bytes.size() && std::chrono::steady_clock::now() < end) {
            ssize_t n = ::send(fd, bytes.data() + pos, bytes.size() - pos, MSG_NOSIGNAL);
            if (n > 0)
                pos += static_cast<std::size_t>(n);
            else
                loop.RunOnce(5);
        }
        EXPECT_EQ(pos, bytes.size());
    }

    // Reads what has arrived while stepping the loop for at most ms
    // milliseconds or until the server closes; appends to into.
    bool ReadFor(int fd, int ms, std::string& into)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        char buf[65536];
        while (std::chrono::steady_clock::now() < end) {
            ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) {
                into.append(buf, static_cast<std::size_t>(n));
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                return true; // closed
            loop.RunOnce(5);
        }
        return false;
    }

    static std::string Header(std::uint32_t op, const std::string& path, std::uint32_t length)
    {
        kestrel::proto::RequestHeader h;
        h.operation = op;
        h.path = path;
        h.length = length;
        auto b = h.Bytes();
        return {reinterpret_cast<const char*>(b.data()), b.size()};
    }

    static Reply Decode(const std::string& all, bool closed)
    {
        Reply r;
        r.closed = closed;
        if (all.size() >= kestrel::proto::kReplyHeaderSize) {
            r.gotHeader = true;
            r.header =
                kestrel::proto::ReplyHeader::Decode(reinterpret_cast<const unsigned char*>(all.data()));
            r.body = all.substr(kestrel::proto::kReplyHeaderSize);
        }
        return r;
    }

    Reply Fetch(const std::string& path, std::uint32_t capacity = 65280, int ms = 3000)
    {
        int fd = Connect();
        Send(fd, Header(kestrel::proto::kOpFetchFile, path, capacity));
        std::string all;
        bool closed = ReadFor(fd, ms, all);
        return Decode(all, closed);
    }

    // Stores content and waits for the server to close the connection.
    bool Store(const std::string& path, const std::string& content)
    {
        int fd = Connect();
        Send(fd, Header(kestrel::proto::kOpStoreFile, path, static_cast<std::uint32_t>(content.size())) +
                     content);
        std::string rest;
        return ReadFor(fd, 3000, rest) && rest.empty();
    }

    kestrel::test::TempDir tmp;
    std::string root;
    tq80::CPathGuard guard;
    tq80::EventLoop loop;
    RecordingModel model;
    tq80::FaultSettings faults;
    tq80::CStreamService stream{loop, guard, model, faults};
    tq80::CStatusService status{loop, model, faults};

private:
    std::vector<int> mClients;
};

} // namespace iotest
