// The command line of `kestrel`: which server, which command and its
// arguments, read from argv without touching anything. Everything here is
// user input: a value is checked for what it must be (a job number, a port,
// one of a few words) and refused with a message that says what was
// expected, so a wrong command never reaches a server.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrel::cli {

// Exit statuses of the program.
inline constexpr int kExitDone = 0;
inline constexpr int kExitRefused = 1;     // refused, or failed on the server
inline constexpr int kExitUsage = 2;       // wrong input
inline constexpr int kExitNoAnswer = 3;    // the server does not answer
inline constexpr int kExitInterrupt = 130; // stopped by SIGINT or SIGTERM

enum class Command
{
    kNone,
    kHelp,
    kVersion,
    kServers,
    kStatus,
    kJobs,
    kPause,
    kResume,
    kStop,
    kDelete,
    kMove,
    kReprint,
    kAccountingExport,
    kErrors,
    kPrint,
    kSetTime,
    kWatch
};

// The level to log on at; none: the ordinary user's rights.
enum class LogonLevel
{
    kUser,
    kOperator,
    kAdministrator
};

struct CliRequest
{
    Command command = Command::kNone;
    // --help after a command, or `kestrel help COMMAND`: that command's help.
    Command helpFor = Command::kNone;

    // Which server: --server, --printer, or the profile's remembered one.
    std::optional<std::string> server;
    std::optional<std::string> printer;
    std::optional<std::uint16_t> streamPort;
    std::optional<std::uint16_t> statusPort;
    LogonLevel level = LogonLevel::kUser;
    bool json = false;

    // Command arguments.
    bool all = false;                                         // status --all
    std::uint32_t jobNumber = 0;                              // stop, delete, move, reprint
    bool moveToPrintQueue = false;                            // move N print (else hold)
    std::vector<std::pair<std::string, std::string>> options; // reprint -o KEY=VALUE, in order
    std::optional<std::string> outputFile;                    // -o FILE of accounting export, errors
    std::vector<std::string> fields;                          // accounting export --fields
    std::optional<std::int32_t> fieldDelimiter;               // kFieldTab, kFieldComma, kFieldPeriod
    std::optional<std::int32_t> recordDelimiter;              // kRecordCrLf, kRecordCr, kRecordLf
    std::optional<std::int32_t> fileType;                     // kFileTypeText, ...
    std::vector<std::string> files;                           // print FILE...
    bool now = false;                                         // set-time --now
    std::int64_t seconds = 0;                                 // set-time SECONDS
};

struct ParseOutcome
{
    std::optional<CliRequest> request; // none: error holds the reason
    std::string error;
};

// Reads the arguments after the program name.
[[nodiscard]] ParseOutcome ParseCommandLine(const std::vector<std::string_view>& args);

// The command's name as typed ("accounting export", "set-time"); empty for none.
[[nodiscard]] std::string_view CommandName(Command command);
// The program's help text (no command) or one command's.
[[nodiscard]] std::string HelpText(Command command);

// A job number: decimal digits only, 1 to 4294967295.
[[nodiscard]] std::optional<std::uint32_t> ParseJobNumber(std::string_view text);
// A port: decimal digits only, 1 to 65535.
[[nodiscard]] std::optional<std::uint16_t> ParsePort(std::string_view text);
// Seconds since 1970 that the server's clock takes: 0 to the end of 9999.
inline constexpr std::int64_t kLastSettableSecond = 253402300799;
[[nodiscard]] std::optional<std::int64_t> ParseSeconds(std::string_view text);
// A host name or address as --server takes it: 1 to 253 characters of
// letters, digits, '.', '-', '_' and ':' (no blanks, no backslash: the
// console writes the host into a "\\host\share" port name).
[[nodiscard]] bool HostNameAcceptable(std::string_view host);

} // namespace kestrel::cli
