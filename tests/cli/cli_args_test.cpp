// The command line of kestrel: what each command takes, and the message and
// refusal for what it does not.
#include "admin/AccountingSettings.h"
#include "cli/CliArgs.h"

#include <gtest/gtest.h>

namespace kestrel::cli {
namespace {

// Checks the command line parser by giving it argument lists and looking at the outcome, which
// carries a request on success and an error text on refusal. The tests go from accepted commands
// and the fields they fill, through help requests and a table of refused inputs, to the readers of
// single values at their limits. Parse lets a test write its arguments as a braced list. The tests
// share no state and can run in any order.
ParseOutcome Parse(std::vector<std::string_view> args)
{
    return ParseCommandLine(args);
}

TEST(CliArgs, CommandsAndTheirArguments)
{
    auto r = Parse({"--server", "tq80-hall", "--json", "status"});
    // An ASSERT and not an EXPECT, because the lines after it dereference the request, which is
    // empty on a refusal. The error text is streamed so that a failure tells why the parser
    // refused.
    ASSERT_TRUE(r.request) << r.error;
    EXPECT_EQ(r.request->command, Command::kStatus);
    EXPECT_EQ(r.request->server, "tq80-hall");
    EXPECT_TRUE(r.request->json);

    // Options may follow the command, and take their value after "=".
    r = Parse({"status", "--all", "--json", "--stream-port=4000", "--status-port", "4001"});
    ASSERT_TRUE(r.request) << r.error;
    EXPECT_TRUE(r.request->all);
    EXPECT_EQ(r.request->streamPort, 4000);
    EXPECT_EQ(r.request->statusPort, 4001);

    // The arguments after move go by position: 12 is the job number and print the target, which
    // ends up as a flag and not as text.
    r = Parse({"--level", "operator", "move", "12", "print"});
    ASSERT_TRUE(r.request) << r.error;
    EXPECT_EQ(r.request->command, Command::kMove);
    EXPECT_EQ(r.request->jobNumber, 12u);
    EXPECT_TRUE(r.request->moveToPrintQueue);
    EXPECT_EQ(r.request->level, LogonLevel::kOperator);

    // For reprint, -o is the short form of --option and may be repeated, with the order kept. For
    // accounting export and errors, below, the same -o names the output file.
    r = Parse({"reprint", "7", "-o", "CP=2", "-o", "Paper Size=A3", "--option=A1=a=b"});
    ASSERT_TRUE(r.request) << r.error;
    // Stops the test before the indexing below could run past the end of a shorter list.
    ASSERT_EQ(r.request->options.size(), 3u);
    EXPECT_EQ(r.request->options[0], (std::pair<std::string, std::string>{"CP", "2"}));
    EXPECT_EQ(r.request->options[1], (std::pair<std::string, std::string>{"Paper Size", "A3"}));
    // The value is everything after the first "=".
    EXPECT_EQ(r.request->options[2], (std::pair<std::string, std::string>{"A1", "a=b"}));

    r = Parse({"accounting", "export", "--fields", "Job-Title,Pages", "--type", "spreadsheet", "--delimiter",
               "comma", "--records", "lf", "-o", "a.txt"});
    ASSERT_TRUE(r.request) << r.error;
    EXPECT_EQ(r.request->command, Command::kAccountingExport);
    EXPECT_EQ(r.request->fields, (std::vector<std::string>{"Job-Title", "Pages"}));
    EXPECT_EQ(r.request->fileType, kFileTypeSpreadsheet);
    EXPECT_EQ(r.request->fieldDelimiter, kFieldComma);
    EXPECT_EQ(r.request->recordDelimiter, kRecordLf);
    EXPECT_EQ(r.request->outputFile, "a.txt");

    // "-o -" is standard output.
    r = Parse({"errors", "-o", "-"});
    ASSERT_TRUE(r.request) << r.error;
    EXPECT_FALSE(r.request->outputFile);

    // After "--" a leading dash no longer makes an option, so "-b.ps" is a file. The "--" itself
    // does not appear in the list.
    r = Parse({"print", "a.ps", "--", "-b.ps"});
    ASSERT_TRUE(r.request) << r.error;
    EXPECT_EQ(r.request->files, (std::vector<std::string>{"a.ps", "-b.ps"}));

    // The largest value accepted; the table of refusals holds the next one, 253402300800.
    r = Parse({"set-time", "253402300799"});
    ASSERT_TRUE(r.request) << r.error;
    EXPECT_EQ(r.request->seconds, 253402300799);
    r = Parse({"set-time", "--now"});
    ASSERT_TRUE(r.request) << r.error;
    EXPECT_TRUE(r.request->now);
}

TEST(CliArgs, HelpForTheProgramAndEachCommand)
{
    auto r = Parse({"--help"});
    ASSERT_TRUE(r.request);
    EXPECT_EQ(r.request->command, Command::kHelp);
    EXPECT_EQ(r.request->helpFor, Command::kNone);
    // --help after a command, even with arguments that would be wrong.
    r = Parse({"stop", "--help"});
    ASSERT_TRUE(r.request);
    EXPECT_EQ(r.request->helpFor, Command::kStop);
    // The word accounting is enough to ask for help, though the command itself also needs export.
    r = Parse({"help", "accounting"});
    ASSERT_TRUE(r.request);
    EXPECT_EQ(r.request->helpFor, Command::kAccountingExport);
    // rfind with start position 0 can match only at the very beginning, so a result of 0 means
    // that the text starts with the usage line. CommandName tells which command failed.
    for (Command c : {Command::kServers, Command::kStatus, Command::kJobs, Command::kPause, Command::kStop,
                      Command::kMove, Command::kReprint, Command::kAccountingExport, Command::kErrors,
                      Command::kPrint, Command::kSetTime, Command::kWatch})
        EXPECT_EQ(HelpText(c).rfind("Usage: kestrel", 0), 0u) << CommandName(c);
}

TEST(CliArgs, WrongInputIsRefusedWithWhatWasExpected)
{
    struct Case
    {
        std::vector<std::string_view> args;
        // A part of the expected message, not the whole, so the wording around it can change
        // without breaking the case.
        std::string_view says;
    };
    // A word with a leading dash is taken for an option before it is read as a number, so "-3" and
    // "-5" give "unknown option" and not a complaint about the value. Several cases sit just
    // outside a range: job number 0, and ports 0 and 65536.
    const Case cases[] = {
        {{}, "no command"},
        {{"stauts"}, "unknown command 'stauts'"},
        {{"status", "--bogus"}, "unknown option '--bogus'"},
        {{"stop"}, "needs a job number"},
        {{"stop", "0"}, "'0' is not a job number"},
        {{"stop", "-3"}, "unknown option '-3'"},
        {{"delete", "12a"}, "'12a' is not a job number"},
        {{"delete", "99999999999"}, "is not a job number"},
        {{"stop", "1", "2"}, "unexpected argument '2'"},
        {{"move", "3"}, "needs where to"},
        {{"move", "3", "elsewhere"}, "use print or hold"},
        {{"reprint", "3", "-o", "CP"}, "is not KEY=VALUE"},
        {{"reprint", "3", "-o", "=2"}, "is not KEY=VALUE"},
        {{"accounting"}, "needs the word export"},
        {{"accounting", "export", "--delimiter", "semicolon"}, "use tab, comma or period"},
        {{"accounting", "export", "--type", "csv"}, "use text, database or spreadsheet"},
        {{"accounting", "export", "--fields", "Pages,,Copies"}, "empty column name"},
        {{"accounting", "export", "-o", "a", "-o", "b"}, "-o given twice"},
        {{"jobs", "-o", "x"}, "takes no -o"},
        {{"jobs", "--fields", "Pages"}, "takes no --fields"},
        {{"jobs", "--all"}, "takes no --all"},
        {{"print"}, "at least one file"},
        {{"set-time"}, "needs --now or a number"},
        {{"set-time", "253402300800"}, "is not a number of seconds"},
        {{"set-time", "-5"}, "unknown option '-5'"},
        {{"--server", "a\\b", "status"}, "is not a host name"},
        {{"--server", "", "status"}, "is not a host name"},
        {{"--server", "h", "--printer", "p", "status"}, "not both"},
        {{"--stream-port", "0", "status"}, "not a port number"},
        {{"--status-port", "65536", "status"}, "not a port number"},
        {{"--level", "root", "status"}, "use operator or administrator"},
        {{"--level", "operator", "status", "--all"}, "takes no --level"},
        {{"--server", "h", "status", "--all"}, "takes no --server"},
        {{"--level"}, "needs operator or administrator"},
        {{"help", "nothing"}, "not a command"},
    };
    // EXPECT keeps the loop going after a failure, so one run shows every case that went wrong.
    // The expected text is printed to tell the cases apart.
    for (const Case& c : cases) {
        const ParseOutcome r = ParseCommandLine(c.args);
        EXPECT_FALSE(r.request) << c.says;
        EXPECT_NE(r.error.find(c.says), std::string::npos) << "said: " << r.error << "; expected: " << c.says;
    }
}

TEST(CliArgs, ValueReaders)
{
    // Job numbers go up to 4294967295, which is 2^32 - 1; one more is refused and does not wrap
    // round to 0. A sign or a leading blank is refused too.
    EXPECT_EQ(ParseJobNumber("4294967295"), 4294967295u);
    EXPECT_FALSE(ParseJobNumber("4294967296"));
    EXPECT_FALSE(ParseJobNumber("+1"));
    EXPECT_FALSE(ParseJobNumber(" 1"));
    EXPECT_EQ(ParsePort("65535"), 65535);
    EXPECT_FALSE(ParsePort("0"));
    EXPECT_EQ(ParseSeconds("0"), 0);
    EXPECT_FALSE(ParseSeconds(""));
    // Dots, hyphens, underscores and colons pass, so IPv4 and IPv6 addresses can stand in for a
    // name. A blank does not.
    EXPECT_TRUE(HostNameAcceptable("127.0.0.1"));
    EXPECT_TRUE(HostNameAcceptable("tq80-hall.example_site"));
    EXPECT_TRUE(HostNameAcceptable("::1"));
    EXPECT_FALSE(HostNameAcceptable("host name"));
    // Refused for its length alone, as the letter itself occurs in a name accepted above.
    EXPECT_FALSE(HostNameAcceptable(std::string(254, 'a')));
}

} // namespace
} // namespace kestrel::cli
