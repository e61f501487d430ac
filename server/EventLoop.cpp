// The epoll event loop (see EventLoop.h).
#include "EventLoop.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/epoll.h>

namespace tq80 {

EventLoop::EventLoop() : mEpoll(::epoll_create1(EPOLL_CLOEXEC))
{
    if (!mEpoll)
        throw std::runtime_error(std::string("cannot create the event loop: ") + std::strerror(errno));
}

void EventLoop::Register(int fd, const Watch_& w, bool fresh)
{
    epoll_event ev{};
    ev.events =
        static_cast<std::uint32_t>(static_cast<unsigned short>(w.events)) & (EPOLLIN | EPOLLOUT | EPOLLPRI);
    ev.data.u64 = (static_cast<std::uint64_t>(w.generation) << 32) | static_cast<std::uint32_t>(fd);
    // A descriptor closed without Unwatch left the kernel's set by itself,
    // and one registered before stays there: either way the other call fits.
    const int first = fresh ? EPOLL_CTL_ADD : EPOLL_CTL_MOD;
    if (::epoll_ctl(mEpoll.Get(), first, fd, &ev) == 0)
        return;
    if ((first == EPOLL_CTL_ADD && errno == EEXIST) || (first == EPOLL_CTL_MOD && errno == ENOENT))
        ::epoll_ctl(mEpoll.Get(), first == EPOLL_CTL_ADD ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, fd, &ev);
}

void EventLoop::Watch(int fd, short events, FdHandler handler)
{
    auto [it, added] = mWatches.insert_or_assign(fd, Watch_{events, std::move(handler), ++mGeneration});
    Register(fd, it->second, added);
}

void EventLoop::SetEvents(int fd, short events)
{
    auto it = mWatches.find(fd);
    if (it == mWatches.end() || it->second.events == events)
        return;
    it->second.events = events;
    Register(fd, it->second, false);
}

void EventLoop::Unwatch(int fd)
{
    if (mWatches.erase(fd))
        ::epoll_ctl(mEpoll.Get(), EPOLL_CTL_DEL, fd, nullptr);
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
    // zero-time-out waits until the timer's moment.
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

    epoll_event events[64];
    int n = ::epoll_pwait2(mEpoll.Get(), events, 64, &ts, nullptr);
    if (n < 0 && errno == ENOSYS) {
        // A kernel before 5.11: whole milliseconds, rounded up so the wait
        // never ends before the timer.
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
        n = ::epoll_wait(mEpoll.Get(), events, 64, static_cast<int>(std::min<long long>(ms, 1 << 30)));
    }
    for (int i = 0; i < n; ++i) {
        const int fd = static_cast<int>(events[i].data.u64 & 0xFFFFFFFFu);
        const auto generation = static_cast<std::uint32_t>(events[i].data.u64 >> 32);
        auto it = mWatches.find(fd);
        if (it == mWatches.end() || it->second.generation != generation)
            continue;                     // unwatched (or watched afresh) by an earlier handler of this pass
        FdHandler h = it->second.handler; // the handler may unwatch itself
        RunGuarded(
            h, static_cast<short>(events[i].events & (EPOLLIN | EPOLLOUT | EPOLLPRI | EPOLLERR | EPOLLHUP)));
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
