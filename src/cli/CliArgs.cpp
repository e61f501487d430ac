// The command line of `kestrel` (see CliArgs.h).
#include "cli/CliArgs.h"

#include "admin/AccountingSettings.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace kestrel::cli {

namespace {

// Turns the program's arguments into a checked request or an error text, and supplies the help
// texts. A first pass sorts the arguments into options, whose values are checked at once, and
// positional words. Only then is the command word looked up, so options may stand before or after
// it. Next come the checks that an option suits the command, and last the command's own arguments.
// The first error ends the parse. Nothing is carried out here; the caller acts on the request.
struct CommandWord
{
    // What the user types. The table is read both ways: CommandFromWord goes from word to command,
    // CommandName from command to word.
    std::string_view word;
    Command command;
};

// "accounting" takes the word "export" after it; every other command is one word.
constexpr std::array<CommandWord, 15> kCommandWords = {{
    {"help", Command::kHelp},
    {"servers", Command::kServers},
    {"status", Command::kStatus},
    {"jobs", Command::kJobs},
    {"pause", Command::kPause},
    {"resume", Command::kResume},
    {"stop", Command::kStop},
    {"delete", Command::kDelete},
    {"move", Command::kMove},
    {"reprint", Command::kReprint},
    {"accounting", Command::kAccountingExport},
    {"errors", Command::kErrors},
    {"print", Command::kPrint},
    {"set-time", Command::kSetTime},
    {"watch", Command::kWatch},
}};

// The match is exact, including case, so "Jobs" is unknown. The caller words the error, because an
// unknown command and an unknown help topic read differently.
std::optional<Command> CommandFromWord(std::string_view word)
{
    for (const CommandWord& c : kCommandWords)
        if (c.word == word)
            return c.command;
    return std::nullopt;
}

constexpr std::string_view kGeneralHelp =
    "Usage: kestrel [OPTIONS] COMMAND [ARGUMENTS]\n"
    "\n"
    "The command line of Kestrel Viewer: the console's own link, polls and\n"
    "control files, for scripts and for watching many Tq80 print servers.\n"
    "\n"
    "Which server (default: the one the console connected to last):\n"
    "  --server HOST         the print server at HOST (ports from machine.ini)\n"
    "  --printer NAME        the server behind a printer `kestrel servers` lists\n"
    "  --stream-port N       the server's stream port (instead of machine.ini's)\n"
    "  --status-port N       the server's status port (instead of machine.ini's)\n"
    "\n"
    "Options:\n"
    "  --level operator|administrator\n"
    "                        log on first; the password is read from the\n"
    "                        terminal without echo, or from the file that\n"
    "                        KESTREL_PASSWORD_FILE names\n"
    "  --json                JSON instead of aligned text\n"
    "  -h, --help            this help, or a command's (kestrel COMMAND --help)\n"
    "  --version             the program's version\n"
    "\n"
    "Commands:\n"
    "  servers               the servers the console's chooser lists, each with its state\n"
    "  status [--all]        the copier status (--all: of every listed server at once)\n"
    "  jobs                  the job list\n"
    "  pause, resume         pause or resume the copier\n"
    "  stop N, delete N      stop or delete job N\n"
    "  move N print|hold     move job N to the print queue or the hold queue\n"
    "  reprint N [-o KEY=VALUE ...]\n"
    "                        reprint job N with changed options\n"
    "  accounting export [--fields LIST] [--delimiter D] [--records R] [--type T] [-o FILE]\n"
    "                        the accounting records as the console exports them\n"
    "  errors [-o FILE]      the error log\n"
    "  print FILE...         send files for printing through the server's printer\n"
    "  set-time --now|SECONDS\n"
    "                        set the server's clock\n"
    "  watch                 the status and job list, refreshed until interrupted\n"
    "\n"
    "Exit status: 0 done, 1 refused or failed on the server, 2 wrong input,\n"
    "3 the server does not answer. See kestrel(1).\n";

// The views point to string literals and stay valid for the whole run. Paired commands such as
// pause and resume share one text. A value without a case of its own, such as kNone, gets the
// general help, which is how a bare --help is answered.
std::string_view CommandHelp(Command command)
{
    switch (command) {
    case Command::kServers:
        return "Usage: kestrel servers [--json]\n"
               "\n"
               "Lists the servers the console's Printers menu lists (the CUPS queues and\n"
               "machine.ini's [Printers] whose driver is the servers' own), asks each one\n"
               "for its status at once, and shows its name, port, host and state:\n"
               "answering, silent (the status exchange went unanswered), no connection,\n"
               "or unknown host. The remembered server is marked with '*'.\n";
    case Command::kStatus:
        return "Usage: kestrel [--server HOST | --printer NAME] status [--json]\n"
               "       kestrel status --all [--json]\n"
               "\n"
               "The copier status as the console's status page shows it: state and pause,\n"
               "the copier and its trays, job storage, the job being printed and the job\n"
               "being ripped, and the storage in use. The first status exchange takes two\n"
               "once-a-second steps; a server whose exchange goes unanswered for ten steps\n"
               "is silent (exit status 3).\n"
               "\n"
               "--all asks every server `kestrel servers` lists at once, each over its own\n"
               "link, and prints one line (or one JSON object) per server as each settles;\n"
               "a silent server holds up no other. Exit status 0 when every server\n"
               "answered, 3 when one did not.\n";
    case Command::kJobs:
        return "Usage: kestrel [--level L] jobs [--json]\n"
               "\n"
               "The job list with the job list page's columns (name, queue, state, date,\n"
               "time, count, owner, creator) and each job's number, as the access level's\n"
               "rights show it.\n";
    case Command::kPause:
    case Command::kResume:
        return "Usage: kestrel [--level L] pause\n"
               "       kestrel [--level L] resume\n"
               "\n"
               "Pauses or resumes the copier (the right pause_copier).\n";
    case Command::kStop:
    case Command::kDelete:
        return "Usage: kestrel [--level L] stop N\n"
               "       kestrel [--level L] delete N\n"
               "\n"
               "Stops or deletes job N of the job list. A job can be stopped only while\n"
               "the copier is paused or pausing. The job must be listed and the access\n"
               "level must hold the action's right for the job's queue.\n";
    case Command::kMove:
        return "Usage: kestrel [--level L] move N print|hold\n"
               "\n"
               "Moves job N to the print queue (from the hold queue) or to the hold\n"
               "queue (from the print queue).\n";
    case Command::kReprint:
        return "Usage: kestrel [--level L] reprint N [-o KEY=VALUE ...]\n"
               "\n"
               "Reprints job N with its own ticket, each -o changing one option. KEY is\n"
               "an option's ticket key (CP for the copies) or its name as the Reprint\n"
               "Options sheet lists it; a key that several options share needs the name.\n"
               "VALUE is checked as the sheet's editor checks it: a choice by its label,\n"
               "a number within its limits, a text of at most 20 characters. A value the\n"
               "check refuses sends nothing (exit status 2).\n";
    case Command::kAccountingExport:
        return "Usage: kestrel [--level L] accounting export [--fields LIST] [--delimiter D]\n"
               "                          [--records R] [--type T] [-o FILE]\n"
               "\n"
               "Downloads the server's accounting file and writes the records as the\n"
               "console's Save Accounting does (the right save_accounting or accounting).\n"
               "  --fields LIST   comma-separated columns (Spool-Date,Job-Title,...);\n"
               "                  default: the console's\n"
               "  --delimiter D   tab, comma or period between fields\n"
               "  --records R     crlf, cr or lf after each record\n"
               "  --type T        text, database or spreadsheet (sets the delimiters\n"
               "                  as the setup dialog does; --delimiter and --records\n"
               "                  given as well win)\n"
               "  -o FILE         write FILE (replaced whole, only once every byte is\n"
               "                  written); default: standard output\n";
    case Command::kErrors:
        return "Usage: kestrel [--level L] errors [-o FILE] [--json]\n"
               "\n"
               "The error log: the failed jobs of the accounting file with their title,\n"
               "error, date, time and owner. -o FILE saves it as the console saves it\n"
               "(replaced whole, only once every byte is written).\n";
    case Command::kPrint:
        return "Usage: kestrel [--printer NAME] print FILE...\n"
               "\n"
               "Sends each file as one raw print job, with the console's job header,\n"
               "through the CUPS queue of the server's printer (--printer, or the\n"
               "remembered one).\n";
    case Command::kSetTime:
        return "Usage: kestrel [--level L] set-time --now\n"
               "       kestrel [--level L] set-time SECONDS\n"
               "\n"
               "Sets the server's clock to this machine's time, or to SECONDS since\n"
               "1 January 1970 (up to the end of the year 9999). Needs the right\n"
               "set_timedate or admin.\n";
    case Command::kWatch:
        return "Usage: kestrel [--level L] watch [--json]\n"
               "\n"
               "Shows the status and the job list each time the console's polls bring a\n"
               "new status reply or job list, until interrupted (Ctrl-C).\n";
    case Command::kHelp:
        return "Usage: kestrel help [COMMAND]\n";
    default:
        return kGeneralHelp;
    }
}

// An option's value: "--name=value", or the next argument.
struct ArgCursor
{
    // A reference, so the argument vector must outlive the cursor.
    const std::vector<std::string_view>& args;
    std::size_t i = 0;

