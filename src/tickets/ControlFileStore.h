// One store-file request of a control file over the session queue: the
// 80-byte request header followed by the content in one buffer, the
// SessionRequest that points into it, and its completion flag and result.
// The ticket exchange sends the reprint with one; the job list page can
// send each of its job actions with one.
//
// The object must outlive its request in the queue: it is not copied or
// moved, and its owner keeps it until Ended() (destroying it while in
// flight abandons the queue, as the transfers do).
#pragma once

#include "link/SessionQueue.h"
#include "link/StoreSession.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

// Where a request of the queue stands.
enum class RequestOutcome
{
    kIdle,      // never queued
    kInFlight,  // queued or running
    kDelivered, // ended with khbReadSessionAllOK
    kFailed,    // ended with another result code (see Result())
    kAbandoned  // Session_Delete_All dropped it before it ended
};

// True once a queued request has ended: the queue sets its completion flag
// when the session ends and when it abandons the request
// (Session_Delete_All, ResetQueues, with khbReadSessionAbandoned).
[[nodiscard]] bool RequestEnded(bool queued, bool done);
[[nodiscard]] RequestOutcome OutcomeOf(bool queued, bool done, std::uint16_t result);

class CControlFileStore
{
public:
    explicit CControlFileStore(CSessionQueue& queue);
    ~CControlFileStore();
    CControlFileStore(const CControlFileStore&) = delete;
    CControlFileStore& operator=(const CControlFileStore&) = delete;

    // Queues a store of content as path (content length without a zero
    // byte). Refused while a previous store is in flight, or by the queue;
    // a refusal by the queue ends the request at once (Ended(), kFailed
    // with khbReadSessionQueueFull), so an owner that only watches the flag
    // never waits for ever.
    [[nodiscard]] QueueResult Store(std::string_view path, std::string_view content);

    [[nodiscard]] bool Ended() const;
    [[nodiscard]] RequestOutcome Outcome() const;
    [[nodiscard]] std::uint16_t Result() const { return mResult; }
    [[nodiscard]] bool InFlight() const { return mQueued && !Ended(); }

    // What was queued last, for inspection.
    [[nodiscard]] const std::string& Path() const { return mPath; }
    [[nodiscard]] std::string_view Content() const;
    [[nodiscard]] const std::vector<unsigned char>& Bytes() const { return mSession.bytes; }

private:
    CSessionQueue& mQueue;
    StoreSession mSession; // the header, then the content
    std::string mPath;
    bool mQueued = false;
    bool mDone = false;
    std::uint16_t mResult = 0;
};

} // namespace kestrel
