// The owner's side of one fetch session: the 80-byte request header, its
// length, the counts the queue writes while the reply comes in, and the
// request record that points at all of them. Every owner that fetches a
// server file into a buffer of its own (the fetch transfer, the job list
// poll, the ticket exchange) keeps one and prepares it the same way; it must
// stay where it is until the session has ended.
#pragma once

#include "link/Protocol.h"
#include "link/SessionQueue.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace kestrel {

struct FetchSession
{
    std::array<unsigned char, proto::kRequestHeaderSize> header{};
    std::uint32_t requestLength = 0;
    std::uint32_t received = 0;
    std::uint32_t capacity = 0; // room left in the buffer, counted down
    std::uint16_t spareWord = 0;
    std::uint8_t spareByte = 255;
    SessionRequest request;

    // Encodes the header (fetch path, offering the room left: capacity as
    // it stands) and points the request at buffer and at these records;
    // done and result are the owner's. The counts start at 0.
    void Prepare(std::string_view path, unsigned char* buffer, bool& done, std::uint16_t& result)
    {
        received = 0;
        spareWord = 0;
        spareByte = 255;
        proto::RequestHeader h;
        h.operation = proto::kOpFetchFile;
        h.path = std::string(path);
        h.length = capacity;
        h.Encode(header.data());
        requestLength = static_cast<std::uint32_t>(header.size());

        request = SessionRequest{};
        request.state = kRequestQueued;
        request.kind = kSessionFetch;
        request.data = header.data();
        request.requestLength = &requestLength;
        request.sendFlag = 1;
        request.replyBuffer = buffer;
        request.receivedCount = &received;
        request.capacity = &capacity;
        request.spareWord = &spareWord;
        request.spareByte = &spareByte;
        request.done = &done;
        request.result = &result;
    }
};

} // namespace kestrel
