// Local time of many time values in a row, one library call per day.
#include "admin/LocalTimeCache.h"

#include "admin/DateTimeFormats.h"

namespace kestrel {

namespace {

constexpr std::time_t kDay = 86400;

bool SameOffset(const std::tm& a, const std::tm& b)
{
    return a.tm_gmtoff == b.tm_gmtoff && a.tm_isdst == b.tm_isdst;
}

} // namespace

bool CLocalTimeCache::Library(std::time_t value, std::tm& fields)
{
    ++mLibraryCalls;
    return ToLocalFields(value, fields);
}

bool CLocalTimeCache::Fields(std::time_t value, std::tm& fields)
{
    if (!IsRepresentableTime(value))
        return false;
    if (mHaveDay && value >= mDayStart && value < mDayEnd) {
        const int inDay = static_cast<int>(value - mDayStart);
        fields = mMidnight;
        fields.tm_hour = inDay / 3600;
        fields.tm_min = inDay / 60 % 60;
        fields.tm_sec = inDay % 60;
        return true;
    }
    std::tm now{};
    if (!Library(value, now))
        return false;
    fields = now;

    // Keep the day when the offset from UTC is the same at its first and
    // its last second, so every second of it is midnight plus a count. A
    // leap second (tm_sec 60) or a day at the ends of the range is not kept.
    if (now.tm_sec > 59)
        return true;
    const std::time_t start = value - (now.tm_hour * 3600 + now.tm_min * 60 + now.tm_sec);
    const std::time_t end = start + kDay;
    std::tm first{}, last{};
    if (!Library(start, first) || !Library(end - 1, last))
        return true;
    if (!SameOffset(first, now) || !SameOffset(last, now) || first.tm_hour != 0 || first.tm_min != 0 ||
        first.tm_sec != 0 || last.tm_mday != now.tm_mday || last.tm_hour != 23 || last.tm_min != 59 ||
        last.tm_sec != 59)
        return true;
    mHaveDay = true;
    mDayStart = start;
    mDayEnd = end;
    mMidnight = first;
    return true;
}

} // namespace kestrel
