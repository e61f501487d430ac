// tq80-sim's log: one line per request on stderr with --verbose, errors
// always. Quiet by default because the tests read the server's output only
// up to "ready"; a chatty server would fill the pipe and stall.
#pragma once

#include <string>

namespace tq80 {

class CServerLog
{
public:
    explicit CServerLog(bool verbose = false) : mVerbose(verbose) {}
    [[nodiscard]] bool Verbose() const { return mVerbose; }
    // A request and what came of it; only with --verbose.
    void Line(const std::string& text) const;
    // The same for a line that costs something to build: make() is called
    // only when the line goes somewhere.
    template <typename Make> void Lazy(const Make& make) const
    {
        if (mVerbose)
            Line(make());
    }
    // Something the operator must know (a model failure, a cut status text).
    void Error(const std::string& text) const;

    // The log of a service that was given none: quiet.
    [[nodiscard]] static const CServerLog& Quiet();

private:
    bool mVerbose;
};

} // namespace tq80
