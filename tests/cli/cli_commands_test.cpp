// kestrel end to end: the program itself, run as a user runs it, against
// real tq80-sim processes. Each command is checked for what it prints and
// for what it did (or, refused, did not do) on the server, seen through the
// server's command channel and its files.
#include "KestrelRun.h"
#include "support/PrivateCupsd.h"

#include <gtest/gtest.h>
#include <regex>

namespace kestrel::test {
namespace {

// The job number the command channel's "add-job" answered ("ok job 3").
std::string AddedJob(const std::string& answer)
{
    // An answer such as "ok job 3" gives "3": the text from the seventh character up to the next
    // space or line end. An answer with another start gives an empty string, so a refused add-job
    // shows up as an empty number.
    const std::string prefix = "ok job ";
    return answer.rfind(prefix, 0) == 0
               ? answer.substr(prefix.size(), answer.find_first_of(" \r\n", prefix.size()) - prefix.size())
               : std::string();
}

// Jobs stay where they are until the test moves the server's time on.
const std::vector<std::string> kSlowSim{"--speed", "0.0001"};

// The runs get no simulator at all, so a command that tried to reach a server before checking its
// arguments could not end with the statuses expected here.
TEST(KestrelCli, HelpAndWrongInputNeedNoServer)
{
    const KestrelResult help = RunKestrel({"--help"}, {});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: kestrel"), std::string::npos);
    const KestrelResult reprintHelp = RunKestrel({"reprint", "--help"}, {});
    EXPECT_EQ(reprintHelp.status, 0);
    EXPECT_NE(reprintHelp.out.find("-o KEY=VALUE"), std::string::npos);

    // One case for each kind of mistake: an unknown command, a job number that is no number, an
    // unknown direction and an unknown level. The first element spells out its type because the
    // type of the whole braced list is deduced from it.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"stauts"},
                                                 {"stop", "x"},
                                                 {"move", "1", "sideways"},
                                                 {"--level", "root", "jobs"}}) {
        // The configuration folder does not exist, so status 2 has to come from the arguments and
        // not from anything read there.
        const KestrelResult r = RunKestrel(args, {"KESTREL_CONFIG_DIR=/nonexistent"});
        EXPECT_EQ(r.status, 2) << args[0];
        // rfind with position 0 can match only at the very start, which makes this a "starts with"
        // check. Error text belongs on stderr alone; stdout stays empty, so a script reading it
        // never takes a message for data.
        EXPECT_EQ(r.err.rfind("kestrel: ", 0), 0u) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
}

TEST(KestrelCli, StatusAndJobsAsTheConsoleShowsThem)
{
    CliSim sim(kSlowSim);
    ASSERT_TRUE(sim.Ready()) << sim.Sim().Output();
    // The quotes keep the space inside the job's name. The held and the queued job together make
    // the count of 2 that the status checks below look for.
    const std::string held = AddedJob(sim.Cmd("add-job name=\"Held one\" owner=ann queue=hold pages=2"));
    ASSERT_FALSE(held.empty());
    const std::string queued = AddedJob(sim.Cmd("add-job name=Queued pages=3"));
    sim.Cmd("advance 4000");

    const KestrelResult status = sim.Run({"status"});
    ASSERT_EQ(status.status, 0) << status.err;
    EXPECT_NE(status.out.find("Server:"), std::string::npos) << status.out;
    EXPECT_NE(status.out.find(CliSim::kPrinter), std::string::npos);
    EXPECT_NE(status.out.find("Trays:"), std::string::npos);
    EXPECT_NE(status.out.find("Stored jobs: 2"), std::string::npos) << status.out;

    // The option follows the command here and precedes it in the jobs run further down; both
    // orders have to be accepted.
    const KestrelResult json = sim.Run({"status", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    for (const char* field : {"\"server\":\"Tq80 Training\"", "\"answering\":true",
                              "\"status_line\":", "\"state\":", "\"trays\":[{\"tray\":", "\"stored_jobs\":2",
                              "\"storage\":{\"text\":"})
        EXPECT_NE(json.out.find(field), std::string::npos) << field << " in " << json.out;

    const KestrelResult jobs = sim.Run({"jobs"});
    ASSERT_EQ(jobs.status, 0) << jobs.err;
    EXPECT_NE(jobs.out.find("Job Name"), std::string::npos) << jobs.out;
    EXPECT_NE(jobs.out.find("Queued"), std::string::npos);

    const KestrelResult jobsJson = sim.Run({"--json", "jobs"});
    ASSERT_EQ(jobsJson.status, 0) << jobsJson.err;
    // The number is joined in without quotes, so the JSON must carry it as a number. With held "1"
    // the text sought begins {"number":1,"name":"Held one". The fixed order of the members is part
    // of the check.
    EXPECT_NE(jobsJson.out.find("{\"number\":" + held + ",\"name\":\"Held one\",\"queue\":\"Hold\""),
              std::string::npos)
        << jobsJson.out;
    EXPECT_NE(jobsJson.out.find("\"number\":" + queued), std::string::npos);
    EXPECT_NE(jobsJson.out.find("\"owner\":\"ann\""), std::string::npos);
    // The ordinary user's rights on the server as it starts: reprint only.
    EXPECT_NE(jobsJson.out.find("\"actions\":[\"reprint\"]"), std::string::npos);
}

TEST(KestrelCli, WhichServer)
{
    // The simulator runs, but no server is remembered for the user, so each run below has to name
    // its server or be refused.
    CliSim sim({}, /*remember=*/false);
    ASSERT_TRUE(sim.Ready());
    // Nothing remembered and nothing given.
    KestrelResult r = sim.Run({"status"});
    // Status 2 means that the command line does not say enough or says something wrong; 3, further
    // down, means that a server was named but could not be reached.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("no server"), std::string::npos) << r.err;

    r = sim.Run({"--printer", "Tq80 Training", "status", "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"server\":\"Tq80 Training\""), std::string::npos);

    r = sim.Run({"--printer", "Nobody", "status"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("kestrel servers lists them"), std::string::npos);

    // --server with the ports on the command line instead of machine.ini's.
    sim.WriteMachineIni({}, /*withPorts=*/false);
    // The ports have just been taken out of machine.ini, so this run can find the simulator only
    // through the two port options. The server is then reported under its address, as it was
    // given, and not under a printer name.
    r = sim.Run({"--server", "127.0.0.1", "--stream-port", std::to_string(sim.Sim().Port("stream")),
                 "--status-port", std::to_string(sim.Sim().Port("status")), "status", "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"server\":\"127.0.0.1\""), std::string::npos) << r.out;

    // A port nobody listens on: the console's own message, and "not answering".
    r = sim.Run({"--server", "127.0.0.1", "--stream-port", "1", "--status-port", "1", "status"});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("cannot be reached"), std::string::npos) << r.err;
    // The top-level name "invalid" is reserved and never resolves, so the lookup fails on every
    // network. That gives a different message from a refused connection, but the same status 3.
    r = sim.Run({"--server", "no-such-host.invalid", "status"});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("could not be found"), std::string::npos) << r.err;
}

TEST(KestrelCli, PauseAndResumeNeedTheRightAndAPassword)
{
    CliSim sim(kSlowSim);
    ASSERT_TRUE(sim.Ready());
    // The number of control files before the first command. Comparing with it after the three
    // refused runs shows that none of them left anything on the server, even if the count did not
    // start at zero.
    const std::size_t before = sim.ControlFiles();

    // The ordinary user may not pause; a wrong password logs nobody on.
    KestrelResult r = sim.Run({"pause"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("pause_copier"), std::string::npos) << r.err;
    r = sim.Run({"--level", "operator", "pause"}, "wrong.pw");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("The password is not correct."), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("not-the-password"), std::string::npos) << "the password is never printed";
    // No terminal and no file: nothing to read a password from.
    r = sim.Run({"--level", "operator", "pause"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("KESTREL_PASSWORD_FILE"), std::string::npos) << r.err;
    EXPECT_EQ(sim.ControlFiles(), before);
    EXPECT_EQ(StateField(sim.Cmd("state"), "pause"), "0");

    // This run has to follow the refused ones: it is the first that changes the server, and the
    // checks above rely on "pause" still being "0".
    r = sim.Run({"--level", "operator", "pause"}, "operator.pw");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("pause stored as /inq/control/"), std::string::npos) << r.out;
    EXPECT_EQ(StateField(sim.Cmd("state"), "pause"), "8");

    // The copier is still paused from the run before, which is what gives the "0" checked
    // afterwards its meaning. The administrator may undo what the operator did.
    r = sim.Run({"--json", "--level", "administrator", "resume"}, "admin.pw");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("{\"server\":\"Tq80 Training\",\"command\":\"resume\",\"delivered\":true,"
                         "\"control_file\":\"/inq/control/"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(StateField(sim.Cmd("state"), "pause"), "0");
}

TEST(KestrelCli, StopDeleteAndMoveAJob)
{
    CliSim sim(kSlowSim);
    ASSERT_TRUE(sim.Ready());
    // The first job goes to the print queue and is running once time has been advanced; the other
    // two are held. Stop needs a running job, move a held one, and delete is tried on a held one
    // too.
    const std::string a = AddedJob(sim.Cmd("add-job name=First pages=50"));
    const std::string b = AddedJob(sim.Cmd("add-job name=Second queue=hold"));
    const std::string c = AddedJob(sim.Cmd("add-job name=Third queue=hold"));
    sim.Cmd("advance 4000");
    const std::string op = "operator.pw";
    // A lambda and not a stored string, because the list has to be read afresh after each command
    // that changes it.
    auto jobs = [&] { return sim.Cmd("jobs"); };
    const std::size_t before = sim.ControlFiles();

    // Refused: a running copier cannot stop a job (the console's message),
    // a job that is not listed, an ordinary user's delete.
    KestrelResult r = sim.Run({"--level", "operator", "stop", a}, op);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Pause the copier before stopping a job."), std::string::npos) << r.err;
    r = sim.Run({"--level", "operator", "delete", "999"}, op);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("job 999 is not in the job list"), std::string::npos) << r.err;
    r = sim.Run({"delete", b});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("may not delete job " + b), std::string::npos) << r.err;
    // Job a was never held, so moving it to the print queue is refused. Like the other refusals in
    // this group it has to be decided before anything is stored, which the count below confirms.
    r = sim.Run({"--level", "operator", "move", a, "print"}, op);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not in the hold queue"), std::string::npos) << r.err;
    EXPECT_EQ(sim.ControlFiles(), before) << "a refused command sends nothing";

    r = sim.Run({"--level", "operator", "delete", b}, op);
    EXPECT_EQ(r.status, 0) << r.err;
    // The space and the colon around the number make it match as a whole: with b as "2", the text
    // " 2:" is not found in " 12:".
    EXPECT_EQ(jobs().find(" " + b + ":"), std::string::npos) << jobs();

    r = sim.Run({"--level", "operator", "move", c, "print"}, op);
    EXPECT_EQ(r.status, 0) << r.err;
    // The field after the job number tells the queue, and 1 is the print queue. For job 3 the text
    // sought is " 3:1:", so the job must be listed and must have changed queue.
    EXPECT_NE(jobs().find(" " + c + ":1:"), std::string::npos) << jobs();

    // Needed for the stop that follows, which a running copier refuses. An assertion, since
    // without the pause the remaining checks would fail for the wrong reason.
    ASSERT_EQ(sim.Run({"--level", "operator", "pause"}, op).status, 0);
    r = sim.Run({"--level", "operator", "stop", a}, op);
    EXPECT_EQ(r.status, 0) << r.err;
    // The stopped job is looked for in the error log only after the server's time has moved on,
    // because at this simulator speed next to nothing happens by itself.
    sim.Cmd("advance 5000");
    const KestrelResult errors = sim.Run({"errors", "--json"});
    EXPECT_EQ(errors.status, 0) << errors.err;
    EXPECT_NE(errors.out.find("{\"job_title\":\"First\",\"error\":\"Stopped by operator\""),
              std::string::npos)
        << errors.out;
}

TEST(KestrelCli, ReprintThroughTheSheetsItemsAndChecks)
{
    CliSim sim(kSlowSim);
    ASSERT_TRUE(sim.Ready());
    const std::string job = AddedJob(sim.Cmd("add-job name=Brochure queue=hold pages=2 copies=1"));
    sim.Cmd("advance 4000");
    const std::size_t before = sim.ControlFiles();

    // Values the sheet's editors refuse, options the server has not, a key
    // two options share: wrong input, and nothing is stored.
    struct Refused
    {
        std::string option;
        std::string says;
    };
    // Copies is given a word and a negative number, Paper Size a name outside its list. "ZZ"
    // belongs to no option, while "OU" belongs to more than one and so cannot tell which is meant.
    for (const Refused& c :
         {Refused{"CP=many", "not a value of Copies"}, Refused{"CP=-1", "not a value of Copies"},
          Refused{"Paper Size=Huge", "one of: "}, Refused{"ZZ=1", "have no 'ZZ'"},
          Refused{"OU=1", "shared by"}}) {
        const KestrelResult r = sim.Run({"reprint", job, "-o", c.option});
        EXPECT_EQ(r.status, 2) << c.option << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.option << ": " << r.err;
    }
    EXPECT_EQ(sim.ControlFiles(), before);
    // Read after the refused runs, so that any growth of the list seen later comes from the one
    // accepted reprint.
    const std::string jobsBefore = sim.Cmd("jobs");

    // One option is given by its key, the other by its name in lower case. The answer still has to
    // report both under their full names, "Copies" and "Paper Size".
    const KestrelResult r = sim.Run({"--json", "reprint", job, "-o", "CP=2", "-o", "paper size=A3"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"changed\":[{\"name\":\"Copies\",\"value\":\"2\"},{\"name\":\"Paper Size\","
                         "\"value\":\"A3\"}]"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("CP-2"), std::string::npos) << r.out;
    // Exactly one file more: two changed options travel in a single request.
    EXPECT_EQ(sim.ControlFiles(), before + 1);
    // The reprint is a new job of the print queue with the changed ticket.
    const std::string jobsAfter = sim.Cmd("jobs");
    EXPECT_GT(Count(jobsAfter, ":"), Count(jobsBefore, ":")) << jobsAfter;
    std::smatch m;
    std::string newest;
    // Steps through all print queue entries and keeps the number of the last one. After each match
    // the search goes on in the text behind it, so the loop ends when no "number:1:" is left. The
    // original job is held and does not match.
    for (std::string rest = jobsAfter; std::regex_search(rest, m, std::regex("([0-9]+):1:"));
         rest = m.suffix())
        newest = m[1];
    ASSERT_FALSE(newest.empty()) << jobsAfter;
    std::string number = newest;
    // The ticket file's name has the job number padded to six digits: "2" gets five zeros and
    // becomes "000002". The minimum keeps the subtraction from wrapping round for numbers longer
    // than six digits, which then stay as they are.
    number.insert(0, 6 - std::min<std::size_t>(6, number.size()), '0');
    std::ifstream ticket(sim.Root() + "/orvellia/queue/" + number + ".jtk");
    const std::string text((std::istreambuf_iterator<char>(ticket)), std::istreambuf_iterator<char>());
    // The comma is part of the search, so that "CP-20" would not pass for two copies.
    EXPECT_NE(text.find("CP-2,"), std::string::npos) << text;
}

TEST(KestrelCli, AccountingExportAndErrorLog)
{
    CliSim sim;
    ASSERT_TRUE(sim.Ready());
    // Has to come before the jobs: the failure hits the next one, which is Faulty. Fine is added
    // after it and prints, so the accounting holds one job of each kind.
    sim.Cmd("fail-next Broken font");
    sim.Cmd("add-job name=Faulty pages=2");
    sim.Cmd("add-job name=Fine pages=1");
    sim.Cmd("advance 20000");

    // The ordinary user may not save accounting; a column the setup dialog
    // does not offer is wrong input, before any server is asked.
    KestrelResult r = sim.Run({"accounting", "export"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("save_accounting"), std::string::npos) << r.err;
    // The same ordinary user as before, yet status 2 and not 1: the column name is checked ahead
    // of the right to save.
    r = sim.Run({"accounting", "export", "--fields", "JobID"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("no column 'JobID'"), std::string::npos) << r.err;

    const std::string file = sim.Dir() + "/a.txt";
    r = sim.Run({"--level", "operator", "accounting", "export", "-o", file}, "operator.pw");
    ASSERT_EQ(r.status, 0) << r.err;
    // Opened as binary so that the line ends arrive exactly as written; the check for "\r\n" below
    // depends on it.
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.rfind("Spool-Date\tSpool-Time\t", 0), 0u) << text;
    EXPECT_NE(text.find("\"Fine\""), std::string::npos);
    EXPECT_NE(text.find("\r\n"), std::string::npos);

    // Without -o the export goes to stdout. The column is asked for as "job-title" but headed
    // "Job-Title", and only the title is quoted, not the page count: "Fine",1.
    r = sim.Run({"--level", "operator", "accounting", "export", "--fields", "job-title,Pages", "--delimiter",
                 "comma", "--records", "lf"},
                "operator.pw");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Job-Title,Pages\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\"Fine\",1\n"), std::string::npos) << r.out;

    // A folder that cannot hold the file: the console's message, exit 1.
    r = sim.Run({"--level", "operator", "accounting", "export", "-o", sim.Dir() + "/missing/a.txt"},
                "operator.pw");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("could not be opened"), std::string::npos) << r.err;

