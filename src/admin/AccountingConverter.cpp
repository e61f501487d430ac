// The accounting record converter.
#include "admin/AccountingConverter.h"

#include "admin/LocalTimeCache.h"
#include "base/AsciiText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>

namespace kestrel {

namespace {

constexpr std::size_t kColumns = kAccountingColumnCount;
constexpr std::size_t kSpoolDateColumn = 3;
constexpr std::size_t kSpoolTimeColumn = 4;
// The error filter reads at most this much of the first field.
constexpr std::size_t kJobStateDigits = 16;
constexpr std::int64_t kErrorStateBit = 0x40;

bool IsFormulaStart(char c)
{
    return c == '=' || c == '+' || c == '-' || c == '@';
}

// What a character is to the line reader.
constexpr unsigned char kCommaBit = 1;
constexpr unsigned char kQuoteBit = 2;
constexpr unsigned char kLineEndBit = 4;

constexpr std::array<unsigned char, 256> kCharClass = [] {
    std::array<unsigned char, 256> table{};
    table[static_cast<unsigned char>(',')] = kCommaBit;
    table[static_cast<unsigned char>('"')] = kQuoteBit;
    table[static_cast<unsigned char>('\r')] = kLineEndBit;
    table[static_cast<unsigned char>('\n')] = kLineEndBit;
    return table;
}();

unsigned char ClassOf(char c)
{
    return kCharClass[static_cast<unsigned char>(c)];
}

// The first CR or LF at or after p, or end.
const char* LineEnd(const char* p, const char* end)
{
    while (p < end && (ClassOf(*p) & kLineEndBit) == 0)
        ++p;
    return p;
}

// One line of the file taken apart in one pass.
struct Line
{
    std::array<std::string_view, kColumns> fields;
    std::size_t count = 0;         // fields found; the others are empty
    const char* lineEnd = nullptr; // its CR or LF; the end of the input when it has none
};

// Reads the line that starts at p: the fields of its first 512 characters
// (a field that begins with a double quote runs to the next one before it
// looks for its comma; at most 23 fields, the rest dropped), and its end.
void ReadLine(const char* p, const char* end, Line& line)
{
    // The line's end first: no field reaches past it, so the fields need
    // only look for their quotes and commas.
    const char* const window =
        end - p > static_cast<std::ptrdiff_t>(kAccountingLineLimit) ? p + kAccountingLineLimit : end;
    const auto span = static_cast<std::size_t>(window - p);
    const char* cr = static_cast<const char*>(std::memchr(p, '\r', span));
    const char* lf =
        static_cast<const char*>(std::memchr(p, '\n', cr ? static_cast<std::size_t>(cr - p) : span));
    const char* stop = lf ? lf : cr ? cr : window;
    // Past the 512th character the rest of the line is dropped.
    line.lineEnd = stop < window ? stop : LineEnd(window, end);

    const char* q = p;
    const char* start = p;
    std::size_t n = 0;
    for (;;) {
        if (q < stop && *q == '"') {
            const void* close = std::memchr(q + 1, '"', static_cast<std::size_t>(stop - q - 1));
            q = close ? static_cast<const char*>(close) + 1 : stop;
        }
        while (q < stop && *q != ',')
            ++q;
        line.fields[n++] = std::string_view(start, static_cast<std::size_t>(q - start));
        if (q < stop) {
            ++q;
            start = q;
            if (n < kColumns)
                continue;
        }
        break;
    }
    line.count = n;
}

// Selected columns first to last, all of them neighbours.
struct ColumnRun
{
    std::size_t first;
    std::size_t last;
};

// The output text, written through a pointer into room made once per record.
class COutput
{
public:
    explicit COutput(std::string& text, std::size_t expected) : mText(text) { mText.resize(expected); }
    ~COutput() { mText.resize(mUsed); }
    COutput(const COutput&) = delete;
    COutput& operator=(const COutput&) = delete;

