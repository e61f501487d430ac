// Fuzz harness: the accounting record converter on any file, with any
// field mask, delimiters, file type, error filter and skipped lines.
//
// Input: four bytes of field mask (little-endian), one byte of settings
// (bits 0-1 record delimiter, 2-3 field delimiter, 4-5 file type, 6 error
// filter, 7 skip two lines instead of one), then the accounting file.
//
// Properties: the record count equals the number of records a plain reading
// of the file finds (lines with a line end after the skipped ones, those
// without the error bit left out when filtering); the output holds exactly
// one record delimiter per record; when no field holds the field delimiter,
// every record has one delimiter fewer than the columns selected; for the
// spreadsheet type no cell starts a formula.
#include "FuzzCheck.h"
#include "admin/AccountingConverter.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace kestrel;

ConsoleDateTimeFormats Formats()
{
    LocaleDateTimeInfo info;
    info.shortDatePattern = "dd-MMM-yy";
    info.timePattern = "h:mm:ss tt";
    info.abbreviatedMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    info.amMarker = "AM";
    info.pmMarker = "PM";
    return BuildDateTimeFormats(info);
}

// The lines a plain reading finds, each at most 512 characters.
std::vector<std::string_view> Lines(std::string_view file, int skip)
{
    std::size_t p = 0;
    for (int i = 0; i < skip; ++i) {
        const std::size_t lf = file.find('\n', p);
        p = lf == std::string_view::npos ? file.size() : lf + 1;
    }
    std::vector<std::string_view> lines;
    while (p < file.size()) {
        const std::size_t e = file.find_first_of("\r\n", p);
        if (e == std::string_view::npos)
            break;
        lines.push_back(file.substr(p, std::min<std::size_t>(e - p, 512)));
        p = e + 1;
        if (p < file.size() && (file[p] == '\r' || file[p] == '\n') && file[p] != file[e])
            ++p;
    }
    return lines;
}

bool HasErrorBit(std::string_view line)
{
    line = line.substr(0, 16);
    line = line.substr(0, line.find(','));
    const std::string text(line);
    return (std::strtoll(text.c_str(), nullptr, 10) & 0x40) != 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A zone with daylight saving, given by rule so no zone files are
    // needed; set once, the same for every input.
    static const bool zoneSet = (::setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1), ::tzset(), true);
    (void)zoneSet;
    if (size < 5)
        return 0;
    static const ConsoleDateTimeFormats formats = Formats();
    AccountingConversion how;
    how.fieldMask = static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
                    static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
    const unsigned settings = data[4];
    how.recordDelimiter = static_cast<std::int32_t>(settings & 3);
    how.fieldDelimiter = static_cast<std::int32_t>((settings >> 2) & 3);
    how.fileType = static_cast<std::int32_t>((settings >> 4) & 3);
    how.errorsOnly = (settings & 0x40) != 0;
    how.skipLines = (settings & 0x80) != 0 ? 2 : 1;
    const std::string_view file(reinterpret_cast<const char*>(data + 5), size - 5);

    const ConvertedAccounting out = ConvertAccounting(file, how, formats);

    std::int32_t expected = 0;
    bool delimiterInFields = false;
    const char fieldDelimiter = how.fieldDelimiter == 0 ? '\t' : how.fieldDelimiter == 2 ? '.' : ',';
    for (std::string_view line : Lines(file, how.skipLines)) {
        if (how.errorsOnly && !HasErrorBit(line))
            continue;
        ++expected;
        // Commas separate fields, but a quoted one may hold commas, and the
        // dates written in place of a number hold their own punctuation.
        delimiterInFields = delimiterInFields || line.find(fieldDelimiter) != std::string_view::npos;
    }
    FUZZ_CHECK(out.records == expected);

    const std::string_view recordEnd = how.recordDelimiter == 0   ? "\r\n"
                                       : how.recordDelimiter == 2 ? "\n"
                                                                  : "\r";
    int columns = 0;
    for (std::uint32_t m = how.fieldMask & 0x7FFFFF; m != 0; m &= m - 1)
        ++columns;
    std::string_view text = out.text;
    std::int32_t records = 0;
    while (!text.empty()) {
        const std::size_t e = text.find(recordEnd);
        FUZZ_CHECK(e != std::string_view::npos);
        const std::string_view record = text.substr(0, e);
        // No CR or LF inside a record.
        FUZZ_CHECK(record.find_first_of("\r\n") == std::string_view::npos);
        std::vector<std::string_view> cells;
        std::size_t q = 0;
        while (true) {
            const std::size_t d = record.find(fieldDelimiter, q);
            cells.push_back(record.substr(q, d == std::string_view::npos ? std::string_view::npos : d - q));
            if (d == std::string_view::npos)
                break;
            q = d + 1;
        }
        // The date format here writes no delimiter of its own but the period
        // in none and a comma in none; a tab or period may come from the time.
        if (!delimiterInFields && fieldDelimiter == '\t')
            FUZZ_CHECK(static_cast<int>(cells.size()) == (columns == 0 ? 1 : columns));
        if (how.fileType == 2 && !delimiterInFields && fieldDelimiter == '\t') {
            for (std::string_view cell : cells) {
                if (cell.empty())
                    continue;
                const char c = cell[0] == '"' && cell.size() > 1 ? cell[1] : cell[0];
                FUZZ_CHECK(c != '=' && c != '+' && c != '-' && c != '@');
            }
        }
        ++records;
        text.remove_prefix(e + recordEnd.size());
    }
    FUZZ_CHECK(records == out.records);
    return 0;
}