    r = sim.Run({"errors"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Faulty"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Broken font"), std::string::npos);
    // The job that printed must not be listed: the error log holds failures only.
    EXPECT_EQ(r.out.find("Fine"), std::string::npos);
    const std::string saved = sim.Dir() + "/errors.txt";
    r = sim.Run({"errors", "-o", saved});
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream errs(saved, std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(errs)), std::istreambuf_iterator<char>());
    // The saved log is not the printed table: its cells are quoted and separated by tabs.
    EXPECT_NE(log.find("\"Faulty\"\t\"Broken font\"\t"), std::string::npos) << log;
}

TEST(KestrelCli, SetTheServersClock)
{
    CliSim sim;
    ASSERT_TRUE(sim.Ready());
    const std::string clockBefore = StateField(sim.Cmd("state"), "clock");
    KestrelResult r = sim.Run({"set-time", "1800000000"});
    EXPECT_EQ(r.status, 1) << "the ordinary user holds neither set_timedate nor admin";
    EXPECT_NE(r.err.find("set_timedate"), std::string::npos) << r.err;
    // The clock runs on between the two readings, so only its first six digits are compared. With
    // ten digits that leaves out the last four, which count up to 9999 seconds.
    EXPECT_EQ(StateField(sim.Cmd("state"), "clock").substr(0, 6), clockBefore.substr(0, 6));

    r = sim.Run({"--level", "administrator", "set-time", "1800000000"}, "admin.pw");
    ASSERT_EQ(r.status, 0) << r.err;
    // Seven of ten digits are compared, so any reading from 1800000000 to 1800000999 passes and
    // the time the run itself takes does no harm.
    EXPECT_EQ(StateField(sim.Cmd("state"), "clock").substr(0, 7), "1800000");

    r = sim.Run({"--level", "administrator", "--json", "set-time", "--now"}, "admin.pw");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"command\":\"set-time\""), std::string::npos);
    // The previous run left the clock near 1800000000, so a reading close to the present shows
    // that --now has set it again. The 60 seconds allow for the time between setting and reading.
    const long now = static_cast<long>(std::time(nullptr));
    const long set = std::stol(StateField(sim.Cmd("state"), "clock"));
    EXPECT_LT(std::labs(set - now), 60) << set << " vs " << now;
}

