// Access levels, the rights table, its section of the configuration file and
// the per-job evaluation (see Rights.h).
#include "admin/Rights.h"

#include "base/AsciiText.h"
#include "base/CatalogEntries.h"
#include "base/MessageCatalog.h"

#include <cstdio>

namespace kestrel {

namespace {

// The catalog's rights list can be no longer than the catalog itself.
constexpr long kMaxCatalogRights = CMessageCatalog::kSlotLimit;

// A number as the C library's "%i" conversion reads it: optional blanks, an
// optional sign, then hexadecimal after 0x or 0X, octal after a leading 0,
// else decimal. None when no digit is there. Values beyond 64 bits are
// held at the largest; the mask keeps the low 32 bits.
std::optional<std::uint32_t> ReadInteger(std::string_view s)
{
    std::size_t p = 0;
    // Only blanks and tabs are stepped over, since a value line holds no line break. An empty or
    // all-blank value leaves nothing to scan and so reads as no number.
    while (p < s.size() && (s[p] == ' ' || s[p] == '\t'))
        ++p;
    const AsciiInteger n = ScanAsciiInteger(s.substr(p), 0);
    if (n.length == 0)
        return std::nullopt;
    // A minus negates in 64-bit unsigned arithmetic (the largest too).
    return static_cast<std::uint32_t>(n.negative ? 0 - n.magnitude : n.magnitude);
}

} // namespace

std::string_view UpToZero(std::string_view text)
{
    // Without a zero byte find gives npos, and substr then returns the whole text.
    return text.substr(0, text.find('\0'));
}

std::size_t SkipLineSpace(std::string_view text, std::size_t p)
{
    // A p at or past the end comes back unchanged, so callers compare the result with the text's
    // size before reading a character.
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t' || text[p] == '\r' || text[p] == '\n'))
        ++p;
    return p;
}

std::uint32_t LevelBit(std::int32_t level)
{
    switch (level) {
    case kAccessAdministrator:
        return kLevelBitAdministrator;
    case kAccessOperator:
        return kLevelBitOperator;
    case kAccessUser:
        return kLevelBitUser;
    // A zero bit makes HasRight refuse an unknown level before it looks at the table.
    default:
        return 0;
    }
}

void CRightsTable::Set(std::string_view name, std::uint32_t mask)
{
    // The map's transparent std::less<> lets the view be looked up directly; a string is built
    // only for a new name.
    auto it = mEntries.find(name);
    if (it != mEntries.end())
        it->second = mask;
    else
        mEntries.emplace(std::string(name), mask);
}

std::optional<std::uint32_t> CRightsTable::Find(std::string_view name) const
{
    auto it = mEntries.find(name);
    if (it == mEntries.end())
        return std::nullopt;
    return it->second;
}

void CRightsTable::MergeFrom(const CRightsTable& other)
{
    for (const auto& [name, mask] : other.mEntries)
        Set(name, mask);
}

bool HasRight(const CRightsTable& table, std::string_view name, std::int32_t level)
{
    const std::uint32_t bit = LevelBit(level);
    if (name.empty() || bit == 0)
        return false;
    // Decided before the lookup, so a missing entry or a cleared 0x1 bit cannot lock the
    // Administrator out.
    if (bit == kLevelBitAdministrator)
        return true;
    std::optional<std::uint32_t> mask = table.Find(name);
    return mask && (*mask & bit) != 0;
}

std::vector<CatalogRight> CatalogRights(const CMessageCatalog& catalog)
{
    std::vector<CatalogRight> rights;
    const std::string countText = CatalogText(catalog, kRightsCount);
    long count = 0;
    // A count that is no number, zero or negative gives an empty list.
    if (std::sscanf(countText.c_str(), "%ld", &count) != 1 || count <= 0)
        return rights;
    // Capped before the loop, which counts in int while the catalog's number is a long.
    if (count > kMaxCatalogRights)
        count = kMaxCatalogRights;
    for (int i = 0; i < count; ++i) {
        const CatalogEntry e = RightsListEntry(i);
        const std::string text = CatalogText(catalog, e);
        // The first comma splits the entry, so a label may hold commas itself: "a,b,c" gives name
        // "a" and label "b,c".
        const std::size_t comma = text.find(',');
        if (comma == std::string::npos || comma == 0)
            continue;
        // The entry number is stored because skipped entries make the position in the result
        // differ from the position in the catalog.
        rights.push_back({text.substr(0, comma), text.substr(comma + 1), e.entry});
    }
    return rights;
}

// Seeding each catalog right first matters to LoadRights, which leaves rights the text lacks at
// 0x1, and to the User Rights dialog, which can toggle only rights that have an entry.
void InitRightsDefaults(CRightsTable& table, const CMessageCatalog& catalog)
{
    table.Clear();
    for (const CatalogRight& r : CatalogRights(catalog))
        table.Set(r.name, kLevelBitAdministrator);
}

bool LoadRights(std::string_view text, CRightsTable& table)
{
    text = UpToZero(text);
    const std::size_t marker = text.find(kConfigDataMarker);
    // A missing marker or header leaves the table alone, so one already seeded with defaults still
    // returns true. The result does not tell whether the text had a section.
    if (marker == std::string_view::npos)
        return !table.Empty();
    const std::size_t header = text.find(kRightsHeader, marker);
    if (header == std::string_view::npos)
        return !table.Empty();
    std::size_t p = header + kRightsHeader.size();
    while (p < text.size()) {
        // Skips the previous line's break, blank lines and the next line's indent, so "[" is
        // recognised as a section start even when indented.
        p = SkipLineSpace(text, p);
        if (p >= text.size() || text[p] == '[')
            break;
        const std::size_t eol = std::min(text.find_first_of("\r\n", p), text.size());
        const std::string_view line = text.substr(p, eol - p);
        p = eol;
        // line[0] exists because p stopped on a character that is neither blank nor line break. A
        // leading "=" would mean an empty name.
        if (line[0] == ';' || line[0] == '=')
            continue;
        // The position of the first "=" is also the name's length: "pause=0x3" gives 5, name
        // "pause" and mask 3. Blanks before the "=" stay part of the name.
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || eq > kMaxRightName)
            continue;
        // A repeated name takes the last readable value; an unreadable one leaves the earlier mask
        // in place.
        if (std::optional<std::uint32_t> mask = ReadInteger(line.substr(eq + 1)))
            table.Set(line.substr(0, eq), *mask);
    }
    return !table.Empty();
}

