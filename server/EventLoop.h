// The server's single-threaded event loop: poll() over watched descriptors
// plus millisecond timers. Every service of tq80-sim runs on it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <poll.h>
#include <vector>

namespace tq80 {

class EventLoop
{
public:
    using FdHandler = std::function<void(short revents)>;
    using TimerHandler = std::function<void()>;
    using TimePoint = std::chrono::steady_clock::time_point;

    // Watches fd for events (POLLIN, POLLOUT, ...); replaces an earlier watch.
    void Watch(int fd, short events, FdHandler handler);
    void SetEvents(int fd, short events);
    void Unwatch(int fd);

    // Runs handler once after delayMs (or every periodMs when repeat); returns
    // an id for CancelTimer.
    int AddTimer(std::uint32_t delayMs, TimerHandler handler, bool repeat = false);
    void CancelTimer(int id);

    // Runs until Stop(); each pass waits at most until the next timer. A
    // handler that throws is reported on stderr and the loop goes on.
    void Run();
    // One pass, waiting at most maxWaitMs (for tests).
    void RunOnce(int maxWaitMs);
    void Stop() { mStopped = true; }
    [[nodiscard]] bool Stopped() const { return mStopped; }

private:
    struct Watch_
    {
        short events;
        FdHandler handler;
    };
    struct Timer
    {
        TimePoint due;
        std::uint32_t period;
        bool repeat;
        TimerHandler handler;
    };
    std::map<int, Watch_> mWatches;
    std::map<int, Timer> mTimers;
    std::vector<struct pollfd> mPollFds; // kept from turn to turn
    std::vector<int> mDue;
    int mNextTimer = 1;
    bool mStopped = false;
};

} // namespace tq80