TEST(KestrelCli, StatusOfEveryServerAtOnceWithASilentOne)
{
    // Three servers on one pair of ports at three loopback addresses, as
    // three machines would be; the third answers no status request.
    CliSim first;
    ASSERT_TRUE(first.Ready());
    // The first simulator's ports are read once it is ready and handed to the other two. Only the
    // loopback addresses then tell the three apart.
    const std::string stream = std::to_string(first.Sim().Port("stream"));
    const std::string status = std::to_string(first.Sim().Port("status"));
    // Declared before the two processes that work in its folders and therefore destroyed after
    // them.
    TempDir dir;
    SimProcess second(dir.Path() + "/b",
                      {"--bind", "127.0.0.2", "--stream-port", stream, "--status-port", status});
    SimProcess silent(dir.Path() + "/c", {"--bind", "127.0.0.3", "--stream-port", stream, "--status-port",
                                          status, "--drop-status"});
    ASSERT_TRUE(second.Ready()) << second.Output();
    ASSERT_TRUE(silent.Ready()) << silent.Output();
    // The silent server is put in the middle on purpose: if results were printed in list order, it
    // would come out second and the order check below would fail.
    first.WriteMachineIni({{"Tq80 Training", "\\\\127.0.0.1\\tq80"},
                           {"Tq80 Cellar", "\\\\127.0.0.3\\tq80"},
                           {"Tq80 Hall", "\\\\127.0.0.2\\tq80"}});

    const KestrelResult r = first.Run({"status", "--all"});
    EXPECT_EQ(r.status, 3) << "one server did not answer";
    ASSERT_EQ(Count(r.out, "\n"), 3u) << r.out;
    // Names are padded to the longest, "Tq80 Training" with 13 characters, and two spaces follow.
    // "Tq80 Hall" has 9 and so is followed by six.
    EXPECT_NE(r.out.find("Tq80 Training  answering"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Tq80 Hall      answering"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Tq80 Cellar    silent"), std::string::npos) << r.out;
    // Listed second, the silent server is reported last: nobody waited for it.
    EXPECT_GT(r.out.find("Tq80 Cellar"), r.out.find("Tq80 Hall")) << r.out;

    const KestrelResult j = first.Run({"--json", "status", "--all"});
    EXPECT_EQ(j.status, 3);
    EXPECT_EQ(Count(j.out, "\n"), 3u) << j.out;
    EXPECT_NE(
        j.out.find("{\"server\":\"Tq80 Cellar\",\"port\":\"\\\\\\\\127.0.0.3\\\\tq80\",\"state\":\"silent\","
                   "\"answering\":false}"),
        std::string::npos)
        << j.out;
    EXPECT_EQ(Count(j.out, "\"state\":\"answering\",\"answering\":true,\"status\":{"), 2u) << j.out;

    // A silent server on its own: exit 3 with the console's text.
    const KestrelResult one = first.Run({"--printer", "Tq80 Cellar", "status"});
    EXPECT_EQ(one.status, 3);
    EXPECT_NE(one.err.find("(Server Not Answering)"), std::string::npos) << one.err;

    const KestrelResult servers = first.Run({"servers"});
    // Listing the servers succeeds with status 0 although one of them is silent; status --all ends
    // with 3 in the same situation.
    EXPECT_EQ(servers.status, 0);
    EXPECT_NE(servers.out.find("*  Tq80 Training"), std::string::npos) << servers.out;
    EXPECT_NE(servers.out.find("127.0.0.3  silent"), std::string::npos) << servers.out;
}

