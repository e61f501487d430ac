// Reading and writing the numbers of tickets, configuration sections and
// typed values. Everything here ignores the process locale: the console may
// run under a locale whose decimal mark is a comma, but the server's texts
// always use a point.
#pragma once

#include "base/AsciiText.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

// The text without white space (IsAsciiSpace) at either end.
[[nodiscard]] std::string_view TrimAscii(std::string_view text);
// The text without white space at its end.
[[nodiscard]] std::string_view TrimAsciiEnd(std::string_view text);

// A real at the start of text, read as scanf's "%f" reads one: white space,
// an optional sign, digits with an optional point and exponent. Whatever
// follows is ignored. None when no digit can be read, or for a value that is
// not finite.
[[nodiscard]] std::optional<double> ReadReal(std::string_view text);

// An integer at the start of text, read as scanf's "%i" reads one: white
// space, an optional sign, then "0x" hexadecimal, leading-zero octal or
// decimal. Whatever follows is ignored. None when no digit can be read. The
// value is held to the 32-bit range.
[[nodiscard]] std::optional<std::int32_t> ReadInteger(std::string_view text);

// The leading decimal integer as atoi reads it (0 when there is none), held
// to the 32-bit range instead of overflowing.
[[nodiscard]] std::int32_t LeadingInt(std::string_view text);

// v in fixed notation with the given number of decimals ("%.*f").
[[nodiscard]] std::string FixedText(double v, int decimals);

// A shown real: one decimal from 1.0 up, two below (so also for negative
// numbers): 12.5, 0.75, -3.00.
[[nodiscard]] std::string ShownRealText(double v);

// Truncation toward zero into the 32-bit range (NaN gives 0).
[[nodiscard]] std::int32_t TruncateToInt(double v);

} // namespace kestrel
