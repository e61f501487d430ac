// The stream service (TCP, port 1200 by default): one request per
// connection, every connection stepped on the event loop without blocking.
//
// Store (operation 5): the 80-byte header, then exactly `length` content
// bytes. When all have arrived the content is written as the named file
// (atomically) and handed to the model; then the connection is closed. A
// connection that ends before the content is complete stores nothing. A
// store that announces more than Limits::maxStoreBytes is closed unread.
//
// Fetch (operation 4): the 80-byte header alone. The answer is the 16-byte
// reply header and the file, then the connection is closed. The reply's
// length word L is the file size minus 13 (0 for files under 13 bytes):
// the console reads until it holds L + 13 body bytes, so with this L it is
// complete the moment the file's last byte arrives, without waiting for the
// close and without its "less than 1040 bytes of room left" failure near the
// end of its buffer. A file larger than the capacity the client offers in its
// header is refused: the client would have to discard it anyway. A missing
// file, a directory, a path outside the root and any other refusal get the
// status kReplyRefused, L = 0 and no body.
//
// Any other operation is closed without an answer.
#pragma once

#include "EventLoop.h"
#include "PathGuard.h"
#include "ServerLog.h"
#include "ServerModel.h"
#include "UniqueFd.h"
#include "link/Protocol.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace tq80 {

// The L a fetch reply carries for a body of bodySize bytes (see above).
[[nodiscard]] std::uint32_t ReplyLengthFor(std::size_t bodySize);

class CStreamService
{
public:
    struct Limits
    {
        int idleMs = 30000;  // a connection that makes no progress this long is closed
        int lingerMs = 5000; // after the answer, how long to wait for the client's close
        // A store is held in memory until its last byte: one that announces
        // more is closed at once, unread. The console's largest stores are a
        // few kilobytes; print data comes on the raw port.
        std::uint64_t maxStoreBytes = 64u << 20;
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
    void OnEvent(int fd, short revents);
    void ReadRequest(Connection& c);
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

    EventLoop& mLoop;
    const CPathGuard& mGuard;
    ServerModel& mModel;
    const FaultSettings& mFaults;
    const CServerLog& mLog;
    Limits mLimits;
    CUniqueFd mListener;
    int mPort = 0;
    int mSweepTimer = 0;
    int mAcceptTimer = 0;
    std::map<int, std::unique_ptr<Connection>> mConnections;
};

} // namespace tq80
