// Store requests of control files (see ControlFileStore.h).
#include "tickets/ControlFileStore.h"

#include "link/Protocol.h"

namespace kestrel {

namespace {

bool InRequestRing(const CSessionQueue& queue, const SessionRequest& request)
{
    const CRing<SessionRequest>& ring = queue.RequestRing();
    for (std::uint16_t i = 0; i < ring.Size(); ++i)
        if (ring.At(i) == &request)
            return true;
    return false;
}

} // namespace

bool RequestEnded(const CSessionQueue& queue, const SessionRequest& request, bool queued, bool done)
{
    if (!queued)
        return false;
    // A request leaves the ring only after its flag is set, or when the
    // queue is abandoned; then it never ends by itself.
    return done || !InRequestRing(queue, request);
}

RequestOutcome OutcomeOf(const CSessionQueue& queue, const SessionRequest& request, bool queued, bool done,
                         std::uint16_t result)
{
    if (!queued)
        return RequestOutcome::kIdle;
    if (done) {
        if (result == khbReadSessionAbandoned)
            return RequestOutcome::kAbandoned;
        return result == khbReadSessionAllOK ? RequestOutcome::kDelivered : RequestOutcome::kFailed;
    }
    return InRequestRing(queue, request) ? RequestOutcome::kInFlight : RequestOutcome::kAbandoned;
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
    proto::RequestHeader h;
    h.operation = proto::kOpStoreFile;
    h.path = std::string(path);
    h.length = static_cast<std::uint32_t>(content.size());
    mBuffer.assign(proto::kRequestHeaderSize + content.size(), 0);
    h.Encode(mBuffer.data());
    std::copy(content.begin(), content.end(), mBuffer.begin() + proto::kRequestHeaderSize);
    mRequestLength = static_cast<std::uint32_t>(mBuffer.size());
    mPath = std::string(path);

    mRequest = SessionRequest{};
    mRequest.state = kRequestQueued;
    mRequest.kind = kSessionStore;
    mRequest.data = mBuffer.data();
    mRequest.requestLength = &mRequestLength;
    mRequest.sendFlag = 1;
    mRequest.done = &mDone;
    mRequest.result = &mResult;
    mDone = false;
    mResult = khbReadSessionAllOK;
    mQueued = true;
    QueueResult r = mQueue.QueueRequest(mRequest);
    if (r != QueueResult::kQueued) {
        mDone = true;
        mResult = khbReadSessionQueueFull;
    }
    return r;
}

bool CControlFileStore::Ended() const
{
    return RequestEnded(mQueue, mRequest, mQueued, mDone);
}

RequestOutcome CControlFileStore::Outcome() const
{
    return OutcomeOf(mQueue, mRequest, mQueued, mDone, mResult);
}

std::string_view CControlFileStore::Content() const
{
    if (mBuffer.size() < proto::kRequestHeaderSize)
        return {};
    return std::string_view(reinterpret_cast<const char*>(mBuffer.data()) + proto::kRequestHeaderSize,
                            mBuffer.size() - proto::kRequestHeaderSize);
}

} // namespace kestrel
