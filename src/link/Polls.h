// The two periodic polls of a connected console: the copier status, asked
// for with a pair of datagrams, and the job list, fetched over a stream
// session only when the status says that the list has changed. Both are
// stepped once a second from the tick, the status poll first, and both
// start nothing new while the administration busy count is above 0.
//
// Each poll is one small state machine (idle, or an exchange outstanding)
// whose state only its own step changes; the rest of the console asks it
// whether it is outstanding (the link is free when neither is).
#pragma once

#include "link/FetchSession.h"
#include "link/Protocol.h"
#include "link/SessionQueue.h"

#include <array>
#include <cstdint>
#include <memory>

namespace kestrel {

class CLinkContext;

// What the status poll asks of the copier status record.
class IStatusRecord
{
public:
    virtual ~IStatusRecord() = default;
    // The whole reply from offset 0 and its length (0 to 512); false when
    // it cannot be read.
    [[nodiscard]] virtual bool Parse(const unsigned char* data, std::uint32_t length) = 0;
    // The job-list generation of the last reply, and that of the list last
    // fetched (-1: fetch at the next opportunity).
    [[nodiscard]] virtual std::uint32_t JobListGeneration() const = 0;
    [[nodiscard]] virtual std::int32_t FetchedJobListGeneration() const = 0;
    virtual void SetFetchedJobListGeneration(std::int32_t generation) = 0;
};

// Where a fetched job list goes: the job table parses it and the job list
// page, when it is the active page, shows it.
class IJobListSink
{
public:
    virtual ~IJobListSink() = default;
    virtual void JobListArrived(const unsigned char* data, std::uint32_t length, int activePage) = 0;
};

// Whether the server answers status requests.
enum class ServerState
{
    Silent,   // no reply parsed yet, or the last ones failed or went unanswered
    Answering // the last status reply was parsed
};

class CStatusPoll
{
public:
    enum class State
    {
        Idle,
        Outstanding // the request and the armed receive are queued or in flight
    };
    // Once-a-second steps an exchange may wait before it is given up.
    static constexpr std::uint16_t kWaitSteps = 10;
    // Time-outs in a row after which the server is declared silent.
    static constexpr std::int32_t kSilentAfter = 3;

    explicit CStatusPoll(CLinkContext& link);

    // One once-a-second step (the active page index is not used).
    void FetchCopierStatus(int activePage);
    // Forget any exchange and the server's answering state: start-up and
    // connecting to a server. The record is left to its owner.
    void Reset();

    void SetRecord(IStatusRecord* record) { mRecord = record; }
    [[nodiscard]] State GetState() const { return mState; }
    [[nodiscard]] bool Outstanding() const { return mState == State::Outstanding; }
    [[nodiscard]] ServerState GetServerState() const { return mServer; }
    [[nodiscard]] bool ServerAnswering() const { return mServer == ServerState::Answering; }
    [[nodiscard]] std::int32_t Timeouts() const { return mTimeouts; }
    [[nodiscard]] std::uint16_t WaitCount() const { return mWaitCount; }

private:
    void TimeOut();

    CLinkContext& mLink;
    IStatusRecord* mRecord = nullptr;
    State mState = State::Idle;
    ServerState mServer = ServerState::Silent;
    std::uint16_t mWaitCount = 0;
    std::int32_t mTimeouts = 0;
    bool mReplyArrived = false;
    bool mRequestSent = false; // the send's own flag, never looked at
    std::array<unsigned char, proto::kStatusReplyMax> mReply{};
    std::uint32_t mReplyLength = 0;
    std::array<unsigned char, proto::kStatusRequestSize> mRequest{};
    std::uint32_t mRequestLength = 0;
    DatagramOp mReceiveOp;
    DatagramOp mSendOp;
};

class CJobListPoll
{
public:
    enum class State
    {
        Idle,
        Outstanding // the fetch session is queued or running
    };
    static constexpr std::uint32_t kBufferSize = 65280;

    explicit CJobListPoll(CLinkContext& link);

    // One once-a-second step, given the active page index.
    void FetchJobList(int activePage);
    // Drops an outstanding fetch (the status poll's time-out abandoned it).
    void Drop();

    void SetRecord(IStatusRecord* record) { mRecord = record; }
    void SetSink(IJobListSink* sink) { mSink = sink; }
    [[nodiscard]] State GetState() const { return mState; }
    [[nodiscard]] bool Outstanding() const { return mState == State::Outstanding; }
    [[nodiscard]] std::uint16_t Result() const { return mResult; }

private:
    CLinkContext& mLink;
    IStatusRecord* mRecord = nullptr;
    IJobListSink* mSink = nullptr;
    State mState = State::Idle;
    bool mReplyArrived = false;
    std::uint16_t mResult = khbReadSessionAllOK;
    FetchSession mSession;
    std::unique_ptr<unsigned char[]> mBuffer;
};

} // namespace kestrel
