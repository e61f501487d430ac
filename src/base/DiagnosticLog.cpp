// Developer diagnostics (see DiagnosticLog.h).
#include "base/DiagnosticLog.h"

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace kestrel {

// Sends diagnostic text to one sink chosen at construction: stderr, a file opened for appending,
// or none. LogFormat fills in its value and passes the text to LogLine, which stamps it; LogLine
// and DebugOutput both end in Emit.
DiagnosticLog::DiagnosticLog(const Clock& clock)
    : DiagnosticLog(clock, [] {
          const char* env = std::getenv("KESTREL_LOG");
          // getenv returns null for an unset variable, and a string_view must not be built from
          // null.
          return std::string_view(env ? env : "");
      }())
{
}

DiagnosticLog::DiagnosticLog(const Clock& clock, std::string_view sink) : mClock(clock)
{
    if (sink.empty())
        return;
    if (sink == "stderr") {
        mSink = stderr;
        return;
    }
    // Created readable by the user alone, like the profile: the lines tell
    // which servers were used and what was done on them.
    const int fd =
        ::open(std::string(sink).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
    // On failure mSink stays null, which leaves logging off.
    if (fd < 0)
        return;
    mSink = ::fdopen(fd, "a");
    // fdopen takes over the descriptor only when it succeeds.
    if (!mSink)
        ::close(fd);
    mOwnsSink = mSink != nullptr;
}

DiagnosticLog::~DiagnosticLog()
{
    // stderr is not owned and stays open.
    if (mOwnsSink)
        std::fclose(mSink);
}

void DiagnosticLog::Emit(const std::string& line)
{
    mLast = line;
    if (mSink) {
        std::fwrite(line.data(), 1, line.size(), mSink);
        // Flushed at once, so a later crash does not lose the line in the buffer.
        std::fflush(mSink);
    }
}

void DiagnosticLog::LogLine(std::string_view text)
{
    if (!Active())
        return;
    std::time_t now = mClock.WallTime();
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%H:%M:%S - ", &local);
    std::string line(stamp);
    line.append(text);
    line.append("\r\n");
    Emit(line);
}

void DiagnosticLog::LogFormat(std::string_view format, long value)
{
    if (!Active())
        return;
    std::string out;
    bool done = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // Only the first match is replaced: "%d of %d" with 5 gives "5 of %d". Other percent signs
        // are copied as plain text.
        if (!done && format[i] == '%' && i + 1 < format.size() &&
            (format[i + 1] == 'i' || format[i + 1] == 'd')) {
            out += std::to_string(value);
            ++i;
            done = true;
        } else {
            out += format[i];
        }
    }
    LogLine(out);
}

void DiagnosticLog::DebugOutput(std::string_view text)
{
    if (!Active())
        return;
    Emit(std::string(text));
}

} // namespace kestrel