std::size_t RightsSectionEnd(std::string_view text, std::size_t from)
{
    // Uses the same line-start test as LoadRights, so a section copied by WritePasswords covers
    // the lines that LoadRights would read.
    std::size_t p = from;
    while (p < text.size()) {
        p = SkipLineSpace(text, p);
        if (p >= text.size())
            return text.size();
        if (text[p] == '[') {
            // In "a=1", CR, LF, two blanks, "[x]" read from 0, p is 7 at the bracket and steps
            // back to 5. The bound keeps the result from falling before the start.
            while (p > from && (text[p - 1] == ' ' || text[p - 1] == '\t'))
                --p; // the section line's own indent is not part of the rights
            return p;
        }
        p = std::min(text.find_first_of("\r\n", p), text.size());
    }
    // The minimum matters when from already lies past the end and the loop never runs.
    return std::min(p, text.size());
}

bool RightNameWritable(std::string_view name)
{
    if (name.empty() || name.size() > kMaxRightName)
        return false;
    // Each of these would be lost on reading: leading blanks are skipped, ";" makes a comment and
    // "[" ends the section.
    if (name[0] == ' ' || name[0] == '\t' || name[0] == ';' || name[0] == '[')
        return false;
    // The length 4 is given explicitly because the set contains a zero byte, at which a plain
    // literal would be cut.
    return name.find_first_of(std::string_view("=\r\n\0", 4)) == std::string_view::npos;
}

void WriteRights(const CRightsTable& table, std::string& out)
{
    out += kRightsHeader;
    out += "\r\n";
    for (const auto& [name, mask] : table) {
        if (!RightNameWritable(name))
            continue;
        // The longest value takes 14 bytes: "=0x", eight digits, CR, LF and the terminating zero.
        // Mask 3 becomes "=0x00000003".
        char value[16];
        std::snprintf(value, sizeof value, "=0x%08x\r\n", mask);
        out += name;
        out += value;
    }
}

} // namespace kestrel
