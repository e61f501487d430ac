// The wire formats: the 80-byte request header, the 16-byte reply header,
// the status request datagram and the status reply frame. Decoding never
// reads past its field and what is decoded encodes back to the same bytes;
// a framed status reply is at most 512 bytes and says its own length, which
// the console's reading of it gives back.
//
// Input: the bytes, taken as a request header, a reply header and a
// status request from the front, and as a status text whole.
#include "FuzzCheck.h"
#include "StatusService.h"
#include "link/Protocol.h"

#include <array>
#include <cstring>

namespace proto = kestrel::proto;

namespace {

void RequestHeaderRoundTrip(const std::uint8_t* data, std::size_t size)
{
    if (size < proto::kRequestHeaderSize)
        return;
    const proto::RequestHeader h = proto::RequestHeader::Decode(data);
    FUZZ_CHECK(h.path.size() < proto::kPathFieldSize);
    FUZZ_CHECK(h.path.find('\0') == std::string::npos);
    const auto bytes = h.Bytes();
    // The words come back as they were; the path field up to its end.
    FUZZ_CHECK(std::memcmp(bytes.data(), data, 4) == 0);
    FUZZ_CHECK(std::memcmp(bytes.data() + 68, data + 68, 12) == 0);
    FUZZ_CHECK(std::memcmp(bytes.data() + 4, data + 4, h.path.size()) == 0);
    for (std::size_t i = 4 + h.path.size(); i < 68; ++i)
        FUZZ_CHECK(bytes[i] == 0);
    const proto::RequestHeader again = proto::RequestHeader::Decode(bytes.data());
    FUZZ_CHECK(again.operation == h.operation && again.path == h.path && again.length == h.length &&
               again.reserved1 == h.reserved1 && again.reserved2 == h.reserved2);
}

void ReplyHeaderRoundTrip(const std::uint8_t* data, std::size_t size)
{
    if (size < proto::kReplyHeaderSize)
        return;
    const proto::ReplyHeader h = proto::ReplyHeader::Decode(data);
    std::array<unsigned char, proto::kReplyHeaderSize> bytes{};
    h.Encode(bytes.data());
    FUZZ_CHECK(std::memcmp(bytes.data(), data, 8) == 0);
    FUZZ_CHECK(h.FileFollows() == (h.status == proto::kReplyOk || h.status == proto::kReplyOkAlt));
}

void StatusRequest(const std::uint8_t* data, std::size_t size)
{
    const bool is = proto::IsStatusRequest(data, size);
    FUZZ_CHECK(!is || (size >= proto::kStatusRequestSize && data[0] == 0xFF &&
                       std::memcmp(data + 1, "CAI", 3) == 0 && proto::GetLE32(data + 4) == proto::kOpStatus));
    // A request built from the input's text as the console's name is one.
    std::array<unsigned char, proto::kStatusRequestSize> request{};
    const std::string_view name = fuzz::Text(data, size);
    proto::EncodeStatusRequest(request.data(), name.substr(0, 200));
    FUZZ_CHECK(proto::IsStatusRequest(request.data(), request.size()));
    const proto::RequestHeader h = proto::RequestHeader::Decode(request.data() + 4);
    FUZZ_CHECK(h.length == proto::kStatusReplyMax);
    FUZZ_CHECK(name.substr(0, h.path.size()) == h.path);
}

void StatusReplyLength(const std::uint8_t* data, std::size_t size)
{
    // Whatever a datagram says of itself: at most 512, or 0.
    const std::uint32_t length = proto::StatusReplyLength(data, size);
    FUZZ_CHECK(length <= proto::kStatusReplyMax);
    if (size < proto::kStatusReplyLengthOffset + 4)
        FUZZ_CHECK(length == 0);
}

void StatusFrame(std::string_view text)
{
    bool cut = false;
    const std::string reply = tq80::FrameStatusReply(text, &cut);
    const auto* p = reinterpret_cast<const unsigned char*>(reply.data());
    FUZZ_CHECK(reply.size() >= 12 && reply.size() <= proto::kStatusReplyMax);
    FUZZ_CHECK(p[0] == 0xFF && std::memcmp(p + 1, "CAI", 3) == 0);
    FUZZ_CHECK(proto::GetLE32(p + 4) == proto::kOpStatus);
    FUZZ_CHECK(proto::GetLE32(p + proto::kStatusReplyLengthOffset) == reply.size());
    // The console reads back the length the server framed.
    FUZZ_CHECK(proto::StatusReplyLength(p, reply.size()) == reply.size());
    if (!cut)
        FUZZ_CHECK(std::string_view(reply).substr(12) == text);
    else
        FUZZ_CHECK(text.size() > proto::kStatusReplyMax - 12);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    RequestHeaderRoundTrip(data, size);
    ReplyHeaderRoundTrip(data, size);
    StatusRequest(data, size);
    StatusReplyLength(data, size);
    StatusFrame(fuzz::Text(data, size));
    return 0;
}
