// A TCP listener of the model on the event loop, in one of two manners:
//  - Data: each connection's bytes go, piece by piece as they arrive, to a
//    sink made for it, which hears at the end whether the peer closed (the
//    data is complete: an AppSocket print port, where a CUPS socket:// queue
//    sends the job, then closes) or the connection was lost;
//  - Line: one line per connection (the command channel); the handler's
//    answer line is sent back and the connection closed.
//
// Connections are non-blocking, and each loop turn reads a bounded slice of
// each, so a large job never keeps the other services waiting. One that
// makes no progress for idleMs is closed. At most maxConnections are open:
// a new one beyond that takes the place of the one idle the longest (a
// sender that keeps sending is never the one). Out of descriptors, the
// listener rests a moment instead of spinning, and says so once.
#pragma once

#include "EventLoop.h"
#include "ServerSocket.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace tq80 {

class CTcpInbox
{
public:
    enum class Mode
    {
        Data,
        Line
    };

    // Where one connection's data goes (Data mode).
    class DataSink
    {
    public:
        virtual ~DataSink() = default;
        // A piece of the data; false when the sink wants no more (it is
        // then dropped, and the rest of the connection read and ignored).
        [[nodiscard]] virtual bool Take(std::string_view piece) = 0;
        // The peer closed: the data is complete. A sink destroyed without
        // End() lost its connection.
        virtual void End() = 0;
    };
    using SinkFactory = std::function<std::unique_ptr<DataSink>()>;
    using LineHandler = std::function<std::string(const std::string& line)>;

    // maxBytes: the most one Line connection may send before its line ends.
    CTcpInbox(EventLoop& loop, Mode mode, std::size_t maxBytes, std::size_t maxConnections = 32,
              std::string name = "listener");
    ~CTcpInbox();
    CTcpInbox(const CTcpInbox&) = delete;
    CTcpInbox& operator=(const CTcpInbox&) = delete;

    void OnData(SinkFactory f) { mMakeSink = std::move(f); }
    void OnLine(LineHandler h) { mOnLine = std::move(h); }

    // Listens on address:port (0 picks a free port); false with a reason.
    [[nodiscard]] bool Listen(const std::string& address, int port, std::string& error);
    [[nodiscard]] int Port() const { return mPort; }
    void SetIdleMs(int ms) { mIdleMs = ms; }
    [[nodiscard]] std::size_t ConnectionCount() const { return mConns.size(); }

private:
    struct Conn
    {
        std::string in;
        std::string out;
        std::size_t sent = 0;
        bool overflow = false;
        std::unique_ptr<DataSink> sink;
        bool discard = false; // Data mode: the sink said no more
        std::chrono::steady_clock::time_point lastActivity = std::chrono::steady_clock::now();
    };
    void Accept();
    void OnEvent(int fd, short revents);
    void Finish(int fd, Conn& c);
    void Close(int fd);
    void Sweep();
    [[nodiscard]] bool EvictOne();

    EventLoop& mLoop;
    Mode mMode;
    std::size_t mMaxBytes;
    std::size_t mMaxConnections;
    std::string mName;
    CListenerRest mRest;
    int mListenFd = -1;
    int mPort = 0;
    int mIdleMs = 30000;
    int mSweepTimer = 0;
    std::map<int, std::unique_ptr<Conn>> mConns;
    SinkFactory mMakeSink;
    LineHandler mOnLine;
};

} // namespace tq80