TEST(KestrelCli, WatchShowsWhatTheConsoleRefreshesUntilInterrupted)
{
    CliSim sim(kSlowSim);
    ASSERT_TRUE(sim.Ready());
    bool added = false;
    // The callback sees the output while the command is still running, and its result tells
    // whether to stop. The flag makes sure that the job is added once, however often the empty
    // list is seen.
    const KestrelResult r = RunKestrel({"--json", "watch"}, sim.Env(), [&](const std::string& out) {
        // The first picture is there: a job arrives; once it is shown, stop.
        if (!added && out.find("\"jobs\":[]") != std::string::npos) {
            added = true;
            sim.Cmd("add-job name=Arrived queue=hold");
        }
        return out.find("\"name\":\"Arrived\"") != std::string::npos;
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(added) << r.out;
    EXPECT_NE(r.out.find("\"name\":\"Arrived\""), std::string::npos) << r.out;
    // Searches the whole output, so the server may not have been reported as lost at any moment of
    // the watch.
    EXPECT_EQ(r.out.find("\"answering\":false"), std::string::npos);
}

TEST(KestrelCli, PrintFilesThroughTheServersCupsQueue)
{
    // Without a usable cupsd on this machine the test is skipped with the reason and does not
    // count as failed.
    if (auto why = PrivateCupsd::Unavailable())
        GTEST_SKIP() << *why;
    CliSim sim(kSlowSim, /*remember=*/false);
    ASSERT_TRUE(sim.Ready());
    PrivateCupsd cups;
    std::string why;
    ASSERT_TRUE(cups.Start(why)) << why;
    // A queue of the servers' driver, printing to the server's raw port.
    ASSERT_TRUE(cups.AddQueue("tq80", "socket://127.0.0.1:" + std::to_string(sim.Sim().Port("raw")),
                              "Tq80 Colour Server", why))
        << why;
    sim.WriteMachineIni({});
    const std::string file = sim.Dir() + "/report.ps";
    std::ofstream(file) << "%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\nshowpage\n%%EOF\n";
    std::vector<std::string> env = sim.Env();
    // Any CUPS_SERVER entry already there is removed before the private server's own settings are
    // appended. With two entries of one name it would be open which of them the program uses.
    env.erase(std::remove_if(env.begin(), env.end(),
                             [](const std::string& e) { return e.rfind("CUPS_SERVER=", 0) == 0; }),
              env.end());
    for (const std::string& e : cups.Env())
        env.push_back(e);

    KestrelResult r = RunKestrel({"--printer", "tq80", "print", sim.Dir() + "/missing.ps"}, env);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("is not a file"), std::string::npos) << r.err;

    r = RunKestrel({"--printer", "tq80", "print", file}, env);
    ASSERT_EQ(r.status, 0) << r.err << cups.Log();
    EXPECT_NE(r.out.find("report.ps: sent to tq80"), std::string::npos) << r.out;
    // The job header names the document; the job arrives through the queue.
    std::string jobs;
    // Asks every 100 milliseconds, for at most 10 seconds, until the list shows a colon, that is,
    // an entry. The assignment inside the condition keeps the last answer for the check and its
    // message; after a timeout that answer has no colon and the check fails.
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         std::chrono::steady_clock::now() < end && Count(jobs = sim.Cmd("jobs"), ":") == 0;)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_GE(Count(jobs, ":"), 2u) << jobs << cups.Log();
}

} // namespace
} // namespace kestrel::test
