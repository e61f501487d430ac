// Developer diagnostics: time-stamped lines that go nowhere unless the
// KESTREL_LOG environment variable names a sink ("stderr", or a file path to
// append to). The console never depends on the sink; logging never fails.
#pragma once

#include "base/Clock.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace kestrel {

class DiagnosticLog
{
public:
    // sink: "" (discard), "stderr", or a file path. When omitted, taken
    // from KESTREL_LOG.
    explicit DiagnosticLog(const Clock& clock);
    DiagnosticLog(const Clock& clock, std::string_view sink);
    ~DiagnosticLog();
    DiagnosticLog(const DiagnosticLog&) = delete;
    DiagnosticLog& operator=(const DiagnosticLog&) = delete;

    // "HH:MM:SS - " + text + "\r\n".
    void LogLine(std::string_view text);
    // Formats text with its one "%i" or "%d" replaced by value, then LogLine.
    void LogFormat(std::string_view format, long value);
    // The text unchanged, without time stamp, to the debugger channel (the
    // same sink, here).
    void DebugOutput(std::string_view text);

    // Lines are built only while they go somewhere: a sink, or the last
    // line kept for inspection (tests). Without either, logging costs a
    // test and nothing else.
    void KeepLastLine(bool keep) { mKeepLast = keep; }
    [[nodiscard]] bool Active() const { return mSink != nullptr || mKeepLast; }
    // The last line built (while kept or sent to a sink; passwords are never
    // logged).
    [[nodiscard]] const std::string& LastLine() const { return mLast; }

private:
    void Emit(const std::string& line);

    const Clock& mClock;
    std::FILE* mSink = nullptr;
    bool mOwnsSink = false;
    bool mKeepLast = false;
    std::string mLast;
};

} // namespace kestrel
