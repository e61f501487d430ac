// Fuzz harness of the option description reader and the configuration
// items. The input is a configuration text; after a zero byte, if there is
// one, comes the ticket body (else a fixed ticket). On every input:
//  1. the section scan ends, and every name it finds has its header at the
//     start of a line;
//  2. every item is blank or carries its section's name, and a choice
//     item's value is empty or one of its labels;
//  3. the editors' check is stable (a stored value passes the check again as
//     itself), and a value it lets through writes a token that reads back.
#include "FuzzCheck.h"
#include "tickets/OptionDescription.h"
#include "tickets/ReprintOptions.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using namespace kestrel;

constexpr std::string_view kTicket = "=CP=3,PS=4,OU=33,GM=0.5,TD=2,A1='it\\'s',XX_7";

void CheckItem(CPropListItem& item, const std::string& name)
{
    if (item.IsBlank()) {
        FUZZ_CHECK(item.Name().empty());
        FUZZ_CHECK(item.DisplayText().empty());
        FUZZ_CHECK(!item.Changed());
        return;
    }
    FUZZ_CHECK(item.Name() == name);
    FUZZ_CHECK(item.DetectKey().find_first_of("\r\n") == std::string::npos);
    FUZZ_CHECK(item.Choices().size() <= 100);
    if (item.IsChoice()) {
        const auto labels = item.ChoiceLabels();
        FUZZ_CHECK(item.CurrentValue().empty() ||
                   std::find(labels.begin(), labels.end(), item.CurrentValue()) != labels.end());
    }
    (void)item.MakeToken();

    std::vector<std::string> probes = {"3",
                                       " 0x1F ",
                                       "-1",
                                       "0",
                                       "2.5",
                                       "0.01",
                                       "1e30",
                                       "abc",
                                       "it's \"x\" \\",
                                       item.CurrentValue(),
                                       item.DefaultValue()};
    if (!item.Choices().empty())
        probes.emplace_back(CPropListItem::ChoiceLabel(item.Choices().back()));
    for (const std::string& typed : probes) {
        std::optional<std::string> stored = item.CheckValue(typed);
        if (!stored) {
            const std::string before = item.CurrentValue();
            FUZZ_CHECK(!item.SetTypedValue(typed));
            FUZZ_CHECK(item.CurrentValue() == before);
            continue;
        }
        FUZZ_CHECK(item.CheckValue(*stored) == stored);
        FUZZ_CHECK(item.SetTypedValue(typed));
        FUZZ_CHECK(item.CurrentValue() == *stored);
        const std::string& key = item.DetectKey();
        if (key.size() == 2 && IsTicketKey(key[0], key[1]) && !item.IsChoice()) {
            const std::string token = item.MakeToken();
            FUZZ_CHECK(ParseTicket("-" + token.substr(1)).map.size() == 1);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t zero = input.find('\0');
    const std::string_view configuration = input.substr(0, zero);
    const std::string_view ticket = zero == std::string_view::npos ? kTicket : input.substr(zero + 1);

    const std::vector<std::string> names = FindSectionNames(configuration);
    for (const std::string& name : names) {
        FUZZ_CHECK(!name.empty() && name.front() != '[');
        FUZZ_CHECK(name.find_first_of("\r\n") == std::string::npos);
        std::optional<std::string_view> section = FindSectionText(configuration, name);
        FUZZ_CHECK(section.has_value());
        FUZZ_CHECK(section->substr(0, name.size() + 2) == "[" + name + "]");
    }

    CReprintOptions options;
    if (!options.Load(configuration, ticket))
        return 0;
    FUZZ_CHECK(options.Items().size() == names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        CheckItem(options.Items()[i], names[i]);
    (void)options.ReprintOptionString();
    (void)options.ChangedItems();
    FUZZ_CHECK(options.SimpleItems().size() <= CReprintOptions::kMaxSimpleEditors);
    return 0;
}
