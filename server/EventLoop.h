// The server's single-threaded event loop: epoll over watched descriptors
// plus millisecond timers. Every service of tq80-sim runs on it. Events are
// the poll() bits (POLLIN, POLLOUT, POLLERR, POLLHUP), level-triggered: a
// descriptor that stays readable is reported on every turn.
#pragma once

#include "UniqueFd.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace tq80 {

class EventLoop
{
public:
    using FdHandler = std::function<void(short revents)>;
    using TimerHandler = std::function<void()>;
    using TimePoint = std::chrono::steady_clock::time_point;

    EventLoop();
    ~EventLoop() = default;
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // Watches fd for events (POLLIN, POLLOUT, ...); replaces an earlier watch.
    // Errors and hang-ups are reported whatever the events.
    void Watch(int fd, short events, FdHandler handler);
    void SetEvents(int fd, short events);
    // Before the descriptor is closed.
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
        std::uint32_t generation; // tells a watch from an earlier one of the same number
    };
    struct Timer
    {
        TimePoint due;
        std::uint32_t period;
        bool repeat;
        TimerHandler handler;
    };
    void Register(int fd, const Watch_& w, bool fresh);

    // The descriptors are registered once with the kernel, not handed over
    // on every wait: an idle turn costs no more than the sleep itself.
    CUniqueFd mEpoll;
    std::map<int, Watch_> mWatches;
    std::map<int, Timer> mTimers;
    std::vector<int> mDue;
    std::uint32_t mGeneration = 0;
    int mNextTimer = 1;
    bool mStopped = false;
};

} // namespace tq80
