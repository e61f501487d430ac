// The session request queue (see SessionQueue.h).
#include "link/SessionQueue.h"

#include "base/DiagnosticLog.h"
#include "link/Protocol.h"
#include "link/SocketPump.h"

#include <algorithm>
#include <cstring>

namespace kestrel {

CSessionQueue::CSessionQueue(CSocketPump& pump, DiagnosticLog& log) : mPump(pump), mLog(log) {}

QueueResult CSessionQueue::QueueRequest(SessionRequest& request)
{
    // A request the queue cannot run would sit at the head of the ring for
    // ever and hold up every later one.
    bool known = request.kind == kSessionFetch || request.kind == kSessionStore;
    if (!known || !request.done || !request.data || !request.requestLength)
        return QueueResult::kBadRequest;
    // A fetch that offers no room (its owner's buffer could not be
    // allocated) needs no buffer: its read asks for 0 bytes.
    if (request.kind == kSessionFetch &&
        (!request.receivedCount || !request.capacity || (!request.replyBuffer && *request.capacity > 0)))
        return QueueResult::kBadRequest;
    // A record already waiting or running must not be queued a second time:
    // its second entry would be expanded into a second set of commands whose
    // Close would end the request behind it.
    for (std::uint16_t i = 0; i < mRequests.Size(); ++i)
        if (mRequests.At(i) == &request)
            return QueueResult::kBadRequest;
    if (!mRequests.Push(&request))
        return QueueResult::kRingFull;
    // The owner sets and clears these before queueing. A record used again
    // and still marked expanded would never be expanded and would hold up
    // every later request for ever; a stale flag would make the queue hand
    // this session's end to the next request.
    request.state = kRequestQueued;
    *request.done = false;
    if (request.result)
        *request.result = khbReadSessionAllOK;
    return QueueResult::kQueued;
}

QueueResult CSessionQueue::QueueDatagram(DatagramOp& op)
{
    if ((op.kind != kDatagramReceive && op.kind != kDatagramSend) || !op.done)
        return QueueResult::kBadRequest;
    if (op.kind == kDatagramReceive && (!op.receiveBuffer || !op.receiveLength))
        return QueueResult::kBadRequest;
    if (op.kind == kDatagramSend && (!op.sendData || !op.sendLength))
        return QueueResult::kBadRequest;
    if (!mDatagramInbox.Push(&op))
        return QueueResult::kRingFull;
    return QueueResult::kQueued;
}

void CSessionQueue::StepSessions()
{
    RunCommands();
    if (!mPump.HasStreamSocket())
        RunDatagrams();
    ExpandRequests();
    // Move one operation from the inbox into the datagram ring; when that
    // ring is full it waits in the inbox.
    if (DatagramOp* op = mDatagramInbox.Front(); op && !mDatagrams.Full()) {
        mDatagramInbox.Pop();
        op->kind = static_cast<std::uint16_t>(op->kind + kDatagramMoved);
        (void)mDatagrams.Push(op);
    }
}

SessionCommand* CSessionQueue::AllocateCommand()
{
    for (std::size_t i = 0; i < kPoolSize; ++i) {
        if (!mPoolUsed[i]) {
            mPoolUsed[i] = true;
            mPool[i] = SessionCommand{};
            return &mPool[i];
        }
    }
    return nullptr;
}

void CSessionQueue::FreeCommand(SessionCommand* c)
{
    if (c >= mPool.data() && c < mPool.data() + kPoolSize)
        mPoolUsed[static_cast<std::size_t>(c - mPool.data())] = false;
}

void CSessionQueue::ExpandRequests()
{
    SessionRequest* r = mRequests.Front();
    if (!r)
        return;
    if (r->state != kRequestExpanded && (r->kind == kSessionFetch || r->kind == kSessionStore)) {
        // One session at a time: its four commands are the only ones in the
        // ring, so room is there; should it not be, expansion waits a step.
        if (mCommands.Size() + 4 > CRing<SessionCommand>::kCapacity)
            return;
        SessionCommand* open = AllocateCommand();
        SessionCommand* write = AllocateCommand();
        SessionCommand* read = AllocateCommand();
        SessionCommand* close = AllocateCommand();
        if (!open || !write || !read || !close) {
            for (SessionCommand* c : {open, write, read, close})
                if (c)
                    FreeCommand(c);
            return;
        }
        open->code = kCommandOpen;
        write->code = kCommandWrite;
        write->data = r->data;
        write->length = r->requestLength;
        write->sendFlag = r->sendFlag;
        read->code = kCommandRead;
        if (r->kind == kSessionFetch) {
            read->buffer = r->replyBuffer;
            read->receivedCount = r->receivedCount;
            read->capacity = r->capacity;
            read->spare = r->spareWord;
        } else {
            // A store reads nothing: zero room makes the read end at once.
            mScratchCount = 0;
            mScratchCapacity = 0;
            mScratchSpare = 0;
            read->buffer = mScratch.data();
            read->receivedCount = &mScratchCount;
            read->capacity = &mScratchCapacity;
            read->spare = &mScratchSpare;
        }
        close->code = kCommandClose;
        for (SessionCommand* c : {open, write, read, close})
            (void)mCommands.Push(c);
        mSessionResult = khbReadSessionAllOK;
        r->state = kRequestExpanded;
    }
    // Requests run strictly one after another: the next is looked at only
    // once this one has ended.
    if (*r->done)
        mRequests.Pop();
}

void CSessionQueue::RunCommands()
{
    SessionCommand* c = mCommands.Front();
    if (!c)
        return;

    if (c->state == kCommandFinishing) {
        if (!c->done)
            return;
        if (c->code == kCommandClose) {
            if (SessionRequest* r = mRequests.Front()) {
                *r->done = true;
                if (r->result)
                    *r->result = c->result;
            }
        }
        mCommands.Pop();
        FreeCommand(c);
        return;
    }

    switch (c->code) {
    case kCommandOpen:
        mLog.LogLine("LL Queue Open Session");
        if (!mPump.OpenStream(c->done)) {
            // Nothing to talk to: end the session now rather than leave its
            // owner waiting for a connection that will never come.
            EndSessionEarly(khbReadSessionConnectFailed);
            return;
        }
        mSessionOwnsStream = true;
        c->state = kCommandFinishing;
        break;
    case kCommandWrite:
        if (c->state == kCommandNew) {
            c->state = kCommandActive;
            StartWriteBlock(*c);
            return;
        }
        if (!c->done) {
            if (mPump.StreamFaulted())
                EndSessionEarly(khbReadSessionLinkBroken);
            return;
        }
        if (*c->length > 0) {
            c->done = false;
            StartWriteBlock(*c);
        } else {
            c->state = kCommandFinishing; // done stays set
        }
        break;
    case kCommandRead:
        if (c->state == kCommandNew) {
            mReadStart = true;
            mExpectedRemaining = 0;
            mReplyHeaderHave = 0;
            c->state = kCommandActive;
            StartReadBlock(*c);
            return;
        }
        StepRead(*c);
        break;
    case kCommandClose:
        mWriteBlocks = 0;
        mReadBlocks = 0;
        mLog.LogLine("LL Queue Close Session");
        c->result = mSessionResult;
        mPump.CloseStream(c->done);
        mSessionOwnsStream = false;
        c->state = kCommandFinishing;
        break;
    default:
        mCommands.Pop();
        FreeCommand(c);
        break;
    }
}

void CSessionQueue::StartWriteBlock(SessionCommand& c)
{
    std::uint32_t block = std::min(*c.length, mPump.LargestStreamBlock());
    *c.length -= block;
    mSendBlockLength = block;
    ++mWriteBlocks;
    mLog.LogFormat("LL Queue Writing block %i", static_cast<long>(mWriteBlocks));
    mPump.StartStreamSend(c.done, c.data, mSendBlockLength);
    c.data += block;
}

void CSessionQueue::StartReadBlock(SessionCommand& c)
{
    mReceiveLength = std::min(*c.capacity, kLargestReceive);
    ++mReadBlocks;
    mLog.LogFormat("LL Queue Reading block %i", static_cast<long>(mReadBlocks));
    mPump.StartStreamReceive(c.done, c.buffer, mReceiveLength);
}

void CSessionQueue::StepRead(SessionCommand& c)
{
    if (!c.done) {
        // A receive started after the connection went (the server chooser
        // connecting elsewhere, the frame disconnecting) is never completed
        // by the pump: end the session instead of waiting for ever.
        if (mPump.StreamFaulted() || !mPump.HasStreamSocket())
            EndSessionEarly(khbReadSessionLinkBroken);
        return;
    }
    const std::uint32_t got = mReceiveLength; // what this receive brought
    std::uint32_t n = got;
    bool finished = got == 0; // closed, or quiet for 7 seconds

    if (!finished && mReadStart) {
        // The 16-byte reply header, collected across receives when the first
        // ones bring less: its bytes never count as body.
        std::uint32_t take = std::min<std::uint32_t>(n, 16 - mReplyHeaderHave);
        std::memcpy(mReplyHeader.data() + mReplyHeaderHave, c.buffer, take);
        std::memmove(c.buffer, c.buffer + take, n - take);
        mReplyHeaderHave += take;
        n -= take;
        if (mReplyHeaderHave == 16) {
            mReadStart = false;
            proto::ReplyHeader h = proto::ReplyHeader::Decode(mReplyHeader.data());
            if (h.FileFollows()) {
                mExpectedRemaining = static_cast<std::int64_t>(h.length) + proto::kReplySlack;
            } else {
                n = 0;
                *c.receivedCount = 0;
                mSessionResult = khbReadSessionRefused;
                finished = true;
            }
        }
    }

    if (!finished && !mReadStart) {
        *c.receivedCount += n;
        *c.capacity -= n;
        mExpectedRemaining -= n;
        if (mExpectedRemaining <= 0)
            finished = true;
        // More still expected than there is room for: the reply is too large
        // for the buffer and delivers nothing. A file that fits is read to
        // its last byte, however the bytes arrive.
        else if (mExpectedRemaining > static_cast<std::int64_t>(*c.capacity)) {
            *c.receivedCount = 0;
            mSessionResult = khbReadSessionTooLarge;
            finished = true;
        }
    }

    if (!finished) {
        c.done = false;
        c.buffer += n;
        StartReadBlock(c);
        return;
    }
    if (SessionRequest* r = mRequests.Front(); r && r->receivedCount)
        *r->receivedCount = *c.receivedCount;
    c.state = kCommandFinishing;
}

void CSessionQueue::EndSessionEarly(std::uint16_t result)
{
    mPump.CancelStreamTransfers();
    mSessionResult = result;
    // Drop the session's commands up to its Close, which still runs so that
    // the connection is released and the owner hears the result.
    while (SessionCommand* c = mCommands.Front()) {
        if (c->code == kCommandClose)
            break;
        mCommands.Pop();
        FreeCommand(c);
    }
    if (SessionRequest* r = mRequests.Front(); r && r->receivedCount && r->kind == kSessionFetch)
        *r->receivedCount = 0;
}

void CSessionQueue::RunDatagrams()
{
    DatagramOp* op = mDatagrams.Front();
    if (!op)
        return;
    mDatagrams.Pop();
    if (op->kind == kDatagramMoved + kDatagramReceive) {
        mLog.LogLine("LL Queue Read Datagram");
        mPump.StartDatagramReceive({op->done, op->receiveBuffer, op->receiveLength});
    } else if (op->kind == kDatagramMoved + kDatagramSend) {
        mLog.LogLine("LL Queue Write Datagram");
        // The pump only reads from a send's buffer.
        mPump.StartDatagramSend({op->done, const_cast<unsigned char*>(op->sendData), op->sendLength});
    }
    // Any other kind is dropped.
}

void CSessionQueue::AbandonRequests()
{
    // The owners keep their records alive until the completion flag is set
    // or this has run, so every record in the ring can still be written.
    for (std::uint16_t i = 0; i < mRequests.Size(); ++i) {
        SessionRequest* r = mRequests.At(i);
        if (*r->done)
            continue; // ended already; its result stands
        if (r->kind == kSessionFetch && r->receivedCount)
            *r->receivedCount = 0;
        if (r->result)
            *r->result = khbReadSessionAbandoned;
        *r->done = true;
    }
}

void CSessionQueue::Session_Delete_All()
{
    if (!mCommands.Empty())
        mLog.LogLine("Call to Session_Delete_All()");
    AbandonRequests();
    while (SessionCommand* c = mCommands.Front()) {
        mCommands.Pop();
        FreeCommand(c);
    }
    mPoolUsed.fill(false);
    mRequests.Reset();
    mCommands.Reset();
    mPump.CancelStreamTransfers();
    // The abandoned session may have left part of its reply unread, or its
    // request half sent: the next session must not inherit that connection.
    if (mSessionOwnsStream) {
        bool closed = false;
        mPump.CloseStream(closed);
        mSessionOwnsStream = false;
    }
    mReadStart = false;
    mReplyHeaderHave = 0;
    mExpectedRemaining = 0;
    mWriteBlocks = 0;
    mReadBlocks = 0;
}

void CSessionQueue::ResetQueues()
{
    // Commands still in the ring go back to the pool; the records the other
    // rings point to belong to their owners.
    while (SessionCommand* c = mCommands.Front()) {
        mCommands.Pop();
        FreeCommand(c);
    }
    mPoolUsed.fill(false);
    AbandonRequests();
    mRequests.Reset();
    mCommands.Reset();
    mDatagramInbox.Reset();
    mDatagrams.Reset();
}

} // namespace kestrel
