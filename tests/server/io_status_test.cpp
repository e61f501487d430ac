// The status service in-process: the reply frame, the 512-byte ceiling,
// malformed datagrams, dropped replies, and the idle copier's status text
// read by the console's rules.
#include "IdleModel.h"
#include "io_harness.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using iotest::Harness;
namespace proto = kestrel::proto;

// Checks how status replies are framed, which datagrams the service answers, and whether the idle
// model's text can be read back. The framing tests call FrameStatusReply directly, while the
// service tests go through Exchange, which sends a datagram and steps the harness's loop in the
// same thread. ConsoleValues turns a text into numbers, and the last test walks them by position,
// since counts inside the list decide where later values lie. Reading the length field requires a
// reply that reaches past it, so callers check for a reply first or rely on the framing.
std::uint32_t LengthField(const std::string& reply)
{
    return proto::GetLE32(reinterpret_cast<const unsigned char*>(reply.data()) +
                          proto::kStatusReplyLengthOffset);
}

// One datagram to the service, the loop stepped until a reply arrives or
// ms pass; empty when none came.
std::string Exchange(Harness& h, const std::string& datagram, int ms = 300)
{
    // A new socket for each exchange keeps a late reply to an earlier datagram from being taken
    // for the answer to this one.
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(h.status.Port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    std::string reply;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    char buf[2048];
    // The service runs only when the loop is stepped, so each pass steps first and then polls
    // without blocking. A reply ends the wait early; silence costs the full ms.
    while (reply.empty() && std::chrono::steady_clock::now() < end) {
        h.loop.RunOnce(5);
        ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0)
            reply.assign(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return reply;
}

std::string StatusRequest(const std::string& name = "KESTREL")
{
    unsigned char req[proto::kStatusRequestSize];
    proto::EncodeStatusRequest(req, name);
    // The explicit size keeps zero bytes, which would otherwise end the string early.
    return {reinterpret_cast<const char*>(req), sizeof req};
}

TEST(IoStatusReply, FrameCarriesMarkerOperationAndTotalLength)
{
    const std::string text = "%%BeginData\n0,5,1,0,2\n%%EndData";
    // Set to the opposite of the expected result, so the check fails if the function never writes
    // the flag.
    bool cut = true;
    std::string reply = tq80::FrameStatusReply(text, &cut);
    EXPECT_FALSE(cut);
    ASSERT_EQ(reply.size(), 12 + text.size());
    // The literal is split because C and A are hexadecimal digits and would otherwise be read as
    // part of the \x escape.
    EXPECT_EQ(reply.substr(0, 4), "\xff"
                                  "CAI");
    EXPECT_EQ(proto::GetLE32(reinterpret_cast<const unsigned char*>(reply.data()) + 4), proto::kOpStatus);
    // The length field counts the 12 header bytes as well as the text: 12 + 31 = 43 here.
    EXPECT_EQ(LengthField(reply), reply.size());
    EXPECT_EQ(reply.substr(12), text);
}

TEST(IoStatusReply, OverlongTextIsCutAtAValueAndClosedAgain)
{
    std::string values;
    // 200 six-digit numbers and 199 commas make 1399 characters, far more than fits.
    for (int i = 0; i < 200; ++i)
        values += (i ? "," : "") + std::to_string(100000 + i);
    // The second text has no closing line, yet its reply must end with one too.
    for (const std::string& text : {"%%BeginData\n" + values + "\n%%EndData", "%%BeginData\n" + values}) {
        bool cut = false;
        std::string reply = tq80::FrameStatusReply(text, &cut);
        EXPECT_TRUE(cut);
        EXPECT_LE(reply.size(), proto::kStatusReplyMax);
        EXPECT_EQ(LengthField(reply), reply.size());
        const std::string body = reply.substr(12);
        EXPECT_EQ(body.rfind("%%BeginData\n", 0), 0u);
        ASSERT_TRUE(body.ends_with("\n%%EndData"));
        // Every value kept is whole.
        std::string kept = body.substr(12, body.size() - 12 - 10);
        // The kept part must be a prefix of the list, and the next character a comma, so no number
        // was split. With 500 - 12 - 10 = 478 characters for values, at most 68 fit, taking 68 * 7
        // - 1 = 475.
        EXPECT_EQ(values.rfind(kept, 0), 0u);
        EXPECT_EQ(values[kept.size()], ',');
    }
    // Exactly 500 bytes of text still fit.
    std::string exact = "%%BeginData\n" + std::string(500 - 12 - 10, '1') + "\n%%EndData";
    ASSERT_EQ(exact.size(), 500u);
    bool cut = true;
    EXPECT_EQ(tq80::FrameStatusReply(exact, &cut).size(), 512u);
    EXPECT_FALSE(cut);
}

TEST(IoStatusService, AnswersStatusRequestsAndIgnoresEverythingElse)
{
    Harness h;
    std::string reply = Exchange(h, StatusRequest());
    ASSERT_FALSE(reply.empty());
    EXPECT_EQ(reply.substr(12), h.model.status);
    EXPECT_EQ(LengthField(reply), reply.size());

    std::string wrongOp = StatusRequest();
    wrongOp[4] = 4;
    std::string wrongMarker = StatusRequest();
    wrongMarker[0] = 'X';
    std::string wrongSignature = StatusRequest();
    wrongSignature[2] = 'B';
    // Each of these must be met with silence, which only waiting out the timeout can show, hence
    // the shorter 100 ms.
    for (const std::string& bad : {std::string(), StatusRequest().substr(0, 83), wrongOp, wrongMarker,
                                   wrongSignature, std::string(84, '\0')})
        EXPECT_EQ(Exchange(h, bad, 100), "") << bad.size();
    // Only the first, valid request has been counted; the rejected datagrams leave the counter
    // alone.
    EXPECT_EQ(h.status.Requests(), 1u);
    // Still answering after the rubbish.
    EXPECT_FALSE(Exchange(h, StatusRequest()).empty());
}

TEST(IoStatusFaults, DropEveryNthAndDropAll)
{
    Harness h;
    h.faults.dropStatusEvery = 3;
    std::string answered;
    // Requests 3 and 6 are the ones to be dropped, so they get the shorter wait; the others return
    // as soon as their reply arrives.
    for (int i = 1; i <= 7; ++i)
        answered += Exchange(h, StatusRequest(), i % 3 == 0 ? 100 : 300).empty() ? '-' : 'r';
    EXPECT_EQ(answered, "rr-rr-r");

    h.faults.dropStatusEvery = 0;
    h.faults.dropAllStatus = true;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Exchange(h, StatusRequest(), 100), "");
    h.faults.dropAllStatus = false;
    EXPECT_FALSE(Exchange(h, StatusRequest()).empty());
}

// The console's reading of a status text, as far as the checks below need it:
// the value list starts on the line after "%%BeginData" and ends at
// "%%EndData"; values are hexadecimal and separated by commas, full stops
// and line ends.
std::vector<std::uint32_t> ConsoleValues(const std::string& text)
{
    std::vector<std::uint32_t> out;
    std::size_t end = text.find("%%EndData");
    std::size_t begin = text.find("%%BeginData");
    // A missing marker gives an empty list, which the caller's size check then reports.
    if (end == std::string::npos || begin == std::string::npos)
        return out;
    std::size_t pos = text.find('\n', begin);
    std::string list = text.substr(pos + 1, end - pos - 1);
    std::size_t i = 0;
    while (i < list.size()) {
        std::size_t j = list.find_first_of(",.\r\n", i);
        if (j == std::string::npos)
            j = list.size();
        // Adjacent separators such as "\r\n" yield no value, so "0,5.A\r\n" reads as 0, 5 and 10.
        if (j > i) {
            std::string token = list.substr(i, j - i);
            char* stop = nullptr;
            out.push_back(static_cast<std::uint32_t>(std::strtoul(token.c_str(), &stop, 16)));
            // strtoul stops at the first character it cannot use, so anything but the terminator
            // here means the token was not wholly hexadecimal.
            EXPECT_EQ(*stop, '\0') << "not a hexadecimal value: " << token;
        }
        i = j + 1;
    }
    return out;
}

TEST(IoIdleModel, StatusTextReadsAsAnIdleCopierWithItsTrays)
{
    for (int type : {0, 2, 14}) {
        tq80::SimOptions options;
        options.copierType = type;
        tq80::CIdleModel model(options);
        const std::string text = model.StatusText();
        EXPECT_LE(text.size() + 12, proto::kStatusReplyMax);
        EXPECT_EQ(text.rfind("%%BeginData", 0), 0u);
        EXPECT_TRUE(text.ends_with("%%EndData"));

        std::vector<std::uint32_t> v = ConsoleValues(text);
        ASSERT_GE(v.size(), 4u);
        EXPECT_EQ(v[0] & 0x0C, 0u) << "ready, not paused";
        EXPECT_EQ(v[1], 5u) << "format version";
        const std::size_t group = v[2];
        ASSERT_GE(group, 1u);
        // The third value says how many values follow it before the copier type, so the positions
        // after them shift: a group of 1 puts the type at index 4.
        const std::size_t at = 3 + group; // copierType
        // Must hold before the tray count at index at + 16 is read.
        ASSERT_GT(v.size(), at + 16);
        EXPECT_EQ(v[at], static_cast<std::uint32_t>(type));
        EXPECT_EQ((v[at + 1] & 0x7F00) >> 8, 0u) << "state code idle";
        const std::uint32_t storageFree = v[at + 12], storageTotal = v[at + 13];
        EXPECT_LE(storageFree, storageTotal);
        const std::size_t trays = v[at + 16];
        EXPECT_GE(trays, 1u);
        EXPECT_LE(trays, 8u);
        // Each tray takes three values and nothing may follow the last one. With a group of 1 and
        // 3 trays the list has 4 + 17 + 9 = 30 values.
        EXPECT_EQ(v.size(), at + 17 + 3 * trays);
        for (std::size_t t = 0; t < trays; ++t) {
            EXPECT_LE(v[at + 17 + 3 * t], 15u) << "tray code";
            EXPECT_LE(v[at + 18 + 3 * t], 15u) << "paper code";
        }
    }
}

} // namespace
