// The locale's patterns in the console's letters, for real locales from
// Qt's locale data, and what the console's formats then write and read.
#include "admin/DateTimeFormats.h"
#include "platform/LocalePatterns.h"
#include "unit/zone_scope.h"

#include <ctime>
#include <gtest/gtest.h>
#include <string>

namespace kestrel {
namespace {

class LocalePatternsInZone : public ::testing::Test
{
private:
    test::ZoneScope mZone{"UTC0"};
};

// 2005-02-07 15:04:09 UTC.
constexpr std::time_t kSample = 1107788649;

TEST_F(LocalePatternsInZone, RealLocales)
{
    struct Case
    {
        const char* locale;
        const char* date; // the console's date pattern
        const char* time; // and its time pattern
        const char* am;
        const char* pm;
        const char* feb;      // abbreviated name of February
        const char* dateText; // kSample written with the console's formats
        const char* timeText;
    };
    const Case cases[] = {
        {"en_US", "M/d/yy", "h:mm:ss tt", "AM", "PM", "Feb", "2/7/05", "3:04:09 PM"},
        {"en_GB", "dd/MM/yyyy", "HH:mm:ss", "am", "pm", "Feb", "07/02/2005", "15:04:09"},
        {"de_DE", "dd.MM.yy", "HH:mm:ss", "AM", "PM", "Feb.", "07.02.05", "15:04:09"},
        {"fr_FR", "dd/MM/yyyy", "HH:mm:ss", "AM", "PM", "f\xc3\xa9vr.", "07/02/2005", "15:04:09"},
        {"ja_JP", "yyyy/MM/dd", "H\xe6\x99\x82mm\xe5\x88\x86ss\xe7\xa7\x92", "\xe5\x8d\x88\xe5\x89\x8d",
         "\xe5\x8d\x88\xe5\xbe\x8c", "2\xe6\x9c\x88", "2005/02/07",
         "15\xe6\x99\x82"
         "04\xe5\x88\x86"
         "09\xe7\xa7\x92"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        const LocaleDateTimeInfo info = ReadLocalePatterns(QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(info.shortDatePattern, c.date);
        EXPECT_EQ(info.timePattern, c.time);
        EXPECT_EQ(info.amMarker, c.am);
        EXPECT_EQ(info.pmMarker, c.pm);
        EXPECT_EQ(info.abbreviatedMonths[1], c.feb);

        const ConsoleDateTimeFormats f = BuildDateTimeFormats(info);
        EXPECT_EQ(FormatConsoleDate(f, kSample), c.dateText);
        EXPECT_EQ(FormatConsoleTime(f, kSample), c.timeText);

        // The texts the Set Time and Date dialog opens with read back as the same value.
        std::time_t value = kSample - 86400 * 40 + 3600;
        EXPECT_TRUE(ParseDate(f, c.dateText, value));
        EXPECT_TRUE(ParseTime(f, c.timeText, value));
        EXPECT_EQ(value, kSample);
    }
}

TEST(LocalePatterns, ZoneBracketsAndMarkersGo)
{
    struct Case
    {
        const char* qt;
        const char* pattern;
        MarkerCase markerCase;
    };
    const Case cases[] = {
        {"h:mm:ss AP t", "h:mm:ss tt", MarkerCase::Upper},
        {"h:mm:ss ap", "h:mm:ss tt", MarkerCase::Lower},
        {"h:mm:ss a", "h:mm:ss tt", MarkerCase::Lower},
        {"h:mm:ss A", "h:mm:ss tt", MarkerCase::Upper},
        {"h:mm:ss aP", "h:mm:ss tt", MarkerCase::AsLocale},
        {"HH:mm:ss t", "HH:mm:ss", MarkerCase::AsLocale},
        {"H:mm:ss (t)", "H:mm:ss", MarkerCase::AsLocale},    // es_ES
        {"t HH:mm:ss", "HH:mm:ss", MarkerCase::AsLocale},    // zh_CN
        {"HH:mm:ss tttt", "HH:mm:ss", MarkerCase::AsLocale}, // the long zone name
        {"hh:mm:ss.zzz", "HH:mm:ss", MarkerCase::AsLocale},  // Qt's h without a marker is 0-23
        {"h:mm:ss,zzz AP", "h:mm:ss tt", MarkerCase::Upper},
        {"HH 'h' mm 'min' ss 's' t", "HH 'h' mm 'min' ss 's'", MarkerCase::AsLocale}, // fr_CA
        {"h:mm:ss\xe2\x80\xaf"
         "AP",
         "h:mm:ss tt", MarkerCase::Upper},                // narrow no-break space
        {"'t' HH:mm", "'t' HH:mm", MarkerCase::AsLocale}, // quoted: not the zone
    };
    for (const Case& c : cases) {
        const ConvertedTimePattern converted = ConvertTimePattern(QString::fromUtf8(c.qt));
        EXPECT_EQ(converted.pattern, c.pattern) << c.qt;
        EXPECT_EQ(converted.markerCase, c.markerCase) << c.qt;
    }
    EXPECT_EQ(ConvertDatePattern(QString::fromUtf8("d\xc2\xa0MMM yyyy")), "d MMM yyyy");
    EXPECT_EQ(ConvertDatePattern(QStringLiteral("yyyy'年'M'月'd'日'")),
              "yyyy'\xe5\xb9\xb4'M'\xe6\x9c\x88'd'\xe6\x97\xa5'");
}

TEST_F(LocalePatternsInZone, MoreLocalesBuildUsableFormats)
{
    // Locales with the marker first, quoted letters, bracketed zones and
    // spaced markers: each writes kSample and reads it back.
    for (const char* name : {"ko_KR", "fr_CA", "es_ES", "zh_CN", "hi_IN", "C"}) {
        SCOPED_TRACE(name);
        const ConsoleDateTimeFormats f =
            BuildDateTimeFormats(ReadLocalePatterns(QLocale(QString::fromLatin1(name))));
        const std::string date = FormatConsoleDate(f, kSample);
        const std::string time = FormatConsoleTime(f, kSample);
        EXPECT_FALSE(date.empty());
        EXPECT_FALSE(time.empty());
        std::time_t value = kSample + 86400 * 3 + 7;
        EXPECT_TRUE(ParseDate(f, date, value)) << date;
        EXPECT_TRUE(ParseTime(f, time, value)) << time;
        EXPECT_EQ(value, kSample) << date << " " << time;
    }
}

} // namespace
} // namespace kestrel
