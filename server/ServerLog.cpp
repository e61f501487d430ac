// tq80-sim's log (see ServerLog.h).
#include "ServerLog.h"

#include <cstdio>

namespace tq80 {

// Writes prefixed lines to stderr, Line only in verbose mode and Error regardless, flushing after
// each; Quiet hands out one shared non-verbose instance, built on first use.
void CServerLog::Line(const std::string& text) const
{
    if (!mVerbose)
        return;
    std::fprintf(stderr, "tq80-sim: %s\n", text.c_str());
    std::fflush(stderr);
}

void CServerLog::Error(const std::string& text) const
{
    std::fprintf(stderr, "tq80-sim: %s\n", text.c_str());
    std::fflush(stderr);
}

const CServerLog& CServerLog::Quiet()
{
    static const CServerLog quiet(false);
    return quiet;
}

} // namespace tq80
