// The step machine of the Reprint Options sheet, without its windows: fetch
// the selected job's ticket as soon as the link is free, build the options
// from it and the configuration text, and on OK store the reprint control
// file, then close. The sheet forwards the tick to Step() and OK, Cancel
// and the close box to Ok() and Close(), and acts on what they return.
//
// The busy count is held from queuing a request until it has ended, and
// given back when the sheet closes with the request still in flight: the
// request then runs to its end in the exchange (which outlives the sheet),
// and the polls go on meanwhile.
#pragma once

#include "tickets/ReprintOptions.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kestrel {

class CLinkContext;
class CTicketExchange;

// What the sheet shows of the job it reprints (from the selected job record).
struct SheetJob
{
    std::uint32_t number = 0;
    std::string name;
    std::string owner;
    std::int32_t count = 0;
};

class CDetailsSheetSteps
{
public:
    // The step states, by the values the sheet has always used.
    enum class State : std::uint16_t
    {
        kRequest = 256,     // fetch the ticket as soon as the link is free
        kAwaitTicket = 257, // the ticket fetch is in flight
        kLoad = 258,        // build the options from the ticket and the configuration
        kIdle = 3840,       // the operator works on the pages
        kSend = 512,        // store the reprint as soon as the link is free
        kAwaitSend = 513,   // the store is in flight
        kClosed = 768       // the sheet is gone; steps do nothing
    };

    // What a step asks of the sheet.
    enum class StepResult
    {
        kNothing,
        kLoaded,    // the options are in place: activate the pages again
        kNoTicket,  // the ticket is missing or unreadable: end with Cancel
        kSent,      // the reprint was stored: close the sheet
        kSendFailed // the store did not reach the server: tell the user
                    // ([ReprintOptions] 2), then close the sheet
    };

    enum class OkResult
    {
        kNotReady, // no selected job, or the ticket has not loaded yet:
                   // nothing happens (the sheet keeps OK disabled until then)
        kSending,  // the reprint goes out on a later step: disable OK
        kTooLong   // the options do not fit a reprint ([ReprintOptions] 1);
                   // nothing was sent and the operator may change them
    };

    // configuration: the server's configuration text (kept by the
    // administration engine; copied here, an absent one is empty).
    CDetailsSheetSteps(CLinkContext& link, CTicketExchange& exchange, std::string configuration);
    // Gives back a busy count still held.
    ~CDetailsSheetSteps();
    CDetailsSheetSteps(const CDetailsSheetSteps&) = delete;
    CDetailsSheetSteps& operator=(const CDetailsSheetSteps&) = delete;

    // The sheet was created: with a selected job the machine starts.
    void Start(std::optional<SheetJob> job);
    // One step, on every tick while the sheet is open.
    [[nodiscard]] StepResult Step();
    // OK: the pages have stored their open editors already.
    [[nodiscard]] OkResult Ok();
    // Cancel, the close box, or the sheet's window going away.
    void Close();

    [[nodiscard]] State CurrentState() const { return mState; }
    [[nodiscard]] const std::optional<SheetJob>& Job() const { return mJob; }
    [[nodiscard]] CReprintOptions& Options() { return mOptions; }
    [[nodiscard]] const CReprintOptions& Options() const { return mOptions; }
    [[nodiscard]] bool Loaded() const { return mLoaded; }
    // The reprint option string built on OK.
    [[nodiscard]] const std::string& ReprintString() const { return mReprint; }

private:
    void HoldBusy();
    void ReleaseBusy();

    CLinkContext& mLink;
    CTicketExchange& mExchange;
    std::string mConfiguration;
    std::optional<SheetJob> mJob;
    CReprintOptions mOptions;
    std::string mTicket;
    std::string mReprint;
    State mState = State::kIdle;
    bool mLoaded = false;
    bool mHoldingBusy = false;
};

} // namespace kestrel
