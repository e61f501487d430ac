// The locale's date and time patterns as the console's formats take them:
// the short date pattern and the long time pattern of a QLocale, without the
// time zone, in the pattern letters y, M, d and H, h, m, s, tt, with the
// abbreviated month names and the half-day markers.
//
// Qt's pattern letters are close to those, with three differences: Qt's "h"
// is a 12-hour field only when the pattern has a half-day marker (else it
// counts 0-23, so it becomes "H"); the marker is written AP, A, ap, a, Ap or
// aP (all become "tt", the letter case going into the marker texts); "t" is
// the time zone, which the console does not show (it goes, with the blank or
// the brackets around it). Quoted text is kept as it stands, since both use
// 'text' and ''. Non-breaking and narrow spaces become plain blanks, so a
// date or time typed with an ordinary space key reads.
#pragma once

#include "admin/DateTimeFormats.h"

#include <QLocale>
#include <QString>
#include <string>

namespace kestrel {

// How the half-day marker of a time pattern is written.
enum class MarkerCase
{
    AsLocale, // no marker in the pattern, or Ap / aP
    Upper,    // AP, A
    Lower,    // ap, a
};

struct ConvertedTimePattern
{
    std::string pattern; // UTF-8, e.g. "h:mm:ss tt"
    MarkerCase markerCase = MarkerCase::AsLocale;
};

// A Qt date pattern in the console's letters (UTF-8).
[[nodiscard]] std::string ConvertDatePattern(const QString& qtPattern);
// A Qt time pattern in the console's letters, without the zone (UTF-8).
[[nodiscard]] ConvertedTimePattern ConvertTimePattern(const QString& qtPattern);

// Everything the console's formats need from locale (for the program:
// QLocale::system()).
[[nodiscard]] LocaleDateTimeInfo ReadLocalePatterns(const QLocale& locale);

} // namespace kestrel
