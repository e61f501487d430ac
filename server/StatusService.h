// The status service (UDP, port 1199 by default): each status request
// datagram is answered with one reply datagram of at most 512 bytes:
//
//   bytes 0-3   0xFF 'C' 'A' 'I'
//   bytes 4-7   operation 2 (little-endian)
//   bytes 8-11  the reply's whole length, these 12 bytes included
//   bytes 12-   the model's status text, "%%BeginData" ... "%%EndData"
//
// A status text too long for 512 bytes is cut at the last value separator
// that fits and closed again with "%%EndData", so the console still reads a
// well-formed reply with the leading values (and logs an error here: the
// model should never produce one). Datagrams that are no status request
// are ignored.
#pragma once

#include "EventLoop.h"
#include "ServerLog.h"
#include "ServerModel.h"
#include "UniqueFd.h"

#include <string>
#include <string_view>

namespace tq80 {

// The reply datagram for a status text (see above); never more than 512 bytes.
[[nodiscard]] std::string FrameStatusReply(std::string_view statusText, bool* cut = nullptr);

class CStatusService
{
public:
    // faults is read afresh for every request.
    CStatusService(EventLoop& loop, ServerModel& model, const FaultSettings& faults,
                   const CServerLog& log = CServerLog::Quiet());
    ~CStatusService();
    CStatusService(const CStatusService&) = delete;
    CStatusService& operator=(const CStatusService&) = delete;

    [[nodiscard]] bool Listen(const std::string& address, int port, std::string& error);
    [[nodiscard]] int Port() const { return mPort; }

    // Status requests seen and replies sent (a dropped reply counts only
    // as a request).
    [[nodiscard]] unsigned long Requests() const { return mRequests; }
    [[nodiscard]] unsigned long Replies() const { return mReplies; }

private:
    void OnReadable();

    EventLoop& mLoop;
    ServerModel& mModel;
    const FaultSettings& mFaults;
    const CServerLog& mLog;
    CUniqueFd mSocket;
    int mPort = 0;
    unsigned long mRequests = 0;
    unsigned long mReplies = 0;
};

} // namespace tq80
