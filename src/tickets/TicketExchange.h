// The two transfers of the reprint sheet: the fetch of a job's ticket file
// and the store of its reprint control file, both queued straight on the
// session queue with buffers of their own. The application owns one
// exchange for its whole run, so a request that is still in flight when the
// sheet closes keeps valid buffers until it ends by itself.
//
// The caller (the sheet) raises the busy count when it queues a request and
// lowers it when the request has ended, or when it stops waiting (the sheet
// closed): the request then runs to its end in the queue on its own, and the
// exchange refuses a new request of that kind until it has. An abandoned
// request (Session_Delete_All) counts as ended.
#pragma once

#include "link/FetchSession.h"
#include "tickets/ControlFileStore.h"
#include "tickets/ControlFiles.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel {

class CControlFileNamer;
class CSessionQueue;

class CTicketExchange
{
public:
    CTicketExchange(CSessionQueue& queue, CControlFileNamer& names);
    // An unfinished request still points into this object: the queue is
    // abandoned.
    ~CTicketExchange();
    CTicketExchange(const CTicketExchange&) = delete;
    CTicketExchange& operator=(const CTicketExchange&) = delete;

    enum class Start
    {
        kQueued,
        kBusy,    // the previous request of this kind has not ended: try again later
        kRefused, // the queue refused it; the request counts as ended (failed)
        kTooLong  // the reprint would not fit a control file; nothing was queued
    };

    // Clears the ticket buffer and queues a fetch of the job's ticket file
    // offering 4096 bytes.
    [[nodiscard]] Start RequestTicket(std::uint32_t jobNumber);
    // The fetch has ended, whatever its result (also when abandoned).
    [[nodiscard]] bool FetchDone() const;
    [[nodiscard]] RequestOutcome FetchOutcome() const;
    [[nodiscard]] std::uint16_t FetchResult() const { return mFetchResult; }
    [[nodiscard]] std::uint32_t ReceivedLength() const { return mFetch.received; }
    // The option text of the fetched ticket (TicketBody); empty while the
    // fetch runs, and after one that brought nothing.
    [[nodiscard]] std::string TicketBody() const;

    enum class Options
    {
        kAccepted,
        kTooLong,   // more than 4095 characters: not taken, never cut
        kUnreadable // the server could not read it (a token longer than 127
                    // characters, or only empty values): not taken
    };
    // Takes the reprint option string to send next.
    [[nodiscard]] Options SetOptions(std::string_view options);
    [[nodiscard]] const std::string& OptionsText() const { return mOptions; }

    // Queues the reprint control file of the job with the options text
    // under a new control file name.
    [[nodiscard]] Start SendReprint(std::uint32_t jobNumber);
    [[nodiscard]] bool SendDone() const { return mSend.Ended(); }
    [[nodiscard]] RequestOutcome SendOutcome() const { return mSend.Outcome(); }
    [[nodiscard]] std::uint16_t SendResult() const { return mSend.Result(); }
    // The control file last queued (path and content), for inspection.
    [[nodiscard]] const CControlFileStore& SendRequest() const { return mSend; }

private:
    CSessionQueue& mQueue;
    CControlFileNamer& mNames;

    // The fetch.
    std::array<unsigned char, kTicketBufferSize> mTicket{};
    FetchSession mFetch;
    bool mFetchQueued = false;
    bool mFetchDone = false;
    std::uint16_t mFetchResult = 0;

    // The store.
    std::string mOptions;
    CControlFileStore mSend;
};

} // namespace kestrel
