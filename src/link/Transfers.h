// The two ready-made transfer objects: CFetchTransfer reads one server file
// into its own buffer, CSendTransfer stores a text as a server file and shows
// a wait window while it runs. Both enter their registry of the link context
// when they are built, are polled once per tick through it, time out on their
// own and report a result code (ResultCodes.h).
#pragma once

#include "base/Prompts.h"
#include "link/FetchSession.h"
#include "link/ResultCodes.h"
#include "link/SessionQueue.h"
#include "link/StoreSession.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace kestrel {

class CLinkContext;

class CFetchTransfer
{
public:
    // Allocates and zeroes a buffer of bufferSize bytes (capacity 0 when that
    // fails) and enters the fetch registry.
    CFetchTransfer(CLinkContext& link, std::uint32_t bufferSize);
    // Leaves the registry; an unfinished transfer abandons every session and
    // brings the busy count down to 0.
    ~CFetchTransfer();
    CFetchTransfer(const CFetchTransfer&) = delete;
    CFetchTransfer& operator=(const CFetchTransfer&) = delete;

    // Queues a fetch of path offering the capacity left. Does nothing while
    // busy or while the console is not connected. timeLimitMs 0: no limit.
    void Fetch(std::uint32_t timeLimitMs, std::string_view path);
    // Called once per tick through the registry.
    void Poll();

    [[nodiscard]] const unsigned char* Buffer() const { return mBuffer.get(); }
    [[nodiscard]] std::uint32_t ReceivedCount() const { return mSession.received; }
    [[nodiscard]] bool Done() const { return mDone; }
    [[nodiscard]] bool Busy() const { return mBusy != 0; }
    [[nodiscard]] std::uint16_t Result() const { return mResult; }
    [[nodiscard]] std::uint32_t Capacity() const { return mSession.capacity; }

private:
    CLinkContext& mLink;
    std::unique_ptr<unsigned char[]> mBuffer;
    bool mDone = false;
    std::uint16_t mBusy = 0;
    std::uint16_t mResult = khbReadSessionAllOK;
    std::uint32_t mTimeLimit = 0;  // milliseconds, 0: none
    std::uint32_t mStartTime = 0;  // millisecond tick count
    std::uint32_t mBufferSize = 0; // as allocated (the session's capacity counts down)
    FetchSession mSession;
};

class CSendTransfer
{
public:
    // Enters the send registry.
    explicit CSendTransfer(CLinkContext& link);
    // Leaves the registry; an unfinished transfer abandons every session and
    // brings the busy count down to 0; closes the wait window and restores
    // the cursor.
    ~CSendTransfer();
    CSendTransfer(const CSendTransfer&) = delete;
    CSendTransfer& operator=(const CSendTransfer&) = delete;

    // Stores text (up to its first zero byte, plus one terminating zero) as
    // the server file path. Does nothing while busy or while the console is
    // not connected. Shows the wait window (dialog 163) and, when
    // withWaitCursor, the wait cursor until the transfer ends. The text is
    // copied; the caller's buffer needs no room for the header.
    // timeLimitMs 0: no limit.
    void Send(bool withWaitCursor, std::string_view text, std::uint32_t timeLimitMs, std::string_view path);
    // Called once per tick through the registry. On time-out shows
    // [ErrorMessages] 3 in the modal error dialog.
    void Poll();

    [[nodiscard]] bool Done() const { return mDone; }
    [[nodiscard]] bool Busy() const { return mBusy != 0; }
    [[nodiscard]] std::uint16_t Result() const { return mSendError; }
    // The bytes queued: the 80-byte header, the text and its zero byte.
    [[nodiscard]] std::uint32_t TotalLength() const
    {
        return static_cast<std::uint32_t>(mSession.bytes.size());
    }

private:
    void EndUiEffects();

    CLinkContext& mLink;
    bool mDone = false;
    std::uint16_t mBusy = 0;
    std::uint16_t mSendError = khbReadSessionAllOK;
    std::uint32_t mTimeLimit = 0;
    std::uint32_t mStartTime = 0;
    StoreSession mSession; // the header, then the text and its zero
    Prompts::WaitWindowHandle mWaitWindow = nullptr;
    bool mCursorShown = false;
};

} // namespace kestrel
