// The password table: the Administrator's and the Operator's passwords as
// the print server's configuration file holds them, one block per level
// ahead of the "[rights]" section:
//   [0] CR LF pwd=<password> CR LF CR LF
// The console reads them with every fetch of that file, checks a logon
// against them locally and writes the blocks back when a password changes.
//
// Passwords are never logged, printed or shown. The table wipes the
// characters of every password it drops; WipeText does the same for the
// buffers a caller frees (a fetched configuration, a text about to be sent).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

// A password is read from a configuration file to at most this many characters.
inline constexpr std::size_t kMaxPassword = 32;

// Overwrites the text's characters (its whole buffer) with zero bytes and
// empties it.
void WipeText(std::string& text);

// The key of a level's block: "[%d]" of the level ("[0]", "[100]").
[[nodiscard]] std::string PasswordKey(std::int32_t level);

// True when a new password can be stored so that it reads back as itself and
// changes nothing else in the file: at most 32 characters, no CR, LF or zero
// byte, and no "[" (which could form another block's key or the "[rights]"
// header that readers look for, and so hand out rights or passwords).
[[nodiscard]] bool PasswordStorable(std::string_view password);

class CPasswordTable
{
public:
    CPasswordTable() = default;
    ~CPasswordTable();
    CPasswordTable(const CPasswordTable&) = delete;
    CPasswordTable& operator=(const CPasswordTable&) = delete;

    // Wipes and removes every entry.
    void Clear();
    // Sets the entry under key (adding or replacing; the old text is wiped).
    void Set(std::string_view key, std::string_view password);
    [[nodiscard]] std::optional<std::string_view> Find(std::string_view key) const;
    [[nodiscard]] std::size_t Size() const { return mEntries.size(); }

    // Entries in key order ("[0]" before "[100]").
    using Map = std::map<std::string, std::string, std::less<>>;
    [[nodiscard]] Map::const_iterator begin() const { return mEntries.begin(); }
    [[nodiscard]] Map::const_iterator end() const { return mEntries.end(); }

private:
    Map mEntries;
};

// Empties the table, then reads the "[0]" and "[100]" blocks of a fetched
// configuration text (up to its first zero byte; both searched from the
// "%%BeginData:" marker, which must be there): after the key, blanks, tabs,
// CR and LF, then "pwd=" at once, the password runs to CR, LF or the end and
// is cut to 32 characters. An empty password is a password. Returns the
// number of entries read.
int LoadPasswords(std::string_view text, CPasswordTable& table);

// The level's password, or none.
[[nodiscard]] std::optional<std::string_view> LookupPassword(const CPasswordTable& table, std::int32_t level);

// Sets the level's password. Refused (false, table unchanged) for a level
// other than Administrator and Operator and for a text PasswordStorable
// refuses.
[[nodiscard]] bool StorePassword(CPasswordTable& table, std::int32_t level, std::string_view password);

// Appends one block per table entry ("%s\r\npwd=%s\r\n\r\n"); then, when a
// fetched configuration text is given and holds "[rights]", "[rights]" CR LF
// and that section's lines as they stand, up to the next line that starts a
// section ("[") or the end.
void WritePasswords(const CPasswordTable& table, std::optional<std::string_view> fetched, std::string& out);

} // namespace kestrel
