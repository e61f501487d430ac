// Fuzz harness of the copier status record's reply parser. Three checks on
// every input:
//  1. the input as a reply: Parse never reads outside it, and what it leaves
//     is a record the console can show (a failure leaves it reset; pause
//     bits, copier type and tray count within their fields; texts within
//     255 characters);
//  2. the input as a list of values written the way the server writes them:
//     Parse reads back every value written (write, then read, gives the same);
//  3. the input as one token: the token reader agrees with the C library's
//     "%lx".
#include "FuzzCheck.h"
#include "base/MessageCatalog.h"
#include "views/CopierStatus.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using kestrel::CCopierStatus;

class NoJobs : public kestrel::IJobLookup
{
public:
    [[nodiscard]] std::optional<kestrel::RippingJobInfo> FindRippingJob(std::uint32_t) const override
    {
        return kestrel::RippingJobInfo{"ripping", 7};
    }
    [[nodiscard]] std::optional<kestrel::PrintingJobInfo> FindPrintingJob() const override
    {
        return std::nullopt;
    }
};

const kestrel::CMessageCatalog& Catalog()
{
    // The shipped catalog, loaded once and only read.
    static const kestrel::CMessageCatalog* catalog = [] {
        auto* c = new kestrel::CMessageCatalog;
        (void)c->LoadFile(KESTREL_CATALOG_PATH);
        return c;
    }();
    return *catalog;
}

void CheckShape(const CCopierStatus& s, bool result)
{
    FUZZ_CHECK(s.trayCount() <= kestrel::kMaxTrays);
    FUZZ_CHECK(s.copierType() <= 15);
    FUZZ_CHECK((s.pauseBits() & ~0x0Cu) == 0);
    for (std::size_t i = 0; i < kestrel::kStatusTextSlotCount; ++i)
        FUZZ_CHECK(s.Text(static_cast<kestrel::StatusTextSlot>(i)).size() <= kestrel::kMaxSlotText);
    if (!result) {
        FUZZ_CHECK(s.IsReset());
        for (std::size_t i = 0; i < kestrel::kStatusValueCount; ++i)
            FUZZ_CHECK(s.Value(static_cast<kestrel::StatusValueIndex>(i)) == 0);
    }
}

std::uint32_t Word(const std::uint8_t*& p, const std::uint8_t* end)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4 && p < end; ++i)
        v |= static_cast<std::uint32_t>(*p++) << (8 * i);
    return v;
}

void RoundTrip(const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t* p = data;
    const std::uint8_t* end = data + size;
    std::vector<std::uint32_t> values(20); // up to secondStorageTotal; the tray count follows
    for (std::uint32_t& v : values)
        v = Word(p, end);
    values[1] = 5; // the version the console reads
    values[2] = 1; // one value in the group
    const std::uint32_t trays = Word(p, end) % 9;
    values.push_back(trays);
    for (std::uint32_t i = 0; i < trays * 3; ++i)
        values.push_back(Word(p, end));

    std::string body = "%%BeginData\n";
    for (std::size_t i = 0; i < values.size(); ++i) {
        char b[16];
        std::snprintf(b, sizeof b, "%s%x", i ? "," : "", values[i]);
        body += b;
    }
    body += "\n%%EndData";
    std::string reply(12, ' ');
    reply += body;
    FUZZ_CHECK(reply.size() <= kestrel::kMaxStatusReply);

    NoJobs jobs;
    CCopierStatus s(Catalog());
    FUZZ_CHECK(s.Parse(reinterpret_cast<const unsigned char*>(reply.data()), reply.size(), jobs, "server"));
    FUZZ_CHECK(s.pauseBits() == (values[0] & 0x0C));
    FUZZ_CHECK(s.formatVersion() == 5);
    FUZZ_CHECK(s.groupCount() == 1);
    FUZZ_CHECK(s.groupValue() == values[3]);
    FUZZ_CHECK(s.copierType() == (values[4] & 0x0F));
    for (std::size_t i = 5; i < 20; ++i)
        FUZZ_CHECK(s.Value(static_cast<kestrel::StatusValueIndex>(i)) == values[i]);
    FUZZ_CHECK(s.trayCount() == trays);
    for (std::uint32_t t = 0; t < trays; ++t) {
        FUZZ_CHECK(s.trayCode(t) == values[21 + 3 * t]);
        FUZZ_CHECK(s.trayPaper(t) == values[22 + 3 * t]);
        FUZZ_CHECK(s.trayLoaded(t) == values[23 + 3 * t]);
    }
    FUZZ_CHECK(s.Text(kestrel::kSlotServer) == "server");
    FUZZ_CHECK(s.Text(kestrel::kSlotRippingName) == "ripping");
}

void TokenAgrees(const std::uint8_t* data, std::size_t size)
{
    std::string token;
    for (std::size_t i = 0; i < size && token.size() < kestrel::kMaxStatusToken - 1; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\0' || c == ',' || c == '.' || c == '\n' || c == '\r')
            break;
        token += c;
    }
    unsigned long expected = 0;
    const bool read = std::sscanf(token.c_str(), "%lx", &expected) == 1;
    FUZZ_CHECK(CCopierStatus::ReadHexValue(token, 0xA5A5A5A5) ==
               (read ? static_cast<std::uint32_t>(expected) : 0xA5A5A5A5u));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    NoJobs jobs;
    CCopierStatus s(Catalog());
    // Twice in a row, so the second parse starts from what the first left.
    for (int i = 0; i < 2; ++i) {
        const bool result = s.Parse(data, size, jobs, "server");
        CheckShape(s, result);
    }
    RoundTrip(data, size);
    TokenAgrees(data, size);
    return 0;
}
