// The link context (see LinkContext.h).
#include "link/LinkContext.h"

#include "base/CatalogEntries.h"
#include "link/Transfers.h"

#include <algorithm>

namespace kestrel {

// Keeps the registries of fetch and send transfers, polls them, and steps the sockets and the
// session queue. A transfer takes the first free slot or joins the overflow list, and
// mLiveTransfers counts both, so PollTransfers can return at once when there are none. A poll may
// add or remove transfers in the middle of the walk, so overflow removals then leave null entries,
// which are cleared when the outermost walk ends.
CLinkContext::CLinkContext(const Clock& clock, DiagnosticLog& log)
    : mClock(clock), mLog(log), mPump(clock), mQueue(mPump, log), mStatusPoll(*this), mJobListPoll(*this)
{
    mPump.ResetLink();
    mQueue.ResetQueues();
}

std::string CLinkContext::Text(const CatalogEntry& entry) const
{
    return mCatalog ? CatalogText(*mCatalog, entry) : std::string();
}

namespace {

// Both return whether the registry changed.
template <typename T, std::size_t N> bool Register(std::array<T*, N>& slots, std::vector<T*>& overflow, T* t)
{
    if (!t)
        return false;
    for (T*& s : slots) {
        if (!s) {
            s = t;
            return true;
        }
    }
    // All slots taken: the overflow list keeps the transfer polled.
    overflow.push_back(t);
    return true;
}

template <typename T, std::size_t N>
bool Unregister(std::array<T*, N>& slots, std::vector<T*>& overflow, T* t, bool walking)
{
    if (!t)
        return false;
    for (T*& s : slots) {
        if (s == t) {
            // Clearing is fine even during a walk: slots never shift, and the walk skips null.
            s = nullptr;
            return true;
        }
    }
    auto it = std::find(overflow.begin(), overflow.end(), t);
    if (it == overflow.end())
        return false;
    // Erasing during a walk would shift the entries under its index: if the poll of entry 2
    // removed entry 1, entry 3 would move to place 2 and be skipped.
    if (walking)
        *it = nullptr; // compacted when the walk ends
    else
        overflow.erase(it);
    return true;
}

// Counts entries rather than taking size(), since slots may be free and overflow entries may be
// null during a walk.
template <typename T> std::size_t Live(const T& list)
{
    return static_cast<std::size_t>(
        std::count_if(list.begin(), list.end(), [](auto* p) { return p != nullptr; }));
}

} // namespace

void CLinkContext::RegisterFetch(CFetchTransfer* t)
{
    if (Register(mFetches, mFetchOverflow, t))
        ++mLiveTransfers;
}

void CLinkContext::UnregisterFetch(CFetchTransfer* t)
{
    // The count drops only when something was removed, so a second call for the same transfer
    // cannot take it below 0.
    if (Unregister(mFetches, mFetchOverflow, t, mWalkDepth > 0))
        --mLiveTransfers;
}

void CLinkContext::RegisterSend(CSendTransfer* t)
{
    if (Register(mSends, mSendOverflow, t))
        ++mLiveTransfers;
}

void CLinkContext::UnregisterSend(CSendTransfer* t)
{
    if (Unregister(mSends, mSendOverflow, t, mWalkDepth > 0))
        --mLiveTransfers;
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
    if (mLiveTransfers == 0)
        return;
    ++mWalkDepth;
    // Each slot is read afresh, so a transfer that a poll deletes (or one a
    // modal dialog creates) is seen as it is now.
    for (std::size_t i = 0; i < kRegistrySlots; ++i) {
        if (CFetchTransfer* f = mFetches[i])
            f->Poll();
        if (CSendTransfer* s = mSends[i])
            s->Poll();
    }
    // Both sizes are read anew at each step and entries are reached by index, because a poll that
    // registers a transfer may grow a list and move its storage.
    for (std::size_t i = 0; i < std::max(mFetchOverflow.size(), mSendOverflow.size()); ++i) {
        if (i < mFetchOverflow.size())
            if (CFetchTransfer* f = mFetchOverflow[i])
                f->Poll();
        if (i < mSendOverflow.size())
            if (CSendTransfer* s = mSendOverflow[i])
                s->Poll();
    }
    // A poll that runs a message loop can lead to a nested walk; only at depth 0 is no index into
    // the lists still in use.
    if (--mWalkDepth == 0) {
        std::erase(mFetchOverflow, nullptr);
        std::erase(mSendOverflow, nullptr);
    }
}

void CLinkContext::StepLink()
{
    // An idle link (the console's usual state between polls) costs nothing.
    if (!mPump.AnyPending() && mQueue.Idle())
        return;
    mPump.PumpSockets();
    mQueue.StepSessions();
}

} // namespace kestrel
