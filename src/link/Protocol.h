// The wire formats shared by the console and the reference server: the
// 80-byte request header, the 16-byte reply header and the 84-byte status
// request datagram. All words are little-endian on the wire, whatever the
// host's byte order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kestrel::proto {

// Default ports; machine.ini may override them (StreamPort, StatusPort).
inline constexpr std::uint16_t kDefaultStreamPort = 1200;
inline constexpr std::uint16_t kDefaultStatusPort = 1199;

// Request header operations.
inline constexpr std::uint32_t kOpStatus = 2;    // status request, by datagram
inline constexpr std::uint32_t kOpFetchFile = 4; // read a server file
inline constexpr std::uint32_t kOpStoreFile = 5; // write a server file

inline constexpr std::size_t kRequestHeaderSize = 80;
inline constexpr std::size_t kReplyHeaderSize = 16;
inline constexpr std::size_t kPathFieldSize = 64; // 63 characters and a zero
inline constexpr std::size_t kStatusRequestSize = 84;
inline constexpr std::size_t kStatusReplyMax = 512;

// Reply statuses that mean "the file follows"; anything else is a refusal.
inline constexpr std::uint32_t kReplyOk = 0;
inline constexpr std::uint32_t kReplyOkAlt = 0xFFFFFFFFu;
// What the reference server sends for a missing or refused file.
inline constexpr std::uint32_t kReplyRefused = 1;

// The client reads until it holds L + 13 body bytes (L = the reply length word).
inline constexpr std::uint32_t kReplySlack = 13;

inline void PutLE32(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

[[nodiscard]] inline std::uint32_t GetLE32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

struct RequestHeader
{
    std::uint32_t operation = 0;
    std::string path;         // at most 63 characters travel; longer is cut
    std::uint32_t length = 0; // fetch: capacity offered; store: content bytes
    std::uint32_t reserved1 = 0;
    std::uint32_t reserved2 = 0;

    // Writes the 80 bytes at out (which must have room for them).
    void Encode(unsigned char* out) const
    {
        std::memset(out, 0, kRequestHeaderSize);
        PutLE32(out, operation);
        std::size_t n = path.size() < kPathFieldSize - 1 ? path.size() : kPathFieldSize - 1;
        std::memcpy(out + 4, path.data(), n);
        PutLE32(out + 68, length);
        PutLE32(out + 72, reserved1);
        PutLE32(out + 76, reserved2);
    }

    [[nodiscard]] std::array<unsigned char, kRequestHeaderSize> Bytes() const
    {
        std::array<unsigned char, kRequestHeaderSize> b{};
        Encode(b.data());
        return b;
    }

    // Reads 80 bytes; the path stops at its first zero byte or after 63
    // characters, so a header without a terminator never reads past its field.
    [[nodiscard]] static RequestHeader Decode(const unsigned char* in)
    {
        RequestHeader h;
        h.operation = GetLE32(in);
        const char* p = reinterpret_cast<const char*>(in + 4);
        std::size_t n = 0;
        while (n < kPathFieldSize - 1 && p[n] != '\0')
            ++n;
        h.path.assign(p, n);
        h.length = GetLE32(in + 68);
        h.reserved1 = GetLE32(in + 72);
        h.reserved2 = GetLE32(in + 76);
        return h;
    }
};

struct ReplyHeader
{
    std::uint32_t status = kReplyOk;
    std::uint32_t length = 0; // L
    [[nodiscard]] bool FileFollows() const { return status == kReplyOk || status == kReplyOkAlt; }

    void Encode(unsigned char* out) const
    {
        std::memset(out, 0, kReplyHeaderSize);
        PutLE32(out, status);
        PutLE32(out + 4, length);
    }
    [[nodiscard]] static ReplyHeader Decode(const unsigned char* in)
    {
        ReplyHeader h;
        h.status = GetLE32(in);
        h.length = GetLE32(in + 4);
        return h;
    }
};

// The status request datagram: 0xFF, "CAI", then a request header whose
// path field carries the console's name and whose length is the largest
// reply accepted (512).
inline void EncodeStatusRequest(unsigned char* out, std::string_view name)
{
    out[0] = 0xFF;
    out[1] = 'C';
    out[2] = 'A';
    out[3] = 'I';
    RequestHeader h;
    h.operation = kOpStatus;
    h.path = std::string(name);
    h.length = static_cast<std::uint32_t>(kStatusReplyMax);
    h.Encode(out + 4);
}

// True when the 84 bytes look like a status request.
[[nodiscard]] inline bool IsStatusRequest(const unsigned char* in, std::size_t n)
{
    return n >= kStatusRequestSize && in[0] == 0xFF && in[1] == 'C' && in[2] == 'A' && in[3] == 'I' &&
           GetLE32(in + 4) == kOpStatus;
}

// The status reply: one datagram of at most 512 bytes. Its 12-byte frame
// is 0xFF, "CAI", the operation (2) and, at bytes 8 to 11, the reply's whole
// length; the copier status text follows.
inline constexpr std::size_t kStatusReplyLengthOffset = 8;
inline constexpr std::size_t kStatusReplyFrameSize = 12;

inline void EncodeStatusReplyFrame(unsigned char* out, std::uint32_t totalLength)
{
    out[0] = 0xFF;
    out[1] = 'C';
    out[2] = 'A';
    out[3] = 'I';
    PutLE32(out + 4, kOpStatus);
    PutLE32(out + kStatusReplyLengthOffset, totalLength);
}

// The length a reply states for itself; above the 512 the console accepts it
// counts as 0. A reply too short to state one states 0.
[[nodiscard]] inline std::uint32_t StatusReplyLength(const unsigned char* reply, std::size_t received)
{
    if (received < kStatusReplyLengthOffset + 4)
        return 0;
    const std::uint32_t length = GetLE32(reply + kStatusReplyLengthOffset);
    return length > kStatusReplyMax ? 0 : length;
}

} // namespace kestrel::proto
