// What the Set Time and Date dialog holds and decides: the date and time
// texts it opens with (the current local time in the console's formats),
// OK's reading of the two texts into one time value, and the command text
// that sets the server's clock to it. The dialog only shows the texts,
// hands them back on OK and shows the message it is given.
#pragma once

#include "admin/DateTimeFormats.h"
#include "base/CatalogEntries.h"

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

class CMessageCatalog;

class CTimeDateEntry
{
public:
    // The value starts as now; the texts are it in the console's formats.
    CTimeDateEntry(const ConsoleDateTimeFormats& formats, std::time_t now);

    [[nodiscard]] const std::string& DateText() const { return mDateText; }
    [[nodiscard]] const std::string& TimeText() const { return mTimeText; }
    // Seconds since 1 January 1970.
    [[nodiscard]] std::time_t Value() const { return mValue; }

    // OK with the two texts: the date is read first, then the time. None
    // when both read (the dialog closes); otherwise the message to show and
    // the dialog stays open: [ErrorMessages] 2 for the date,
    // [ErrorMessages] 1 for the time. A date read before a failing time is
    // kept, so the next OK starts from it.
    [[nodiscard]] std::optional<CatalogEntry> Ok(std::string_view dateText, std::string_view timeText);

private:
    const ConsoleDateTimeFormats& mFormats;
    std::time_t mValue;
    std::string mDateText;
    std::string mTimeText;
};

// The PostScript text that sets the server's clock: [Administration] 0, the
// value in signed decimal, [Administration] 1.
[[nodiscard]] std::string SetTimeCommandText(const CMessageCatalog& catalog, std::time_t value);

} // namespace kestrel
