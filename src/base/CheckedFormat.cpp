// The checked formatter. A format is first split into literal runs and
// conversions; only when every conversion is one we know, and matches the
// kind of its argument, is anything printed, and then each conversion is
// printed on its own from a conversion rebuilt here, so the catalog text itself
// never reaches printf.
#include "base/CheckedFormat.h"

#include "base/AsciiText.h"

#include <cstdio>
#include <vector>

namespace kestrel {

namespace {

// Widths and precisions above this are taken as a faulty text, not a request
// for megabytes of padding.
constexpr int kMaxField = 4096;

enum class ConvClass
{
    Signed,
    Unsigned,
    Char,
    String,
    Floating
};

struct Piece
{
    std::string_view literal; // a literal run ("%%" already reduced to "%")
    bool isConversion = false;
    std::string flags;
    int width = -1;     // -1: none
    int precision = -1; // -1: none
    char conversion = 0;
    ConvClass cls = ConvClass::Signed;
};

// Reads a run of digits at pos; false when it passes kMaxField.
bool ReadNumber(std::string_view f, std::size_t& pos, int& value)
{
    value = 0;
    while (pos < f.size() && IsAsciiDigit(f[pos])) {
        value = value * 10 + (f[pos] - '0');
        if (value > kMaxField)
            return false;
        ++pos;
    }
    return true;
}

// Splits format into pieces; false on anything the formatter does not
// print safely (a '*' field, %n, %p, an unknown conversion or modifier, a
// lone '%' at the end).
bool Split(std::string_view f, std::vector<Piece>& pieces)
{
    std::size_t pos = 0;
    std::size_t runStart = 0;
    auto flushLiteral = [&](std::size_t end) {
        if (end > runStart) {
            Piece p;
            p.literal = f.substr(runStart, end - runStart);
            pieces.push_back(p);
        }
    };
    while (pos < f.size()) {
        if (f[pos] != '%') {
            ++pos;
            continue;
        }
        flushLiteral(pos);
        ++pos;
        if (pos < f.size() && f[pos] == '%') {
            runStart = pos; // the second '%' starts the next literal run
            ++pos;
            continue;
        }
        Piece p;
        p.isConversion = true;
        while (pos < f.size() && std::string_view("-+ #0").find(f[pos]) != std::string_view::npos)
            p.flags += f[pos++];
        if (pos < f.size() && IsAsciiDigit(f[pos]) && !ReadNumber(f, pos, p.width))
            return false;
        if (pos < f.size() && f[pos] == '.') {
            ++pos;
            if (!ReadNumber(f, pos, p.precision)) // "." alone is precision 0
                return false;
        }
        // Length modifiers: only the ones whose meaning is plain.
        std::string_view length;
        if (f.substr(pos, 2) == "hh" || f.substr(pos, 2) == "ll") {
            length = f.substr(pos, 2);
            pos += 2;
        } else if (pos < f.size() && (f[pos] == 'h' || f[pos] == 'l' || f[pos] == 'z')) {
            length = f.substr(pos, 1);
            ++pos;
        }
        if (pos == f.size())
            return false;
        p.conversion = f[pos++];
        switch (p.conversion) {
        case 'd':
        case 'i':
            p.cls = ConvClass::Signed;
            break;
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            p.cls = ConvClass::Unsigned;
            break;
        case 'c':
        case 's':
            if (!length.empty())
                return false; // %lc and %ls would be wide characters
            p.cls = p.conversion == 'c' ? ConvClass::Char : ConvClass::String;
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            if (!length.empty() && length != "l")
                return false; // "%lf" is "%f"; the others have no meaning
            p.cls = ConvClass::Floating;
            break;
        default:
            return false; // %n, %p, %a and anything unknown
        }
        pieces.push_back(std::move(p));
        runStart = pos;
    }
    flushLiteral(pos);
    return true;
}

bool KindFits(ConvClass cls, FormatArg::Kind kind)
{
    using K = FormatArg::Kind;
    switch (cls) {
    case ConvClass::Signed:
    case ConvClass::Unsigned:
        return kind == K::Int || kind == K::UInt;
    case ConvClass::Char:
        return kind == K::Char || kind == K::Int;
    case ConvClass::String:
        return kind == K::String;
    case ConvClass::Floating:
        return kind == K::Double;
    }
    return false;
}

template <typename KindAt> bool Matches(const std::vector<Piece>& pieces, std::size_t count, KindAt kindAt)
{
    std::size_t next = 0;
    for (const Piece& p : pieces) {
        if (!p.isConversion)
            continue;
        if (next == count || !KindFits(p.cls, kindAt(next)))
            return false;
        ++next;
    }
    return next == count;
}

std::string ConversionText(const Piece& p, std::string_view length)
{
    std::string text = "%" + p.flags;
    if (p.width >= 0)
        text += std::to_string(p.width);
    if (p.precision >= 0)
        text += "." + std::to_string(p.precision);
    text += length;
    text += p.conversion;
    return text;
}

template <typename T> void Append(std::string& out, const std::string& conversion, T value)
{
    int n = std::snprintf(nullptr, 0, conversion.c_str(), value);
    if (n <= 0)
        return;
    std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(n) + 1);
    std::snprintf(out.data() + at, static_cast<std::size_t>(n) + 1, conversion.c_str(), value);
    out.resize(at + static_cast<std::size_t>(n));
}

// %c and %s are padded here: the text is a counted view (no terminator), and
// only '-' among the flags has a meaning for them.
void AppendPadded(std::string& out, const Piece& p, std::string_view text)
{
    std::size_t pad = p.width > 0 && static_cast<std::size_t>(p.width) > text.size()
                          ? static_cast<std::size_t>(p.width) - text.size()
                          : 0;
    bool left = p.flags.find('-') != std::string::npos;
    if (!left)
        out.append(pad, ' ');
    out.append(text);
    if (left)
        out.append(pad, ' ');
}

} // namespace

