// Store requests of control files (see ControlFileStore.h).
#include "tickets/ControlFileStore.h"

#include "link/Protocol.h"

namespace kestrel {

// Sends one control file at a time through the session queue and tells how its request stands.
// Store builds and queues the request; its end shows in mDone and mResult, from which Ended and
// Outcome derive the state. Another Store is accepted only after the previous request has ended.
bool RequestEnded(bool queued, bool done)
{
    return queued && done;
}

RequestOutcome OutcomeOf(bool queued, bool done, std::uint16_t result)
{
    if (!queued)
        return RequestOutcome::kIdle;
    // The flag is tested before the result because Store presets khbReadSessionAllOK; the other
    // order would report a running request as delivered.
    if (!done)
        return RequestOutcome::kInFlight;
    if (result == khbReadSessionAbandoned)
        return RequestOutcome::kAbandoned;
    return result == khbReadSessionAllOK ? RequestOutcome::kDelivered : RequestOutcome::kFailed;
}

CControlFileStore::CControlFileStore(CSessionQueue& queue) : mQueue(queue) {}

CControlFileStore::~CControlFileStore()
{
    // The queue still points into this object: abandon it all.
    if (InFlight())
        mQueue.Session_Delete_All();
}

QueueResult CControlFileStore::Store(std::string_view path, std::string_view content)
{
    if (InFlight())
        return QueueResult::kBadRequest;
    mSession.Prepare(path, content, false, mDone, mResult);
    mPath = std::string(path);
    mDone = false;
    mResult = khbReadSessionAllOK;
    mQueued = true;
    QueueResult r = mQueue.QueueRequest(mSession.request);
    // Ends a refused request here; otherwise InFlight would stay true and block later stores.
    if (r != QueueResult::kQueued) {
        mDone = true;
        mResult = khbReadSessionQueueFull;
    }
    return r;
}

bool CControlFileStore::Ended() const
{
    return RequestEnded(mQueued, mDone);
}

RequestOutcome CControlFileStore::Outcome() const
{
    return OutcomeOf(mQueued, mDone, mResult);
}

std::string_view CControlFileStore::Content() const
{
    const std::vector<unsigned char>& bytes = mSession.bytes;
    // A shorter buffer would make the unsigned subtraction below wrap. With the 80-byte header, 92
    // bytes yield 12 of content.
    if (bytes.size() < proto::kRequestHeaderSize)
        return {};
    return std::string_view(reinterpret_cast<const char*>(bytes.data()) + proto::kRequestHeaderSize,
                            bytes.size() - proto::kRequestHeaderSize);
}

} // namespace kestrel
