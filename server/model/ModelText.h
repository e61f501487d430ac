// Small text helpers of the simulated print server: cleaning texts for the
// fixed-width fields of the console's readers, reading the document
// structuring comments of print data, escaping for the state file and
// formatting the server's clock.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace tq80 {

// The longest text the console keeps of a job list or accounting text field.
inline constexpr std::size_t kMaxFieldText = 63;

// Blanks, tabs, CR and LF removed at both ends.
[[nodiscard]] std::string Trim(std::string_view text);

// A text fit for a quoted field of the job list or the accounting file:
// control characters become blanks, double quotes become single quotes
// (the readers end a field at the next double quote), cut to maxLength.
[[nodiscard]] std::string FieldText(std::string_view text, std::size_t maxLength = kMaxFieldText);

// The value of the first "%%<key>:" comment line within the first 64 KB of
// print data, trimmed, a PostScript string's parentheses removed; empty when
// there is none.
[[nodiscard]] std::string DscValue(std::string_view data, std::string_view key);

// The job number (or other decimal number) at the start of text; false when
// text does not start with a digit or the number passes 32 bits.
[[nodiscard]] bool ReadNumber(std::string_view text, std::uint32_t& value, std::size_t* used = nullptr);

// Escaping of one field of a tab-separated state line: backslash, tab, CR
// and LF become \\, \t, \r and \n.
[[nodiscard]] std::string EscapeField(std::string_view text);
[[nodiscard]] std::string UnescapeField(std::string_view text);

// Local time of the server's clock in the given strftime format.
[[nodiscard]] std::string LocalTimeText(std::int64_t epochSeconds, const char* format);

} // namespace tq80