    [[nodiscard]] bool AtEnd() const { return i >= args.size(); }
    // Does not check the end itself; callers test AtEnd first.
    std::string_view Next() { return args[i++]; }
};

std::string Quoted(std::string_view text)
{
    return "'" + std::string(text) + "'";
}

// Accepts plain decimal digits only. The digit test comes first because from_chars would take a
// minus sign for a signed type. A number too large for T comes back as an error code: "4294967296"
// fails for a 32-bit unsigned value. On false, value must not be used.
template <typename T> bool FromDecimal(std::string_view text, T& value)
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

} // namespace

// Job numbers run from 1 to 4294967295. Zero is refused, and leading zeros do no harm: "007" is
// job 7.
std::optional<std::uint32_t> ParseJobNumber(std::string_view text)
{
    std::uint32_t value = 0;
    if (!FromDecimal(text, value) || value == 0)
        return std::nullopt;
    return value;
}

// Reads into 32 bits and then applies the port range, so "70000" parses and is refused by the
// comparison. After that check the narrowing cast cannot lose anything.
std::optional<std::uint16_t> ParsePort(std::string_view text)
{
    std::uint32_t value = 0;
    if (!FromDecimal(text, value) || value == 0 || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// Zero is valid here, unlike for jobs and ports, since it is the first second of 1970. The upper
// limit is kLastSettableSecond, and that value itself is accepted.
std::optional<std::int64_t> ParseSeconds(std::string_view text)
{
    std::int64_t value = 0;
    if (!FromDecimal(text, value) || value > kLastSettableSecond)
        return std::nullopt;
    return value;
}

// Checks only length and characters; it does not look the host up. 253 is the longest a DNS name
// can be in text form. The colon lets an IPv6 address such as "::1" through, while "[::1]", a
// slash or a space is refused.
bool HostNameAcceptable(std::string_view host)
{
    if (host.empty() || host.size() > 253)
        return false;
    return std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
               c == '-' || c == '_' || c == ':';
    });
}

