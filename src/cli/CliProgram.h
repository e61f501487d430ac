// The commands of `kestrel`, each run over one or more sessions of the
// console's core: connect as the console does, wait for what the console
// would have (the configuration, the first status reply, the job list),
// then read it or act through the same page, sheet, transfer or download
// engine the console's window would use, and report the outcome with the
// program's exit status.
#pragma once

#include "admin/DateTimeFormats.h"
#include "cli/CliArgs.h"

#include <cstdio>
#include <optional>
#include <string>

namespace kestrel {
class Clock;
class IAppSettings;
class IFileSaver;
class IPrinterList;
class IRawSpooler;
} // namespace kestrel

namespace kestrel::cli {

class CCliLoop;
class CCliSession;

// What the process gives the commands.
struct ProgramEnv
{
    const Clock& clock;
    IAppSettings& settings;
    IPrinterList& printers;
    LocaleDateTimeInfo locale;
    IFileSaver& saver;
    IRawSpooler& spooler;
    // The "Name" value the download's job header carries; empty for none.
    std::string senderName;
    // KESTREL_PASSWORD_FILE, or null.
    const char* passwordFile = nullptr;
    std::FILE* out = stdout;
    std::FILE* err = stderr;
};

// Runs one parsed request; returns the exit status.
[[nodiscard]] int RunProgram(const CliRequest& request, ProgramEnv& env);

// The name of a session result code, with its number ("khbReadSessionTimeOut (2)").
[[nodiscard]] std::string ResultCodeName(std::uint16_t code);

} // namespace kestrel::cli
