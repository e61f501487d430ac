// Ticket option strings (see TicketOptions.h).
#include "TicketOptions.h"

#include "ModelText.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace tq80 {

namespace {

bool IsKey(std::string_view k)
{
    if (k.size() != 2 || k[0] < 'A' || k[0] > 'Z')
        return false;
    return (k[1] >= 'A' && k[1] <= 'Z') || (k[0] == 'A' && k[1] >= '0' && k[1] <= '9');
}

bool IsOp(char c)
{
    return c == '=' || c == '_' || c == '-' || c == '+';
}

// Reads one token at text[pos] (after a separator); on success sets key and
// opValue and moves pos to the following "," or the end.
bool ReadToken(std::string_view text, std::size_t& pos, std::string& key, std::string& opValue)
{
    if (pos + 3 > text.size())
        return false;
    key = std::string(text.substr(pos, 2));
    if (!IsKey(key) || !IsOp(text[pos + 2]))
        return false;
    std::size_t start = pos + 2;
    std::size_t p = start + 1;
    if (p < text.size() && (text[p] == '"' || text[p] == '\'')) {
        char q = text[p++];
        std::size_t content = 0;
        for (;;) {
            if (p >= text.size())
                return false; // ends inside the quotes
            if (text[p] == '\\') {
                if (p + 1 >= text.size())
                    return false;
                p += 2;
            } else if (text[p] == q) {
                ++p;
                break;
            } else {
                ++p;
            }
            if (++content > CTicketOptions::kMaxTokenValue)
                return false;
        }
        if (p < text.size() && text[p] != ',')
            return false;
    } else {
        // An empty number is a value wherever it stands; ToString keeps it
        // away from the end, where the console would not read it.
        bool digit = false;
        while (p < text.size() && text[p] != ',') {
            if (!std::isdigit(static_cast<unsigned char>(text[p])) && text[p] != '.')
                return false;
            digit = digit || text[p] != '.';
            ++p;
        }
        // Dots alone are no number: the console cannot read one, and a
        // ticket the console cannot read loses all of its options there.
        if (!digit && p > start + 1)
            return false;
    }
    opValue = std::string(text.substr(start, p - start));
    if (opValue.size() > CTicketOptions::kMaxTokenValue)
        return false;
    pos = p;
    return true;
}

} // namespace

bool CTicketOptions::ParseList(std::string_view text, CTicketOptions& out)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::string key, value;
        if (!ReadToken(text, pos, key, value))
            return false;
        out.Set(key, value);
        if (pos < text.size()) {
            ++pos; // the comma
            if (pos == text.size())
                return false; // a trailing comma promises a token
        }
    }
    return true;
}

std::optional<CTicketOptions> CTicketOptions::ParseTicket(std::string_view text)
{
    std::string t = Trim(text);
    if (t.empty() || (t[0] != '+' && t[0] != '-' && t[0] != '='))
        return std::nullopt;
    CTicketOptions o;
    o.mMode = t[0];
    std::string_view rest = std::string_view(t).substr(1);
    if (rest.empty() || !ParseList(rest, o))
        return std::nullopt;
    return o;
}

std::optional<CTicketOptions> CTicketOptions::ParseTokens(std::string_view text)
{
    std::string t = Trim(text);
    CTicketOptions o;
    if (!ParseList(t, o))
        return std::nullopt;
    return o;
}

void CTicketOptions::Set(const std::string& key, const std::string& opValue)
{
    // Entries with an empty value (the op alone) are kept ahead of the
    // others, so that ToString never ends with one: the console refuses a
    // ticket whose last value is empty. Reading what ToString wrote gives the
    // same entries in the same order.
    auto empty = [](const std::string& v) { return v.size() <= 1; };
    auto it = std::find_if(mEntries.begin(), mEntries.end(), [&](const auto& e) { return e.first == key; });
    if (it != mEntries.end()) {
        if (empty(it->second) == empty(opValue)) {
            it->second = opValue;
            return;
        }
        mEntries.erase(it);
    }
    if (!empty(opValue)) {
        mEntries.emplace_back(key, opValue);
        return;
    }
    auto firstFull =
        std::find_if(mEntries.begin(), mEntries.end(), [&](const auto& e) { return !empty(e.second); });
    mEntries.emplace(firstFull, key, opValue);
}

void CTicketOptions::Merge(const CTicketOptions& other)
{
    for (const auto& [k, v] : other.mEntries)
        Set(k, v);
}

std::string CTicketOptions::Get(std::string_view key) const
{
    for (const auto& [k, v] : mEntries)
        if (k == key)
            return v;
    return {};
}

long CTicketOptions::Int(std::string_view key, long fallback) const
{
    std::string v = Get(key);
    if (v.size() < 2 || !std::isdigit(static_cast<unsigned char>(v[1])))
        return fallback;
    return std::strtol(v.c_str() + 1, nullptr, 10);
}

std::string CTicketOptions::Text(std::string_view key) const
{
    std::string v = Get(key);
    if (v.size() < 2)
        return {};
    std::string_view raw = std::string_view(v).substr(1);
    if (raw.front() != '"' && raw.front() != '\'')
        return std::string(raw);
    char q = raw.front();
    std::string out;
    for (std::size_t i = 1; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size())
            out += raw[++i];
        else if (raw[i] == q)
            break;
        else
            out += raw[i];
    }
    return out;
}

std::string CTicketOptions::ToString() const
{
    std::string s(1, mMode);
    for (std::size_t i = 0; i < mEntries.size(); ++i) {
        if (i > 0)
            s += ',';
        s += mEntries[i].first;
        s += mEntries[i].second;
    }
    return s;
}

std::string CTicketOptions::Quote(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        std::string piece = (c == '"' || c == '\\') ? std::string{'\\', c} : std::string(1, c);
        if (static_cast<unsigned char>(c) < 0x20)
            piece = " ";
        // op + value + closing quote must stay within the limit
        if (1 + out.size() + piece.size() + 1 > kMaxTokenValue)
            break;
        out += piece;
    }
    out += '"';
    return out;
}

} // namespace tq80
