// A job's print options as the server keeps them in its ticket file: a mode
// character ("+", "-" or "=") and tokens KEY op value, where a key is two
// capitals or A0-A9, op one of = _ - +, and the value a quoted text, a
// number or a real. The server reads tickets it wrote and the option
// strings of reprint commands (tokens without a mode), merges them, and
// reads the values that drive printing (copies, paper, tray ...).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tq80 {

class CTicketOptions
{
public:
    // The longest op-and-value text the console accepts in one token.
    static constexpr std::size_t kMaxTokenValue = 127;

    // A ticket option string: the mode character, then tokens separated by
    // commas (commas inside quotes do not count). nullopt when a token breaks
    // the grammar. Trailing blanks and line ends are ignored. An empty number
    // ("PS=") is a value anywhere, also last; what ToString writes reads back
    // to the same entries.
    [[nodiscard]] static std::optional<CTicketOptions> ParseTicket(std::string_view text);
    // The option string of a reprint command: tokens alone, no mode. An empty
    // string is a valid, empty set.
    [[nodiscard]] static std::optional<CTicketOptions> ParseTokens(std::string_view text);

    [[nodiscard]] char Mode() const { return mMode; }
    void SetMode(char mode) { mMode = mode; }

    // Sets key to opValue (the op and the raw value, "=3" or "-'text'"),
    // replacing an earlier value but keeping its place. Entries with an empty
    // value stay ahead of the others.
    void Set(const std::string& key, const std::string& opValue);
    // Every entry of other replaces or joins ours; our mode stays.
    void Merge(const CTicketOptions& other);

    // The op and raw value of key, or empty.
    [[nodiscard]] std::string Get(std::string_view key) const;
    [[nodiscard]] bool Has(std::string_view key) const { return !Get(key).empty(); }
    // The value read as a decimal integer (fallback when absent or unreadable).
    [[nodiscard]] long Int(std::string_view key, long fallback) const;
    // The value as text: quotes removed and escapes resolved.
    [[nodiscard]] std::string Text(std::string_view key) const;

    [[nodiscard]] const std::vector<std::pair<std::string, std::string>>& Entries() const { return mEntries; }

    // Mode and tokens, "=CP=1,PS=4"; never ends with an empty value unless
    // every value is empty.
    [[nodiscard]] std::string ToString() const;

    // A quoted value for a text: double quotes and backslashes escaped, cut
    // so that op and value stay within kMaxTokenValue.
    [[nodiscard]] static std::string Quote(std::string_view text);

private:
    static bool ParseList(std::string_view text, CTicketOptions& out);

    char mMode = '=';
    std::vector<std::pair<std::string, std::string>> mEntries;
};

} // namespace tq80
