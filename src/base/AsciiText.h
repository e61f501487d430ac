// Character rules for the ASCII texts the console reads (the catalog, the
// settings files, the server's replies), whatever the process locale: only
// A-Z and a-z are folded, white space and digits are those of the "C" locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

namespace kestrel {

// White space as the C library's isspace sees it in the "C" locale.
[[nodiscard]] constexpr bool IsAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

[[nodiscard]] constexpr bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The value of a hexadecimal digit of either case; -1 for any other character.
[[nodiscard]] constexpr int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// An integer at the front of text as the C library's strtol family reads
// one from its sign on; the blanks before it, if any, are the caller's to
// skip. An optional sign, then digits of base: base 16 may start with "0x"
// or "0X", base 0 reads hexadecimal after "0x" or "0X", octal after a
// leading 0, else decimal. "0x" with no hexadecimal digit after it reads as
// the 0 alone. What the magnitude becomes (its range, an overflow, a minus)
// is the caller's rule.
struct AsciiInteger
{
    std::uint64_t magnitude = 0; // held at the largest beyond 64 bits
    std::size_t length = 0;      // the characters read, sign included; 0 when no digit was read
    bool negative = false;
    bool overflow = false; // the digits went beyond 64 bits
};

[[nodiscard]] constexpr AsciiInteger ScanAsciiInteger(std::string_view text, int base)
{
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    AsciiInteger n;
    std::size_t p = 0;
    if (p < text.size() && (text[p] == '+' || text[p] == '-'))
        n.negative = text[p++] == '-';
    if ((base == 0 || base == 16) && p + 1 < text.size() && text[p] == '0' &&
        (text[p + 1] == 'x' || text[p + 1] == 'X')) {
        n.length = p + 1; // the 0 is read whether or not a digit follows the x
        p += 2;
        base = 16;
    } else if (base == 0) {
        base = p < text.size() && text[p] == '0' ? 8 : 10;
    }
    const auto b = static_cast<std::uint64_t>(base);
    for (; p < text.size(); ++p) {
        const int d = HexDigitValue(text[p]);
        if (d < 0 || d >= base)
            break;
        n.length = p + 1;
        const auto digit = static_cast<std::uint64_t>(d);
        if (n.magnitude > (kMax - digit) / b) {
            n.overflow = true;
            n.magnitude = kMax;
        } else {
            n.magnitude = n.magnitude * b + digit;
        }
    }
    return n;
}

[[nodiscard]] constexpr char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

[[nodiscard]] constexpr bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

} // namespace kestrel
