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
//
// Time values are seconds since 1 January 1970 in a signed 32-bit count,
// which is what the print server's clock and its files carry: a value below
// 0 (before 1970) or above 2147483647 (after 19 January 2038, 03:14:07 UTC)
// cannot be represented. So a date typed as 1/1/37 (1 January 1937) is
// refused although the 64-bit C library could compute it, and a time stamp
// outside that range formats as the empty text.
#pragma once

#include <array>
#include <ctime>
#include <string>
#include <string_view>

namespace kestrel {

// What the platform layer reads off the user's locale.
//
// The patterns use the letters y, M, d (date) and H (0-23), h (1-12), m, s,
// tt (the half-day marker) for the time. Text between single quotes is
// literal ('' is one quote); any other character is copied as it stands.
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

// The range of time values the console handles (see above).
inline constexpr std::time_t kEarliestTimeValue = 0;
inline constexpr std::time_t kLatestTimeValue = 2147483647;

// The patterns, month names and markers of English (United States): the
// console's own when the platform names no locale, and the fixed locale of
// figures and tests that must not depend on the machine's.
[[nodiscard]] LocaleDateTimeInfo EnglishUsLocale();

// Builds the five items from the locale's two patterns.
[[nodiscard]] ConsoleDateTimeFormats BuildDateTimeFormats(const LocaleDateTimeInfo& locale);

// True when value lies in the range above.
[[nodiscard]] bool IsRepresentableTime(std::time_t value);
// The C library's local time of value; false (fields untouched) when value
// cannot be represented.
[[nodiscard]] bool ToLocalFields(std::time_t value, std::tm& fields);

// Appends broken-down local time written with pattern (conversions d, m, y,
// Y, b, H, I, M, S, p and %%, each but %% and %p optionally with #). An
// unknown conversion is copied as it stands. Month names and markers come
// from locale; an empty month name falls back to the English one.
void AppendFormattedTime(std::string& out, const LocaleDateTimeInfo& locale, std::string_view pattern,
                         const std::tm& fields);

// A time value (seconds since 1 January 1970) as local time, written with a
// pattern of the C library's conversions and the # flag; names come from
// formats.locale. The empty text when the value cannot be represented.
[[nodiscard]] std::string FormatLocalTime(const ConsoleDateTimeFormats& formats, std::string_view pattern,
                                          std::time_t value);
[[nodiscard]] std::string FormatConsoleDate(const ConsoleDateTimeFormats& formats, std::time_t value);
[[nodiscard]] std::string FormatConsoleTime(const ConsoleDateTimeFormats& formats, std::time_t value);

// Read a typed date or time into value (which supplies the other half: the
// time of day for ParseDate, the date for ParseTime). False, value
// unchanged, when the text cannot be read or the result cannot be
// represented.
//
// ParseDate: three numbers in the order of the date pattern (or, for a
// pattern with MMM, the year, the day and the month's abbreviated name,
// matched without regard to case: the whole name as the console writes it,
// or its first three letters). Years 0-36 are 2000-2036, 37-99 are
// 1937-1999, above 2036 fail. Out-of-range days and months roll over as the
// C library normalises them (31 April is 1 May).
//
// ParseTime: hours and minutes, and seconds when given (else 0). On a
// 12-hour pattern the text must hold the locale's AM or PM marker; 12 AM is
// 0 hours, 1-11 PM gain 12.
[[nodiscard]] bool ParseDate(const ConsoleDateTimeFormats& formats, std::string_view text,
                             std::time_t& value);
[[nodiscard]] bool ParseTime(const ConsoleDateTimeFormats& formats, std::string_view text,
                             std::time_t& value);

} // namespace kestrel
