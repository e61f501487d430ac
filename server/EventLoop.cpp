// poll()-based event loop (see EventLoop.h).
#include "EventLoop.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <poll.h>

namespace tq80 {

void EventLoop::Watch(int fd, short events, FdHandler handler)
{
    mWatches[fd] = Watch_{events, std::move(handler)};
}

void EventLoop::SetEvents(int fd, short events)
{
    auto it = mWatches.find(fd);
    if (it != mWatches.end())
        it->second.events = events;
}

void EventLoop::Unwatch(int fd)
{
    mWatches.erase(fd);
}

int EventLoop::AddTimer(std::uint32_t delayMs, TimerHandler handler, bool repeat)
{
    int id = mNextTimer++;
    mTimers[id] = Timer{std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs), delayMs,
                        repeat, std::move(handler)};
    return id;
}

void EventLoop::CancelTimer(int id)
{
    mTimers.erase(id);
}

void EventLoop::Run()
{
    while (!mStopped)
        RunOnce(1000);
}

namespace {

// A handler that throws (out of memory, a file the model cannot write)
// costs its own work, never the loop: the server goes on serving.
template <typename Handler, typename... Args> void RunGuarded(const Handler& h, Args... args)
{
    try {
        h(args...);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tq80-sim: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "tq80-sim: a handler failed\n");
    }
}

} // namespace

void EventLoop::RunOnce(int maxWaitMs)
{
    // Wait exactly until the next timer is due (to the nanosecond): a wait
    // rounded down to whole milliseconds would wake early and spin on
    // zero-time-out polls until the timer's moment.
    auto now = std::chrono::steady_clock::now();
    auto until = now + std::chrono::milliseconds(maxWaitMs);
    for (const auto& [id, t] : mTimers)
        until = std::min(until, t.due);
    const auto wait = std::max(until - now, std::chrono::steady_clock::duration::zero());
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(seconds.count());
    ts.tv_nsec =
        static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(wait - seconds).count());

    mPollFds.clear();
    for (const auto& [fd, w] : mWatches)
        mPollFds.push_back(pollfd{fd, w.events, 0});
    int n = ::ppoll(mPollFds.data(), mPollFds.size(), &ts, nullptr);
    if (n > 0) {
        for (const pollfd& p : mPollFds) {
            if (p.revents == 0)
                continue;
            auto it = mWatches.find(p.fd);
            if (it == mWatches.end())
                continue;                     // unwatched by an earlier handler of this pass
            FdHandler h = it->second.handler; // the handler may unwatch itself
            RunGuarded(h, p.revents);
        }
    }

    now = std::chrono::steady_clock::now();
    mDue.clear();
    for (const auto& [id, t] : mTimers)
        if (t.due <= now)
            mDue.push_back(id);
    for (int id : mDue) {
        auto it = mTimers.find(id);
        if (it == mTimers.end())
            continue;
        TimerHandler h = it->second.handler;
        if (it->second.repeat)
            it->second.due = now + std::chrono::milliseconds(it->second.period);
        else
            mTimers.erase(it);
        RunGuarded(h);
    }
}

} // namespace tq80
