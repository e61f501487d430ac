// Fuzz harness of the ticket option string. On every input:
//  1. the input as a ticket body: ParseTicket gives all or nothing, and a
//     map of well-formed keys and values of at most 127 characters;
//  2. what is written from that map reads back to the same map (write,
//     then read, gives the same), also when items of a configuration
//     replace some keys: the keys no item detects come back unchanged;
//  3. the input as a fetched ticket file: the body taken out of it stays
//     within the 4096-byte buffer and reads as in 1.
#include "FuzzCheck.h"
#include "tickets/ControlFiles.h"
#include "tickets/ReprintOptions.h"
#include "tickets/TicketOptionString.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using namespace kestrel;

// Items on a few keys: copies, a choice, two choices sharing bits, a real
// with a reciprocal scaling and a text.
constexpr std::string_view kConfiguration =
    "[Copies]\r\ntype=i\r\ndetect=CP\r\ndefault=1\r\nmin=1\r\nmax=999\r\n"
    "[Paper Size]\r\ntype=c\r\ndetect=PS\r\nC00=Letter=1\r\nC01=A4=4\r\n"
    "default=1\r\n"
    "[Collate]\r\ntype=c\r\ndetect=OU\r\nC00=Off=0\r\nC01=On=1\r\n"
    "[Face Up]\r\ntype=c\r\ndetect=OU\r\nC00=Off=0\r\nC01=On=32\r\n"
    "[Gamma]\r\ntype=f\r\ndetect=GM\r\ndefault=2.0\r\nscaling=-1\r\n"
    "[Note]\r\ntype=n\r\ndetect=A1\r\ndefault=\r\n";

void CheckShape(const TicketOptions& t)
{
    if (t.map.empty()) {
        FUZZ_CHECK(t.mode == kNoTicketMode);
        return;
    }
    FUZZ_CHECK(t.mode == '+' || t.mode == '-' || t.mode == '=');
    for (const auto& [key, value] : t.map) {
        FUZZ_CHECK(key.size() == 2 && IsTicketKey(key[0], key[1]));
        FUZZ_CHECK(!value.empty() && value.size() <= kMaxTicketValue && IsTicketOp(value[0]));
    }
}

void RoundTrip(const TicketOptions& t)
{
    if (t.map.empty())
        return;
    std::vector<CPropListItem> none;
    const std::string written = BuildReprintOptions(t.map, none);
    FUZZ_CHECK(ReprintOptionsReadable(written));
    const TicketOptions again = ParseTicket(std::string(1, t.mode) + written);
    FUZZ_CHECK(again.map == t.map);
    FUZZ_CHECK(again.mode == t.mode);
}

void RoundTripWithItems(std::string_view body)
{
    CReprintOptions options;
    if (!options.Load(kConfiguration, body))
        return;
    std::vector<ReprintToken> tokens = BuildReprintTokens(options.Map(), options.Items());
    bool allFit = true, anyValue = false;
    for (const ReprintToken& token : tokens) {
        allFit = allFit && token.text.size() - 3 <= kMaxTicketValue;
        anyValue = anyValue || !token.EmptyValue();
    }
    const std::string written = options.ReprintOptionString();
    if (tokens.empty()) {
        FUZZ_CHECK(written.empty());
        return;
    }
    if (!allFit || !anyValue)
        return; // the exchange refuses such a string, and says so
    FUZZ_CHECK(ReprintOptionsReadable(written));
    const TicketOptions again = ParseTicket("-" + written);
    for (const auto& [key, value] : options.Map()) {
        bool detected = false;
        for (const CPropListItem& item : options.Items())
            detected = detected || item.DetectKey() == key;
        if (!detected)
            FUZZ_CHECK(again.map.count(key) == 1 && again.map.at(key) == value);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TicketOptions t = ParseTicket(text);
    CheckShape(t);
    RoundTrip(t);
    RoundTripWithItems(text);

    const std::string body = TicketBody(text);
    FUZZ_CHECK(body.size() < kTicketBufferSize);
    const TicketOptions b = ParseTicket(body);
    CheckShape(b);
    RoundTrip(b);
    return 0;
}
