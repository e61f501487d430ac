// The stream service (TCP, port 1200 by default): one request per
// connection, every connection stepped on the event loop without blocking.
//
// Store (operation 5): the 80-byte header, then exactly `length` content
// bytes. The content goes straight into a temporary file beside the target
// as it arrives (nothing of it is held in memory), and when the last byte
// is in, the file takes its name (atomically) and is handed to the model;
// then the connection is closed. A connection that ends before the content
// is complete stores nothing and leaves nothing. A store that announces more
// than Limits::maxStoreBytes is closed unread.
//
// Fetch (operation 4): the 80-byte header alone. The answer is the 16-byte
// reply header and the file, then the connection is closed. The reply's
// length word L is the file size minus 13 (0 for files under 13 bytes):
// the console reads until it holds L + 13 body bytes, so with this L it is
// complete the moment the file's last byte arrives, without waiting for the
// close. A file larger than the capacity the client offers in its header is
// refused before any of it is read: the client would have to discard it
// anyway. A missing file, a directory, a path outside the root and any other
// refusal get the status kReplyRefused, L = 0 and no body. The file is sent
// from its descriptor, a slice per loop turn.
//
// Any other operation is closed without an answer.
//
// Against clients that hold the server up:
//  - the header must arrive within Limits::headerMs of the connect, and a
//    store's content at Limits::minBytesPerSecond on average from then on;
//    a connection that makes no progress for Limits::idleMs is closed;
//  - at most Limits::maxConnections connections are open; a new one beyond
//    that takes the place of the oldest that has not sent its header yet
//    (the console sends it the moment it connects), else of one that is
//    done or behind its pace, so a flood of slow or idle connections cannot
//    shut the console out;
//  - stores larger than 1 MB in progress hold at most
//    Limits::maxPendingBytes between them (a larger one is closed unread);
//  - each loop turn reads and sends a bounded slice per connection, so one
//    large transfer never keeps the others (or the status service) waiting;
//  - out of descriptors, the listener rests a moment instead of spinning,
//    and says so once.
#pragma once

#include "EventLoop.h"
#include "PathGuard.h"
#include "ServerLog.h"
#include "ServerModel.h"
#include "ServerSocket.h"
#include "UniqueFd.h"
#include "link/Protocol.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace tq80 {

// The L a fetch reply carries for a body of bodySize bytes (see above).
[[nodiscard]] std::uint32_t ReplyLengthFor(std::uint64_t bodySize);

class CStreamService
{
public:
    struct Limits
    {
        int idleMs = 30000;  // a connection that makes no progress this long is closed
        int lingerMs = 5000; // after the answer, how long to wait for the client's close
        int headerMs = 5000; // the request header must be in this long after the connect
        // After the header, a store's content must arrive at least this fast
        // on average (a console on any network sends far faster).
        std::uint64_t minBytesPerSecond = 32 * 1024;
        // The console's largest stores are a few kilobytes; print data comes
        // on the raw port.
        std::uint64_t maxStoreBytes = 64u << 20;
        // Stores above 1 MB in progress at once hold at most this much disk.
        std::uint64_t maxPendingBytes = 256u << 20;
        // Open connections; the console uses one at a time.
        std::size_t maxConnections = 256;
    };

    // faults is read afresh for every request, so a change while running
    // applies to the next one.
    CStreamService(EventLoop& loop, const CPathGuard& guard, ServerModel& model, const FaultSettings& faults,
                   const CServerLog& log = CServerLog::Quiet());
    ~CStreamService();
    CStreamService(const CStreamService&) = delete;
    CStreamService& operator=(const CStreamService&) = delete;

    // Listens on address:port; false with a reason in error.
    [[nodiscard]] bool Listen(const std::string& address, int port, std::string& error);
    [[nodiscard]] int Port() const { return mPort; }
    void SetLimits(const Limits& limits) { mLimits = limits; }

    // Open connections (for tests).
    [[nodiscard]] std::size_t ConnectionCount() const { return mConnections.size(); }

private:
    struct Connection;

    void OnAccept();
    void Admit(int fd);
    void OnEvent(int fd, short revents);
    void ReadRequest(Connection& c);
    void StartStore(Connection& c);
    void StartFetch(Connection& c);
    void AnswerFetch(Connection& c);
    void FinishStore(Connection& c);
    void Refuse(Connection& c);
    void StartSending(Connection& c);
    void SendSome(Connection& c);
    void ResumeAfterStall(int fd);
    void EndReply(Connection& c);
    void Linger(Connection& c);
    void Drop(int fd);
    void Sweep();
    [[nodiscard]] bool EvictOne();

    EventLoop& mLoop;
    const CPathGuard& mGuard;
    ServerModel& mModel;
    const FaultSettings& mFaults;
    const CServerLog& mLog;
    CListenerRest mRest;
    Limits mLimits;
    CUniqueFd mListener;
    int mPort = 0;
    int mSweepTimer = 0;
    std::uint64_t mPendingBytes = 0;
    std::map<int, std::unique_ptr<Connection>> mConnections;
};

} // namespace tq80