// The export is named in full because the table holds only its first word. A command without a
// word, such as kVersion, gives an empty view.
std::string_view CommandName(Command command)
{
    if (command == Command::kAccountingExport)
        return "accounting export";
    for (const CommandWord& c : kCommandWords)
        if (c.command == command)
            return c.word;
    return {};
}

std::string HelpText(Command command)
{
    return std::string(CommandHelp(command));
}

// args must start after the program's name, since the first positional word is taken as the
// command. The outcome holds either a request or an error text, and the text is empty on success.
ParseOutcome ParseCommandLine(const std::vector<std::string_view>& args)
{
    CliRequest r;
    ArgCursor cur{args};
    std::vector<std::string_view> positional;
    // Only remembered during the pass, because the command the help is about may still follow:
    // "--help jobs" and "jobs --help" give the same result.
    bool helpAsked = false;
    bool onlyPositional = false;
    std::vector<std::string_view> oValues;

    auto fail = [](std::string text) { return ParseOutcome{std::nullopt, std::move(text)}; };

    while (!cur.AtEnd()) {
        std::string_view arg = cur.Next();
        // An empty argument and a lone "-" are positional too. After "--" everything is, so "print
        // -- -a.ps" sends a file called "-a.ps".
        if (onlyPositional || arg.empty() || arg[0] != '-' || arg == "-") {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyPositional = true;
            continue;
        }
        // "--name=value" carries its value; otherwise it is the next argument.
        std::string_view name = arg;
        // Optional rather than an empty view, so that "--fields=" (an empty value was given)
        // differs from "--fields" (look at the next argument).
        std::optional<std::string_view> inlineValue;
        if (arg.starts_with("--")) {
            // Splits at the first equals sign, so "--option=CP=3" gives the name "--option" and
            // the value "CP=3". Short options are not split: "-o=x" ends up as an unknown option.
            if (const std::size_t eq = arg.find('='); eq != std::string_view::npos) {
                name = arg.substr(0, eq);
                inlineValue = arg.substr(eq + 1);
            }
        }
        // Fetches the value only when an option asks for it, so a flag such as --json does not
        // swallow the next argument. The next argument is taken even when it begins with a dash,
        // which lets "-o -" work.
        auto value = [&](std::string_view& out) -> bool {
            if (inlineValue) {
                out = *inlineValue;
                return true;
            }
            if (cur.AtEnd())
                return false;
            out = cur.Next();
            return true;
        };
        // A flag written with a value, such as "--json=1", fails this test, matches no later
        // branch and is reported as an unknown option.
        auto noValue = [&]() { return !inlineValue; };
        std::string_view v;

        if (name == "-h" || name == "--help") {
            helpAsked = true;
        } else if (name == "--version" && noValue()) {
            // Provisional: a command word found later replaces it, so --version answers only when
            // it stands without positional words.
            r.command = Command::kVersion;
        } else if (name == "--json" && noValue()) {
            r.json = true;
        } else if (name == "--all" && noValue()) {
            r.all = true;
        } else if (name == "--now" && noValue()) {
            r.now = true;
        } else if (name == "--server") {
            if (!value(v))
                return fail("--server needs a host name");
            if (!HostNameAcceptable(v))
                return fail("--server " + Quoted(v) + " is not a host name or address");
            r.server = std::string(v);
        } else if (name == "--printer") {
            if (!value(v) || v.empty())
                return fail("--printer needs a printer name (kestrel servers lists them)");
            r.printer = std::string(v);
        } else if (name == "--stream-port" || name == "--status-port") {
            if (!value(v))
                return fail(std::string(name) + " needs a port number");
            const std::optional<std::uint16_t> port = ParsePort(v);
            if (!port)
                return fail(std::string(name) + " " + Quoted(v) + " is not a port number from 1 to 65535");
            (name == "--stream-port" ? r.streamPort : r.statusPort) = port;
        } else if (name == "--level") {
            if (!value(v))
                return fail("--level needs operator or administrator");
            if (v == "operator")
                r.level = LogonLevel::kOperator;
            else if (v == "administrator")
                r.level = LogonLevel::kAdministrator;
            else
                return fail("--level " + Quoted(v) + ": use operator or administrator");
        } else if (name == "-o" || name == "--output" || name == "--option") {
            // -o is the reprint's option and the export's output file; which
            // one is decided once the command is known.
            if (!value(v))
                return fail(std::string(name) + " needs a value");
            // Kept in the order given. The views point into the caller's arguments and are copied
            // into strings when the request is filled.
            oValues.push_back(v);
        } else if (name == "--fields") {
            if (!value(v) || v.empty())
                return fail("--fields needs a comma-separated list of columns");
            std::size_t start = 0;
            // The test is <= so that a trailing comma is noticed. For "a,b" the starts are 0 and
            // 2, then 4 ends the loop. For "a," the second start is 2, equal to the size, which
            // yields an empty name and the error.
            while (start <= v.size()) {
                // find gives npos after the last comma; min turns that into the end of the text,
                // so the last column is cut like the others.
                const std::size_t comma = std::min(v.find(',', start), v.size());
                const std::string_view field = v.substr(start, comma - start);
                if (field.empty())
                    return fail("--fields " + Quoted(v) + " has an empty column name");
                // Appends, so a second --fields adds its columns after those of the first.
                r.fields.emplace_back(field);
                start = comma + 1;
            }
        } else if (name == "--delimiter") {
            if (!value(v))
                return fail("--delimiter needs tab, comma or period");
            if (v == "tab")
                r.fieldDelimiter = kFieldTab;
            else if (v == "comma")
                r.fieldDelimiter = kFieldComma;
            else if (v == "period")
                r.fieldDelimiter = kFieldPeriod;
            else
                return fail("--delimiter " + Quoted(v) + ": use tab, comma or period");
        } else if (name == "--records") {
            if (!value(v))
                return fail("--records needs crlf, cr or lf");
            if (v == "crlf")
                r.recordDelimiter = kRecordCrLf;
            else if (v == "cr")
                r.recordDelimiter = kRecordCr;
            else if (v == "lf")
                r.recordDelimiter = kRecordLf;
            else
                return fail("--records " + Quoted(v) + ": use crlf, cr or lf");
        } else if (name == "--type") {
            if (!value(v))
                return fail("--type needs text, database or spreadsheet");
            if (v == "text")
                r.fileType = kFileTypeText;
            else if (v == "database")
                r.fileType = kFileTypeDatabase;
            else if (v == "spreadsheet")
                r.fileType = kFileTypeSpreadsheet;
            else
                return fail("--type " + Quoted(v) + ": use text, database or spreadsheet");
        } else {
            return fail("unknown option " + Quoted(arg) + " (kestrel --help lists them)");
        }
    }

    // The command word (and "export" after "accounting").
    std::size_t p = 0;
    // Tested before the command lookup, because with no positional word the request would
    // otherwise go on to the checks meant for commands. It also comes before the help test, so
    // --version wins over --help.
    if (r.command == Command::kVersion && positional.empty())
        return {r, {}};
    if (p < positional.size()) {
        const std::string_view word = positional[p++];
        const std::optional<Command> command = CommandFromWord(word);
        if (!command)
            return fail("unknown command " + Quoted(word) + " (kestrel --help lists them)");
        r.command = *command;
        if (r.command == Command::kAccountingExport) {
            if (p >= positional.size() || positional[p] != "export")
                return fail("accounting needs the word export: kestrel accounting export");
            // From here p is the index of the first word that belongs to the command itself.
            ++p;
        }
    }
    if (r.command == Command::kHelp) {
        if (p < positional.size()) {
            // One word is enough for a topic: "help accounting" finds the export without the word
            // "export".
            const std::optional<Command> about = CommandFromWord(positional[p]);
            if (!about)
                return fail("no help for " + Quoted(positional[p]) + ": it is not a command");
            r.helpFor = *about;
        }
        return {r, {}};
    }
    // Answered before the command's arguments are checked, so "move --help" works without a job
    // number. With no command, helpFor becomes kNone and CommandHelp falls back to the general
    // text. Options were already checked in the pass above, so a bad one still fails.
    if (helpAsked) {
        r.helpFor = r.command;
        r.command = Command::kHelp;
        return {r, {}};
    }
    if (r.command == Command::kNone)
        return fail("no command given (kestrel --help lists them)");

    // The command's own arguments.
    const std::string_view cmd = CommandName(r.command);
    const std::vector<std::string_view> rest(positional.begin() + static_cast<std::ptrdiff_t>(p),
                                             positional.end());
    // Returns an error or nothing, like needJob, so the result can be assigned to bad and tested.
    // It names the first surplus word: with one allowed and "5 6" given, that is '6'. The index is
    // valid because the size was compared first.
    auto tooMany = [&](std::size_t allowed) -> std::optional<ParseOutcome> {
        if (rest.size() > allowed)
            return fail(std::string(cmd) + ": unexpected argument " + Quoted(rest[allowed]));
        return std::nullopt;
    };
    // On success it also stores the number in the request. It reads only the first word; a surplus
    // is left to tooMany.
    auto needJob = [&]() -> std::optional<ParseOutcome> {
        if (rest.empty())
            return fail(std::string(cmd) + " needs a job number (kestrel jobs lists them)");
        const std::optional<std::uint32_t> job = ParseJobNumber(rest[0]);
        if (!job)
            return fail(std::string(cmd) + ": " + Quoted(rest[0]) + " is not a job number");
        r.jobNumber = *job;
        return std::nullopt;
    };

    const bool takesOutput = r.command == Command::kAccountingExport || r.command == Command::kErrors;
    // The first of the checks that had to wait for the command: the pass accepts each option
    // anywhere, and here those that do not suit the command are refused rather than silently
    // ignored.
    if (!oValues.empty() && r.command != Command::kReprint && !takesOutput)
        return fail(std::string(cmd) + " takes no -o");
    if (takesOutput) {
        // A second output file is an error, whereas reprint takes as many -o as are given, one for
        // each changed option.
        if (oValues.size() > 1)
            return fail(std::string(cmd) + ": -o given twice");
        if (!oValues.empty()) {
            if (oValues[0].empty())
                return fail(std::string(cmd) + ": -o needs a file name");
            // "-" leaves outputFile untouched, so it means the same as giving no -o at all.
            if (oValues[0] != "-")
                r.outputFile = std::string(oValues[0]);
        }
    }
    // One of the four is enough to refuse the request for a command other than the export.
    const bool exportOptions = !r.fields.empty() || r.fieldDelimiter || r.recordDelimiter || r.fileType;
    if (exportOptions && r.command != Command::kAccountingExport)
        return fail(std::string(cmd) + " takes no --fields, --delimiter, --records or --type");
    if (r.all && r.command != Command::kStatus)
        return fail(std::string(cmd) + " takes no --all");
    if (r.now && r.command != Command::kSetTime)
        return fail(std::string(cmd) + " takes no --now");
    if (r.server && r.printer)
        return fail("give --server or --printer, not both");
    // Needed besides the check above, which refuses only the two together; with --all even one of
    // them contradicts asking every server.
    if (r.all && (r.server || r.printer))
        return fail("status --all asks every listed server: it takes no --server or --printer");
    // --level can set only operator or administrator, so a level other than kUser shows that the
    // option was given.
    if ((r.command == Command::kServers || r.all) && r.level != LogonLevel::kUser)
        return fail(std::string(cmd) + (r.all ? " --all" : "") + " takes no --level");

    // Holds the error from a helper, if there was one; errors worded in the switch itself return
    // at once.
    std::optional<ParseOutcome> bad;
    switch (r.command) {
    case Command::kServers:
    case Command::kStatus:
    case Command::kJobs:
    case Command::kPause:
    case Command::kResume:
    case Command::kAccountingExport:
    case Command::kErrors:
    case Command::kWatch:
    case Command::kVersion:
        bad = tooMany(0);
        break;
    case Command::kStop:
    case Command::kDelete:
        // The assignment inside the test is intended. A missing or bad job number is reported
        // first, and only with a good one are surplus words looked for, so the second result
        // cannot hide the first.
        if (!(bad = needJob()))
            bad = tooMany(1);
        break;
    case Command::kMove:
        if ((bad = needJob()))
            break;
        // needJob has already made sure of the first word, so only the destination can be missing
        // here.
        if (rest.size() < 2)
            return fail("move needs where to: kestrel move N print|hold");
        // Only "print" sets the flag; "hold" is accepted and leaves it as it was. Another word is
        // refused, so a typing error cannot pass as a move to the hold queue.
        if (rest[1] == "print")
            r.moveToPrintQueue = true;
        else if (rest[1] != "hold")
            return fail("move: " + Quoted(rest[1]) + ": use print or hold");
        bad = tooMany(2);
        break;
    case Command::kReprint:
        if ((bad = needJob()))
            break;
        if ((bad = tooMany(1)))
            break;
        // May run zero times: a reprint without changes is valid. Only the form is checked here,
        // not whether the key exists.
        for (std::string_view o : oValues) {
            // Cut at the first equals sign, so "CP=3" becomes CP and 3, and "A=b=c" becomes A and
            // "b=c". An empty value as in "CP=" passes, but "=3" has no key and is refused.
            const std::size_t eq = o.find('=');
            if (eq == std::string_view::npos || eq == 0)
                return fail("reprint: -o " + Quoted(o) + " is not KEY=VALUE");
            r.options.emplace_back(std::string(o.substr(0, eq)), std::string(o.substr(eq + 1)));
        }
        break;
    case Command::kPrint:
        if (rest.empty())
            return fail("print needs at least one file");
        for (std::string_view f : rest)
            r.files.emplace_back(f);
        break;
    case Command::kSetTime:
        // With --now no number may follow, so "set-time --now 5" is an error rather than a choice
        // between two times.
        if (r.now) {
            bad = tooMany(0);
            break;
        }
        if (rest.empty())
            return fail("set-time needs --now or a number of seconds since 1970");
        // A negative number does not normally get this far: "-5" begins with a dash and is already
        // refused as an unknown option. After "--" it does arrive, and the digit test in
        // FromDecimal refuses it.
        if (const std::optional<std::int64_t> s = ParseSeconds(rest[0]))
            r.seconds = *s;
        else
            return fail("set-time: " + Quoted(rest[0]) +
                        " is not a number of seconds since 1970 (0 to 253402300799)");
        bad = tooMany(1);
        break;
    default:
        break;
    }
    // Reached by the cases that left the switch with a helper's error; the request filled so far
    // is dropped.
    if (bad)
        return *bad;
    return {r, {}};
}

} // namespace kestrel::cli
