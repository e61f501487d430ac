// The copier status poll and the job list poll (see Polls.h).
#include "link/Polls.h"

#include "base/CatalogEntries.h"
#include "base/DiagnosticLog.h"
#include "base/Prompts.h"
#include "link/LinkContext.h"

#include <cstring>

namespace kestrel {

CStatusPoll::CStatusPoll(CLinkContext& link) : mLink(link)
{
    mReceiveOp.kind = kDatagramReceive;
    mSendOp.kind = kDatagramSend;
}

void CStatusPoll::Reset()
{
    mState = State::Idle;
    mServer = ServerState::Silent;
    mWaitCount = 0;
    mTimeouts = 0;
    mReplyArrived = false;
}

void CStatusPoll::FetchCopierStatus(int /*activePage*/)
{
    if (mState == State::Outstanding) {
        if (mReplyArrived) {
            // The pump does not report a datagram's size; the buffer was
            // cleared, so a short reply states what it holds.
            const std::uint32_t length = proto::StatusReplyLength(mReply.data(), mReply.size());
            const bool parsed = mRecord && mRecord->Parse(mReply.data(), length);
            mState = State::Idle;
            mTimeouts = 0;
            if (parsed) {
                mServer = ServerState::Answering;
            } else {
                mServer = ServerState::Silent;
                // Last: the message dialog runs a message loop.
                if (Prompts* prompts = mLink.GetPrompts())
                    prompts->ShowMessage(mLink.Text(kErrStatusUnreadable));
            }
            return;
        }
        if (++mWaitCount < kWaitSteps)
            return;
        TimeOut();
        return;
    }

    if (!mLink.IsConnected() || mLink.IsBusy())
        return;
    mLink.Log().LogLine("Fetch Copier Status");
    // A reply shorter than its length field must not be read with the
    // bytes of an earlier one.
    mReply.fill(0);
    mReplyArrived = false;
    mReplyLength = static_cast<std::uint32_t>(mReply.size());
    mReceiveOp.kind = kDatagramReceive;
    mReceiveOp.receiveBuffer = mReply.data();
    mReceiveOp.receiveLength = &mReplyLength;
    mReceiveOp.done = &mReplyArrived;
    proto::EncodeStatusRequest(mRequest.data(), mLink.Text(kMiscStatusRequestName));
    mRequestLength = static_cast<std::uint32_t>(mRequest.size());
    mRequestSent = false;
    mSendOp.kind = kDatagramSend;
    mSendOp.sendData = mRequest.data();
    mSendOp.sendLength = &mRequestLength;
    mSendOp.done = &mRequestSent;
    // The receive goes first, so it is armed before the request leaves. A
    // refused entry is given up by the wait count like a lost reply.
    (void)mLink.Queue().QueueDatagram(mReceiveOp);
    (void)mLink.Queue().QueueDatagram(mSendOp);
    mWaitCount = 0;
    mState = State::Outstanding;
}

void CStatusPoll::TimeOut()
{
    mWaitCount = 0;
    mLink.Queue().Session_Delete_All();
    mLink.Queue().ResetQueues();
    mLink.Pump().CancelAllTransfers();
    mState = State::Idle;
    mLink.JobListPoll().Drop();
    if (++mTimeouts > kSilentAfter) {
        mTimeouts = 0;
        const bool wasAnswering = mServer == ServerState::Answering;
        mServer = ServerState::Silent;
        if (wasAnswering)
            if (Prompts* prompts = mLink.GetPrompts())
                prompts->ShowMessage(mLink.Text(kAppMsgNoServer));
    }
}

CJobListPoll::CJobListPoll(CLinkContext& link)
    : mLink(link), mBuffer(std::make_unique<unsigned char[]>(kBufferSize))
{
}

void CJobListPoll::Drop()
{
    mState = State::Idle;
}

void CJobListPoll::FetchJobList(int activePage)
{
    if (mState == State::Outstanding) {
        // No time limit of its own: the status poll's time-out drops it.
        if (!mReplyArrived)
            return;
        mState = State::Idle;
        if (mSink)
            mSink->JobListArrived(mBuffer.get(), mSession.received, activePage);
        return;
    }

    if (!mRecord || !mLink.IsConnected() || mLink.IsBusy())
        return;
    if (activePage != 0 && activePage != 1)
        return;
    const std::uint32_t generation = mRecord->JobListGeneration();
    if (static_cast<std::int32_t>(generation) == mRecord->FetchedJobListGeneration())
        return;
    mRecord->SetFetchedJobListGeneration(static_cast<std::int32_t>(generation));

    mReplyArrived = false;
    mResult = khbReadSessionAllOK;
    mSession.capacity = kBufferSize;
    std::memset(mBuffer.get(), 0, kBufferSize);
    mSession.Prepare(mLink.Text(kMiscJobListPath), mBuffer.get(), mReplyArrived, mResult);

    mLink.Log().LogLine("Fetch Job List");
    if (mLink.Queue().QueueRequest(mSession.request) != QueueResult::kQueued) {
        // Not queued: try again at the next step.
        mRecord->SetFetchedJobListGeneration(-1);
        return;
    }
    mState = State::Outstanding;
}

} // namespace kestrel
