// Fuzz harness: the dates and times typed into the Set Time and Date dialog,
// read with the console's formats built from locale patterns (those of real
// locales, or patterns taken from the input itself).
//
// Input: one selector byte, then lines. Selector even: the first two lines
// are the date and the time pattern; odd: (selector / 2) picks a pattern
// pair from the table; selector bit 0x10 starts from a value in the hour
// that occurs twice when the clocks go back. The next line is the typed date, the rest the typed
// time.
//
// Properties: a refused text leaves the value as it was; an accepted one
// gives a representable value; for the table's patterns, what the console
// writes for that value reads back as the same value (for years up to 2036,
// the last a two-digit year names).
#include "FuzzCheck.h"
#include "admin/DateTimeFormats.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>

namespace {

using namespace kestrel;

const std::pair<const char*, const char*> kPatterns[] = {
    {"M/d/yy", "h:mm:ss tt"},    {"dd/MM/yyyy", "HH:mm:ss"},
    {"dd.MM.yy", "HH:mm:ss"},    {"yyyy/MM/dd", "H:mm:ss"},
    {"dd-MMM-yy", "hh:mm tt"},   {"d MMM yyyy", "HH:mm:ss"},
    {"yy. M. d.", "tt h:mm:ss"}, {"yyyy-MM-dd", "HH 'h' mm 'min' ss 's'"},
};

LocaleDateTimeInfo Info(std::string date, std::string time)
{
    LocaleDateTimeInfo info;
    info.shortDatePattern = std::move(date);
    info.timePattern = std::move(time);
    info.abbreviatedMonths = {"janv.", "f\xc3\xa9vr.", "Mar",   "Apr", "mai", "Jun",
                              "juil.", "Aug",          "sept.", "Oct", "Nov", "Dec"};
    info.amMarker = "AM";
    info.pmMarker = "PM";
    return info;
}

std::string_view NextLine(std::string_view& rest)
{
    const std::size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    return line;
}

void CheckParse(const ConsoleDateTimeFormats& f, bool date, std::string_view text, bool roundTrip,
                std::time_t start)
{
    std::time_t value = start;
    const bool ok = date ? ParseDate(f, text, value) : ParseTime(f, text, value);
    if (!ok) {
        FUZZ_CHECK(value == start);
        return;
    }
    FUZZ_CHECK(IsRepresentableTime(value));
    const std::string written = date ? FormatConsoleDate(f, value) : FormatConsoleTime(f, value);
    FUZZ_CHECK(!written.empty() || (date ? f.dateFormat.empty() : f.timeFormat.empty()));
    if (!roundTrip)
        return;
    // Two-digit years read 0-36 as 2000-2036: a date that normalisation
    // carried into 2037 (month 424, say) is written as "37", which reads
    // as 1937. Only what the year rule can name reads back.
    std::tm local{};
    if (localtime_r(&value, &local) && local.tm_year + 1900 > 2036)
        return;
    std::time_t again = value;
    FUZZ_CHECK(date ? ParseDate(f, written, again) : ParseTime(f, written, again));
    FUZZ_CHECK(again == value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A zone with daylight saving, given by rule so no zone files are
    // needed; set once, the same for every input.
    static const bool zoneSet = (::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1), ::tzset(), true);
    (void)zoneSet;
    if (size == 0)
        return 0;
    const unsigned selector = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    LocaleDateTimeInfo info;
    bool fromTable = (selector & 1) != 0;
    if (fromTable) {
        const auto& p = kPatterns[(selector / 2) % std::size(kPatterns)];
        info = Info(p.first, p.second);
    } else {
        const std::string_view date = NextLine(rest);
        const std::string_view time = NextLine(rest);
        info = Info(std::string(date.substr(0, 64)), std::string(time.substr(0, 64)));
    }
    const ConsoleDateTimeFormats f = BuildDateTimeFormats(info);
    const std::string_view dateText = NextLine(rest);
    // March 2011, or 02:30 CET on 31 October 2010 (the second 02:30 that night).
    const std::time_t start = (selector & 0x10) != 0 ? 1'288'488'600 : 1'300'000'000;
    CheckParse(f, true, dateText, fromTable, start);
    CheckParse(f, false, rest, fromTable, start);
    return 0;
}
