// The status service (see StatusService.h).
#include "StatusService.h"

#include "ServerSocket.h"
#include "link/Protocol.h"

#include <cerrno>
#include <exception>
#include <poll.h>
#include <sys/socket.h>

namespace tq80 {

namespace {

// Answers status requests over UDP, framing the model's text into a datagram of bounded size. The
// event loop calls OnReadable, which takes waiting datagrams, counts the valid requests, applies
// the drop faults, asks the model for its text and sends what FrameStatusReply builds to the
// sender. No state is kept per client; only the two counters carry over between requests.
constexpr std::size_t kFrameHeader = kestrel::proto::kStatusReplyFrameSize;
constexpr std::string_view kEndMarker = "%%EndData";

} // namespace

std::string FrameStatusReply(std::string_view text, bool* cut)
{
    namespace proto = kestrel::proto;
    const std::size_t room = proto::kStatusReplyMax - kFrameHeader;
    std::string body(text);
    if (cut)
        *cut = false;
    if (body.size() > room) {
        if (cut)
            *cut = true;
        // Keep whole values: cut after the last separator that leaves room
        // for the closing marker, then close the list again.
        const std::size_t keep = room - kEndMarker.size();
        // With 512 bytes in all and a 12-byte header, room is 500 and keep is 491 after the 9-byte
        // marker. The search ends at index 490, so at most 491 bytes stay and the marker brings
        // the body to 500 at most.
        std::size_t at = body.find_last_of(",\n", keep - 1);
        std::size_t begin = body.find("%%BeginData");
        if (at == std::string::npos || begin == std::string::npos || at < begin) {
            body.resize(room); // no frame to keep: a plain cut
        } else {
            body.resize(at + 1);
            // A trailing comma becomes a newline, so the marker starts its own line.
            if (body.back() != '\n')
                body.back() = '\n';
            body += kEndMarker;
        }
    }
    std::string reply(kFrameHeader, '\0');
    proto::EncodeStatusReplyFrame(reinterpret_cast<unsigned char*>(reply.data()),
                                  static_cast<std::uint32_t>(kFrameHeader + body.size()));
    reply += body;
    return reply;
}

CStatusService::CStatusService(EventLoop& loop, ServerModel& model, const FaultSettings& faults,
                               const CServerLog& log)
    : mLoop(loop), mModel(model), mFaults(faults), mLog(log)
{
}

CStatusService::~CStatusService()
{
    // The watch callback holds this object, and the descriptor must leave the loop before mSocket
    // closes it.
    if (mSocket)
        mLoop.Unwatch(mSocket.Get());
}

bool CStatusService::Listen(const std::string& address, int port, std::string& error)
{
    mSocket = OpenServerSocket(address, port, SOCK_DGRAM, mPort, error);
    if (!mSocket)
        return false;
    mLoop.Watch(mSocket.Get(), POLLIN, [this](short) { OnReadable(); });
    return true;
}

void CStatusService::OnReadable()
{
    namespace proto = kestrel::proto;
    // A bounded batch per pass; the rest waits for the next one.
    for (int round = 0; round < 64; ++round) {
        unsigned char buf[2048];
        sockaddr_storage from{};
        socklen_t fromLen = sizeof from;
        ssize_t n =
            ::recvfrom(mSocket.Get(), buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (n < 0)
            return; // EAGAIN, or an error report of an earlier send: nothing to answer
        if (!proto::IsStatusRequest(buf, static_cast<std::size_t>(n)))
            continue;
        // Counted before the faults are looked at, so dropped requests advance the count too: with
        // dropStatusEvery at 3, requests 3, 6 and 9 get no reply.
        ++mRequests;
        const int every = mFaults.dropStatusEvery;
        if (mFaults.dropAllStatus || (every > 0 && mRequests % static_cast<unsigned long>(every) == 0)) {
            mLog.Line("status request " + std::to_string(mRequests) + ": dropped (fault)");
            continue;
        }
        std::string text;
        try {
            text = mModel.StatusText();
        } catch (const std::exception& e) {
            // A model failure costs this one reply; the request stays counted and the batch goes
            // on.
            mLog.Error(std::string("status: the model failed: ") + e.what());
            continue;
        }
        bool cut = false;
        std::string reply = FrameStatusReply(text, &cut);
        if (cut)
            mLog.Error("status text of " + std::to_string(text.size()) + " bytes cut to fit 512");
        // Only a datagram sent whole counts as a reply; a failed send is not retried.
        if (::sendto(mSocket.Get(), reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from),
                     fromLen) == static_cast<ssize_t>(reply.size()))
            ++mReplies;
    }
}

} // namespace tq80
