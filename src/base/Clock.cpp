// The production clock.
#include "base/Clock.h"

#include <chrono>

namespace kestrel {

// Ticks and seconds come from the steady clock, so setting the system time moves only WallTime.
std::uint32_t SystemClock::TickCount() const
{
    using namespace std::chrono;
    // Keeps the low 32 bits: 4294967296 ms gives 0.
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::int64_t SystemClock::Seconds() const
{
    using namespace std::chrono;
    return duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
}

std::time_t SystemClock::WallTime() const
{
    return std::time(nullptr);
}

} // namespace kestrel
