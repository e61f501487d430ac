// Everything the application object holds for the server link: the socket
// pump, the session queue, the link state, the two polls, the administration
// busy count and the two registries of live transfers. CViewerApp owns one
// and hands it down by reference; nothing here is global.
#pragma once

#include "link/Polls.h"
#include "link/SessionQueue.h"
#include "link/SocketPump.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

class Clock;
class CFetchTransfer;
class CMessageCatalog;
class CSendTransfer;
class DiagnosticLog;
class Prompts;
struct CatalogEntry;

// Whether the console has a server: both sockets open to it.
enum class LinkState
{
    Disconnected,
    Connected
};

class CLinkContext
{
public:
    static constexpr std::size_t kRegistrySlots = 256;

    CLinkContext(const Clock& clock, DiagnosticLog& log);
    CLinkContext(const CLinkContext&) = delete;
    CLinkContext& operator=(const CLinkContext&) = delete;

    // Where transfers and polls show their wait windows, cursor and
    // messages; null: nothing is shown.
    void SetPrompts(Prompts* prompts) { mPrompts = prompts; }
    [[nodiscard]] Prompts* GetPrompts() const { return mPrompts; }
    // Source of the link's message texts; null: the empty text.
    void SetCatalog(const CMessageCatalog* catalog) { mCatalog = catalog; }
    [[nodiscard]] const CMessageCatalog* Catalog() const { return mCatalog; }
    // A catalog text, the empty text when absent or without a catalog.
    [[nodiscard]] std::string Text(const CatalogEntry& entry) const;

    CSocketPump& Pump() { return mPump; }
    const CSocketPump& Pump() const { return mPump; }
    CSessionQueue& Queue() { return mQueue; }
    const CSessionQueue& Queue() const { return mQueue; }
    const Clock& GetClock() const { return mClock; }
    DiagnosticLog& Log() { return mLog; }

    // The link state; only the connect operation (and start-up) sets it.
    void SetConnected(bool connected) { mState = connected ? LinkState::Connected : LinkState::Disconnected; }
    [[nodiscard]] bool IsConnected() const { return mState == LinkState::Connected; }
    [[nodiscard]] LinkState State() const { return mState; }

    // The two polls, stepped once a second by the tick.
    CStatusPoll& StatusPoll() { return mStatusPoll; }
    const CStatusPoll& StatusPoll() const { return mStatusPoll; }
    CJobListPoll& JobListPoll() { return mJobListPoll; }
    const CJobListPoll& JobListPoll() const { return mJobListPoll; }
    [[nodiscard]] bool ServerAnswering() const { return mStatusPoll.ServerAnswering(); }

    // The administration busy count: outstanding administration and ticket
    // work; while it is above 0 the polls start nothing new.
    // Raises it; returns whether it is now above 1.
    bool RaiseBusy() { return ++mBusyCount > 1; }
    // Lowers it when above 0; returns the new value.
    std::int32_t LowerBusy()
    {
        if (mBusyCount > 0)
            --mBusyCount;
        return mBusyCount;
    }
    [[nodiscard]] bool IsBusy() const { return mBusyCount > 0; }
    [[nodiscard]] std::int32_t BusyCount() const { return mBusyCount; }
    void ClearBusy() { mBusyCount = 0; }

    // Neither a status exchange nor a job list fetch is outstanding.
    [[nodiscard]] bool LinkFree() const { return !mStatusPoll.Outstanding() && !mJobListPoll.Outstanding(); }

    // The registries of live transfers: the first free of 256 slots. When all
    // are taken the transfer goes on an overflow list that is polled after the
    // slots, so no transfer is ever left unpolled. Removing an absent object
    // does nothing.
    void RegisterFetch(CFetchTransfer* t);
    void UnregisterFetch(CFetchTransfer* t);
    void RegisterSend(CSendTransfer* t);
    void UnregisterSend(CSendTransfer* t);
    [[nodiscard]] std::size_t RegisteredFetchCount() const;
    [[nodiscard]] std::size_t RegisteredSendCount() const;
    [[nodiscard]] std::size_t OverflowCount() const;

    // One walk over both registries: slot order, within a slot the fetch
    // transfer before the send transfer, then the overflow lists. A transfer
    // that leaves during the walk is not touched again.
    void PollTransfers();

    // The socket pump, then the session queue step (the tick calls it after
    // the frame step).
    void StepLink();

private:
    const Clock& mClock;
    DiagnosticLog& mLog;
    CSocketPump mPump;
    CSessionQueue mQueue;
    CStatusPoll mStatusPoll;
    CJobListPoll mJobListPoll;
    LinkState mState = LinkState::Disconnected;
    Prompts* mPrompts = nullptr;
    const CMessageCatalog* mCatalog = nullptr;
    std::size_t mLiveTransfers = 0; // registered transfers: the tick walks nothing while 0
    std::int32_t mBusyCount = 0;
    std::array<CFetchTransfer*, kRegistrySlots> mFetches{};
    std::array<CSendTransfer*, kRegistrySlots> mSends{};
    std::vector<CFetchTransfer*> mFetchOverflow;
    std::vector<CSendTransfer*> mSendOverflow;
    int mWalkDepth = 0; // overflow lists are compacted only outside a walk
};

} // namespace kestrel
