// The command line of kestrel: argument vectors (zero-separated fields of
// the input). A parse never crashes, reads the same way twice, and what it
// accepts holds what the commands rely on (a job number above 0 where a job
// is named, option keys that are not empty, seconds the server takes).
#include "FuzzCheck.h"
#include "cli/CliArgs.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kestrel::cli;
    std::string_view rest = fuzz::Text(data, size);
    std::vector<std::string_view> args;
    while (!rest.empty() && args.size() < 64)
        args.push_back(fuzz::Field(rest));

    const ParseOutcome first = ParseCommandLine(args);
    const ParseOutcome second = ParseCommandLine(args);
    FUZZ_CHECK(first.request.has_value() == second.request.has_value());
    FUZZ_CHECK(first.error == second.error);
    if (!first.request) {
        FUZZ_CHECK(!first.error.empty());
        return 0;
    }
    const CliRequest& r = *first.request;
    FUZZ_CHECK(r.command != Command::kNone);
    if (r.command == Command::kStop || r.command == Command::kDelete || r.command == Command::kMove ||
        r.command == Command::kReprint)
        FUZZ_CHECK(r.jobNumber > 0);
    for (const auto& [key, value] : r.options)
        FUZZ_CHECK(!key.empty() && key.find('=') == std::string::npos);
    FUZZ_CHECK(r.seconds >= 0 && r.seconds <= kLastSettableSecond);
    // Help names no server to ask, so it leaves --server and --printer be.
    if (r.command != Command::kHelp)
        FUZZ_CHECK(!(r.server && r.printer));
    if (r.server)
        FUZZ_CHECK(HostNameAcceptable(*r.server));
    if (r.command == Command::kPrint)
        FUZZ_CHECK(!r.files.empty());
    return 0;
}
