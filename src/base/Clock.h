// The console's two clocks behind one interface, so that every time limit
// can be driven by hand in a test. Nothing in the console measures time by
// counting ticks or by sleeping.
#pragma once

#include <cstdint>
#include <ctime>

namespace kestrel {

class Clock
{
public:
    virtual ~Clock() = default;
    // Millisecond tick count; wraps round after about 49.7 days. Time limits
    // treat a count that has gone backwards as expired.
    [[nodiscard]] virtual std::uint32_t TickCount() const = 0;
    // Seconds clock, used by the 7-second stream receive rule.
    [[nodiscard]] virtual std::int64_t Seconds() const = 0;
    // Wall-clock time (seconds since 1 January 1970), for time stamps.
    [[nodiscard]] virtual std::time_t WallTime() const = 0;
};

// The production clock: a monotonic millisecond count and the system time.
class SystemClock final : public Clock
{
public:
    [[nodiscard]] std::uint32_t TickCount() const override;
    [[nodiscard]] std::int64_t Seconds() const override;
    [[nodiscard]] std::time_t WallTime() const override;
};

// A clock that moves only when told to; tests advance it by hand.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(std::uint32_t tick = 1000, std::int64_t seconds = 1000,
                         std::time_t wall = 1700000000)
        : mTick(tick), mSeconds(seconds), mWall(wall)
    {
    }
    [[nodiscard]] std::uint32_t TickCount() const override { return mTick; }
    [[nodiscard]] std::int64_t Seconds() const override { return mSeconds; }
    [[nodiscard]] std::time_t WallTime() const override { return mWall; }

    // Moves all three clocks on by ms milliseconds (the seconds clocks follow
    // the accumulated milliseconds, as real clocks would).
    void Advance(std::uint32_t ms)
    {
        mTick += ms;
        mCarry += ms;
        mSeconds += mCarry / 1000;
        mWall += static_cast<std::time_t>(mCarry / 1000);
        mCarry %= 1000;
    }
    void AdvanceSecond() { Advance(1000); }
    // Sets the tick count alone (for wrap-around cases).
    void SetTickCount(std::uint32_t tick) { mTick = tick; }
    void SetSeconds(std::int64_t s) { mSeconds = s; }

private:
    std::uint32_t mTick;
    std::int64_t mSeconds;
    std::time_t mWall;
    std::uint32_t mCarry = 0;
};

// True when more than limitMs have passed from start to now, or when the
// count went backwards (wrap-around counts as expired).
[[nodiscard]] inline bool TickExpired(std::uint32_t start, std::uint32_t now, std::uint32_t limitMs)
{
    if (now < start)
        return true;
    return now - start > limitMs;
}

} // namespace kestrel
