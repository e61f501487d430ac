// The ticket option string: the one line of a job's ticket that carries its
// print options, read into the ticket option map, and the reprint option
// string written from that map and the configuration items.
//
//   string = mode token { "," token }      mode: "+", "-" or "="
//   token  = key op value                   key: two capitals, or A0 to A9
//                                           op: "=", "_", "-" or "+"
//   value  = quoted | number | real
//
// A quoted value runs to the next unescaped quote of the same kind (double or
// single); a backslash takes the next character literally. A number is zero
// or more digits; a real is digits and points. The console knows no key
// itself: which keys exist and what their values mean comes from the
// server's option description (PropListItem.h).
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

class CPropListItem;

// Two-character key -> the token's text from its op on: "=3", "_1",
// "='a\'b'" (escapes as written), "-1.500000" (reals in six decimals).
using TicketOptionMap = std::map<std::string, std::string, std::less<>>;

// No mode character: a ticket without one reads as empty.
inline constexpr char kNoTicketMode = '\0';
// The longest map value (op and raw text together).
inline constexpr std::size_t kMaxTicketValue = 127;
// The most characters a quoted value may hold once unescaped.
inline constexpr std::size_t kMaxQuotedContent = 127;

struct TicketOptions
{
    TicketOptionMap map;
    char mode = kNoTicketMode;
};

[[nodiscard]] constexpr bool IsTicketKey(char a, char b)
{
    return a >= 'A' && a <= 'Z' && ((b >= 'A' && b <= 'Z') || (a == 'A' && b >= '0' && b <= '9'));
}
[[nodiscard]] constexpr bool IsTicketOp(char c)
{
    return c == '=' || c == '_' || c == '-' || c == '+';
}

// Reads a ticket option string (the ticket body; trailing white space and
// line ends are ignored). All or nothing: on any syntax error, and for a
// text without a mode character, the map comes back empty and the mode
// none. A later token of a key replaces an earlier one.
//
// Beyond the grammar two kinds of value are refused, so that everything the
// map holds can be written back and read again:
//  - a value whose op and raw text together pass 127 characters (a long run
//    of digits, a quoted text whose escapes make it longer);
//  - a real with no number in it (points alone) or one beyond single
//    precision.
[[nodiscard]] TicketOptions ParseTicket(std::string_view text);

// One token of a reprint option string: "," key op value.
struct ReprintToken
{
    std::string key;
    std::string text; // "," key op value
    [[nodiscard]] bool EmptyValue() const { return text.size() <= 4; }
};

// The reprint option string from the map and the items:
//  - a key no item detects travels back exactly as read ("," key value);
//  - a key one item detects is written with that item's token (",K-v"); an
//    item whose token is empty (a choice that matches no label) leaves its
//    key out;
//  - a key several items detect is one token ",K-n", n the bitwise OR of
//    the items' values; bits of the ticket's value that none of those items'
//    choices use are kept.
// Tokens come in map order (by key), except that tokens with an empty value
// go first: the grammar refuses an empty value at the end of a string.
// The leading comma is removed; items whose key is not in the map add
// nothing.
[[nodiscard]] std::string BuildReprintOptions(const TicketOptionMap& map, std::vector<CPropListItem>& items);

// The tokens of BuildReprintOptions, in the order written.
[[nodiscard]] std::vector<ReprintToken> BuildReprintTokens(const TicketOptionMap& map,
                                                           std::vector<CPropListItem>& items);

// True when a reprint option string can be read back (with a mode in front)
// into a map, or is empty: the server reads it by the same grammar and
// refuses the whole reprint otherwise.
[[nodiscard]] bool ReprintOptionsReadable(std::string_view options);

} // namespace kestrel
