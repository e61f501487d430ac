// poll()-based event loop (see EventLoop.h).
#include "EventLoop.h"

#include <cerrno>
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
    mTimers[id] = Timer{std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs),
                        delayMs, repeat, std::move(handler)};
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

void EventLoop::RunOnce(int maxWaitMs)
{
    auto now = std::chrono::steady_clock::now();
    int wait = maxWaitMs;
    for (auto& [id, t] : mTimers) {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.due - now).count();
        if (ms < 0)
            ms = 0;
        if (ms < wait)
            wait = static_cast<int>(ms);
    }

    std::vector<pollfd> fds;
    fds.reserve(mWatches.size());
    for (auto& [fd, w] : mWatches)
        fds.push_back(pollfd{fd, w.events, 0});
    int n = poll(fds.data(), fds.size(), wait);
    if (n > 0) {
        for (auto& p : fds) {
            if (p.revents == 0)
                continue;
            auto it = mWatches.find(p.fd);
            if (it == mWatches.end())
                continue; // unwatched by an earlier handler of this pass
            FdHandler h = it->second.handler; // the handler may unwatch itself
            h(p.revents);
        }
    }

    now = std::chrono::steady_clock::now();
    std::vector<int> due;
    for (auto& [id, t] : mTimers)
        if (t.due <= now)
            due.push_back(id);
    for (int id : due) {
        auto it = mTimers.find(id);
        if (it == mTimers.end())
            continue;
        TimerHandler h = it->second.handler;
        if (it->second.repeat)
            it->second.due = now + std::chrono::milliseconds(it->second.period);
        else
            mTimers.erase(it);
        h();
    }
}

} // namespace tq80
