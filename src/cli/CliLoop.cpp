// The program's loop (see CliLoop.h).
#include "cli/CliLoop.h"

#include "cli/CliSession.h"

#include <algorithm>
#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>

namespace kestrel::cli {

namespace {

// Drives the registered sessions from one thread of control: RunUntil polls the signal descriptor,
// asks done(), ticks the sessions, then sleeps to an absolute mark on the monotonic clock. The
// mark is kept between calls. An interrupt is remembered for good, so later RunUntil calls return
// false at once.
sigset_t StopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

void AddNs(timespec& t, long ns)
{
    t.tv_nsec += ns;
    // 998,000,000 ns plus 5,000,000 becomes one second more and 3,000,000 ns; Before() and
    // clock_nanosleep need this normalized form.
    while (t.tv_nsec >= 1'000'000'000) {
        t.tv_nsec -= 1'000'000'000;
        ++t.tv_sec;
    }
}

bool Before(const timespec& a, const timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

} // namespace

CCliLoop::CCliLoop()
{
    const sigset_t set = StopSignals();
    if (sigprocmask(SIG_BLOCK, &set, nullptr) != 0)
        return;
    mSignalFd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    // Without a descriptor nobody would read the blocked signals, and Ctrl-C would do nothing.
    if (mSignalFd < 0)
        (void)sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

CCliLoop::~CCliLoop()
{
    if (mSignalFd >= 0) {
        ::close(mSignalFd);
        const sigset_t set = StopSignals();
        (void)sigprocmask(SIG_UNBLOCK, &set, nullptr);
    }
}

void CCliLoop::Remove(CCliSession& session)
{
    // The loop only borrows sessions, so one must be removed before it is destroyed or Pass()
    // would follow a dangling pointer.
    std::erase(mSessions, &session);
}

void CCliLoop::CheckSignals()
{
    if (mSignalFd < 0)
        return;
    signalfd_siginfo info{};
    // Drains everything queued; the descriptor is non-blocking, so the read fails once it is
    // empty.
    while (::read(mSignalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
        mInterrupted = true;
}

void CCliLoop::Pass()
{
    for (CCliSession* s : mSessions)
        s->Tick();
}

bool CCliLoop::RunUntil(const std::function<bool()>& done)
{
    if (!mNextSet) {
        clock_gettime(CLOCK_MONOTONIC, &mNext);
        mNextSet = true;
    }
    for (;;) {
        CheckSignals();
        if (mInterrupted)
            return false;
        if (done())
            return true;
        Pass();
        if (done())
            return true;
        AddNs(mNext, kTickNs);
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Behind by more than a tick: start counting again from now.
        if (Before(mNext, now)) {
            mNext = now;
            continue;
        }
        // The deadline is absolute, so resuming after a signal does not lengthen the sleep.
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &mNext, nullptr) == EINTR) {
        }
    }
}

} // namespace kestrel::cli