std::string FormatChecked(std::string_view format, std::initializer_list<FormatArg> args)
{
    std::vector<Piece> pieces;
    const FormatArg* argv = args.begin();
    if (!Split(format, pieces) ||
        !Matches(pieces, args.size(), [&](std::size_t i) { return argv[i].kind(); }))
        return std::string(format);

    std::string out;
    std::size_t next = 0;
    for (const Piece& p : pieces) {
        if (!p.isConversion) {
            out.append(p.literal);
            continue;
        }
        const FormatArg& a = argv[next++];
        bool isSigned = a.kind() == FormatArg::Kind::Int || a.kind() == FormatArg::Kind::Char;
        switch (p.cls) {
        case ConvClass::Signed:
            // The value is printed whole with the conversion's signedness,
            // whatever length modifier the text gave.
            Append(out, ConversionText(p, "ll"), isSigned ? a.asInt() : static_cast<long long>(a.asUInt()));
            break;
        case ConvClass::Unsigned:
            Append(out, ConversionText(p, "ll"), isSigned ? static_cast<unsigned long long>(a.asInt()) : a.asUInt());
            break;
        case ConvClass::Char: {
            char c = static_cast<char>(static_cast<unsigned char>(a.asInt()));
            AppendPadded(out, p, std::string_view(&c, 1));
            break;
        }
        case ConvClass::String: {
            std::string_view s = a.asString();
            if (p.precision >= 0 && s.size() > static_cast<std::size_t>(p.precision))
                s = s.substr(0, static_cast<std::size_t>(p.precision));
            AppendPadded(out, p, s);
            break;
        }
        case ConvClass::Floating:
            Append(out, ConversionText(p, ""), a.asDouble());
            break;
        }
    }
    return out;
}

bool FormatMatches(std::string_view format, std::initializer_list<FormatArg::Kind> kinds)
{
    std::vector<Piece> pieces;
    const FormatArg::Kind* kv = kinds.begin();
    return Split(format, pieces) && Matches(pieces, kinds.size(), [&](std::size_t i) { return kv[i]; });
}

} // namespace kestrel
