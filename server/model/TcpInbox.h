// A TCP listener of the model on the event loop, in one of two manners:
//  - Data: each connection's bytes are collected until the peer closes
//    (an AppSocket print port: a CUPS socket:// queue sends the job, then
//    closes), then handed over whole;
//  - Line: one line per connection (the command channel); the handler's
//    answer line is sent back and the connection closed.
// Connections are non-blocking; one that stalls is closed after idleMs.
#pragma once

#include "EventLoop.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace tq80 {

class CTcpInbox
{
public:
    enum class Mode
    {
        Data,
        Line
    };
    using DataHandler = std::function<void(std::string data)>;
    using LineHandler = std::function<std::string(const std::string& line)>;

    CTcpInbox(EventLoop& loop, Mode mode, std::size_t maxBytes);
    ~CTcpInbox();
    CTcpInbox(const CTcpInbox&) = delete;
    CTcpInbox& operator=(const CTcpInbox&) = delete;

    void OnData(DataHandler h) { mOnData = std::move(h); }
    void OnLine(LineHandler h) { mOnLine = std::move(h); }

    // Listens on address:port (0 picks a free port); false with a reason.
    [[nodiscard]] bool Listen(const std::string& address, int port, std::string& error);
    [[nodiscard]] int Port() const { return mPort; }
    void SetIdleMs(int ms) { mIdleMs = ms; }

private:
    struct Conn
    {
        std::string in;
        std::string out;
        std::size_t sent = 0;
        bool overflow = false;
        int timer = 0;
    };
    void Accept();
    void OnEvent(int fd, short revents);
    void Finish(int fd, Conn& c);
    void Close(int fd);
    void ArmIdle(int fd, Conn& c);

    EventLoop& mLoop;
    Mode mMode;
    std::size_t mMaxBytes;
    int mListenFd = -1;
    int mPort = 0;
    int mIdleMs = 30000;
    std::map<int, std::unique_ptr<Conn>> mConns;
    DataHandler mOnData;
    LineHandler mOnLine;
};

} // namespace tq80
