// Text and JSON output of `kestrel` (see CliOutput.h).
#include "cli/CliOutput.h"

#include <algorithm>
#include <cstdio>

namespace kestrel::cli {

namespace {

// The length of the valid UTF-8 sequence at text[i], or 0 when there is none
// (a stray continuation byte, a cut sequence, an overlong form, a surrogate
// or a value beyond U+10FFFF).
std::size_t Utf8Sequence(std::string_view text, std::size_t i)
{
    // Bytes are read as unsigned because a plain char may be signed, and bytes from 0x80 up would
    // then pass the ASCII test below as negative numbers.
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = b(i);
    if (c < 0x80)
        return 1;
    std::size_t n = 0;
    std::uint32_t cp = 0;
    // The lead byte's high bits give the sequence length, its low bits the first part of the code
    // point.
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // Checked before the loop reads on, so a sequence cut off by the end of the text is never read
    // past it.
    if (i + n > text.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the euro
        // sign.
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Indexed by sequence length: the smallest code point that needs that many bytes. C0 80
    // decodes to 0, below 0x80, and is refused as overlong.
    static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

} // namespace

std::string JsonString(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t n = Utf8Sequence(text, i);
        // Only one byte is skipped, so decoding picks up again at the next one: C3 followed by 'A'
        // gives one replacement and keeps the 'A'.
        if (n == 0) {
            out += "\\ufffd";
            ++i;
            continue;
        }
        // Valid multi-byte characters go out unescaped, as JSON allows; only single bytes reach
        // the switch.
        if (n > 1) {
            out.append(text.substr(i, n));
            i += n;
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
        ++i;
    }
    out += '"';
    return out;
}

// Called before every key and value to place the commas. In {"a":1,"b":2} the key a only marks the
// object as filled, the 1 clears mAfterKey without a comma, and the key b finds the mark and
// writes one.
void CJsonWriter::Separate()
{
    if (mAfterKey) {
        mAfterKey = false;
        return;
    }
    if (!mHasValue.empty()) {
        if (mHasValue.back())
            mOut += ',';
        mHasValue.back() = true;
    }
}

CJsonWriter& CJsonWriter::BeginObject()
{
    Separate();
    mOut += '{';
    // The new level starts without a value; the enclosing level was already marked by Separate(),
    // so what follows this object there gets its comma.
    mHasValue.push_back(false);
    return *this;
}

CJsonWriter& CJsonWriter::EndObject()
{
    mOut += '}';
    // pop_back on an empty vector is undefined, hence the test. Begin and end calls are not
    // matched against each other; pairing them is up to the caller.
    if (!mHasValue.empty())
        mHasValue.pop_back();
    return *this;
}

CJsonWriter& CJsonWriter::BeginArray()
{
    Separate();
    mOut += '[';
    mHasValue.push_back(false);
    return *this;
}

CJsonWriter& CJsonWriter::EndArray()
{
    mOut += ']';
    if (!mHasValue.empty())
        mHasValue.pop_back();
    return *this;
}

// Must be followed by exactly one value or Begin call, which uses up mAfterKey; the comma belongs
// before the key, not between key and value.
CJsonWriter& CJsonWriter::Key(std::string_view name)
{
    Separate();
    mOut += JsonString(name);
    mOut += ':';
    mAfterKey = true;
    return *this;
}

CJsonWriter& CJsonWriter::String(std::string_view text)
{
    Separate();
    mOut += JsonString(text);
    return *this;
}

CJsonWriter& CJsonWriter::Number(std::int64_t value)
{
    Separate();
    mOut += std::to_string(value);
    return *this;
}

CJsonWriter& CJsonWriter::Bool(bool value)
{
    Separate();
    mOut += value ? "true" : "false";
    return *this;
}

CJsonWriter& CJsonWriter::Null()
{
    Separate();
    mOut += "null";
    return *this;
}

// Each character or invalid byte yields exactly one character, so the result has the same
// DisplayWidth as the input.
std::string Printable(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t n = Utf8Sequence(text, i);
        if (n == 0) {
            out += '?';
            ++i;
        } else if (n > 1) {
            // C1 controls (U+0080 to U+009F) move a terminal as C0 ones do.
            const bool c1 = n == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
            // These controls are encoded as C2 80 to C2 9F; C2 A0, the no-break space, is kept.
            if (c1)
                out += ' ';
            else
                out.append(text.substr(i, n));
            i += n;
        } else {
            out += (c < 0x20 || c == 0x7F) ? ' ' : static_cast<char>(c);
            ++i;
        }
    }
    return out;
}

std::size_t DisplayWidth(std::string_view text)
{
    std::size_t width = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = Utf8Sequence(text, i);
        // Invalid bytes advance by one so the loop always ends. Code points are counted, so a
        // combining mark or a double-width character also counts as one.
        i += n == 0 ? 1 : n;
        ++width;
    }
    return width;
}

// Works in two passes, since no line can be padded before every row has been measured. Rows may
// differ in length; the widths grow to the longest.
std::string AlignedTable(const std::vector<std::vector<std::string>>& rows,
                         const std::vector<bool>& rightAligned)
{
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        if (widths.size() < row.size())
            widths.resize(row.size(), 0);
        for (std::size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], DisplayWidth(Printable(row[c])));
    }
    std::string out;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            const std::string cell = Printable(row[c]);
            // Cannot go below zero, as the first pass measured the same printable text. In a
            // column four wide, "7" gets three blanks.
            const std::size_t pad = widths[c] - DisplayWidth(cell);
            // Columns beyond the end of rightAligned are aligned to the left.
            const bool right = c < rightAligned.size() && rightAligned[c];
            // Last is meant per row, so a short row ends at its own final cell.
            const bool last = c + 1 == row.size();
            if (c > 0)
                line += "  ";
            if (right)
                line.append(pad, ' ');
            line += cell;
            if (!right && !last)
                line.append(pad, ' ');
        }
        // A last column that is empty leaves no blanks at the line's end.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out += line;
        out += '\n';
    }
    return out;
}

} // namespace kestrel::cli
