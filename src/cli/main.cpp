// kestrel: the command line of Kestrel Viewer. Reads the command line,
// wires the platform's settings store, printer list, spooler and file saver
// to the commands, and ends with the command's exit status.
#include "base/Clock.h"
#include "cli/CliArgs.h"
#include "cli/CliProgram.h"
#include "platform/CupsRawSpooler.h"
#include "platform/LocalePatterns.h"
#include "platform/PrinterList.h"
#include "platform/SaveFile.h"
#include "platform/Settings.h"
#include "platform/StoreSettings.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <QLocale>

int main(int argc, char** argv)
{
    using namespace kestrel;
    using namespace kestrel::cli;

    std::vector<std::string_view> args(argv + 1, argv + argc);
    const ParseOutcome parsed = ParseCommandLine(args);
    if (!parsed.request) {
        std::fprintf(stderr, "kestrel: %s\n", parsed.error.c_str());
        return kExitUsage;
    }
    const CliRequest& request = *parsed.request;
    if (request.command == Command::kHelp) {
        std::fputs(HelpText(request.helpFor).c_str(), stdout);
        return kExitDone;
    }
    if (request.command == Command::kVersion) {
        std::printf("kestrel %s\n", KESTREL_VERSION);
        return kExitDone;
    }

    SystemClock clock;
    CSettingsStore store;
    CStoreSettings settings(store);
    CPrinterList printers(store);
    CCupsRawSpooler spooler;
    CSaveFile saver;
    ProgramEnv env{clock, settings, printers, ReadLocalePatterns(QLocale::system()), saver, spooler};
    env.passwordFile = std::getenv("KESTREL_PASSWORD_FILE");
    // The download's job header carries the sender's "Name" of the key
    // named by the registry root and "0"; the root is the catalog's once
    // start-up has read it, the same text as the built-in one.
    env.senderName = store.MachineValueIn("SOFTWARE\\Quillon\\Kestrel Viewer v1.0\\0", "Name").value_or("");
    const int status = RunProgram(request, env);
    std::fflush(stdout);
    return status;
}
