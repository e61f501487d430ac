// The Set Time and Date dialog's texts, its OK and the clock command.
#include "admin/TimeDateEntry.h"

#include "base/MessageCatalog.h"

namespace kestrel {

CTimeDateEntry::CTimeDateEntry(const ConsoleDateTimeFormats& formats, std::time_t now)
    : mFormats(formats), mValue(now), mDateText(FormatConsoleDate(formats, now)),
      mTimeText(FormatConsoleTime(formats, now))
{
}

std::optional<CatalogEntry> CTimeDateEntry::Ok(std::string_view dateText, std::string_view timeText)
{
    // The parsers write straight into mValue, so after a failing time it may already carry the new
    // date; callers should use Value() only once Ok has returned none.
    if (!ParseDate(mFormats, dateText, mValue))
        return kErrDateUnreadable;
    if (!ParseTime(mFormats, timeText, mValue))
        return kErrTimeUnreadable;
    return std::nullopt;
}

std::string SetTimeCommandText(const CMessageCatalog& catalog, std::time_t value)
{
    // Widening to long long gives the same decimal text whichever integer type time_t is.
    std::string text = CatalogText(catalog, kAdminSetTimePrefix);
    text += std::to_string(static_cast<long long>(value));
    text += CatalogText(catalog, kAdminSetTimeSuffix);
    return text;
}

} // namespace kestrel
