// Text helpers of the simulated print server (see ModelText.h).
#include "ModelText.h"

#include <algorithm>
#include <cctype>

namespace tq80 {

namespace {

// A fixed set rather than isspace, so Trim does not depend on the C locale; form feed and vertical
// tab are not blanks here.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Only the head of print data carries the comments a server reads.
constexpr std::size_t kCommentWindow = 65536;

} // namespace

std::string Trim(std::string_view text)
{
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && IsBlank(text[b]))
        ++b;
    // Stopping at b keeps e - 1 from wrapping below zero: an all-blank text ends with e == b and
    // gives an empty string.
    while (e > b && IsBlank(text[e - 1]))
        --e;
    return std::string(text.substr(b, e - b));
}

std::string FieldText(std::string_view text, std::size_t maxLength)
{
    std::string out;
    for (char c : text) {
        if (out.size() >= maxLength)
            break;
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters; unsigned, they are kept unchanged.
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            out += ' ';
        else if (c == '"')
            out += '\'';
        else
            out += c;
    }
    return out;
}

std::string DscValue(std::string_view data, std::string_view key)
{
    std::string_view head = data.substr(0, std::min(data.size(), kCommentWindow));
    const std::string marker = "%%" + std::string(key) + ":";
    std::size_t pos = 0;
    while (pos < head.size()) {
        std::size_t eol = head.find_first_of("\r\n", pos);
        if (eol == std::string_view::npos)
            eol = head.size();
        std::string_view line = head.substr(pos, eol - pos);
        if (line.starts_with(marker)) {
            std::string value = Trim(line.substr(marker.size()));
            // The size check keeps front() and back() off an empty value. One pair is removed:
            // "((a))" gives "(a)".
            if (value.size() >= 2 && value.front() == '(' && value.back() == ')')
                value = Trim(std::string_view(value).substr(1, value.size() - 2));
            return value;
        }
        // Steps over one end character, so CR LF yields an extra empty line, which cannot match
        // the marker.
        pos = eol + 1;
    }
    return {};
}

bool ReadNumber(std::string_view text, std::uint32_t& value, std::size_t* used)
{
    std::uint64_t v = 0;
    std::size_t i = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        v = v * 10 + static_cast<unsigned>(text[i] - '0');
        // Checking after each digit keeps v within 32 bits before the next multiplication, so the
        // 64-bit sum cannot overflow. 4294967295 passes; 4294967296 fails, leaving value and *used
        // untouched.
        if (v > 0xFFFFFFFFull)
            return false;
        ++i;
    }
    if (i == 0)
        return false;
    value = static_cast<std::uint32_t>(v);
    if (used)
        *used = i;
    return true;
}

std::string EscapeField(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        // Doubling the backslash lets UnescapeField tell a literal backslash followed by "t" from
        // an escaped tab.
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string UnescapeField(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash that ends the text has nothing to escape and is kept.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char n = text[++i];
        // Any other escaped character stands for itself, which also turns a doubled backslash into
        // one.
        out += n == 't' ? '\t' : n == 'r' ? '\r' : n == 'n' ? '\n' : n;
    }
    return out;
}

std::string LocalTimeText(std::int64_t epochSeconds, const char* format)
{
    std::time_t t = static_cast<std::time_t>(epochSeconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        return {};
    char buf[64];
    // strftime returns 0 when the result does not fit, leaving buf unspecified; building from n
    // then gives an empty text.
    std::size_t n = std::strftime(buf, sizeof buf, format, &tm);
    return std::string(buf, n);
}

} // namespace tq80