    // Room for at least n more characters; the pointer to write them at.
    char* Room(std::size_t n)
    {
        if (mText.size() - mUsed < n)
            mText.resize(std::max(mText.size() * 2, mUsed + n));
        return mText.data() + mUsed;
    }
    void Written(char* to) { mUsed = static_cast<std::size_t>(to - mText.data()); }

private:
    std::string& mText;
    std::size_t mUsed = 0;
};

char* Put(char* to, std::string_view text)
{
    if (!text.empty())
        std::memcpy(to, text.data(), text.size());
    return to + text.size();
}

// Writes one cell; for the spreadsheet type, a formula start gets an
// apostrophe in front (after the opening quote of a quoted cell).
char* PutCell(char* to, std::string_view cell, bool guardFormulas)
{
    if (guardFormulas && !cell.empty()) {
        if (IsFormulaStart(cell[0])) {
            *to++ = '\'';
        } else if (cell[0] == '"' && cell.size() > 1 && IsFormulaStart(cell[1])) {
            *to++ = '"';
            *to++ = '\'';
            cell.remove_prefix(1);
        }
    }
    return Put(to, cell);
}

// The spool time's texts, formatted once per local day (the date) and once
// per distinct second (the time).
class CSpoolTimeTexts
{
public:
    explicit CSpoolTimeTexts(const ConsoleDateTimeFormats& formats) : mFormats(formats) {}

    // False when value cannot be represented.
    bool Set(std::time_t value)
    {
        if (mHave && value == mValue)
            return true;
        std::tm fields{};
        if (!mCache.Fields(value, fields))
            return false;
        if (!mHave || fields.tm_year != mFields.tm_year || fields.tm_yday != mFields.tm_yday) {
            mDate.clear();
            AppendFormattedTime(mDate, mFormats.locale, mFormats.dateFormat, fields);
        }
        mTime.clear();
        AppendFormattedTime(mTime, mFormats.locale, mFormats.timeFormat, fields);
        mHave = true;
        mValue = value;
        mFields = fields;
        return true;
    }
    [[nodiscard]] std::string_view Date() const { return mDate; }
    [[nodiscard]] std::string_view Time() const { return mTime; }

private:
    const ConsoleDateTimeFormats& mFormats;
    CLocalTimeCache mCache;
    bool mHave = false;
    std::time_t mValue = 0;
    std::tm mFields{};
    std::string mDate;
    std::string mTime;
};

} // namespace

std::int64_t LeadingDecimal(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsAsciiSpace(text[i]))
        ++i;
    const AsciiInteger n = ScanAsciiInteger(text.substr(i), 10);
    // Held at the top, as the C library does, whatever the sign.
    const auto s = static_cast<std::int64_t>(std::min<std::uint64_t>(n.magnitude, INT64_MAX));
    return n.negative ? -s : s;
}

std::vector<std::string_view> SplitConvertedRecord(std::string_view record, char delimiter, std::size_t count)
{
    std::vector<std::string_view> cells(count);
    std::size_t q = 0;
    for (std::size_t n = 0; n < count; ++n) {
        if (n + 1 == count || q > record.size()) {
            cells[n] = q <= record.size() ? record.substr(q) : std::string_view();
            break;
        }
        std::size_t from = q;
        if (q < record.size() && record[q] == '"') {
            const std::size_t close = record.find('"', q + 1);
            from = close == std::string_view::npos ? record.size() : close + 1;
        }
        const std::size_t d = record.find(delimiter, from);
        if (d == std::string_view::npos) {
            cells[n] = record.substr(q);
            break;
        }
        cells[n] = record.substr(q, d - q);
        q = d + 1;
    }
    return cells;
}

std::string_view WithoutQuotes(std::string_view cell)
{
    if (!cell.empty() && cell.front() == '"')
        cell.remove_prefix(1);
    if (!cell.empty() && cell.back() == '"')
        cell.remove_suffix(1);
    return cell;
}

