// Local time of many time values in a row, as the accounting converter
// needs it for every record's spool time: the C library's conversion is run
// once per local day (and checked at both ends of the day), and the seconds
// inside a day are counted from its midnight. The accounting file holds a
// few records per day, so most records cost no library call.
//
// A day in which the clocks change is not kept: every value on it goes to
// the library. The cache belongs to one run; a change of the time zone
// between runs is seen by the next cache.
#pragma once

#include <ctime>

namespace kestrel {

class CLocalTimeCache
{
public:
    // The local fields of value, as ToLocalFields gives them; false (fields
    // untouched) when value cannot be represented.
    [[nodiscard]] bool Fields(std::time_t value, std::tm& fields);

    // Library conversions done so far (for tests).
    [[nodiscard]] long LibraryCalls() const { return mLibraryCalls; }

private:
    bool Library(std::time_t value, std::tm& fields);

    bool mHaveDay = false;
    std::time_t mDayStart = 0; // the first second of the cached local day
    std::time_t mDayEnd = 0;   // one past its last second
    std::tm mMidnight{};       // the fields of mDayStart
    long mLibraryCalls = 0;
};

} // namespace kestrel
