// Access levels and the rights table: which of the named rights (pausing the
// copier, deleting jobs, seeing other people's jobs ...) an Operator or a
// User holds. The table lives on the print server, in the "[rights]" section
// of its configuration file; the console reads it with every fetch of that
// file, checks rights locally before it offers a command or a job action,
// and writes the section back when the Administrator edits it.
//
// A right's mask holds one bit per level (0x1 Administrator, 0x2 Operator,
// 0x4 User). The Administrator holds every right whatever the table says;
// its bit is kept and written but decides nothing.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

class CMessageCatalog;

// Access levels. The values also name the password entries "[0]" and "[100]".
inline constexpr std::int32_t kAccessAdministrator = 0;
inline constexpr std::int32_t kAccessOperator = 100;
inline constexpr std::int32_t kAccessUser = -1;

// Level bits of a right's mask.
inline constexpr std::uint32_t kLevelBitAdministrator = 0x1;
inline constexpr std::uint32_t kLevelBitOperator = 0x2;
inline constexpr std::uint32_t kLevelBitUser = 0x4;

// Allowed job actions (JobRecord::actionMask).
inline constexpr std::uint32_t kJobActionReprint = 0x1;
inline constexpr std::uint32_t kJobActionStop = 0x2;
inline constexpr std::uint32_t kJobActionMove = 0x4;
inline constexpr std::uint32_t kJobActionDelete = 0x8;

// A right name longer than this is not read from a configuration file.
inline constexpr std::size_t kMaxRightName = 127;

// 0x1, 0x2 or 0x4 for the three levels; 0 for any other value (which holds
// no right at all).
[[nodiscard]] std::uint32_t LevelBit(std::int32_t level);

// Right name -> mask of level bits. Names are compared exactly (case matters).
class CRightsTable
{
public:
    using Map = std::map<std::string, std::uint32_t, std::less<>>;

    // Adds the entry or replaces its mask.
    void Set(std::string_view name, std::uint32_t mask);
    [[nodiscard]] std::optional<std::uint32_t> Find(std::string_view name) const;
    // Copies every entry of other into this table (adding or replacing);
    // entries other lacks keep their masks.
    void MergeFrom(const CRightsTable& other);
    void Clear() { mEntries.clear(); }

    [[nodiscard]] std::size_t Size() const { return mEntries.size(); }
    [[nodiscard]] bool Empty() const { return mEntries.empty(); }
    // Iteration order is the names' order; nothing that reads a rights
    // section may depend on it.
    [[nodiscard]] Map::const_iterator begin() const { return mEntries.begin(); }
    [[nodiscard]] Map::const_iterator end() const { return mEntries.end(); }

    friend bool operator==(const CRightsTable&, const CRightsTable&) = default;

private:
    Map mEntries;
};

// False for an empty name or a level without a level bit; true for the
// Administrator; otherwise whether the table holds the name with the level's
// bit set.
[[nodiscard]] bool HasRight(const CRightsTable& table, std::string_view name, std::int32_t level);

// One right of the catalog's [UserRights] list: its name and the label the
// User Rights dialog shows, and the catalog entry it came from.
struct CatalogRight
{
    std::string name;
    std::string label;
    int entry = 0;
};

// The catalog's rights list: entry 10 holds the count in decimal, entries
// 11 .. 10 + count each "name,label". An entry without a comma (or with
// nothing before it) is left out.
[[nodiscard]] std::vector<CatalogRight> CatalogRights(const CMessageCatalog& catalog);

// Empties the table, then gives every catalog right the mask 0x1: before a
// server's configuration is loaded only the Administrator holds rights.
void InitRightsDefaults(CRightsTable& table, const CMessageCatalog& catalog);

// The fetched configuration text: the marker, the password blocks (see
// Passwords.h), then the rights section under its header.
inline constexpr std::string_view kConfigDataMarker = "%%BeginData:";
inline constexpr std::string_view kRightsHeader = "[rights]";

// The configuration is kept as a zero-terminated text: nothing after a zero
// byte is ever seen.
[[nodiscard]] std::string_view UpToZero(std::string_view text);

// From p over blanks, tabs, CR and LF.
[[nodiscard]] std::size_t SkipLineSpace(std::string_view text, std::size_t p);

// Reads the "[rights]" section of a fetched configuration text into table
// (adding or replacing; rights the text lacks keep their masks). The text is
// read up to its first zero byte and needs the "%%BeginData:" marker ahead
// of the section. A line is "name=value" with the value in decimal, in
// hexadecimal after 0x, or in octal after a leading 0; lines starting with
// ";" or "=", names over 127 characters and values that are no number are
// skipped; a line starting with "[" ends the section. Returns whether the
// table holds any entry afterwards.
[[nodiscard]] bool LoadRights(std::string_view text, CRightsTable& table);

// Where the rights lines that start at from end: at the first line that
// begins (after blanks, tabs, CR and LF) with "[", or at the end of the text.
// A "[" inside a line (a comment, a name) does not end the section.
[[nodiscard]] std::size_t RightsSectionEnd(std::string_view text, std::size_t from);

// True when a name written into a rights line reads back as itself: not
// empty, at most 127 characters, no "=", CR, LF or zero byte, and not
// starting with a blank, tab, ";" or "[".
[[nodiscard]] bool RightNameWritable(std::string_view name);

// Appends "[rights]" CR LF and one line "name=0x%08x" CR LF per entry. An
// entry whose name would not read back (RightNameWritable) is left out
// rather than written as a line that changes the section's meaning.
void WriteRights(const CRightsTable& table, std::string& out);

} // namespace kestrel
