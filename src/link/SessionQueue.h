// The session request queue. Every exchange over the stream socket is one
// session: connect, send one request (header and optional body), read one
// reply, close. Owners fill in a SessionRequest, queue it and watch its
// completion flag; the queue turns each request into four commands (Open,
// Write, Read, Close) and runs them one small step per tick on top of the
// socket pump. A second, simpler queue carries the status datagrams, and
// only while no stream connection is open.
#pragma once

#include "link/ResultCodes.h"

#include <array>
#include <cstdint>

namespace kestrel {

class CSocketPump;
class DiagnosticLog;

// Request states and kinds.
inline constexpr std::uint16_t kRequestQueued = 0x1200;   // set by the owner
inline constexpr std::uint16_t kRequestExpanded = 0x1202; // set by the queue
inline constexpr std::uint16_t kSessionFetch = 0x1002;    // read a reply into the owner's buffer
inline constexpr std::uint16_t kSessionStore = 0x1004;    // send only

// Command states and codes.
inline constexpr std::uint16_t kCommandNew = 0x1300;
inline constexpr std::uint16_t kCommandActive = 0x1301;
inline constexpr std::uint16_t kCommandFinishing = 0x1302;
inline constexpr std::uint16_t kCommandOpen = 0x1100;
inline constexpr std::uint16_t kCommandWrite = 0x1101;
inline constexpr std::uint16_t kCommandRead = 0x1102;
inline constexpr std::uint16_t kCommandClose = 0x1106;

// Datagram operation kinds; the queue adds 0x100 when it moves an operation
// from the inbox into the datagram ring.
inline constexpr std::uint16_t kDatagramReceive = 1;
inline constexpr std::uint16_t kDatagramSend = 2;
inline constexpr std::uint16_t kDatagramMoved = 0x100;

// The room margin the console has always kept below a buffer's capacity:
// files served to it stay at least this much smaller than the buffer, so a
// console that gave up a read with less room than this left still reads
// them. This console gives a read up only when the bytes still expected
// exceed the room left.
inline constexpr std::uint32_t kMinReadRoom = 0x410; // 1040 bytes
// The largest single stream receive.
inline constexpr std::uint32_t kLargestReceive = 65535;

// One stream session, owned by the caller, which keeps it (and everything it
// points to) alive until its completion flag is set or Session_Delete_All
// has run.
struct SessionRequest
{
    std::uint16_t state = kRequestQueued;
    std::uint16_t kind = kSessionFetch;
    std::array<std::uint32_t, 4> reserved{};
    const unsigned char* data = nullptr;    // 80-byte request header, then any body
    std::uint32_t* requestLength = nullptr; // bytes to send; counted down to 0
    std::uint8_t sendFlag = 1;              // carried into the Write command only
    unsigned char* replyBuffer = nullptr;   // fetch: where the reply body goes
    std::uint32_t* receivedCount = nullptr; // fetch: body bytes kept; may be null for a store
    std::uint32_t* capacity = nullptr;      // fetch: room left in replyBuffer, counted down
    std::uint16_t* spareWord = nullptr;     // carried along, unused
    std::uint8_t* spareByte = nullptr;      // carried along, unused
    bool* done = nullptr;                   // set by the queue when the session has ended
    std::uint16_t* result = nullptr;        // the session's result code (ResultCodes.h)
};

// One session command; held in the queue's own pool.
struct SessionCommand
{
    std::uint16_t state = kCommandNew;
    std::uint16_t code = 0;
    const unsigned char* data = nullptr; // Write: next byte to send
    std::uint32_t* length = nullptr;     // Write: bytes still to send
    std::uint8_t sendFlag = 0;
    unsigned char* buffer = nullptr;        // Read: where the next bytes go
    std::uint32_t* receivedCount = nullptr; // Read: bytes kept so far
    std::uint32_t* capacity = nullptr;      // Read: room left
    std::uint16_t* spare = nullptr;         // Read: carried, never read
    std::uint32_t reserved = 0;
    bool done = false;                          // the pump's completion flag
    std::uint16_t result = khbReadSessionAllOK; // Close: handed to the request
};

// One datagram operation, owned by the caller.
struct DatagramOp
{
    std::uint16_t kind = 0; // 1 receive, 2 send (0x101, 0x102 once moved)
    const unsigned char* sendData = nullptr;
    std::uint32_t* sendLength = nullptr;
    unsigned char* receiveBuffer = nullptr;
    std::uint32_t* receiveLength = nullptr;
    bool* done = nullptr;
};

// What QueueRequest and QueueDatagram did. A refused entry was not queued and
// will never complete: the caller must act on it.
enum class QueueResult
{
    kQueued,
    kRingFull,
    kBadRequest
};

// A ring of 32 slots holding addresses of records owned elsewhere. Empty when
// the two indices are equal, so it holds at most 31 entries; an addition that
// would bring the write index onto the read index is refused instead of
// silently emptying the ring.
template <typename T> class CRing
{
public:
    static constexpr std::uint16_t kSlots = 32;
    static constexpr std::uint16_t kCapacity = kSlots - 1;

    [[nodiscard]] bool Empty() const { return mRead == mWrite; }
    [[nodiscard]] bool Full() const { return Next(mWrite) == mRead; }
    [[nodiscard]] std::uint16_t Size() const
    {
        return static_cast<std::uint16_t>((mWrite + kSlots - mRead) % kSlots);
    }
    [[nodiscard]] bool Push(T* item)
    {
        if (Full())
            return false;
        mSlots[mWrite] = item;
        mWrite = Next(mWrite);
        return true;
    }
    [[nodiscard]] T* Front() const { return Empty() ? nullptr : mSlots[mRead]; }
    // The entry i places behind the oldest (0 = oldest); i < Size().
    [[nodiscard]] T* At(std::uint16_t i) const { return mSlots[(mRead + i) % kSlots]; }
    void Pop()
    {
        if (!Empty())
            mRead = Next(mRead);
    }
    void Reset() { mRead = mWrite = 0; }
    [[nodiscard]] std::uint16_t ReadIndex() const { return mRead; }
    [[nodiscard]] std::uint16_t WriteIndex() const { return mWrite; }

private:
    static std::uint16_t Next(std::uint16_t i) { return static_cast<std::uint16_t>((i + 1) % kSlots); }
    std::array<T*, kSlots> mSlots{};
    std::uint16_t mRead = 0;
    std::uint16_t mWrite = 0;
};

class CSessionQueue
{
public:
    CSessionQueue(CSocketPump& pump, DiagnosticLog& log);
    CSessionQueue(const CSessionQueue&) = delete;
    CSessionQueue& operator=(const CSessionQueue&) = delete;

