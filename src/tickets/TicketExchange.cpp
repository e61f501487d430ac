// The ticket fetch and the reprint store (see TicketExchange.h).
#include "tickets/TicketExchange.h"

#include "link/Protocol.h"
#include "tickets/ControlFileNamer.h"
#include "tickets/TicketOptionString.h"

namespace kestrel {

// Carries a ticket fetch and a reprint store as two separate requests on one session queue.
// RequestTicket gives the request pointers into this object; the caller polls FetchDone and then
// takes the text from TicketBody. For the reprint, SetOptions keeps the string that SendReprint
// later builds the control file from.
CTicketExchange::CTicketExchange(CSessionQueue& queue, CControlFileNamer& names)
    : mQueue(queue), mNames(names), mSend(queue)
{
}

CTicketExchange::~CTicketExchange()
{
    if (mFetchQueued && !FetchDone())
        mQueue.Session_Delete_All();
}

CTicketExchange::Start CTicketExchange::RequestTicket(std::uint32_t jobNumber)
{
    // Checked before anything is reset, because a running request still writes into the buffer
    // cleared below.
    if (mFetchQueued && !FetchDone())
        return Start::kBusy;
    mTicket.fill(0);
    mFetch.capacity = static_cast<std::uint32_t>(mTicket.size());
    mFetch.Prepare(kestrel::TicketPath(jobNumber), mTicket.data(), mFetchDone, mFetchResult);
    // Reset before queuing, since a reset afterwards could wipe out a result already reported
    // through these fields.
    mFetchDone = false;
    mFetchResult = khbReadSessionAllOK;
    mFetchQueued = true;
    if (mQueue.QueueRequest(mFetch.request) != QueueResult::kQueued) {
        // A refused request never reports its own end, so it is marked ended here to let the next
        // RequestTicket through.
        mFetchDone = true;
        mFetchResult = khbReadSessionQueueFull;
        return Start::kRefused;
    }
    return Start::kQueued;
}

bool CTicketExchange::FetchDone() const
{
    return RequestEnded(mFetchQueued, mFetchDone);
}

RequestOutcome CTicketExchange::FetchOutcome() const
{
    return OutcomeOf(mFetchQueued, mFetchDone, mFetchResult);
}

std::string CTicketExchange::TicketBody() const
{
    // Only a fetch that ended well delivered a ticket; an abandoned one may
    // have left part of a reply in the buffer.
    if (FetchOutcome() != RequestOutcome::kDelivered)
        return {};
    // Held to the buffer size: a received count of 5000 would give 4096.
    std::uint32_t n =
        mFetch.received < mTicket.size() ? mFetch.received : static_cast<std::uint32_t>(mTicket.size());
    return kestrel::TicketBody(std::string_view(reinterpret_cast<const char*>(mTicket.data()), n));
}

CTicketExchange::Options CTicketExchange::SetOptions(std::string_view options)
{
    // Either refusal leaves mOptions as it was, so a later SendReprint would use the earlier
    // string.
    if (options.size() > kMaxReprintOptions)
        return Options::kTooLong;
    if (!ReprintOptionsReadable(options))
        return Options::kUnreadable;
    mOptions = std::string(options);
    return Options::kAccepted;
}

CTicketExchange::Start CTicketExchange::SendReprint(std::uint32_t jobNumber)
{
    if (mSend.InFlight())
        return Start::kBusy;
    std::optional<std::string> content = ReprintContent(jobNumber, mOptions);
    if (!content)
        return Start::kTooLong;
    // The name is made only once the content is known to fit.
    if (mSend.Store(mNames.MakeControlFileName(), *content) != QueueResult::kQueued)
        return Start::kRefused;
    return Start::kQueued;
}

} // namespace kestrel
