// The link context (see LinkContext.h).
#include "link/LinkContext.h"

#include "link/Transfers.h"

#include <algorithm>

namespace kestrel {

CLinkContext::CLinkContext(const Clock& clock, DiagnosticLog& log)
    : mClock(clock), mLog(log), mPump(clock), mQueue(mPump, log)
{
    mPump.ResetLink();
    mQueue.ResetQueues();
}

namespace {

template <typename T, std::size_t N> void Register(std::array<T*, N>& slots, std::vector<T*>& overflow, T* t)
{
    if (!t)
        return;
    for (T*& s : slots) {
        if (!s) {
            s = t;
            return;
        }
    }
    // All slots taken: the overflow list keeps the transfer polled.
    overflow.push_back(t);
}

template <typename T, std::size_t N>
void Unregister(std::array<T*, N>& slots, std::vector<T*>& overflow, T* t, bool walking)
{
    if (!t)
        return;
    for (T*& s : slots) {
        if (s == t) {
            s = nullptr;
            return;
        }
    }
    auto it = std::find(overflow.begin(), overflow.end(), t);
    if (it == overflow.end())
        return;
    if (walking)
        *it = nullptr; // compacted when the walk ends
    else
        overflow.erase(it);
}

template <typename T> std::size_t Live(const T& list)
{
    return static_cast<std::size_t>(
        std::count_if(list.begin(), list.end(), [](auto* p) { return p != nullptr; }));
}

} // namespace

void CLinkContext::RegisterFetch(CFetchTransfer* t)
{
    Register(mFetches, mFetchOverflow, t);
}

void CLinkContext::UnregisterFetch(CFetchTransfer* t)
{
    Unregister(mFetches, mFetchOverflow, t, mWalkDepth > 0);
}

void CLinkContext::RegisterSend(CSendTransfer* t)
{
    Register(mSends, mSendOverflow, t);
}

void CLinkContext::UnregisterSend(CSendTransfer* t)
{
    Unregister(mSends, mSendOverflow, t, mWalkDepth > 0);
}

std::size_t CLinkContext::RegisteredFetchCount() const
{
    return Live(mFetches) + Live(mFetchOverflow);
}

std::size_t CLinkContext::RegisteredSendCount() const
{
    return Live(mSends) + Live(mSendOverflow);
}

std::size_t CLinkContext::OverflowCount() const
{
    return Live(mFetchOverflow) + Live(mSendOverflow);
}

void CLinkContext::PollTransfers()
{
    ++mWalkDepth;
    // Each slot is read afresh, so a transfer that a poll deletes (or one a
    // modal dialog creates) is seen as it is now.
    for (std::size_t i = 0; i < kRegistrySlots; ++i) {
        if (CFetchTransfer* f = mFetches[i])
            f->Poll();
        if (CSendTransfer* s = mSends[i])
            s->Poll();
    }
    for (std::size_t i = 0; i < std::max(mFetchOverflow.size(), mSendOverflow.size()); ++i) {
        if (i < mFetchOverflow.size())
            if (CFetchTransfer* f = mFetchOverflow[i])
                f->Poll();
        if (i < mSendOverflow.size())
            if (CSendTransfer* s = mSendOverflow[i])
                s->Poll();
    }
    if (--mWalkDepth == 0) {
        std::erase(mFetchOverflow, nullptr);
        std::erase(mSendOverflow, nullptr);
    }
}

void CLinkContext::StepLink()
{
    mPump.PumpSockets();
    mQueue.StepSessions();
}

} // namespace kestrel