ConvertedAccounting ConvertAccounting(std::string_view input, const AccountingConversion& how,
                                      const ConsoleDateTimeFormats& formats)
{
    ConvertedAccounting result;
    const char fieldDelimiter = how.fieldDelimiter == kFieldTab      ? '\t'
                                : how.fieldDelimiter == kFieldPeriod ? '.'
                                                                     : ',';
    const std::string_view recordDelimiter = how.recordDelimiter == kRecordCrLf ? std::string_view("\r\n")
                                             : how.recordDelimiter == kRecordLf ? std::string_view("\n")
                                                                                : std::string_view("\r");
    const bool guardFormulas = how.fileType == kFileTypeSpreadsheet;
    const std::uint32_t mask = how.fieldMask;

    const char* p = input.data();
    const char* const end = p + input.size();
    for (int i = 0; i < how.skipLines && p < end; ++i) {
        const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        p = lf ? static_cast<const char*>(lf) + 1 : end;
    }

    // The selected columns as runs of neighbours, each run written at once
    // where it can be.
    std::array<ColumnRun, kColumns> runStore{};
    std::size_t runCount = 0;
    for (std::size_t col = 0; col < kColumns; ++col) {
        if ((mask & kAccountingColumns[col].bit) == 0)
            continue;
        if (runCount > 0 && runStore[runCount - 1].last + 1 == col)
            runStore[runCount - 1].last = col;
        else
            runStore[runCount++] = {col, col};
    }
    const std::span<const ColumnRun> runs(runStore.data(), runCount);

    COutput out(result.text, input.size() + input.size() / 4 + 64);
    CSpoolTimeTexts spool(formats);
    Line line;
    while (p < end) {
        ReadLine(p, end, line);
        const char* const e = line.lineEnd;
        if (e == end)
            break; // a last line without its end is not used
        const char* const lineStart = p;
        p = e + 1;
        if (p < end && (*p == '\r' || *p == '\n') && *p != *e)
            ++p;

        if (how.errorsOnly) {
            std::string_view state(
                lineStart, std::min<std::size_t>(static_cast<std::size_t>(e - lineStart), kJobStateDigits));
            state = state.substr(0, state.find(','));
            if ((LeadingDecimal(state) & kErrorStateBit) == 0)
                continue;
        }
        for (std::size_t n = line.count; n < kColumns; ++n)
            line.fields[n] = {};

        bool haveSpool = false;
        if ((mask & kAccountingColumns[kSpoolDateColumn].bit) != 0) {
            const std::int64_t seconds = LeadingDecimal(line.fields[kSpoolDateColumn]);
            haveSpool = seconds != 0 && IsRepresentableTime(static_cast<std::time_t>(seconds)) &&
                        spool.Set(static_cast<std::time_t>(seconds));
        }

        // Every cell is at most its field, or a spool text, with an
        // apostrophe and a delimiter; the fields lie within the line.
        std::size_t room = static_cast<std::size_t>(e - lineStart) + 2 * kColumns + recordDelimiter.size();
        if (haveSpool)
            room += spool.Date().size() + spool.Time().size();
        char* w = out.Room(room);

        ++result.records;
        bool firstRun = true;
        for (const ColumnRun& run : runs) {
            if (!firstRun)
                *w++ = fieldDelimiter;
            firstRun = false;
            std::size_t col = run.first;
            while (true) {
                const bool replaced = haveSpool && (col == kSpoolDateColumn || col == kSpoolTimeColumn);
                if (replaced || guardFormulas || col >= line.count) {
                    // One cell on its own: a spool text, a guarded cell or a missing field.
                    if (replaced)
                        w = PutCell(w, col == kSpoolDateColumn ? spool.Date() : spool.Time(), guardFormulas);
                    else
                        w = PutCell(w, line.fields[col], guardFormulas);
                    ++col;
                } else {
                    // Neighbouring fields lie side by side in the line with a
                    // comma between them: copy them at once, then put the
                    // field delimiter where the commas were.
                    std::size_t last = col;
                    while (last + 1 <= run.last && last + 1 < line.count &&
                           !(haveSpool && (last + 1 == kSpoolDateColumn || last + 1 == kSpoolTimeColumn)))
                        ++last;
                    const char* from = line.fields[col].data();
                    const char* to = line.fields[last].data() + line.fields[last].size();
                    w = Put(w, std::string_view(from, static_cast<std::size_t>(to - from)));
                    if (fieldDelimiter != ',') {
                        char* const block = w - (to - from);
                        for (std::size_t k = col + 1; k <= last; ++k)
                            block[line.fields[k].data() - from - 1] = fieldDelimiter;
                    }
                    col = last + 1;
                }
                if (col > run.last)
                    break;
                *w++ = fieldDelimiter;
            }
        }
        w = Put(w, recordDelimiter);
        out.Written(w);
    }
    return result;
}

} // namespace kestrel
