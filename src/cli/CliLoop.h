// The program's loop: the console's 5 ms timer without a window system.
// Every pass ticks each open session once, then sleeps until the next 5 ms
// mark (a pass that ran late does not make the next ones come faster).
// SIGINT and SIGTERM are taken from a signal descriptor rather than a
// handler, so an interrupt ends the loop between two ticks, never inside
// one, and nothing global is written from a handler.
#pragma once

#include <ctime>
#include <functional>
#include <vector>

namespace kestrel::cli {

class CCliSession;

class CCliLoop
{
public:
    static constexpr long kTickNs = 5'000'000; // 5 ms, the console's timer

    // Blocks SIGINT and SIGTERM for the process and reads them from a
    // descriptor; without one they keep their default effect.
    CCliLoop();
    ~CCliLoop();
    CCliLoop(const CCliLoop&) = delete;
    CCliLoop& operator=(const CCliLoop&) = delete;

    void Add(CCliSession& session) { mSessions.push_back(&session); }
    void Remove(CCliSession& session);

    // Ticks until done() holds (checked after every pass); false when
    // interrupted first.
    [[nodiscard]] bool RunUntil(const std::function<bool()>& done);
    [[nodiscard]] bool Interrupted() const { return mInterrupted; }

private:
    void Pass();
    void CheckSignals();

    std::vector<CCliSession*> mSessions;
    int mSignalFd = -1;
    bool mInterrupted = false;
    timespec mNext{};
    bool mNextSet = false;
};

} // namespace kestrel::cli
