// Reading and writing the ticket option string (see TicketOptionString.h).
#include "tickets/TicketOptionString.h"

#include "tickets/PropListItem.h"
#include "tickets/TicketNumbers.h"

#include <cfloat>
#include <charconv>
#include <cstdint>
#include <optional>
#include <system_error>

namespace kestrel {

namespace {

// Reads the value that starts at text[v] (just after the op at text[v - 1]).
// On success returns the map value and sets next to the "," or the end
// that follows it.
std::optional<std::string> ReadValue(std::string_view text, std::size_t v, std::size_t& next)
{
    const std::size_t n = text.size();
    const char op = text[v - 1];

    if (text[v] == '"' || text[v] == '\'') {
        const char quote = text[v];
        std::size_t p = v + 1;
        std::size_t collected = 0;
        for (;;) {
            if (p >= n)
                return std::nullopt; // the text ends inside the quotes
            if (text[p] == quote)
                break;
            if (text[p] == '\\') {
                if (p + 1 >= n)
                    return std::nullopt; // a backslash as the last character
                ++p;
            }
            if (++collected > kMaxQuotedContent)
                return std::nullopt;
            ++p;
        }
        ++p; // over the closing quote
        if (p < n && text[p] != ',')
            return std::nullopt;
        next = p;
        return std::string(text.substr(v - 1, p - (v - 1)));
    }

    std::size_t p = v;
    while (p < n && IsAsciiDigit(text[p]))
        ++p;
    if (p == n || text[p] == ',') {
        next = p;
        return std::string(text.substr(v - 1, p - (v - 1)));
    }

    // A real: digits and points up to the next "," or the end, its number
    // read from the front ("1.5.7" is 1.5).
    std::size_t end = v;
    while (end < n && text[end] != ',') {
        if (!IsAsciiDigit(text[end]) && text[end] != '.')
            return std::nullopt;
        ++end;
    }
    double d = 0;
    auto r = std::from_chars(text.data() + v, text.data() + end, d, std::chars_format::fixed);
    // Points alone hold no number; a value beyond single precision would be
    // written back as "inf", which nothing reads.
    if (r.ec != std::errc() || d > FLT_MAX)
        return std::nullopt;
    const float f = static_cast<float>(d);
    next = end;
    return std::string(1, op) + FixedText(static_cast<double>(f), 6);
}

} // namespace

TicketOptions ParseTicket(std::string_view text)
{
    text = TrimAsciiEnd(text);
    TicketOptions out;
    if (text.empty())
        return out;
    const std::size_t n = text.size();
    const bool hasMode = text[0] == '+' || text[0] == '-' || text[0] == '=';

    // The first character is taken as the separator whatever it is, so a
    // text without a mode character loses its first key letter.
    TicketOptionMap map;
    std::size_t pos = 0;
    bool failed = false;
    while (pos < n && (pos == 0 || text[pos] == ',')) {
        const std::size_t k = pos + 1;
        if (k + 1 >= n || !IsTicketKey(text[k], text[k + 1])) {
            failed = true;
            break;
        }
        const std::size_t op = k + 2;
        if (op >= n || !IsTicketOp(text[op]) || op + 1 >= n) {
            failed = true; // no op, or the text ends right after it
            break;
        }
        std::size_t next = 0;
        std::optional<std::string> value = ReadValue(text, op + 1, next);
        if (!value || value->size() > kMaxTicketValue) {
            failed = true;
            break;
        }
        map.insert_or_assign(std::string(text.substr(k, 2)), std::move(*value));
        pos = next;
    }
    if (failed || pos != n || !hasMode)
        return out;
    out.map = std::move(map);
    out.mode = text[0];
    return out;
}

namespace {

// The choice codes of a choice item as numbers, OR-ed; none when the item is
// no choice item or one of its codes is no plain decimal number.
std::optional<std::uint32_t> CodeMask(const CPropListItem& item)
{
    if (item.Type() != 'c')
        return std::nullopt;
    std::uint32_t mask = 0;
    for (const std::string& choice : item.Choices()) {
        std::string_view code = CPropListItem::ChoiceCode(choice);
        std::uint32_t v = 0;
        auto r = std::from_chars(code.data(), code.data() + code.size(), v);
        if (code.empty() || r.ec != std::errc() || r.ptr != code.data() + code.size())
            return std::nullopt;
        mask |= v;
    }
    return mask;
}

// The plain decimal number of a map value after its op, or none.
std::optional<std::uint32_t> PlainNumber(std::string_view value)
{
    if (value.size() < 2)
        return std::nullopt;
    std::string_view digits = value.substr(1);
    std::uint32_t v = 0;
    auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (r.ec != std::errc() || r.ptr != digits.data() + digits.size())
        return std::nullopt;
    return v;
}

} // namespace

std::vector<ReprintToken> BuildReprintTokens(const TicketOptionMap& map, std::vector<CPropListItem>& items)
{
    std::vector<ReprintToken> emptyFirst;
    std::vector<ReprintToken> rest;
    for (const auto& [key, value] : map) {
        std::vector<std::string> tokens;
        std::vector<const CPropListItem*> detecting;
        for (CPropListItem& item : items) {
            if (item.DetectKey() != key)
                continue;
            detecting.push_back(&item);
            std::string t = item.MakeToken();
            if (!t.empty())
                tokens.push_back(std::move(t));
        }
        ReprintToken token{key, {}};
        if (detecting.empty()) {
            token.text = "," + key + value;
        } else if (detecting.size() == 1) {
            if (tokens.empty())
                continue; // a choice that matches no label: the key stays out
            token.text = std::move(tokens.front());
        } else {
            if (tokens.empty())
                continue;
            // Several items share the key as bits of one number. The bits
            // the ticket set that none of their choices use are kept.
            std::uint32_t bits = 0;
            for (const std::string& t : tokens)
                bits |= static_cast<std::uint32_t>(LeadingInt(std::string_view(t).substr(4)));
            std::optional<std::uint32_t> known = 0;
            for (const CPropListItem* item : detecting) {
                std::optional<std::uint32_t> m = CodeMask(*item);
                known = known && m ? std::optional<std::uint32_t>(*known | *m) : std::nullopt;
            }
            std::optional<std::uint32_t> ticket = PlainNumber(value);
            if (known && ticket)
                bits |= *ticket & ~*known;
            // Unsigned: a ticket value holds no sign.
            token.text = "," + key + "-" + std::to_string(bits);
        }
        (token.EmptyValue() ? emptyFirst : rest).push_back(std::move(token));
    }
    emptyFirst.insert(emptyFirst.end(), std::make_move_iterator(rest.begin()),
                      std::make_move_iterator(rest.end()));
    return emptyFirst;
}

std::string BuildReprintOptions(const TicketOptionMap& map, std::vector<CPropListItem>& items)
{
    std::string out;
    for (const ReprintToken& t : BuildReprintTokens(map, items))
        out += t.text;
    if (!out.empty())
        out.erase(0, 1);
    return out;
}

bool ReprintOptionsReadable(std::string_view options)
{
    if (options.empty())
        return true;
    std::string ticket = "-";
    ticket += options;
    return !ParseTicket(ticket).map.empty();
}

} // namespace kestrel