    // Appends a request. The caller has set state 0x1200, the kind, every
    // address, and cleared the completion flag and the result (the queue
    // sets the state and clears both again, so a record used once before
    // needs no care). Refused when the ring is full, when the record is
    // already in the ring, or when the kind is unknown or the completion
    // flag, request data or request length is missing, or a fetch's reply
    // buffer while it offers room (such a request would block the ring for
    // ever).
    [[nodiscard]] QueueResult QueueRequest(SessionRequest& request);
    // Appends a datagram operation (kind 1 or 2, completion flag cleared).
    [[nodiscard]] QueueResult QueueDatagram(DatagramOp& op);

    // One step, called once per tick after the socket pump.
    void StepSessions();

    // Abandons every session: the command and request rings are emptied and
    // the stream operations cancelled. Every request that was waiting or
    // running ends with khbReadSessionAbandoned (completion flag set, a
    // fetch's received count 0), so owners without a time limit give their
    // busy count back. A stream connection that an abandoned session had
    // opened is closed, so that the next session never reads what is left of
    // the abandoned reply.
    void Session_Delete_All();
    // All eight ring indices to 0 (start-up, and the status poll's time-out);
    // requests still in the ring end as abandoned.
    void ResetQueues();

    // For inspection.
    [[nodiscard]] const CRing<SessionRequest>& RequestRing() const { return mRequests; }
    [[nodiscard]] const CRing<SessionCommand>& CommandRing() const { return mCommands; }
    [[nodiscard]] const CRing<DatagramOp>& DatagramInbox() const { return mDatagramInbox; }
    [[nodiscard]] const CRing<DatagramOp>& DatagramRing() const { return mDatagrams; }
    [[nodiscard]] bool SessionRunning() const { return !mCommands.Empty(); }
    // The receives the running session's read has started so far.
    [[nodiscard]] std::uint32_t ReadBlocks() const { return mReadBlocks; }
    // True while nothing is queued or running: a step would do nothing.
    [[nodiscard]] bool Idle() const
    {
        return mCommands.Empty() && mRequests.Empty() && mDatagramInbox.Empty() && mDatagrams.Empty();
    }

private:
    void RunCommands();
    void RunDatagrams();
    void ExpandRequests();
    void FinishCommand(SessionCommand& c);
    void StartWriteBlock(SessionCommand& c);
    void StartReadBlock(SessionCommand& c);
    void StepRead(SessionCommand& c);
    void EndSessionEarly(std::uint16_t result);
    void AbandonRequests();
    SessionCommand* AllocateCommand();
    void FreeCommand(SessionCommand* c);

    CSocketPump& mPump;
    DiagnosticLog& mLog;
    CRing<SessionRequest> mRequests;
    CRing<SessionCommand> mCommands;
    CRing<DatagramOp> mDatagramInbox;
    CRing<DatagramOp> mDatagrams;

    // The command pool: one session's four commands at a time, and room to spare.
    static constexpr std::size_t kPoolSize = CRing<SessionCommand>::kSlots;
    std::array<SessionCommand, kPoolSize> mPool{};
    std::array<bool, kPoolSize> mPoolUsed{};

    // Queue-wide working values.
    bool mReadStart = false;
    std::int64_t mExpectedRemaining = 0; // wide: L + 13 must not overflow
    std::uint32_t mSendBlockLength = 0;
    std::uint32_t mReceiveLength = 0;
    std::uint32_t mWriteBlocks = 0; // diagnostics only
    std::uint32_t mReadBlocks = 0;
    // The reply header, collected across receives when it arrives in pieces.
    std::array<unsigned char, 16> mReplyHeader{};
    std::uint32_t mReplyHeaderHave = 0;
    // The result the running session will end with (handed over by its Close).
    std::uint16_t mSessionResult = khbReadSessionAllOK;
    // True from a session's successful Open until its Close.
    bool mSessionOwnsStream = false;

    // A store session reads into these: zero room, so the read ends at once.
    std::array<unsigned char, 16> mScratch{};
    std::uint32_t mScratchCount = 0;
    std::uint32_t mScratchCapacity = 0;
    std::uint16_t mScratchSpare = 0;
};

} // namespace kestrel
