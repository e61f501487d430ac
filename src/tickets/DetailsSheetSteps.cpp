// The Reprint Options sheet's steps (see DetailsSheetSteps.h).
#include "tickets/DetailsSheetSteps.h"

#include "base/DiagnosticLog.h"
#include "link/LinkContext.h"
#include "tickets/TicketExchange.h"

namespace kestrel {

// Carries a reprint from ticket fetch to stored control file as a state machine that moves at most
// one state per Step call. Start supplies the job, Step fetches the ticket and loads the options,
// and the machine then rests in kIdle until Ok hands the option string to the exchange and lets
// Step send it. Both requests share one pattern: wait for a free link, raise the busy count,
// queue, poll, lower the count.
CDetailsSheetSteps::CDetailsSheetSteps(CLinkContext& link, CTicketExchange& exchange,
                                       std::string configuration)
    : mLink(link), mExchange(exchange), mConfiguration(std::move(configuration))
{
}

CDetailsSheetSteps::~CDetailsSheetSteps()
{
    ReleaseBusy();
}

void CDetailsSheetSteps::HoldBusy()
{
    // The flag limits this object to one raise at a time and pairs it with one lower, so Close
    // followed by the destructor lowers the count only once.
    if (!mHoldingBusy) {
        (void)mLink.RaiseBusy();
        mHoldingBusy = true;
    }
}

void CDetailsSheetSteps::ReleaseBusy()
{
    if (mHoldingBusy) {
        (void)mLink.LowerBusy();
        mHoldingBusy = false;
    }
}

void CDetailsSheetSteps::Start(std::optional<SheetJob> job)
{
    mJob = std::move(job);
    // Without a job the state stays kIdle, so Step never reaches the states that dereference mJob.
    if (mJob)
        mState = State::kRequest;
}

CDetailsSheetSteps::StepResult CDetailsSheetSteps::Step()
{
    switch (mState) {
    case State::kRequest: {
        if (!mLink.LinkFree())
            return StepResult::kNothing;
        HoldBusy();
        CTicketExchange::Start started = mExchange.RequestTicket(mJob->number);
        if (started == CTicketExchange::Start::kBusy) {
            // A sheet closed before this one left its fetch running: wait
            // for it without holding up the polls.
            ReleaseBusy();
            return StepResult::kNothing;
        }
        mLink.Log().LogLine("Requesting JTK");
        mState = State::kAwaitTicket;
        return StepResult::kNothing;
    }
    case State::kAwaitTicket:
        if (!mExchange.FetchDone())
            return StepResult::kNothing;
        // Kept in a member because loading happens on the next step, after the busy count has been
        // given back.
        mTicket = mExchange.TicketBody();
        ReleaseBusy();
        mState = State::kLoad;
        return StepResult::kNothing;
    case State::kLoad:
        // Set before loading, so a failed load is not repeated on the next tick; mLoaded then
        // stays false and Ok refuses.
        mState = State::kIdle;
        if (!mOptions.Load(mConfiguration, mTicket))
            return StepResult::kNoTicket;
        mLoaded = true;
        return StepResult::kLoaded;
    case State::kSend: {
        if (!mLink.LinkFree())
            return StepResult::kNothing;
        HoldBusy();
        CTicketExchange::Start started = mExchange.SendReprint(mJob->number);
        // The state is still kSend, so the next tick tries again without another Ok.
        if (started == CTicketExchange::Start::kBusy) {
            ReleaseBusy();
            return StepResult::kNothing;
        }
        mLink.Log().LogLine("Sending Job Reprint");
        mState = State::kAwaitSend;
        return StepResult::kNothing;
    }
    case State::kAwaitSend:
        if (!mExchange.SendDone())
            return StepResult::kNothing;
        ReleaseBusy();
        mState = State::kIdle;
        return mExchange.SendOutcome() == RequestOutcome::kDelivered ? StepResult::kSent
                                                                     : StepResult::kSendFailed;
    case State::kIdle:
    case State::kClosed:
        return StepResult::kNothing;
    }
    return StepResult::kNothing;
}

CDetailsSheetSteps::OkResult CDetailsSheetSteps::Ok()
{
    // Requiring kIdle also turns away a second OK while a send is pending or in flight, before it
    // could replace the options.
    if (!mJob || !mLoaded || mState != State::kIdle)
        return OkResult::kNotReady;
    mReprint = mOptions.ReprintOptionString();
    // A refusal leaves the state at kIdle, so Ok can be called again after an edit.
    if (mExchange.SetOptions(mReprint) != CTicketExchange::Options::kAccepted)
        return OkResult::kTooLong;
    mState = State::kSend;
    return OkResult::kSending;
}

void CDetailsSheetSteps::Close()
{
    ReleaseBusy();
    mState = State::kClosed;
}

} // namespace kestrel
