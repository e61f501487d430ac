// The console's date and time formats: building them from the locale's
// patterns, our own time formatter, and reading typed dates and times.
#include "admin/DateTimeFormats.h"

#include "base/AsciiText.h"

#include <climits>
#include <cstdint>
#include <optional>
#include <vector>

namespace kestrel {

namespace {

constexpr std::array<std::string_view, 12> kEnglishMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A literal character of a locale pattern goes into both the format and the
// scan pattern; a percent sign there must not start a conversion.
void AppendLiteral(std::string& out, char c)
{
    if (c == '%')
        out += "%%";
    else
        out += c;
}

// Walks a locale pattern: runs of the given letters go to onRun(letter,
// length); every other character, and the text of a quoted part, goes to
// onLiteral. A run is a maximal sequence of any of the letters; its letter
// is its last one.
template <typename RunFn, typename LiteralFn>
void WalkPattern(std::string_view pattern, std::string_view letters, RunFn onRun, LiteralFn onLiteral)
{
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (letters.find(c) != std::string_view::npos) {
            std::size_t j = i;
            while (j < pattern.size() && letters.find(pattern[j]) != std::string_view::npos)
                ++j;
            onRun(pattern[j - 1], j - i);
            i = j;
        } else if (c == '\'') {
            // 'text' is literal; '' is one quote, inside or outside a quoted
            // part. A quote that never closes makes the rest literal.
            if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                onLiteral('\'');
                i += 2;
                continue;
            }
            ++i;
            while (i < pattern.size()) {
                if (pattern[i] == '\'') {
                    if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                        onLiteral('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                onLiteral(pattern[i]);
                ++i;
            }
        } else {
            onLiteral(c);
            ++i;
        }
    }
}

struct Part
{
    std::string_view format;
    std::string_view scan;
};

std::optional<Part> DatePart(char letter, std::size_t length)
{
    switch (letter) {
    case 'M':
        if (length == 1)
            return Part{"%#m", "%d"};
        if (length == 2)
            return Part{"%m", "%d"};
        if (length == 3)
            return Part{"%b", "%c%c%c"};
        return std::nullopt;
    case 'd':
        if (length == 1)
            return Part{"%#d", "%d"};
        if (length == 2)
            return Part{"%d", "%d"};
        return std::nullopt;
    case 'y':
        if (length == 1)
            return Part{"%#y", "%d"};
        if (length == 2)
            return Part{"%y", "%d"};
        if (length == 4)
            return Part{"%Y", "%d"};
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<Part> TimePart(char letter, std::size_t length)
{
    if (letter == 't')
        return Part{"%p", "%s"};
    if (length != 1 && length != 2)
        return std::nullopt;
    const bool one = length == 1;
    switch (letter) {
    case 'H':
        return Part{one ? "%#H" : "%H", "%d"};
    case 'h':
        return Part{one ? "%#I" : "%I", "%d"};
    case 'm':
        return Part{one ? "%#M" : "%M", "%d"};
    case 's':
        return Part{one ? "%#S" : "%S", "%d"};
    default:
        return std::nullopt;
    }
}

char DateOrderLetter(char letter)
{
    return letter == 'M' ? 'M' : letter == 'd' ? 'D' : 'Y';
}

// 0 for none.
char TimeOrderLetter(char letter)
{
    switch (letter) {
    case 'H':
    case 'h':
        return 'H';
    case 'm':
        return 'M';
    case 's':
        return 'S';
    default:
        return 0;
    }
}

void AppendNumber(std::string& out, int value, bool pad)
{
    // The fields of a time are 0-99 but for the year: two digits at most.
    if (value >= 0 && value < 100) {
        const char digits[2] = {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
        if (pad || value >= 10)
            out.append(digits, 2);
        else
            out += digits[1];
        return;
    }
    if (value < 0) {
        out += '-';
        // The fields of a representable time are never negative; this only
        // keeps the text sane for a hand-made tm.
        value = value == INT_MIN ? INT_MAX : -value;
    }
    char digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    if (pad && n < 2)
        out += '0';
    while (n > 0)
        out += digits[--n];
}

// --- the scanner --------------------------------------------------------------------

// A scan pattern in pieces: the conversions the built patterns use (%d,
// %c, %s), the literal percent (%%), white space and other literals.
enum class ScanKind
{
    Number,       // %d
    Char,         // %c
    Text,         // %s
    MonthLetters, // %c%c%c, kept together for the month-name form
    Space,
    Literal,
};

struct ScanToken
{
    ScanKind kind;
    char literal = 0;
};

std::vector<ScanToken> TokenizeScan(std::string_view pattern)
{
    std::vector<ScanToken> tokens;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size()) {
            const char k = pattern[i + 1];
            if (pattern.substr(i, 6) == "%c%c%c") {
                tokens.push_back({ScanKind::MonthLetters});
                i += 6;
                continue;
            }
            i += 2;
            switch (k) {
            case 'd':
                tokens.push_back({ScanKind::Number});
                break;
            case 'c':
                tokens.push_back({ScanKind::Char});
                break;
            case 's':
                tokens.push_back({ScanKind::Text});
                break;
            default: // "%%", and anything else read as the character itself
                tokens.push_back({ScanKind::Literal, k});
                break;
            }
        } else if (IsAsciiSpace(c)) {
            tokens.push_back({ScanKind::Space});
            ++i;
        } else {
            tokens.push_back({ScanKind::Literal, c});
            ++i;
        }
    }
    return tokens;
}

bool HasToken(const std::vector<ScanToken>& tokens, ScanKind kind)
{
    for (const ScanToken& t : tokens)
        if (t.kind == kind)
            return true;
    return false;
}

// The month whose abbreviated name is at text[p]: the whole name first
// (longest match, so the console's own "%b" text reads back), else the name's
// first three characters, without regard to case. 1-12, or 0.
int MatchMonth(const LocaleDateTimeInfo& locale, std::string_view text, std::size_t& p)
{
    std::size_t bestLength = 0;
    int best = 0;
    for (int m = 0; m < 12; ++m) {
        std::string_view name = locale.abbreviatedMonths[static_cast<std::size_t>(m)];
        if (name.empty())
            name = kEnglishMonths[static_cast<std::size_t>(m)];
        if (name.size() > bestLength && text.size() - p >= name.size() &&
            EqualNoCase(text.substr(p, name.size()), name)) {
            best = m + 1;
            bestLength = name.size();
        }
    }
    if (best != 0) {
        p += bestLength;
        return best;
    }
    if (text.size() - p < 3)
        return 0;
    const std::string_view letters = text.substr(p, 3);
    for (int m = 0; m < 12; ++m) {
        std::string_view name = locale.abbreviatedMonths[static_cast<std::size_t>(m)];
        if (name.empty())
            name = kEnglishMonths[static_cast<std::size_t>(m)];
        if (name.size() >= 3 && EqualNoCase(letters, name.substr(0, 3))) {
            p += 3;
            return m + 1;
        }
    }
    // Three letters were read (they count as items) but name no month.
    p += 3;
    return -1;
}

struct ScanResult
{
    int items = 0;            // numbers and characters assigned, as the C library counts them
    std::vector<int> numbers; // in pattern order
    int month = 0;            // from the month letters: 1-12, -1 no match, 0 not read
};

// Reads text with the scan pattern by the C library's scanf rules: white
// space in the pattern matches any white space (also none), %d skips white
// space and reads an optionally signed decimal number, literals must match.
// Stops at the first mismatch; a number out of the int range stops it too.
ScanResult Scan(const std::vector<ScanToken>& tokens, std::string_view text, const LocaleDateTimeInfo& locale)
{
    ScanResult r;
    std::size_t p = 0;
    auto skipSpace = [&] {
        while (p < text.size() && IsAsciiSpace(text[p]))
            ++p;
    };
    for (const ScanToken& t : tokens) {
        switch (t.kind) {
        case ScanKind::Space:
            skipSpace();
            break;
        case ScanKind::Literal:
            if (t.literal == '%')
                skipSpace();
            if (p >= text.size() || text[p] != t.literal)
                return r;
            ++p;
            break;
        case ScanKind::Number: {
            skipSpace();
            const AsciiInteger n = ScanAsciiInteger(text.substr(p), 10);
            const std::uint64_t limit = n.negative ? std::uint64_t{1} << 31 : INT_MAX;
            if (n.length == 0 || n.magnitude > limit)
                return r;
            const auto v = static_cast<std::int64_t>(n.magnitude);
            r.numbers.push_back(static_cast<int>(n.negative ? -v : v));
            ++r.items;
            p += n.length;
            break;
        }
        case ScanKind::Char:
            if (p >= text.size())
                return r;
            ++p;
            ++r.items;
            break;
        case ScanKind::MonthLetters: {
            const std::size_t before = p;
            r.month = MatchMonth(locale, text, p);
            if (r.month == 0 && p == before)
                return r;
            r.items += 3;
            if (r.month < 0)
                return r;
            break;
        }
        case ScanKind::Text:
            // Never scanned: the marker takes its place before reading.
            return r;
        }
    }
    return r;
}

// The pattern with its %s conversions replaced by marker as literal text.
std::vector<ScanToken> WithMarker(const std::vector<ScanToken>& tokens, std::string_view marker)
{
    std::vector<ScanToken> out;
    for (const ScanToken& t : tokens) {
        if (t.kind != ScanKind::Text) {
            out.push_back(t);
            continue;
        }
        for (char c : marker)
            out.push_back({IsAsciiSpace(c) ? ScanKind::Space : ScanKind::Literal, c});
    }
    return out;
}

bool IsPermutation(std::string_view order, std::string_view letters)
{
    if (order.size() != letters.size())
        return false;
    for (char c : letters) {
        std::size_t count = 0;
        for (char o : order)
            count += o == c ? 1 : 0;
        if (count != 1)
            return false;
    }
    return true;
}

bool SameClock(const std::tm& a, const std::tm& b)
{
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday &&
           a.tm_hour == b.tm_hour && a.tm_min == b.tm_min && a.tm_sec == b.tm_sec;
}

// The local time of fields (normalised by the library, which also decides
// daylight saving) into value; false when it cannot be represented. In the
// hour that occurs twice when the clocks go back, the occurrence with the
// daylight-saving state of before wins, so the texts of a value read back
// as that value.
bool Combine(std::tm fields, int isdstBefore, std::time_t& value)
{
    std::tm asked = fields;
    asked.tm_isdst = -1;
    std::time_t t = std::mktime(&asked);
    std::tm got{};
    if (!ToLocalFields(t, got))
        return false;
    if (isdstBefore >= 0 && got.tm_isdst >= 0 && got.tm_isdst != isdstBefore) {
        std::tm other = fields;
        other.tm_isdst = isdstBefore;
        const std::time_t t2 = std::mktime(&other);
        std::tm got2{};
        if (t2 != t && ToLocalFields(t2, got2) && got2.tm_isdst == isdstBefore && SameClock(got2, got))
            t = t2;
    }
    value = t;
    return true;
}

} // namespace

LocaleDateTimeInfo EnglishUsLocale()
{
    LocaleDateTimeInfo l;
    l.shortDatePattern = "M/d/yy";
    l.timePattern = "h:mm:ss tt";
    l.abbreviatedMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    l.amMarker = "AM";
    l.pmMarker = "PM";
    return l;
}

ConsoleDateTimeFormats BuildDateTimeFormats(const LocaleDateTimeInfo& locale)
{
    ConsoleDateTimeFormats f;
    f.locale = locale;

    WalkPattern(
        locale.shortDatePattern, "yMd",
        [&](char letter, std::size_t length) {
            if (const auto part = DatePart(letter, length)) {
                f.dateFormat += part->format;
                f.dateScan += part->scan;
            }
            f.dateOrder += DateOrderLetter(letter);
        },
        [&](char c) {
            AppendLiteral(f.dateFormat, c);
            AppendLiteral(f.dateScan, c);
        });

    WalkPattern(
        locale.timePattern, "Hhmst",
        [&](char letter, std::size_t length) {
            if (const auto part = TimePart(letter, length)) {
                f.timeFormat += part->format;
                f.timeScan += part->scan;
            }
            if (const char order = TimeOrderLetter(letter))
                f.timeOrder += order;
        },
        [&](char c) {
            AppendLiteral(f.timeFormat, c);
            AppendLiteral(f.timeScan, c);
        });
    return f;
}

bool IsRepresentableTime(std::time_t value)
{
    return value >= kEarliestTimeValue && value <= kLatestTimeValue;
}

bool ToLocalFields(std::time_t value, std::tm& fields)
{
    if (!IsRepresentableTime(value))
        return false;
    std::tm tm{};
    if (localtime_r(&value, &tm) == nullptr)
        return false;
    fields = tm;
    return true;
}

void AppendFormattedTime(std::string& out, const LocaleDateTimeInfo& locale, std::string_view pattern,
                         const std::tm& fields)
{
    const int year = fields.tm_year + 1900;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c != '%' || i + 1 >= pattern.size()) {
            out += c;
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        const bool noPad = pattern[j] == '#';
        if (noPad)
            ++j;
        if (j >= pattern.size()) {
            out.append(pattern.substr(i));
            break;
        }
        const bool pad = !noPad;
        switch (pattern[j]) {
        case 'd':
            AppendNumber(out, fields.tm_mday, pad);
            break;
        case 'm':
            AppendNumber(out, fields.tm_mon + 1, pad);
            break;
        case 'y':
            AppendNumber(out, ((year % 100) + 100) % 100, pad);
            break;
        case 'Y':
            AppendNumber(out, year, false);
            break;
        case 'b': {
            const int m = fields.tm_mon;
            if (m >= 0 && m < 12) {
                const std::string& name = locale.abbreviatedMonths[static_cast<std::size_t>(m)];
                out += name.empty() ? kEnglishMonths[static_cast<std::size_t>(m)] : std::string_view(name);
            }
            break;
        }
        case 'H':
            AppendNumber(out, fields.tm_hour, pad);
            break;
        case 'I': {
            const int h = fields.tm_hour % 12;
            AppendNumber(out, h == 0 ? 12 : h, pad);
            break;
        }
        case 'M':
            AppendNumber(out, fields.tm_min, pad);
            break;
        case 'S':
            AppendNumber(out, fields.tm_sec, pad);
            break;
        case 'p':
            out += fields.tm_hour < 12 ? locale.amMarker : locale.pmMarker;
            break;
        case '%':
            out += '%';
            break;
        default:
            out.append(pattern.substr(i, j + 1 - i));
            break;
        }
        i = j + 1;
    }
}

std::string FormatLocalTime(const ConsoleDateTimeFormats& formats, std::string_view pattern,
                            std::time_t value)
{
    std::tm fields{};
    if (!ToLocalFields(value, fields))
        return {};
    std::string out;
    AppendFormattedTime(out, formats.locale, pattern, fields);
    return out;
}

std::string FormatConsoleDate(const ConsoleDateTimeFormats& formats, std::time_t value)
{
    return FormatLocalTime(formats, formats.dateFormat, value);
}

std::string FormatConsoleTime(const ConsoleDateTimeFormats& formats, std::time_t value)
{
    return FormatLocalTime(formats, formats.timeFormat, value);
}

bool ParseDate(const ConsoleDateTimeFormats& formats, std::string_view text, std::time_t& value)
{
    const std::string_view order = formats.dateOrder;
    if (!IsPermutation(order, "YMD"))
        return false;
    const std::vector<ScanToken> tokens = TokenizeScan(formats.dateScan);
    const bool monthLetters = HasToken(tokens, ScanKind::MonthLetters);
    const ScanResult read = Scan(tokens, text, formats.locale);

    int year = 0, month = 0, day = 0;
    if (!monthLetters) {
        if (read.items != 3 || read.numbers.size() != 3)
            return false;
        std::size_t n = 0;
        for (char letter : order) {
            const int v = read.numbers[n++];
            (letter == 'Y' ? year : letter == 'M' ? month : day) = v;
        }
    } else {
        if (read.items != 5 || read.numbers.size() != 2 || read.month <= 0)
            return false;
        month = read.month;
        std::size_t n = 0;
        for (char letter : order) {
            if (letter == 'M')
                continue;
            (letter == 'Y' ? year : day) = read.numbers[n++];
        }
    }

    if (year < 0 || year > 2036)
        return false;
    if (year <= 36)
        year += 2000;
    else if (year <= 99)
        year += 1900;

    std::tm fields{};
    if (!ToLocalFields(value, fields))
        return false;
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    return Combine(fields, fields.tm_isdst, value);
}

bool ParseTime(const ConsoleDateTimeFormats& formats, std::string_view text, std::time_t& value)
{
    std::vector<ScanToken> tokens = TokenizeScan(formats.timeScan);
    enum class HalfDay
    {
        None,
        Am,
        Pm,
    };
    HalfDay half = HalfDay::None;
    if (HasToken(tokens, ScanKind::Text)) {
        const std::string& am = formats.locale.amMarker;
        const std::string& pm = formats.locale.pmMarker;
        if (!am.empty() && text.find(am) != std::string_view::npos) {
            tokens = WithMarker(tokens, am);
            half = HalfDay::Am;
        } else if (!pm.empty() && text.find(pm) != std::string_view::npos) {
            tokens = WithMarker(tokens, pm);
            half = HalfDay::Pm;
        } else {
            return false;
        }
    }
    const ScanResult read = Scan(tokens, text, formats.locale);
    const std::size_t count = read.numbers.size();
    if (static_cast<std::size_t>(read.items) != count || (count != 2 && count != 3))
        return false;

    // The numbers go to the fields in the pattern's order; hours and minutes
    // must be among those read.
    const std::string_view order = formats.timeOrder;
    if (order.size() < count)
        return false;
    int hour = 0, minute = 0, second = 0;
    bool haveHour = false, haveMinute = false, haveSecond = false;
    for (std::size_t n = 0; n < count; ++n) {
        const int v = read.numbers[n];
        bool* have = order[n] == 'H' ? &haveHour : order[n] == 'M' ? &haveMinute : &haveSecond;
        if (*have)
            return false;
        *have = true;
        (order[n] == 'H' ? hour : order[n] == 'M' ? minute : second) = v;
    }
    if (!haveHour || !haveMinute)
        return false;

    if (half == HalfDay::Pm && hour >= 1 && hour <= 11)
        hour += 12;
    else if (half == HalfDay::Am && hour == 12)
        hour = 0;

    std::tm fields{};
    if (!ToLocalFields(value, fields))
        return false;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    return Combine(fields, fields.tm_isdst, value);
}

} // namespace kestrel
