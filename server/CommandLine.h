// tq80-sim's command line: flags into SimOptions and FaultSettings.
#pragma once

#include "Options.h"
#include "ServerModel.h"

#include <string>
#include <vector>

namespace tq80 {

struct CommandLine
{
    SimOptions options;
    FaultSettings faults;
    bool verbose = false;
    bool help = false;
};

// Parses the arguments after the program name. "--flag VALUE" and
// "--flag=VALUE" are both accepted. Returns false with a reason in error
// for an unknown flag, a missing or malformed value, or a missing --root
// (unless --help was given).
[[nodiscard]] bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& out,
                                    std::string& error);

// The text of --help.
[[nodiscard]] std::string UsageText();

} // namespace tq80
