// Locale-free number reading and writing (see TicketNumbers.h).
#include "tickets/TicketNumbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace kestrel {

std::string_view TrimAscii(std::string_view text)
{
    while (!text.empty() && IsAsciiSpace(text.front()))
        text.remove_prefix(1);
    return TrimAsciiEnd(text);
}

std::string_view TrimAsciiEnd(std::string_view text)
{
    while (!text.empty() && IsAsciiSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

namespace {

std::string_view SkipSpace(std::string_view text)
{
    while (!text.empty() && IsAsciiSpace(text.front()))
        text.remove_prefix(1);
    return text;
}

// An optional sign; true for a minus.
bool TakeSign(std::string_view& text)
{
    if (text.empty() || (text.front() != '+' && text.front() != '-'))
        return false;
    bool minus = text.front() == '-';
    text.remove_prefix(1);
    return minus;
}

// A scanned integer held to the 32-bit range.
std::int32_t Clamp32(const AsciiInteger& n)
{
    using Limits = std::numeric_limits<std::int32_t>;
    // From 2^32 on a magnitude is out of the range whatever its sign.
    const auto m = static_cast<std::int64_t>(std::min<std::uint64_t>(n.magnitude, std::uint64_t{1} << 32));
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(n.negative ? -m : m, Limits::min(), Limits::max()));
}

} // namespace

std::optional<double> ReadReal(std::string_view text)
{
    text = SkipSpace(text);
    bool minus = TakeSign(text);
    // from_chars would also take "inf" and "nan"; a real here starts with a
    // digit or a point followed by a digit.
    if (text.empty())
        return std::nullopt;
    bool startsRight =
        IsAsciiDigit(text.front()) || (text.front() == '.' && text.size() > 1 && IsAsciiDigit(text[1]));
    if (!startsRight)
        return std::nullopt;
    double v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // Too small a magnitude reads as zero; too large is no number here.
        return std::nullopt;
    }
    if (r.ec != std::errc() || !std::isfinite(v))
        return std::nullopt;
    return minus ? -v : v;
}

std::optional<std::int32_t> ReadInteger(std::string_view text)
{
    const AsciiInteger n = ScanAsciiInteger(SkipSpace(text), 0);
    if (n.length == 0)
        return std::nullopt;
    return Clamp32(n);
}

std::int32_t LeadingInt(std::string_view text)
{
    // No digit reads as a magnitude of 0.
    return Clamp32(ScanAsciiInteger(SkipSpace(text), 10));
}

std::string FixedText(double v, int decimals)
{
    // 309 digits before the point at most for a finite double, then the
    // point and the decimals.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (r.ec != std::errc())
        return {};
    return std::string(buf, r.ptr);
}

std::string ShownRealText(double v)
{
    return FixedText(v, v >= 1.0 ? 1 : 2);
}

std::int32_t TruncateToInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

} // namespace kestrel
