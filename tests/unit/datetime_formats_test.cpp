// The console date and time formats: building them from locale patterns,
// the formatter, and reading typed dates and times, in a fixed time zone
// with daylight saving so the results do not depend on the machine.
#include "admin/DateTimeFormats.h"
#include "admin/TimeDateEntry.h"
#include "base/CatalogEntries.h"
#include "base/MessageCatalog.h"
#include "zone_scope.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace kestrel {
namespace {

// Central European rules as a POSIX zone text: no zone files needed.
constexpr const char* kZone = "CET-1CEST,M3.5.0,M10.5.0/3";

class DateTimeInZone : public ::testing::Test
{
protected:
    test::ZoneScope mZone{kZone};
};

std::time_t Local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

std::string Stamp(std::time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

LocaleDateTimeInfo Locale(std::string date, std::string time)
{
    LocaleDateTimeInfo info;
    info.shortDatePattern = std::move(date);
    info.timePattern = std::move(time);
    info.abbreviatedMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    info.amMarker = "AM";
    info.pmMarker = "PM";
    return info;
}

TEST(DateTimeFormats, BuildFromPatterns)
{
    struct Case
    {
        const char* date;
        const char* format;
        const char* scan;
        const char* order;
    };
    const Case dates[] = {
        {"M/d/yy", "%#m/%#d/%y", "%d/%d/%d", "MDY"},
        {"dd-MMM-yy", "%d-%b-%y", "%d-%c%c%c-%d", "DMY"},
        {"yyyy/MM/dd", "%Y/%m/%d", "%d/%d/%d", "YMD"},
        {"d.M.y", "%#d.%#m.%#y", "%d.%d.%d", "DMY"},
        // Lengths without a conversion still take their place in the order.
        {"dd.MMMM.yyy", "%d..", "%d..", "DMY"},
        // A run of mixed letters is one run named by its last letter.
        {"yyMMdd", "", "", "D"},
        // Quoted text is literal, '' is a quote, a percent sign stays text.
        {"yyyy'y'M'm'd'd'", "%Yy%#mm%#dd", "%dy%dm%dd", "YMD"},
        {"d''M%yy", "%#d'%#m%%%y", "%d'%d%%%d", "DMY"},
        {"d 'of' M 'it''s' yy", "%#d of %#m it's %y", "%d of %d it's %d", "DMY"},
    };
    for (const Case& c : dates) {
        const auto f = BuildDateTimeFormats(Locale(c.date, "HH:mm:ss"));
        EXPECT_EQ(f.dateFormat, c.format) << c.date;
        EXPECT_EQ(f.dateScan, c.scan) << c.date;
        EXPECT_EQ(f.dateOrder, c.order) << c.date;
    }

    const Case times[] = {
        {"h:mm:ss tt", "%#I:%M:%S %p", "%d:%d:%d %s", "HMS"},
        {"HH:mm:ss", "%H:%M:%S", "%d:%d:%d", "HMS"},
        {"H:m", "%#H:%#M", "%d:%d", "HM"},
        {"tt hh:mm:ss", "%p %I:%M:%S", "%s %d:%d:%d", "HMS"},
        {"HH 'h' mm 'min' ss 's'", "%H h %M min %S s", "%d h %d min %d s", "HMS"},
        {"HHH:mm:s t", ":%M:%#S %p", ":%d:%d %s", "HMS"},
    };
    for (const Case& c : times) {
        const auto f = BuildDateTimeFormats(Locale("M/d/yy", c.date));
        EXPECT_EQ(f.timeFormat, c.format) << c.date;
        EXPECT_EQ(f.timeScan, c.scan) << c.date;
        EXPECT_EQ(f.timeOrder, c.order) << c.date;
    }
}

TEST_F(DateTimeInZone, FormatsLocalTime)
{
    auto info = Locale("M/d/yy", "h:mm:ss tt");
    info.abbreviatedMonths[2] = "mars";
    info.abbreviatedMonths[0] = ""; // falls back to the English name
    const auto f = BuildDateTimeFormats(info);
    const std::time_t morning = Local(2005, 3, 7, 0, 4, 9);
    const std::time_t evening = Local(2005, 3, 7, 20, 14, 59);
    struct Case
    {
        std::time_t value;
        const char* pattern;
        const char* text;
    };
    const Case cases[] = {
        {morning, "%#m/%#d/%y", "3/7/05"},
        {morning, "%m/%d/%Y", "03/07/2005"},
        {morning, "%#y|%y|%#Y", "5|05|2005"},
        {morning, "%#I:%M:%S %p", "12:04:09 AM"},
        {morning, "%H:%#M:%#S", "00:4:9"},
        {evening, "%I %#I %H %#H %p", "08 8 20 20 PM"},
        {evening, "%d-%b-%y", "07-mars-05"},
        {Local(2000, 1, 31), "%b", "Jan"},
        {morning, "100%% %q %#", "100% %q %#"},
        {morning, "%", "%"},
        // The first second and the last one of the range.
        {0, "%Y-%m-%d %H:%M:%S", "1970-01-01 01:00:00"},
        {kLatestTimeValue, "%Y-%m-%d %H:%M:%S", "2038-01-19 04:14:07"},
        // Outside the range: the empty text.
        {-1, "%Y", ""},
        {kLatestTimeValue + 1, "%Y", ""},
        {Local(1937, 1, 1), "%Y", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatLocalTime(f, c.pattern, c.value), c.text) << c.pattern << " @ " << c.value;
    EXPECT_EQ(FormatConsoleDate(f, evening), "3/7/05");
    EXPECT_EQ(FormatConsoleTime(f, evening), "8:14:59 PM");
}

TEST_F(DateTimeInZone, ParseDateKeepsTheTimeOfDay)
{
    struct Case
    {
        const char* pattern;
        const char* text;
        const char* result; // nullptr: refused
    };
    const Case cases[] = {
        {"M/d/yy", "2/29/00", "2000-02-29 10:20:30"},
        {"M/d/yy", "12/31/36", "2036-12-31 10:20:30"},
        {"M/d/yy", "1/1/37", nullptr}, // 1937: before the first representable second
        {"M/d/yy", "1/1/99", "1999-01-01 10:20:30"},
        {"M/d/yy", "6/15/1970", "1970-06-15 10:20:30"},
        {"M/d/yy", "1/1/2036", "2036-01-01 10:20:30"},
        {"M/d/yy", "1/1/2037", nullptr},
        {"M/d/yy", "1/1/1969", nullptr},
        {"M/d/yy", "1/1/500", nullptr},
        {"M/d/yy", "1/1/-1", nullptr},
        // The library's normalisation: 31 April is 1 May, month 13 the next January.
        {"M/d/yy", "4/31/98", "1998-05-01 10:20:30"},
        {"M/d/yy", "13/1/98", "1999-01-01 10:20:30"},
        {"M/d/yy", "12/40/36", "2037-01-09 10:20:30"},
        {"M/d/yy", "99/99/36", nullptr}, // rolls past 2038
        // Three numbers exactly; white space as the C library reads it.
        {"M/d/yy", "1/2", nullptr},
        {"M/d/yy", "", nullptr},
        {"M/d/yy", " 3/ 4/ 05 and more", "2005-03-04 10:20:30"},
        {"M/d/yy", "3 /4/05", nullptr},
        {"M/d/yy", "3/4/99999999999", nullptr},
        {"M/d/yy", "a/b/c", nullptr},
        {"dd.MM.yyyy", "24.12.2012", "2012-12-24 10:20:30"},
        {"yyyy/MM/dd", "2012/12/24", "2012-12-24 10:20:30"},
        {"yyyy/MM/dd", "12/12/24", "2012-12-24 10:20:30"},
        // Month letters: without regard to case, whole name or first three letters.
        {"dd-MMM-yy", "05-mar-98", "1998-03-05 10:20:30"},
        {"dd-MMM-yy", "05-MAR-98", "1998-03-05 10:20:30"},
        {"dd-MMM-yy", "5-Dec-2035", "2035-12-05 10:20:30"},
        {"dd-MMM-yy", "05-mrz-98", nullptr},
        {"dd-MMM-yy", "05-ma-98", nullptr},
        {"dd-MMM-yy", "05-03-98", nullptr},
        {"d MMM yyyy", "7 Jul 2001", "2001-07-07 10:20:30"},
        // Field orders that are not a permutation of Y, M and D.
        {"M/d", "1/2", nullptr},
        {"M/d/M", "1/2/3", nullptr},
        {"dd-MMM-MMM", "05-mar-mar", nullptr},
    };
    for (const Case& c : cases) {
        const auto f = BuildDateTimeFormats(Locale(c.pattern, "HH:mm:ss"));
        const std::time_t start = Local(2010, 7, 4, 10, 20, 30);
        std::time_t value = start;
        const bool ok = ParseDate(f, c.text, value);
        if (c.result) {
            EXPECT_TRUE(ok) << c.pattern << " " << c.text;
            EXPECT_EQ(Stamp(value), c.result) << c.pattern << " " << c.text;
        } else {
            EXPECT_FALSE(ok) << c.pattern << " " << c.text;
            EXPECT_EQ(value, start) << "a refused date leaves the value";
        }
    }
}

TEST_F(DateTimeInZone, ParseDateMatchesTheLocalesMonthNames)
{
    auto info = Locale("dd-MMM-yy", "HH:mm:ss");
    info.abbreviatedMonths = {"janv.",
                              "f\xc3\xa9vr.",
                              "mars",
                              "avr.",
                              "mai",
                              "juin",
                              "juil.",
                              "ao\xc3\xbbt",
                              "sept.",
                              "oct.",
                              "nov.",
                              "d\xc3\xa9"
                              "c."};
    const auto f = BuildDateTimeFormats(info);
    const std::time_t start = Local(2010, 7, 4, 10, 20, 30);
    struct Case
    {
        const char* text;
        const char* result;
    };
    const Case cases[] = {
        {"05-juil.-98", "1998-07-05 10:20:30"}, // the console's own "%b" text
        {"05-JUIN-98", "1998-06-05 10:20:30"},
        {"05-jui-98", "1998-06-05 10:20:30"}, // three letters of June and July: the first month wins
        {"05-sep-98", "1998-09-05 10:20:30"},
        {"05-sepx-98", nullptr},
        {"05-sept.-98", "1998-09-05 10:20:30"},
        {"05-f\xc3\xa9vr.-98", "1998-02-05 10:20:30"},
        {"05-mai-98", "1998-05-05 10:20:30"},
    };
    for (const Case& c : cases) {
        std::time_t value = start;
        const bool ok = ParseDate(f, c.text, value);
        EXPECT_EQ(ok, c.result != nullptr) << c.text;
        if (c.result && ok) {
            EXPECT_EQ(Stamp(value), c.result) << c.text;
        }
    }
    // What the console writes reads back for every month.
    for (int m = 1; m <= 12; ++m) {
        const std::time_t day = Local(2011, m, 9, 10, 20, 30);
        std::time_t value = start;
        EXPECT_TRUE(ParseDate(f, FormatConsoleDate(f, day), value)) << FormatConsoleDate(f, day);
        EXPECT_EQ(value, day);
    }
}

TEST_F(DateTimeInZone, ParseTimeKeepsTheDate)
{
    struct Case
    {
        const char* pattern;
        const char* text;
        const char* result;
    };
    const Case cases[] = {
        {"h:mm:ss tt", "12:30:00 AM", "2010-07-04 00:30:00"},
        {"h:mm:ss tt", "12:30:00 PM", "2010-07-04 12:30:00"},
        {"h:mm:ss tt", "1:05:09 PM", "2010-07-04 13:05:09"},
        {"h:mm:ss tt", "11:59:59 AM", "2010-07-04 11:59:59"},
        {"h:mm:ss tt", "11:59:59 PM", "2010-07-04 23:59:59"},
        {"h:mm:ss tt", "0:15:00 PM", "2010-07-04 00:15:00"}, // only 1-11 gain 12
        {"h:mm:ss tt", "3:15 PM", "2010-07-04 15:15:00"},    // two numbers: no seconds
        {"h:mm:ss tt", "12:30:00", nullptr},                 // no marker
        {"h:mm:ss tt", "12:30:00 am", nullptr},
        {"h:mm:ss tt", "3 PM", nullptr},
        {"h:mm:ss tt", "3:15:00 XM", nullptr},
        {"tt h:mm:ss", "PM 3:15:00", "2010-07-04 15:15:00"},
        {"HH:mm:ss", "23:59:59", "2010-07-04 23:59:59"},
        {"HH:mm:ss", "7:05", "2010-07-04 07:05:00"},
        {"HH:mm:ss", "12:30:00 PM", "2010-07-04 12:30:00"}, // a 24-hour pattern ignores a marker
        {"HH:mm:ss", "25:00:00", "2010-07-05 01:00:00"},    // the library's normalisation
        {"HH:mm:ss", "12:60", "2010-07-04 13:00:00"},
        {"HH:mm:ss", "12", nullptr},
        {"HH:mm:ss", "ab:cd", nullptr},
        {"HH:mm", "10:30:15", "2010-07-04 10:30:00"},
        {"HH 'h' mm", "10 h 30", "2010-07-04 10:30:00"},
        // Hours and minutes must be among the numbers read.
        {"mm:ss", "10:30", nullptr},
    };
    for (const Case& c : cases) {
        const auto f = BuildDateTimeFormats(Locale("M/d/yy", c.pattern));
        const std::time_t start = Local(2010, 7, 4, 10, 20, 30);
        std::time_t value = start;
        const bool ok = ParseTime(f, c.text, value);
        if (c.result) {
            EXPECT_TRUE(ok) << c.pattern << " " << c.text;
            EXPECT_EQ(Stamp(value), c.result) << c.pattern << " " << c.text;
        } else {
            EXPECT_FALSE(ok) << c.pattern << " " << c.text;
            EXPECT_EQ(value, start);
        }
    }
}

TEST_F(DateTimeInZone, ParseTimeNearTheEndsOfTheRange)
{
    const auto f = BuildDateTimeFormats(Locale("M/d/yy", "HH:mm:ss"));
    // 1 January 1970 local: the hours before 01:00 are before the first second.
    std::time_t value = Local(1970, 1, 1, 12, 0, 0);
    EXPECT_FALSE(ParseTime(f, "00:59:59", value));
    EXPECT_TRUE(ParseTime(f, "01:00:00", value));
    EXPECT_EQ(value, 0);
    value = kLatestTimeValue;
    EXPECT_FALSE(ParseTime(f, "04:14:08", value));
    EXPECT_TRUE(ParseTime(f, "04:14:07", value));
    EXPECT_EQ(value, kLatestTimeValue);
}

// When the clocks go back, 02:30 comes twice: each occurrence reads back as
// itself, and a date typed on a summer day keeps the summer reading.
TEST_F(DateTimeInZone, TheRepeatedHourReadsBackAsItself)
{
    const auto f = BuildDateTimeFormats(Locale("dd.MM.yyyy", "HH:mm:ss"));
    const std::time_t summer = Local(2010, 10, 31, 1, 30, 0) + 3600; // 02:30 CEST
    const std::time_t winter = summer + 3600;                        // 02:30 CET
    ASSERT_EQ(FormatConsoleTime(f, summer), "02:30:00");
    ASSERT_EQ(FormatConsoleTime(f, winter), "02:30:00");
    for (std::time_t v : {summer, winter}) {
        std::time_t value = v;
        EXPECT_TRUE(ParseTime(f, "02:30:00", value));
        EXPECT_EQ(value, v);
        EXPECT_TRUE(ParseDate(f, "31.10.2010", value));
        EXPECT_EQ(value, v);
    }
    std::time_t value = Local(2010, 7, 1, 2, 30, 0);
    EXPECT_TRUE(ParseDate(f, "31.10.2010", value));
    EXPECT_EQ(value, summer);
}

// Pressing OK on the texts the dialog opened with leaves the clock value as
// it was, for every pattern the supported locales give.
TEST_F(DateTimeInZone, UnchangedTextsGiveTheSameValue)
{
    const std::pair<const char*, const char*> patterns[] = {
        {"M/d/yy", "h:mm:ss tt"},  {"dd/MM/yyyy", "HH:mm:ss"}, {"dd.MM.yy", "HH:mm:ss"},
        {"yyyy/MM/dd", "H:mm:ss"}, {"d MMM yyyy", "HH:mm:ss"}, {"yy. M. d.", "tt h:mm:ss"},
        {"d/M/yy", "H:mm:ss"},
    };
    const std::time_t values[] = {Local(2000, 2, 29, 0, 0, 0), Local(2036, 12, 31, 23, 59, 59),
                                  Local(2024, 3, 31, 12, 0, 1), Local(1999, 10, 31, 11, 59, 59)};
    for (const auto& [date, time] : patterns) {
        const auto f = BuildDateTimeFormats(Locale(date, time));
        for (std::time_t v : values) {
            std::time_t value = v;
            ASSERT_TRUE(ParseDate(f, FormatConsoleDate(f, v), value))
                << date << " " << FormatConsoleDate(f, v);
            ASSERT_TRUE(ParseTime(f, FormatConsoleTime(f, v), value))
                << time << " " << FormatConsoleTime(f, v);
            EXPECT_EQ(value, v) << date << " " << time << " " << Stamp(v);
        }
    }
}

// The Set Time and Date dialog: its opening texts, OK's order of reading and
// its messages, and the command that sets the clock.
TEST_F(DateTimeInZone, SetTimeAndDateEntry)
{
    CMessageCatalog catalog;
    ASSERT_TRUE(catalog.LoadFile(KESTREL_CATALOG_PATH));
    const auto f = BuildDateTimeFormats(Locale("M/d/yy", "h:mm:ss tt"));
    const std::time_t now = Local(2010, 7, 4, 22, 20, 30);

    CTimeDateEntry entry(f, now);
    EXPECT_EQ(entry.DateText(), "7/4/10");
    EXPECT_EQ(entry.TimeText(), "10:20:30 PM");
    // OK on the unchanged texts leaves the value as it was.
    EXPECT_FALSE(entry.Ok(entry.DateText(), entry.TimeText()));
    EXPECT_EQ(entry.Value(), now);

    // A date that does not read: the date message, nothing changed.
    auto message = entry.Ok("1/1/37", "10:20:30 PM");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->section, kErrDateUnreadable.section);
    EXPECT_EQ(message->entry, kErrDateUnreadable.entry);
    EXPECT_EQ(entry.Value(), now);

    // A time without its marker: the time message, but the date read before it stays.
    message = entry.Ok("12/31/36", "10:20:30");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->entry, kErrTimeUnreadable.entry);
    EXPECT_EQ(Stamp(entry.Value()), "2036-12-31 22:20:30");

    EXPECT_FALSE(entry.Ok("2/29/00", "12:30:00 AM"));
    EXPECT_EQ(Stamp(entry.Value()), "2000-02-29 00:30:00");

    const std::string prefix = CatalogText(catalog, kAdminSetTimePrefix.section, kAdminSetTimePrefix.entry);
    const std::string suffix = CatalogText(catalog, kAdminSetTimeSuffix.section, kAdminSetTimeSuffix.entry);
    EXPECT_EQ(SetTimeCommandText(catalog, 1700000000), prefix + "1700000000" + suffix);
    EXPECT_EQ(SetTimeCommandText(catalog, 0), prefix + "0" + suffix);
}

} // namespace
} // namespace kestrel
