// The wire formats byte for byte: the 80-byte request header, the 16-byte
// reply header and the 84-byte status request, little-endian at their fixed
// offsets whatever the host's byte order.
#include "link/Protocol.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrel {
namespace {

std::vector<unsigned char> Le32(std::uint32_t v)
{
    return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
            static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
}

// What a header must look like on the wire, built by hand from the layout.
std::vector<unsigned char> ExpectedHeader(std::uint32_t op, const std::string& path, std::uint32_t length)
{
    std::vector<unsigned char> b(80, 0);
    auto put = [&b](std::size_t at, std::uint32_t v) {
        auto w = Le32(v);
        std::copy(w.begin(), w.end(), b.begin() + static_cast<long>(at));
    };
    put(0, op);
    std::copy(path.begin(), path.end(), b.begin() + 4);
    put(68, length);
    return b;
}

TEST(LinkProtocol, RequestHeaderBytes)
{
    struct Case
    {
        std::uint32_t op;
        std::string path;
        std::uint32_t length;
        std::string travels; // the path as it must appear
    };
    const Case cases[] = {
        {proto::kOpFetchFile, "/orvellia/joblist", 65280, "/orvellia/joblist"},
        {proto::kOpStoreFile, "/inq/control/00000001.prt", 7, "/inq/control/00000001.prt"},
        // 63 characters travel, then the terminator at offset 67.
        {proto::kOpFetchFile, std::string(70, 'p'), 0x01020304u, std::string(63, 'p')},
        {proto::kOpStoreFile, "", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        proto::RequestHeader h;
        h.operation = c.op;
        h.path = c.path;
        h.length = c.length;
        auto bytes = h.Bytes();
        EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.end()),
                  ExpectedHeader(c.op, c.travels, c.length));
        EXPECT_EQ(bytes[4 + c.travels.size()], 0) << "zero-terminated";
        proto::RequestHeader back = proto::RequestHeader::Decode(bytes.data());
        EXPECT_EQ(back.operation, c.op);
        EXPECT_EQ(back.path, c.travels);
        EXPECT_EQ(back.length, c.length);
    }
}

TEST(LinkProtocol, ReplyHeaderAndStatusRequestBytes)
{
    // Status 0xFFFFFFFF, L = 0x00012345, reserved bytes that are not read.
    const unsigned char reply[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0x45, 0x23, 0x01, 0x00, 9, 9, 9, 9, 9, 9, 9, 9};
    proto::ReplyHeader h = proto::ReplyHeader::Decode(reply);
    EXPECT_EQ(h.status, 0xFFFFFFFFu);
    EXPECT_EQ(h.length, 0x12345u);
    EXPECT_TRUE(h.FileFollows());
    h.status = 1;
    EXPECT_FALSE(h.FileFollows());
    unsigned char out[16];
    h.Encode(out);
    EXPECT_EQ(std::vector<unsigned char>(out, out + 16),
              (std::vector<unsigned char>{1, 0, 0, 0, 0x45, 0x23, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    unsigned char status[proto::kStatusRequestSize];
    proto::EncodeStatusRequest(status, "KESTREL");
    std::vector<unsigned char> expected = {0xFF, 'C', 'A', 'I'};
    auto header = ExpectedHeader(proto::kOpStatus, "KESTREL", 512);
    expected.insert(expected.end(), header.begin(), header.end());
    EXPECT_EQ(std::vector<unsigned char>(status, status + sizeof status), expected);
    EXPECT_TRUE(proto::IsStatusRequest(status, sizeof status));
    EXPECT_FALSE(proto::IsStatusRequest(status, sizeof status - 1));
}

} // namespace
} // namespace kestrel
