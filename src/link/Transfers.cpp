// The fetch and send transfers (see Transfers.h).
#include "link/Transfers.h"

#include "base/CatalogEntries.h"
#include "base/Clock.h"
#include "base/DialogIds.h"
#include "link/LinkContext.h"
#include "link/Protocol.h"

#include <cstring>
#include <new>
#include <string.h> // explicit_bzero

namespace kestrel {

namespace {

bool TimeLimitRanOut(const Clock& clock, std::uint32_t start, std::uint32_t limitMs)
{
    return limitMs != 0 && TickExpired(start, clock.TickCount(), limitMs);
}

} // namespace

// ---------------------------------------------------------------------------
// CFetchTransfer

CFetchTransfer::CFetchTransfer(CLinkContext& link, std::uint32_t bufferSize) : mLink(link)
{
    mLink.RegisterFetch(this);
    mBuffer.reset(new (std::nothrow) unsigned char[bufferSize == 0 ? 1 : bufferSize]());
    mSession.capacity = mBuffer ? bufferSize : 0;
    mBufferSize = mSession.capacity;
}

CFetchTransfer::~CFetchTransfer()
{
    mLink.UnregisterFetch(this);
    if (mBusy && !mDone) {
        // The queue still points into this object: abandon it all.
        mLink.Queue().Session_Delete_All();
        mLink.ClearBusy();
    }
    // A fetched configuration file holds the passwords: nothing of it stays
    // behind in freed memory.
    if (mBuffer)
        explicit_bzero(mBuffer.get(), mBufferSize);
}

void CFetchTransfer::Fetch(std::uint32_t timeLimitMs, std::string_view path)
{
    if (mBusy || !mLink.IsConnected())
        return;
    mResult = khbReadSessionAllOK;
    mDone = false;
    mBusy = 1;
    // A transfer used again offers only the room the earlier fetch left.
    mSession.Prepare(path, mBuffer.get(), mDone, mResult);

    mStartTime = mLink.GetClock().TickCount();
    mTimeLimit = timeLimitMs;
    if (mLink.Queue().QueueRequest(mSession.request) != QueueResult::kQueued) {
        // Never queued, so it can never complete: end it at once.
        mResult = khbReadSessionQueueFull;
        mDone = true;
    }
}

void CFetchTransfer::Poll()
{
    if (!mBusy)
        return;
    if (mDone) {
        // Every ended session clears busy, whatever its result, so that a
        // failed fetch does not look in flight for ever.
        mBusy = 0;
        return;
    }
    if (TimeLimitRanOut(mLink.GetClock(), mStartTime, mTimeLimit)) {
        mLink.Queue().Session_Delete_All();
        mLink.ClearBusy();
        mDone = true;
        mBusy = 0;
        mResult = khbReadSessionTimeOut;
    }
}

// ---------------------------------------------------------------------------
// CSendTransfer

CSendTransfer::CSendTransfer(CLinkContext& link) : mLink(link)
{
    mLink.RegisterSend(this);
}

CSendTransfer::~CSendTransfer()
{
    mLink.UnregisterSend(this);
    if (mBusy && !mDone) {
        mLink.Queue().Session_Delete_All();
        mLink.ClearBusy();
    }
    EndUiEffects();
    // A configuration file sent holds the passwords.
    if (!mSession.bytes.empty())
        explicit_bzero(mSession.bytes.data(), mSession.bytes.size());
}

void CSendTransfer::EndUiEffects()
{
    Prompts* ui = mLink.GetPrompts();
    if (mWaitWindow) {
        if (ui)
            ui->CloseWaitWindow(mWaitWindow);
        mWaitWindow = nullptr;
    }
    if (mCursorShown) {
        if (ui)
            ui->SetWaitCursor(false);
        mCursorShown = false;
    }
}

void CSendTransfer::Send(bool withWaitCursor, std::string_view text, std::uint32_t timeLimitMs,
                         std::string_view path)
{
    if (mBusy || !mLink.IsConnected())
        return;
    Prompts* ui = mLink.GetPrompts();
    if (ui) {
        if (withWaitCursor && !mCursorShown) {
            ui->SetWaitCursor(true);
            mCursorShown = true;
        }
        if (!mWaitWindow)
            mWaitWindow = ui->ShowWaitWindow(kIdWaitSendingDialog);
    }
    mDone = false;
    mSendError = khbReadSessionAllOK;
    mBusy = 1;

    // The text ends at its first zero byte; one zero byte travels after it.
    mSession.Prepare(path, text.substr(0, text.find('\0')), true, mDone, mSendError);

    mStartTime = mLink.GetClock().TickCount();
    mTimeLimit = timeLimitMs;
    if (mLink.Queue().QueueRequest(mSession.request) != QueueResult::kQueued) {
        mSendError = khbReadSessionQueueFull;
        mDone = true;
    }
}

void CSendTransfer::Poll()
{
    if (!mBusy)
        return;
    if (mDone) {
        mBusy = 0;
        EndUiEffects();
        return;
    }
    if (TimeLimitRanOut(mLink.GetClock(), mStartTime, mTimeLimit)) {
        EndUiEffects();
        mLink.Queue().Session_Delete_All();
        mLink.ClearBusy();
        mDone = true;
        mBusy = 0;
        mSendError = khbReadSessionTimeOut;
        // Last: the modal dialog runs a message loop, and nothing of this
        // object is touched after it returns.
        if (Prompts* ui = mLink.GetPrompts()) {
            (void)ui->ShowError(mLink.Text(kErrSendTimedOut));
        }
    }
}

} // namespace kestrel
