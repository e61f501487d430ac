// The console's date and time formats: built once at start-up from the
// locale's short date pattern and its time pattern (in the letters y, M, d
// and H, h, m, s, t), then used to show time stamps (job list, accounting
// export, error log, download job header) and to read the texts typed into
// the Set Time and Date dialog.
//
// Formatting patterns use the C library's time conversions, with the flag #
// meaning "without leading zero" ("%#m", "%#d", "%#H", ...). The formatter
// here is our own, so it gives the same text on every C library and takes
// month names and the half-day markers from the locale record, never from
// the C library's locale.
#pragma once

#include <array>
#include <ctime>
#include <string>
#include <string_view>

namespace kestrel {

// What the platform layer reads off the user's locale.
struct LocaleDateTimeInfo
{
    std::string shortDatePattern;                  // e.g. "M/d/yy"
    std::string timePattern;                       // e.g. "h:mm:ss tt"
    std::array<std::string, 12> abbreviatedMonths; // "Jan" .. "Dec" in the locale's language
    std::string amMarker;                          // the "%p" text of 0:00, e.g. "AM"
    std::string pmMarker;                          // the "%p" text of 13:00, e.g. "PM"
};

struct ConsoleDateTimeFormats
{
    std::string dateFormat; // e.g. "%#m/%#d/%y"
    std::string dateScan;   // e.g. "%d/%d/%d"
    std::string dateOrder;  // the letters Y, M and D in field order, e.g. "MDY"
    std::string timeFormat; // e.g. "%#I:%M:%S %p"
    std::string timeScan;   // e.g. "%d:%d:%d %s"
    std::string timeOrder;  // the letters H, M and S in field order, e.g. "HMS"
    LocaleDateTimeInfo locale;
};

// Builds the five items from the locale's two patterns.
[[nodiscard]] ConsoleDateTimeFormats BuildDateTimeFormats(const LocaleDateTimeInfo& locale);

// A time value (seconds since 1 January 1970) as local time, written with a
// pattern of the C library's conversions and the # flag; names come from
// formats.locale. The empty text when the value cannot be represented.
[[nodiscard]] std::string FormatLocalTime(const ConsoleDateTimeFormats& formats, std::string_view pattern,
                                          std::time_t value);
[[nodiscard]] std::string FormatConsoleDate(const ConsoleDateTimeFormats& formats, std::time_t value);
[[nodiscard]] std::string FormatConsoleTime(const ConsoleDateTimeFormats& formats, std::time_t value);

// Read a typed date or time into value (which supplies the other half: the
// time of day for ParseDate, the date for ParseTime). False, value
// unchanged, when the text cannot be read.
[[nodiscard]] bool ParseDate(const ConsoleDateTimeFormats& formats, std::string_view text,
                             std::time_t& value);
[[nodiscard]] bool ParseTime(const ConsoleDateTimeFormats& formats, std::string_view text,
                             std::time_t& value);

} // namespace kestrel
