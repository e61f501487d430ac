// The owner's side of one store session: one buffer with the 80-byte
// request header and the bytes to store after it, the length the queue
// counts down while it sends them, and the request record that points at
// both. Every owner that stores a server file (the send transfer, the
// control file store) keeps one and prepares it the same way; it must stay
// where it is until the session has ended.
#pragma once

#include "link/Protocol.h"
#include "link/SessionQueue.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

struct StoreSession
{
    std::vector<unsigned char> bytes; // the header, then the content
    std::uint32_t requestLength = 0;  // counted down by the queue
    SessionRequest request;

    // Encodes a store of content as path (withZero: one zero byte follows
    // the content and is stored with it) and points the request at the
    // buffer; done and result are the owner's.
    void Prepare(std::string_view path, std::string_view content, bool withZero, bool& done,
                 std::uint16_t& result)
    {
        const std::size_t length = content.size() + (withZero ? 1 : 0);
        bytes.assign(proto::kRequestHeaderSize + length, 0);
        if (!content.empty())
            std::memcpy(bytes.data() + proto::kRequestHeaderSize, content.data(), content.size());
        proto::RequestHeader h;
        h.operation = proto::kOpStoreFile;
        h.path = std::string(path);
        h.length = static_cast<std::uint32_t>(length);
        h.Encode(bytes.data());
        requestLength = static_cast<std::uint32_t>(bytes.size());

        request = SessionRequest{};
        request.state = kRequestQueued;
        request.kind = kSessionStore;
        request.data = bytes.data();
        request.requestLength = &requestLength;
        request.sendFlag = 1;
        request.done = &done;
        request.result = &result;
    }
};

} // namespace kestrel
