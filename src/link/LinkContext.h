// Everything the application object holds for the server link: the socket
// pump, the session queue, the link and poll flags, the administration busy
// count and the two registries of live transfers. CViewerApp owns one and
// hands it down by reference; nothing here is global.
#pragma once

#include "link/SessionQueue.h"
#include "link/SocketPump.h"
#include "link/TransferUi.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kestrel {

class Clock;
class CFetchTransfer;
class CMessageCatalog;
class CSendTransfer;
class DiagnosticLog;

class CLinkContext
{
public:
    static constexpr std::size_t kRegistrySlots = 256;

    CLinkContext(const Clock& clock, DiagnosticLog& log);
    CLinkContext(const CLinkContext&) = delete;
    CLinkContext& operator=(const CLinkContext&) = delete;

    // Where send transfers show their wait window, cursor and error dialog;
    // null: nothing is shown.
    void SetTransferUi(ITransferUi* ui) { mUi = ui; }
    [[nodiscard]] ITransferUi* TransferUi() const { return mUi; }
    // Source of the send transfer's time-out text; null: the empty text.
    void SetCatalog(const CMessageCatalog* catalog) { mCatalog = catalog; }
    [[nodiscard]] const CMessageCatalog* Catalog() const { return mCatalog; }

    CSocketPump& Pump() { return mPump; }
    CSessionQueue& Queue() { return mQueue; }
    const Clock& GetClock() const { return mClock; }
    DiagnosticLog& Log() { return mLog; }

    // Link and poll flags, false at start.
    bool connected = false;       // both sockets are open to a server
    bool serverAnswering = false; // the last status exchange succeeded
    bool statusExchangeBusy = false;
    bool statusReplyArrived = false;
    bool jobListFetchBusy = false;
    bool jobListReplyArrived = false;
    std::int32_t statusTimeouts = 0;   // status exchanges in a row that went unanswered
    std::uint16_t statusWaitCount = 0; // once-a-second steps spent waiting for a reply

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
    [[nodiscard]] bool LinkFree() const { return !statusExchangeBusy && !jobListFetchBusy; }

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
    ITransferUi* mUi = nullptr;
    const CMessageCatalog* mCatalog = nullptr;
    std::int32_t mBusyCount = 0;
    std::array<CFetchTransfer*, kRegistrySlots> mFetches{};
    std::array<CSendTransfer*, kRegistrySlots> mSends{};
    std::vector<CFetchTransfer*> mFetchOverflow;
    std::vector<CSendTransfer*> mSendOverflow;
    int mWalkDepth = 0; // overflow lists are compacted only outside a walk
};

} // namespace kestrel
