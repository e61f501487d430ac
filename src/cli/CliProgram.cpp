// The commands of `kestrel` (see CliProgram.h).
#include "cli/CliProgram.h"

#include "admin/AccountingExport.h"
#include "admin/ErrorLog.h"
#include "admin/FileDownload.h"
#include "admin/Rights.h"
#include "admin/TimeDateEntry.h"
#include "base/CatalogEntries.h"
#include "base/FileSaver.h"
#include "cli/CliLoop.h"
#include "cli/CliOutput.h"
#include "cli/CliSession.h"
#include "cli/PasswordSource.h"
#include "link/ResultCodes.h"
#include "link/Transfers.h"
#include "tickets/DetailsSheetSteps.h"
#include "views/JobListPage.h"
#include "views/StatusPageModel.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <sys/stat.h>

namespace kestrel::cli {

namespace {

// The accounting file is fetched into a buffer of this size, as the
// console's Save Accounting and error log do.
constexpr std::uint32_t kAccountingBufferSize = 512000;

// Folds only the ASCII letters A to Z by arithmetic, so the result does not depend on the locale:
// "PaperSize" becomes "papersize", while the bytes of an accented UTF-8 letter pass through
// unchanged.
std::string Lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Equality for names typed on the command line: the reprint options in ApplyOptions and the
// accounting columns in FindAccountingColumn. Letters outside ASCII must match byte for byte,
// since Lower leaves them alone.
bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    return Lower(a) == Lower(b);
}

// How a server of `servers` and `status --all` came out, as the JSON names it.
std::string_view StateWord(ConnectOutcome connect, StatusOutcome status)
{
    // The connection is judged first, because the status of a server that was never reached says
    // nothing. Every failure other than an unknown host shares one word, so a failed connect gives
    // "no-connection" even though its status is still kPending.
    switch (connect) {
    case ConnectOutcome::kConnected:
        break;
    case ConnectOutcome::kUnknownHost:
        return "unknown-host";
    default:
        return "no-connection";
    }
    switch (status) {
    case StatusOutcome::kAnswering:
        return "answering";
    case StatusOutcome::kSilent:
        return "silent";
    case StatusOutcome::kUnreadable:
        return "unreadable";
    case StatusOutcome::kPending:
        break;
    }
    // Reached for a connected server whose first status has not come in. Servers and StatusAll
    // report a probe once it is Settled, so this word is not what they normally print.
    return "pending";
}

// What a command needs before it acts.
enum class Need
{
    // Each value includes what the values above it ask for. Prepare does its waits in this same
    // order and returns as soon as the requested level is reached, so a new level has to be placed
    // at the matching point in both.
    kConnection, // connected, configuration loaded, logged on
    kStatus,     // and the first status reply answered
    kJobList     // and a job list parsed after it
};

// Declared ahead because OpenProbes names it in its return type; the definition has to come before
// the bodies that use it.
struct Probe;

// Runs one command from start to exit status. Run picks the command; a command on one server makes
// a local session, has Prepare bring it to the level it needs, then acts while mLoop steps the
// session. Servers and StatusAll work on a list of probes instead. Commands report errors through
// Fail on the error stream and results through Out, so standard output carries only results.
class CProgram
{
public:
    CProgram(const CliRequest& request, ProgramEnv& env) : mReq(request), mEnv(env) {}

    int Run();

private:
    // Output.
    int Fail(int status, std::string_view text);
    void Out(std::string_view text);
    // Built afresh for each session from the one environment and the request's ports, so the
    // sessions of a probe list all start from the same settings.
    [[nodiscard]] SessionPorts Ports() const
    {
        return {mEnv.clock, mEnv.settings, mEnv.printers, mEnv.locale, mReq.streamPort, mReq.statusPort};
    }

    // Opening one server and waiting for what the command needs.
    [[nodiscard]] SessionTarget Target() const;
    // An empty result means go on. A number is the exit status, with its message already printed,
    // so a caller returns it as it is and prints nothing more.
    [[nodiscard]] std::optional<int> Prepare(CCliSession& s, Need need);
    [[nodiscard]] std::optional<int> ConnectError(CCliSession& s, ConnectOutcome outcome);
    // Waits for the link to be free (no poll outstanding) and raises the
    // busy count, as every administration command does before its transfer.
    [[nodiscard]] bool TakeLink(CCliSession& s);
    // One pass of the loop.
    bool OneTick();
    // For every wait that RunUntil ends with false. A caller that has raised the link's busy count
    // lowers it before returning this.
    [[nodiscard]] int Interrupted() { return Fail(kExitInterrupt, "interrupted"); }

    // The commands.
    int Servers();
    int StatusAll();
    int Status();
    int Jobs();
    int PauseResume(bool pause);
    int ActOnJob(JobAction action);
    int Reprint();
    int AccountingExport();
    int Errors();
    int Print();
    int SetTime();
    int Watch();

    // Shared pieces.
    // One session for each server of the list, each opened on its entry;
    // those that connected are stepped by the loop.
    [[nodiscard]] std::vector<Probe> OpenProbes(const std::vector<CServerChooser::Entry>& entries);
    [[nodiscard]] std::string StatusText(CCliSession& s);
    void StatusJson(CJsonWriter& j, CCliSession& s);
    [[nodiscard]] std::string JobsText(CCliSession& s);
    void JobsJson(CJsonWriter& j, CCliSession& s);
    struct Fetched
    {
        std::string text;
        // The transfer's own result code. It is used to explain an empty text, and starts as the
        // success code.
        std::uint16_t result = khbReadSessionAllOK;
        // False when the transfer neither became busy nor finished, that is, when it never
        // started. Without it an empty text from a download that did not start would look the same
        // as an empty file.
        bool queued = false;
    };
    [[nodiscard]] std::optional<Fetched> FetchAccounting(CCliSession& s);
    int SaveText(CCliSession& s, const std::string& path, std::string_view bytes);
    // Selects job's row on the job list page as a click would; -1 when the
    // job is not listed.
    [[nodiscard]] int SelectJob(CCliSession& s, std::uint32_t job);
    int ReportStore(CCliSession& s, std::string_view what, const CControlFileStore& store);

    // Both are held by reference, so the request and the environment must outlive the program;
    // RunProgram keeps the program within its own call.
    const CliRequest& mReq;
    ProgramEnv& mEnv;
    // Empty until Run creates it. The waits dereference it without a check.
    std::unique_ptr<CCliLoop> mLoop;
};

// Hands back the status it was given, so a command can print its reason and leave in one
// statement. The text goes through Printable first, since it may hold names and messages that came
// from a server. Some callers want only the printing and drop the result.
int CProgram::Fail(int status, std::string_view text)
{
    std::fprintf(mEnv.err, "kestrel: %s\n", Printable(text).c_str());
    return status;
}

// Writes by length rather than as a format or a C string, so percent signs and zero bytes go out
// unchanged. That matters for the accounting export, whose delimiters the user chooses. Nothing is
// flushed here; StatusAll and Watch flush for themselves, as their output is read while they run.
void CProgram::Out(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), mEnv.out);
}

// The condition answers false the first time it is asked and true the second, which lets the loop
// do the work of one pass in between. A false result means the loop was interrupted.
bool CProgram::OneTick()
{
    bool once = false;
    return mLoop->RunUntil([&] {
        const bool done = once;
        once = true;
        return done;
    });
}

// A host wins over a printer when the request has both. With neither, the target keeps its default
// kind and Open decides; if it finds no server, ConnectError turns kNoServerGiven into a usage
// message.
SessionTarget CProgram::Target() const
{
    SessionTarget t;
    if (mReq.server) {
        t.kind = SessionTarget::Kind::kHost;
        t.host = *mReq.server;
    } else if (mReq.printer) {
        t.kind = SessionTarget::Kind::kPrinter;
        t.name = *mReq.printer;
    }
    return t;
}

// Turns a failed Open into an exit status. Input the user can correct, such as a missing server or
// an unknown printer, gives kExitUsage; a server that cannot be reached gives kExitNoAnswer; a
// missing catalog gives kExitRefused. Where the session has already worded the reason, its last
// message is used.
std::optional<int> CProgram::ConnectError(CCliSession& s, ConnectOutcome outcome)
{
    switch (outcome) {
    case ConnectOutcome::kConnected:
        return std::nullopt;
    case ConnectOutcome::kNoCatalog:
        return Fail(kExitRefused, s.LastMessage());
    case ConnectOutcome::kNoServerGiven:
        return Fail(kExitUsage, "no server: give --server HOST or --printer NAME (kestrel servers lists the "
                                "printers), or choose one in the console first");
    case ConnectOutcome::kNoSuchPrinter:
        return Fail(kExitUsage, "no printer '" + mReq.printer.value_or("") +
                                    "' among the print servers' printers (kestrel servers lists them)");
    case ConnectOutcome::kUnknownHost:
    case ConnectOutcome::kNoConnection:
        return Fail(kExitNoAnswer, s.LastMessage());
    }
    return std::nullopt;
}

// Brings one session up to the level asked for, in a fixed order: password, connection,
// configuration, logon, first status, job list. Each stage depends on the one before, and each can
// end the command with its own exit status.
std::optional<int> CProgram::Prepare(CCliSession& s, Need need)
{
    // The password first, so nobody waits on the network for a prompt.
    std::optional<std::string> password;
    // At user level no password is read, and the empty optional later also skips the logon.
    if (mReq.level != LogonLevel::kUser) {
        PasswordRead read = ReadPassword(mEnv.passwordFile, "Password: ");
        if (!read.password)
            return Fail(kExitUsage, read.error);
        password = std::move(read.password);
    }
    // Its destructor runs on every way out of Prepare from here on, early returns included, so the
    // password held in this function is overwritten without each return having to do it. It refers
    // to the optional itself and does nothing when no password was read.
    struct Wipe
    {
        std::optional<std::string>& p;
        ~Wipe()
        {
            if (p)
                WipeText(*p);
        }
    } wipe{password};

    if (std::optional<int> e = ConnectError(s, s.Open(Target())))
        return e;
    // Added only after a successful Open: from here the loop steps this session, which is what
    // makes the waits below come true.
    mLoop->Add(s);

    // Settled covers a configuration that failed to load as well as one that arrived. Waiting for
    // a loaded one alone would never end on a server that cannot deliver it.
    if (!mLoop->RunUntil([&] { return s.ConfigurationSettled(); }))
        return Interrupted();
    if (password) {
        // The logon needs the configuration, so its absence is fatal only when a password was
        // given. A command at user level goes on without it.
        if (!s.ConfigurationLoaded())
            return Fail(kExitRefused,
                        "the server's configuration could not be read, so no logon is possible");
        if (std::optional<std::string> refused = s.LogOn(mReq.level, *password))
            return Fail(kExitRefused, *refused);
    }
    if (need == Need::kConnection)
        return std::nullopt;

    // Counted before the wait for the status, not after it. A list parsed in the same pass as the
    // first status would otherwise be part of the starting count, and the wait below would hold
    // out for yet another one.
    const std::uint64_t listsBefore = s.JobLists();
    if (!mLoop->RunUntil([&] { return s.FirstStatus() != StatusOutcome::kPending; }))
        return Interrupted();
    if (s.FirstStatus() != StatusOutcome::kAnswering) {
        // An unreadable reply has left its own message in the session. A silent server has left
        // none to rely on, so the text is put together from the server's name and the catalog.
        const std::string text = s.FirstStatus() == StatusOutcome::kUnreadable
                                     ? s.LastMessage()
                                     : s.ServerName() + " " + s.App().Text(kMiscNotAnswering);
        return Fail(kExitNoAnswer, text);
    }
    if (need == Need::kStatus)
        return std::nullopt;

    // The job list the poll fetches once the status has answered; a status
    // exchange given up meanwhile drops the fetch, and the server is no
    // longer answering.
    const std::uint64_t failures = s.StatusFailures();
    if (!mLoop->RunUntil([&] { return s.JobLists() > listsBefore || s.StatusFailures() > failures; }))
        return Interrupted();
    // The wait ends on a new list or on a new failure, and the list decides: with a count of 0
    // before and 1 now the command goes on, even if a status exchange failed in the same pass.
    if (s.JobLists() == listsBefore)
        return Fail(kExitNoAnswer, s.ServerName() + " " + s.App().Text(kMiscNotAnswering));
    return std::nullopt;
}

// On true the caller owes one LowerBusy on every path that follows, interruption included. On
// false nothing was raised, so nothing must be lowered.
bool CProgram::TakeLink(CCliSession& s)
{
    CLinkContext& link = s.App().Link();
    if (!mLoop->RunUntil([&] { return link.LinkFree(); }))
        return false;
    (void)link.RaiseBusy();
    return true;
}

int CProgram::Run()
{
    // Made before any command is chosen, because Prepare, OpenProbes and TakeLink all use it. One
    // loop serves every session of the run.
    mLoop = std::make_unique<CCliLoop>();
    switch (mReq.command) {
    case Command::kServers:
        return Servers();
    case Command::kStatus:
        return mReq.all ? StatusAll() : Status();
    case Command::kJobs:
        return Jobs();
    case Command::kPause:
        return PauseResume(true);
    case Command::kResume:
        return PauseResume(false);
    case Command::kStop:
        return ActOnJob(JobAction::kStop);
    case Command::kDelete:
        return ActOnJob(JobAction::kDelete);
    case Command::kMove:
        return ActOnJob(JobAction::kMove);
    case Command::kReprint:
        return Reprint();
    case Command::kAccountingExport:
        return AccountingExport();
    case Command::kErrors:
        return Errors();
    case Command::kPrint:
        return Print();
    case Command::kSetTime:
        return SetTime();
    case Command::kWatch:
        return Watch();
    // Covers a request without a command as well as a Command value that has no case above.
    default:
        return Fail(kExitUsage, "no command given (kestrel --help lists them)");
    }
}

// ---- servers and status --all

struct Probe
{
    CServerChooser::Entry entry;
    // Held by pointer so that the session stays at one address while its probe is moved into the
    // vector and the vector grows; the loop is given the session itself, not the probe.
    std::unique_ptr<CCliSession> session;
    ConnectOutcome connect = ConnectOutcome::kNoConnection;
    bool reported = false;

    // The connection has to be tested first. A session that did not connect is not stepped by the
    // loop, so its status would stay pending and a wait for all probes would never end.
    [[nodiscard]] bool Settled() const
    {
        return connect != ConnectOutcome::kConnected || session->FirstStatus() != StatusOutcome::kPending;
    }
};

// Opens the servers one after another in the order of the list and returns a probe for each,
// including those that failed, so that the callers can show every entry.
std::vector<Probe> CProgram::OpenProbes(const std::vector<CServerChooser::Entry>& entries)
{
    std::vector<Probe> probes;
    for (const CServerChooser::Entry& e : entries) {
        Probe p{e, std::make_unique<CCliSession>(Ports())};
        // The entry's own name and port are passed on, so the request's --server and --printer
        // play no part here.
        p.connect = p.session->Open({SessionTarget::Kind::kEntry, {}, e.name, e.port});
        if (p.connect == ConnectOutcome::kConnected)
            mLoop->Add(*p.session);
        probes.push_back(std::move(p));
    }
    return probes;
}

// Lists the printers that print to a print server, with the state of each. A first session is only
// started, not connected, to get at the chooser and the driver name; the probes then open one
// session per entry. Output waits until all have settled, because the table's column widths depend
// on every row. A silent server is a row here, not a failure, so the exit status is still
// kExitDone.
int CProgram::Servers()
{
    CCliSession lister(Ports());
    if (!lister.StartOnly())
        return Fail(kExitRefused, lister.LastMessage());
    const auto entries = lister.App().Chooser().BuildServerList(lister.App().PrinterDriverName());
    // The name kept in the settings as last chosen. It is compared with each entry's name to set
    // the "remembered" field or the star; if it matches none, no row is marked.
    const std::string remembered = mEnv.settings.ProfileText(kProfileLastChosen, "name");

    std::vector<Probe> probes = OpenProbes(entries);
    if (!mLoop->RunUntil(
            [&] { return std::all_of(probes.begin(), probes.end(), [](auto& p) { return p.Settled(); }); }))
        return Interrupted();

    if (mReq.json) {
        CJsonWriter j;
        j.BeginArray();
        for (const Probe& p : probes) {
            // Empty when no host can be taken from the port's name. The JSON then has null for the
            // host, and the table an empty cell.
            const std::optional<std::string> host = CServerChooser::HostFromPort(p.entry.port);
            j.BeginObject()
                .Field("name", p.entry.name)
                .Field("port", p.entry.port)
                .Field("driver", p.entry.driver);
            j.Key("host");
            host ? j.String(*host) : j.Null();
            j.Field("remembered", p.entry.name == remembered)
                .Field("state", StateWord(p.connect, p.session->FirstStatus()))
                .EndObject();
        }
        j.EndArray();
        Out(j.Text() + "\n");
        return kExitDone;
    }
    // The first column has no heading; it holds the star of the remembered printer.
    std::vector<std::vector<std::string>> rows{{"", "NAME", "PORT", "HOST", "STATE"}};
    for (const Probe& p : probes) {
        std::string state(StateWord(p.connect, p.session->FirstStatus()));
        // The table shows the JSON's state words with spaces, so "no-connection" reads "no
        // connection".
        std::replace(state.begin(), state.end(), '-', ' ');
        rows.push_back({p.entry.name == remembered ? "*" : "", p.entry.name, p.entry.port,
                        CServerChooser::HostFromPort(p.entry.port).value_or(""), state});
    }
    // An empty list goes to the error stream and leaves standard output empty. In JSON the same
    // case has already been printed as an empty array.
    if (probes.empty())
        std::fprintf(mEnv.err, "kestrel: no printer prints to a print server (driver '%s')\n",
                     Printable(lister.App().PrinterDriverName()).c_str());
    else
        Out(AlignedTable(rows));
    return kExitDone;
}

// Probes the same list as Servers but prints one line or one JSON object per server in the order
// they settle, not the order of the list. The exit status is kExitDone only if every server
// answered.
int CProgram::StatusAll()
{
    CCliSession lister(Ports());
    if (!lister.StartOnly())
        return Fail(kExitRefused, lister.LastMessage());
    const auto entries = lister.App().Chooser().BuildServerList(lister.App().PrinterDriverName());
    // Unlike Servers, which treats an empty list as a valid answer, this is an error: there is no
    // server whose status could be given.
    if (entries.empty())
        return Fail(kExitUsage, "no printer prints to a print server (driver '" +
                                    lister.App().PrinterDriverName() + "'): kestrel servers lists none");

    // The width is found from the entries before any probe has settled, because the lines come out
    // one at a time and cannot be aligned afterwards. It is measured on the Printable form, the
    // same one that is printed, so the padding below cannot go negative.
    std::size_t nameWidth = 0;
    for (const auto& e : entries)
        nameWidth = std::max(nameWidth, DisplayWidth(Printable(e.name)));
    std::vector<Probe> probes = OpenProbes(entries);

    // Each server is printed as soon as it has settled, so a silent one
    // holds up nobody else's line.
    bool allAnswered = true;
    // Reports one settled probe and marks it, so that the next pass of the condition does not
    // print it again. It takes the probe by reference, since the mark has to stay in the vector.
    auto report = [&](Probe& p) {
        p.reported = true;
        const StatusOutcome status = p.session->FirstStatus();
        const bool answering = p.connect == ConnectOutcome::kConnected && status == StatusOutcome::kAnswering;
        allAnswered = allAnswered && answering;
        // Settled: it is not stepped any more.
        mLoop->Remove(*p.session);
        if (mReq.json) {
            CJsonWriter j;
            j.BeginObject()
                .Field("server", p.entry.name)
                .Field("port", p.entry.port)
                .Field("state", StateWord(p.connect, status))
                .Field("answering", answering);
            // The status object is written only for an answering server, because StatusJson
            // dereferences the status record without a check.
            if (answering) {
                j.Key("status");
                StatusJson(j, *p.session);
            }
            j.EndObject();
            Out(j.Text() + "\n");
        } else {
            std::string name = Printable(p.entry.name);
            name.append(nameWidth - DisplayWidth(name), ' ');
            std::string state(StateWord(p.connect, status));
            std::replace(state.begin(), state.end(), '-', ' ');
            // 13 is the length of "no connection", the longest of the state words, so the details
            // start in one column. A longer word would be kept whole, not cut.
            state.resize(std::max<std::size_t>(state.size(), 13), ' ');
            std::string detail;
            if (answering) {
                // The detail has three sources: the state line for a server that answers, the
                // session's own message where connecting or reading failed, and the catalog's text
                // for one that stayed silent.
                CStatusPageModel model(p.session->App().Catalog());
                model.UpdateTexts(*p.session->App().CopierStatus());
                detail = model.Text(kIdStatusStateLine);
            } else if (p.connect != ConnectOutcome::kConnected || status == StatusOutcome::kUnreadable) {
                detail = p.session->LastMessage();
            } else {
                detail = p.session->App().Text(kMiscNotAnswering);
            }
            std::string line = name + "  " + state + "  " + Printable(detail);
            // Removes the padding left at the end of the line when the detail is empty.
            while (!line.empty() && line.back() == ' ')
                line.pop_back();
            Out(line + "\n");
        }
        std::fflush(mEnv.out);
    };
    // The condition does the printing: on each pass it reports whatever has settled since the last
    // one and then tests whether all are reported. An interruption ends the command here, with the
    // lines already printed left standing.
    const bool finished = mLoop->RunUntil([&] {
        for (Probe& p : probes)
            if (!p.reported && p.Settled())
                report(p);
        return std::all_of(probes.begin(), probes.end(), [](const Probe& p) { return p.reported; });
    });
    if (!finished)
        return Interrupted();
    return allAnswered ? kExitDone : kExitNoAnswer;
}

// ---- status and jobs

std::string CProgram::StatusText(CCliSession& s)
{
    CViewerApp& app = s.App();
    // Dereferenced without a check, so a caller must know that a status record exists. Status and
    // Watch get there through Prepare with Need::kJobList, which passes a first status that
    // answered.
    const CCopierStatus& st = *app.CopierStatus();
    CStatusPageModel model(app.Catalog());
    model.UpdateTexts(st);

    std::vector<std::vector<std::string>> rows;
    auto add = [&](std::string label, std::string value) {
        // A text of several lines shows each under the one before.
        std::size_t start = 0;
        bool first = true;
        // Splits the value at line feeds. "A\nB" gives a row with the label and "A", then one with
        // an empty label and "B". An empty value passes once and still gives its label a row, as
        // the test is start <= size; later empty parts, such as the one after a trailing line
        // feed, are dropped.
        while (start <= value.size()) {
            const std::size_t nl = std::min(value.find('\n', start), value.size());
            const std::string part = value.substr(start, nl - start);
            if (!part.empty() || first)
                rows.push_back({first ? label : "", part});
            first = false;
            start = nl + 1;
        }
    };
    std::string server = s.ServerName();
    // The port is shown beside the name only when it adds something, so a server whose port is the
    // same as its name is not printed twice.
    if (!s.ServerPort().empty() && s.ServerPort() != server)
        server += "   " + s.ServerPort();
    add("Server", server);
    add("State", model.Text(kIdStatusStateLine));
    add("Copier", st.Text(kSlotModel));
    const std::string loaded = app.Text(kMiscTrayLoaded);
    const std::string empty = app.Text(kMiscTrayEmpty);
    // Only the first tray carries the label, so the rest line up beneath it. With no trays the
    // label does not appear at all.
    for (std::size_t i = 0; i < st.trayCount(); ++i)
        add(i == 0 ? "Trays" : "", st.TrayName(st.trayCode(i)) + ": " + st.PaperName(st.trayPaper(i)) + ", " +
                                       (st.trayLoaded(i) != 0 ? loaded : empty));
    add("Job storage", model.Text(kIdStatusStorageLine));
    auto orNone = [](std::string text) { return text.empty() ? std::string("-") : text; };
    add("Printing", orNone(model.Text(kIdStatusPrintingText)));
    // The name, the page and the further text are joined by commas, leaving out the empty ones. If
    // all three are empty, orNone puts a dash in their place.
    std::string ripping = model.Text(kIdStatusRippingName);
    for (const int id : {kIdStatusRippingPage, kIdStatusRippingText})
        if (!model.Text(id).empty())
            ripping += (ripping.empty() ? "" : ", ") + model.Text(id);
    add("Ripping", orNone(ripping));
    add("Storage", model.Text(kIdStatusStorageText));
    add("Second storage", model.Text(kIdStatusSecondStorageText));
    // The colon is added at the end and only to rows with a label, so continuation rows keep an
    // empty first cell.
    for (auto& r : rows)
        if (!r[0].empty())
            r[0] += ":";
    return AlignedTable(rows);
}

// Writes the status as one object into a writer the caller owns, so the same object can stand
// alone in Status or under a key in StatusAll and Watch. Like StatusText it needs a status record
// to exist. Most values come straight from the record; only the status line is taken from the page
// model.
void CProgram::StatusJson(CJsonWriter& j, CCliSession& s)
{
    CViewerApp& app = s.App();
    const CCopierStatus& st = *app.CopierStatus();
    CStatusPageModel model(app.Catalog());
    model.UpdateTexts(st);
    j.BeginObject()
        .Field("server", s.ServerName())
        .Field("port", s.ServerPort())
        .Field("answering", app.ServerAnswering())
        .Field("status_line", model.Text(kIdStatusStateLine))
        .Field("state", st.Text(kSlotState))
        .Field("pause", st.Text(kSlotPause))
        .Field("state_word", static_cast<std::int64_t>(st.stateWord()))
        .Field("pause_bits", static_cast<std::int64_t>(st.pauseBits()))
        .Field("copier", st.Text(kSlotModel))
        .Field("copier_type", static_cast<std::int64_t>(st.copierType()));
    j.Key("trays").BeginArray();
    for (std::size_t i = 0; i < st.trayCount(); ++i)
        j.BeginObject()
            .Field("tray", st.TrayName(st.trayCode(i)))
            .Field("paper", st.PaperName(st.trayPaper(i)))
            .Field("loaded", st.trayLoaded(i) != 0)
            .EndObject();
    j.EndArray();
    j.Field("stored_jobs", static_cast<std::int64_t>(st.jobStorageFigure()));
    j.Key("printing");
    // The key is present in any case, with null when nothing is being printed. Either a name or a
    // second print figure is enough to count as printing, so a job without a name is still shown.
    if (!st.Text(kSlotPrintingName).empty() || !st.Text(kSlotPrintFigure2).empty())
        j.BeginObject()
            .Field("name", st.Text(kSlotPrintingName))
            .Field("state", st.Text(kSlotPrintingState))
            .Field("copy", static_cast<std::int64_t>(st.printFigure1()))
            .Field("page", static_cast<std::int64_t>(st.printFigure2()))
            .Field("sheet", static_cast<std::int64_t>(st.printFigure3()))
            .EndObject();
    else
        j.Null();
    j.Key("ripping");
    // A job id of 0 stands for no job being ripped, and gives null rather than an object full of
    // zeros.
    if (st.rippingJobId() != 0)
        j.BeginObject()
            .Field("job", static_cast<std::int64_t>(st.rippingJobId()))
            .Field("name", st.Text(kSlotRippingName))
            .Field("page", static_cast<std::int64_t>(st.rippingPage()))
            .Field("pages_done", static_cast<std::int64_t>(st.rippingDone()))
            .Field("pages", static_cast<std::int64_t>(st.RippingJobCount()))
            .EndObject();
    else
        j.Null();
    j.Key("storage")
        .BeginObject()
        .Field("text", st.Text(kSlotStorage))
        .Field("free", static_cast<std::int64_t>(st.storageFree()))
        .Field("total", static_cast<std::int64_t>(st.storageTotal()))
        .EndObject();
    j.Key("second_storage")
        .BeginObject()
        .Field("text", st.Text(kSlotSecondStorage))
        .Field("free", static_cast<std::int64_t>(st.secondStorageFree()))
        .Field("total", static_cast<std::int64_t>(st.secondStorageTotal()))
        .EndObject();
    j.Field("job_list_generation", static_cast<std::int64_t>(st.jobListGeneration()));
    j.EndObject();
}

// The status record's texts name the jobs being ripped and printed from the
// job table; after a new job list they are built again, as the next status
// reply would.
void RebuildStatusTexts(CCliSession& s)
{
    CViewerApp& app = s.App();
    const CSocketPump& pump = app.Link().Pump();
    // Both records are needed; if either is missing, the texts stay as they are.
    if (app.CopierStatus() && app.JobTable())
        app.CopierStatus()->BuildTexts(*app.JobTable(), pump.ServerShareName() + pump.PortSuffix());
}

// Waits for the job list as well as the status, because the status texts name jobs from the job
// table. The first reply came before that list, so its texts are rebuilt once before they are
// printed.
int CProgram::Status()
{
    CCliSession s(Ports());
    if (std::optional<int> e = Prepare(s, Need::kJobList))
        return *e;
    RebuildStatusTexts(s);
    if (mReq.json) {
        CJsonWriter j;
        StatusJson(j, s);
        Out(j.Text() + "\n");
    } else {
        Out(StatusText(s));
    }
    return kExitDone;
}

// Puts the job number, which is kept as the row's item data and not as a column, in front of the
// list's own columns. It is right aligned; the other columns keep the alignment they have in the
// list. Headings and cells are both taken in column order, so they stay matched.
std::string CProgram::JobsText(CCliSession& s)
{
    const CCliReportList& list = s.JobListRows();
    std::vector<std::vector<std::string>> rows;
    std::vector<bool> right{true};
    std::vector<std::string> heading{"Job"};
    for (int c = 0; c < list.ColumnCount(); ++c) {
        heading.push_back(list.Column(c).heading);
        right.push_back(list.Column(c).align == ColumnAlign::kRight);
    }
    rows.push_back(heading);
    for (int r = 0; r < list.RowCount(); ++r) {
        std::vector<std::string> row{std::to_string(list.ItemData(r))};
        for (int c = 0; c < list.ColumnCount(); ++c)
            row.emplace_back(list.CellText(r, c));
        rows.push_back(std::move(row));
    }
    return AlignedTable(rows, right);
}

// Writes the job list as an array, joining two sources: the cells come from the list's rows, the
// codes and the permitted actions from the job table. The two are matched by job number, not by
// position.
void CProgram::JobsJson(CJsonWriter& j, CCliSession& s)
{
    const CCliReportList& list = s.JobListRows();
    const CJobTable& table = *s.App().JobTable();
    // The order has to follow the list's columns, since the index is used as the column number.
    // The size is kJobListColumns: too many names do not compile, but one too few would leave an
    // empty key.
    static constexpr std::array<std::string_view, kJobListColumns> kNames = {
        "name", "queue", "state", "date", "time", "count", "owner", "creator"};
    j.BeginArray();
    for (int r = 0; r < list.RowCount(); ++r) {
        const auto number = static_cast<std::uint32_t>(list.ItemData(r));
        j.BeginObject().Field("number", static_cast<std::int64_t>(number));
        for (std::size_t c = 0; c < kNames.size(); ++c) {
            const std::string_view cell = list.CellText(r, static_cast<int>(c));
            // The count is written as a number. The cell is a view with no zero byte guaranteed at
            // its end, so it is copied before atoll reads it; text that is not a number gives 0.
            if (kNames[c] == "count")
                j.Field("count", static_cast<std::int64_t>(std::atoll(std::string(cell).c_str())));
            else
                j.Field(kNames[c], cell);
        }
        // A row whose job is not in a used slot of the table keeps its cells but has no codes and
        // no actions, so a reader of the JSON cannot rely on those keys.
        if (const std::optional<std::size_t> slot = table.FindUsedSlot(number)) {
            const JobRecord& job = table.Slot(*slot);
            // The in-use bit concerns the table's own slots, so it is masked out of the flags that
            // are shown.
            j.Field("queue_code", static_cast<std::int64_t>(job.queue))
                .Field("flags", static_cast<std::int64_t>(job.flags & ~kJobSlotInUse))
                .Field("error", (job.flags & kJobBitError) != 0);
            j.Key("actions").BeginArray();
            for (const auto& [bit, word] :
                 {std::pair{kJobActionReprint, "reprint"}, std::pair{kJobActionStop, "stop"},
                  std::pair{kJobActionMove, "move"}, std::pair{kJobActionDelete, "delete"}})
                if ((job.actionMask & bit) != 0)
                    j.String(word);
            j.EndArray();
        }
        j.EndObject();
    }
    j.EndArray();
}

// An empty list is no error: JSON gives an empty array, the plain form a note on the error stream
// and nothing on standard output, and both end with kExitDone.
int CProgram::Jobs()
{
    CCliSession s(Ports());
    if (std::optional<int> e = Prepare(s, Need::kJobList))
        return *e;
    if (mReq.json) {
        CJsonWriter j;
        JobsJson(j, s);
        Out(j.Text() + "\n");
    } else if (s.JobListRows().RowCount() == 0) {
        std::fprintf(mEnv.err, "kestrel: the job list is empty\n");
    } else {
        Out(JobsText(s));
    }
    return kExitDone;
}

// ---- job actions

std::string ResultText(const CControlFileStore& store)
{
    // An abandoned request is told in words, as its outcome already says what happened; any other
    // outcome is explained by the store's result code.
    return store.Outcome() == RequestOutcome::kAbandoned ? "the queue was abandoned"
                                                         : ResultCodeName(store.Result());
}

// The common end of pause, resume, stop, delete and move. It expects the request to have finished
// and the messages to have been cleared before it was made, since a failure is told with the
// session's last message. For example, "stop 12" without any message reads "stop 12 did not reach
// the server", followed by the result in brackets.
int CProgram::ReportStore(CCliSession& s, std::string_view what, const CControlFileStore& store)
{
    const bool delivered = store.Outcome() == RequestOutcome::kDelivered;
    if (!delivered) {
        // The page told the user why ([JobDetails] 45); the code says how.
        const std::string told = s.LastMessage();
        return Fail(kExitRefused, (told.empty() ? std::string(what) + " did not reach the server" : told) +
                                      " (" + ResultText(store) + ")");
    }
    if (mReq.json) {
        CJsonWriter j;
        j.BeginObject()
            .Field("server", s.ServerName())
            .Field("command", what)
            .Field("delivered", true)
            .Field("control_file", store.Path())
            .EndObject();
        Out(j.Text() + "\n");
    } else {
        Out(Printable(s.ServerName()) + ": " + std::string(what) + " stored as " + store.Path() + "\n");
    }
    return kExitDone;
}

// Only the status is waited for, because no job has to be found. The right is checked before the
// request, so a refusal is explained without anything being sent.
int CProgram::PauseResume(bool pause)
{
    CCliSession s(Ports());
    if (std::optional<int> e = Prepare(s, Need::kStatus))
        return *e;
    CJobListPage& page = s.App().JobListPage();
    if (!page.PauseResumeAllowed())
        return Fail(kExitRefused, std::string(pause ? "pause" : "resume") +
                                      " needs the right pause_copier, which this access level does not hold"
                                      " (log on with --level)");
    const JobAction action = pause ? JobAction::kPause : JobAction::kResume;
    // Cleared so that a message found by ReportStore belongs to this request and not to the
    // connecting or logging on before it.
    s.GetPrompts().ClearMessages();
    pause ? page.RequestPause() : page.RequestResume();
    if (!mLoop->RunUntil([&] { return page.RequestState(action) == JobRequestState::kIdle; }))
        return Interrupted();
    return ReportStore(s, pause ? "pause" : "resume", page.RequestStore(action));
}

// The selection alone changes nothing until the page has looked at it, hence the single pass of
// the loop. A caller may ask for the state of a button only after this has returned a row of 0 or
// more.
int CProgram::SelectJob(CCliSession& s, std::uint32_t job)
{
    CCliReportList& list = s.JobListRows();
    const int row = list.FindRow(job);
    list.SelectRow(row);
    if (row >= 0)
        (void)OneTick(); // the page reads the selection and enables its buttons
    return row;
}

// Stops, deletes or moves a job by way of the job list page, so the page's own rules decide. The
// job is selected, the matching button is tested as the right to act, the page's handler is
// called, and the loop runs until the page's request is idle again.
int CProgram::ActOnJob(JobAction action)
{
    CCliSession s(Ports());
    if (std::optional<int> e = Prepare(s, Need::kJobList))
        return *e;
    const std::string job = std::to_string(mReq.jobNumber);
    const int row = SelectJob(s, mReq.jobNumber);
    if (row < 0)
        return Fail(kExitRefused, "job " + job + " is not in the job list (kestrel jobs lists them)");

    CJobListPage& page = s.App().JobListPage();
    const CCliControls& buttons = s.JobListControls();
    const int button = action == JobAction::kStop     ? kIdJobStop
                       : action == JobAction::kDelete ? kIdJobDelete
                                                      : kIdJobMove;
    const std::string_view word = action == JobAction::kStop     ? "stop"
                                  : action == JobAction::kDelete ? "delete"
                                                                 : "move";
    // The state of the button is the page's answer for the selected job, which is why SelectJob
    // has to come first.
    if (!buttons.IsEnabled(button))
        return Fail(kExitRefused, "this access level may not " + std::string(word) + " job " + job +
                                      " (its queue's right is not held; log on with --level)");
    // OnMoveJob is given no direction, so the direction the user asked for is compared here with
    // where the job is now. Column 1 is the queue. A job in the hold queue passes when the print
    // queue was asked for, and is refused when the hold queue was.
    if (action == JobAction::kMove) {
        const bool inHold = s.JobListRows().CellText(row, 1) == s.App().Text(kJobHoldQueueName);
        if (mReq.moveToPrintQueue && !inHold)
            return Fail(kExitRefused, "job " + job + " is not in the hold queue");
        if (!mReq.moveToPrintQueue && inHold)
            return Fail(kExitRefused, "job " + job + " is in the hold queue already");
    }

    s.GetPrompts().ClearMessages();
    if (action == JobAction::kStop)
        page.OnStopJob();
    else if (action == JobAction::kDelete)
        page.OnDeleteJob();
    else
        page.OnMoveJob();
    // The page refused (Stop on a running copier says why) or was busy.
    if (page.RequestState(action) == JobRequestState::kIdle) {
        const std::string told = s.LastMessage();
        return Fail(kExitRefused,
                    told.empty() ? "the job list page did not take the " + std::string(word) : told);
    }
    if (!mLoop->RunUntil([&] { return page.RequestState(action) == JobRequestState::kIdle; }))
        return Interrupted();
    return ReportStore(s, std::string(word) + " " + job, page.RequestStore(action));
}

// ---- reprint

// The Reprint Options sheet without its window: the sheet's own step
// machine, the command line's -o values typed into its items.
class CCliReprintSheet final : public IReprintSheet
{
public:
    CCliReprintSheet(CCliSession& session, CCliLoop& loop, const CliRequest& request)
        : mSession(session), mLoop(loop), mReq(request)
    {
    }

    // Called by the page from within OnReprintJob. It returns only when the sheet has closed or
    // the loop was interrupted, with the outcome left in the members.
    void RunReprintSheet(std::size_t slot, std::uint32_t jobNumber) override;
    void StepReprintSheet() override;

    enum class Outcome
    {
        // Stays if the page never opens the sheet, which Reprint reports as a job that cannot be
        // reprinted.
        kNotRun,
        kSent,
        kSendFailed,
        kNoTicket,
        kTooLong,
        kBadOption,
        kInterrupted
    };
    [[nodiscard]] Outcome Result() const { return mOutcome; }
    [[nodiscard]] const std::string& Problem() const { return mProblem; }
    [[nodiscard]] const std::string& ReprintString() const { return mReprint; }
    [[nodiscard]] const std::vector<std::pair<std::string, std::string>>& Changes() const { return mChanges; }
    [[nodiscard]] std::string SendPath() const { return mSendPath; }

private:
    // Types the -o values into the items; false with mProblem set.
    bool ApplyOptions();

    CCliSession& mSession;
    CCliLoop& mLoop;
    const CliRequest& mReq;
    std::unique_ptr<CDetailsSheetSteps> mSteps;
    // True except while RunReprintSheet is waiting. It is both the condition that ends that wait
    // and the guard that keeps StepReprintSheet from doing anything outside it.
    bool mClosed = true;
    Outcome mOutcome = Outcome::kNotRun;
    // Set for a bad option, a string that is too long and a failed send. A missing ticket leaves
    // it empty, so Reprint words that case itself.
    std::string mProblem;
    std::string mReprint;
    std::string mSendPath;
    std::vector<std::pair<std::string, std::string>> mChanges; // item name, value
};

// Makes a new step machine for the job, starts it and runs the loop until StepReprintSheet has
// closed it. This loop runs inside the page's handler, so the page's stepping goes on while
// OnReprintJob has not yet returned.
void CCliReprintSheet::RunReprintSheet(std::size_t slot, std::uint32_t jobNumber)
{
    CViewerApp& app = mSession.App();
    mSteps = std::make_unique<CDetailsSheetSteps>(app.Link(), app.TicketExchange(),
                                                  app.Admin().ConfigurationText());
    SheetJob job;
    job.number = jobNumber;
    // The slot fills in the job's name, owner and count. Without a job table only the number is
    // known, and the sheet is started with that.
    if (const CJobTable* table = app.JobTable()) {
        const JobRecord& r = table->Slot(slot);
        job.name = std::string(r.name.View());
        job.owner = std::string(r.owner.View());
        job.count = static_cast<std::int32_t>(r.count);
    }
    mClosed = false;
    mSteps->Start(job);
    // Modal: the sheet runs until it closes, the page stepping it every tick.
    if (!mLoop.RunUntil([&] { return mClosed; })) {
        mSteps->Close();
        mOutcome = Outcome::kInterrupted;
    }
    // Dropped here and not in StepReprintSheet, which is still using the machine when it closes
    // the sheet. After an interruption mClosed is still false, so the empty pointer is what stops
    // a later step.
    mSteps.reset();
}

// Moves the sheet on by one step. The usual course is kNothing while the ticket loads, kLoaded
// once, kNothing while the request is sent, then kSent. Leaving the switch by break closes the
// sheet and ends the wait in RunReprintSheet; a return keeps it open for the next tick.
void CCliReprintSheet::StepReprintSheet()
{
    if (mClosed || !mSteps)
        return;
    switch (mSteps->Step()) {
    case CDetailsSheetSteps::StepResult::kNothing:
        return;
    case CDetailsSheetSteps::StepResult::kLoaded:
        // A bad option closes the sheet before Ok is called, so nothing is sent even if earlier
        // options were already set.
        if (!ApplyOptions()) {
            mOutcome = Outcome::kBadOption;
            break;
        }
        if (mSteps->Ok() == CDetailsSheetSteps::OkResult::kTooLong) {
            mOutcome = Outcome::kTooLong;
            mProblem = mSession.App().Text(kReprintTooLong);
            break;
        }
        // Kept now, because the machine is gone by the time Reprint prints the string. The sheet
        // stays open, since the outcome of the send comes with a later step.
        mReprint = mSteps->ReprintString();
        return;
    case CDetailsSheetSteps::StepResult::kNoTicket:
        mOutcome = Outcome::kNoTicket;
        break;
    case CDetailsSheetSteps::StepResult::kSent:
        mOutcome = Outcome::kSent;
        mSendPath = mSession.App().TicketExchange().SendRequest().Path();
        break;
    case CDetailsSheetSteps::StepResult::kSendFailed:
        mOutcome = Outcome::kSendFailed;
        mProblem = mSession.App().Text(kReprintNotSent) + " (" +
                   ResultCodeName(mSession.App().TicketExchange().SendResult()) + ")";
        break;
    }
    mSteps->Close();
    mClosed = true;
}

// Applies the -o values in the order they were given and stops at the first that fails. Each has
// to name one item, which must be editable, be carried by the job's ticket and accept the value.
// The checks run in that order, so the message names the first thing that is wrong.
bool CCliReprintSheet::ApplyOptions()
{
    CReprintOptions& options = mSteps->Options();
    std::vector<CPropListItem>& items = options.Items();
    // Lists the items a user may set, as key and name, for the message about an unknown option.
    // Blank and fixed items are left out.
    auto keysText = [&] {
        std::string keys;
        for (const CPropListItem& item : items)
            if (!item.IsBlank() && item.Editable())
                keys += (keys.empty() ? "" : ", ") + item.DetectKey() + " (" + item.Name() + ")";
        return keys;
    };
    for (const auto& [key, value] : mReq.options) {
        std::vector<CPropListItem*> byName;
        std::vector<CPropListItem*> byKey;
        for (CPropListItem& item : items) {
            if (item.IsBlank())
                continue;
            if (SameIgnoringCase(item.Name(), key))
                byName.push_back(&item);
            else if (SameIgnoringCase(item.DetectKey(), key))
                byKey.push_back(&item);
        }
        // A match by name beats matches by key. Several items can share a key, so a key that fits
        // two of them is refused with both names listed, while naming one of them in full singles
        // it out.
        const std::vector<CPropListItem*>& found = byName.empty() ? byKey : byName;
        if (found.empty()) {
            mProblem = "reprint: the server's options have no '" + key + "'; they are: " + keysText();
            return false;
        }
        if (found.size() > 1) {
            std::string names;
            for (const CPropListItem* item : found)
                names += (names.empty() ? "'" : ", '") + item->Name() + "'";
            mProblem = "reprint: '" + key + "' is shared by " + names + ": name the option instead";
            return false;
        }
        CPropListItem& item = *found.front();
        if (!item.Editable()) {
            mProblem = "reprint: the option '" + item.Name() + "' cannot be changed";
            return false;
        }
        // An option can be on the server's list and yet be missing from this job's ticket. Such an
        // option is refused and not added.
        if (options.Map().find(item.DetectKey()) == options.Map().end()) {
            mProblem = "reprint: job " + std::to_string(mReq.jobNumber) + "'s ticket carries no " +
                       item.DetectKey() + " (" + item.Name() + "), so it cannot be changed";
            return false;
        }
        if (!item.SetTypedValue(value)) {
            std::string expected;
            // The hint follows the kind of item: the labels of a choice, the length limit of a
            // text, or a whole or other number. Limits are mentioned only if the item has one, and
            // without their values.
            if (item.IsChoice()) {
                for (const std::string& label : item.ChoiceLabels())
                    expected += (expected.empty() ? "" : ", ") + label;
                expected = "one of: " + expected;
            } else if (item.IsText()) {
                expected = "a text of at most " + std::to_string(CPropListItem::kTextEditLimit) +
                           " characters, without control characters";
            } else {
                expected = item.Type() == 'i' ? "a whole number" : "a number";
                if (item.Minimum() || item.Maximum())
                    expected += " within the option's limits";
            }
            mProblem = "reprint: '" + value + "' is not a value of " + item.Name() + " (" + item.DetectKey() +
                       "): it takes " + expected;
            return false;
        }
        // The value is read back from the item and not copied from the command line, so the report
        // shows what the item holds after taking it.
        mChanges.emplace_back(item.Name(), item.CurrentValue());
    }
    return true;
}

// Follows ActOnJob up to the check of the button, then lends the page a sheet without a window.
// OnReprintJob returns only after that sheet has closed, so the result can be read straight away.
int CProgram::Reprint()
{
    CCliSession s(Ports());
    if (std::optional<int> e = Prepare(s, Need::kJobList))
        return *e;
    const std::string job = std::to_string(mReq.jobNumber);
    if (SelectJob(s, mReq.jobNumber) < 0)
        return Fail(kExitRefused, "job " + job + " is not in the job list (kestrel jobs lists them)");
    if (!s.JobListControls().IsEnabled(kIdJobReprint))
        return Fail(kExitRefused, "this access level may not reprint job " + job +
                                      " (its queue's right is not held; log on with --level)");

    CCliReprintSheet sheet(s, *mLoop, mReq);
    CJobListPage& page = s.App().JobListPage();
    page.SetReprintSheet(&sheet);
    s.GetPrompts().ClearMessages();
    page.OnReprintJob();
    // The sheet is a local of this function, so the page must not keep its address.
    page.SetReprintSheet(nullptr);

    switch (sheet.Result()) {
    case CCliReprintSheet::Outcome::kNotRun: {
        const std::string told = s.LastMessage();
        return Fail(kExitRefused, told.empty() ? "job " + job + " cannot be reprinted" : told);
    }
    case CCliReprintSheet::Outcome::kInterrupted:
        return Interrupted();
    case CCliReprintSheet::Outcome::kBadOption:
        return Fail(kExitUsage, sheet.Problem());
    case CCliReprintSheet::Outcome::kNoTicket:
        return Fail(kExitRefused,
                    "job " + job + "'s ticket is missing or cannot be read: nothing was reprinted");
    case CCliReprintSheet::Outcome::kTooLong:
    case CCliReprintSheet::Outcome::kSendFailed:
        return Fail(kExitRefused, sheet.Problem());
    case CCliReprintSheet::Outcome::kSent:
        break;
    }
    if (mReq.json) {
        CJsonWriter j;
        j.BeginObject()
            .Field("server", s.ServerName())
            .Field("command", "reprint")
            .Field("job", static_cast<std::int64_t>(mReq.jobNumber))
            .Field("delivered", true)
            .Field("control_file", sheet.SendPath())
            .Field("options", sheet.ReprintString());
        j.Key("changed").BeginArray();
        for (const auto& [name, value] : sheet.Changes())
            j.BeginObject().Field("name", name).Field("value", value).EndObject();
        j.EndArray().EndObject();
        Out(j.Text() + "\n");
    } else {
        std::string text =
            Printable(s.ServerName()) + ": reprint of job " + job + " stored as " + sheet.SendPath() + "\n";
        for (const auto& [name, value] : sheet.Changes())
            text += "  " + Printable(name) + " = " + Printable(value) + "\n";
        Out(text);
    }
    return kExitDone;
}

// ---- accounting and errors

std::optional<CProgram::Fetched> CProgram::FetchAccounting(CCliSession& s)
{
    // Fetches the accounting file for both the accounting export and the error list. The result is
    // empty only on an interruption; a download that did not start or failed comes back with its
    // code and whatever text was received.
    CViewerApp& app = s.App();
    if (!TakeLink(s))
        return std::nullopt;
    Fetched f;
    {
        CFetchTransfer fetch(app.Link(), kAccountingBufferSize);
        // No time limit, as the console's accounting download: the session
        // queue ends a session that brings nothing.
        fetch.Fetch(0, app.Text(kMiscAccountingPath));
        // Done is tested as well as Busy, because a transfer that finished at once is no longer
        // busy. If neither holds it never started, and a wait for Done might never end, so the
        // wait is skipped.
        f.queued = fetch.Busy() || fetch.Done();
        if (f.queued && !mLoop->RunUntil([&] { return fetch.Done(); })) {
            app.Link().LowerBusy();
            return std::nullopt;
        }
        f.result = fetch.Result();
        // The text is copied while the transfer that holds the buffer still exists. The length is
        // limited to the buffer's capacity, in case the count of received bytes is larger than
        // what was kept.
        if (fetch.Buffer() && fetch.ReceivedCount() > 0)
            f.text.assign(reinterpret_cast<const char*>(fetch.Buffer()),
                          std::min(fetch.ReceivedCount(), fetch.Capacity()));
    }
    // Balances the raise made by TakeLink. The interrupted path above does the same before it
    // returns.
    app.Link().LowerBusy();
    // The file is text: it ends at its first zero byte, as the console reads it.
    if (const std::size_t zero = f.text.find('\0'); zero != std::string::npos)
        f.text.resize(zero);
    return f;
}

// Returns kExitDone when the file was saved. Otherwise it prints the catalog's text with the path
// behind it, and tells a file that could not be opened from one that could not be written.
int CProgram::SaveText(CCliSession& s, const std::string& path, std::string_view bytes)
{
    switch (mEnv.saver.SaveFile(path, bytes)) {
    case FileSaveOutcome::Saved:
        return kExitDone;
    case FileSaveOutcome::CannotOpen:
        return Fail(kExitRefused, s.App().Text(kMiscFileOpenFailed) + " (" + path + ")");
    case FileSaveOutcome::WriteFailed:
        return Fail(kExitRefused, s.App().Text(kMiscSaveFailed) + " (" + path + ")");
    }
    return kExitRefused;
}

// The columns a name may select: those the Accounting Setup dialog offers.
std::optional<std::size_t> FindAccountingColumn(std::string_view name)
{
    // The index returned is also the index into the settings' include array. A hidden column is
    // treated like an unknown name, which agrees with the list that AccountingColumnNames gives in
    // the error message.
    for (std::size_t i = 0; i < kAccountingColumns.size(); ++i)
        if (!kAccountingColumns[i].hidden && SameIgnoringCase(kAccountingColumns[i].name, name))
            return i;
    return std::nullopt;
}

// Joined by commas without spaces, in the order of the table and without the hidden columns.
std::string AccountingColumnNames()
{
    std::string names;
    for (const AccountingColumn& c : kAccountingColumns)
        if (!c.hidden)
            names += (names.empty() ? "" : ",") + std::string(c.name);
    return names;
}

// Checks the settings, fetches the accounting file, converts it, and writes it to standard output
// or to the -o file. Without a file the export itself is the output; with one, nothing is printed
// unless JSON was asked for.
int CProgram::AccountingExport()
{
    // The settings first: a wrong column is wrong input, before any server.
    AccountingSettings settings;
    // The file type goes first, so that a delimiter given on the command line overrides whatever
    // the type has set.
    if (mReq.fileType)
        settings.SelectFileType(*mReq.fileType);
    if (mReq.fieldDelimiter)
        settings.fieldDelimiter = *mReq.fieldDelimiter;
    if (mReq.recordDelimiter)
        settings.recordDelimiter = *mReq.recordDelimiter;
    if (!mReq.fields.empty()) {
        // Naming any column replaces the default choice, so all are switched off first. The array
        // only holds flags: "b,a" has the same effect as "a,b", and a column named twice is simply
        // set twice.
        settings.include.fill(0);
        for (const std::string& f : mReq.fields) {
            const std::optional<std::size_t> column = FindAccountingColumn(f);
            if (!column)
                return Fail(kExitUsage, "accounting export: no column '" + f + "'; the columns are " +
                                            AccountingColumnNames());
            settings.include[*column] = 1;
        }
    }
    if (mReq.json && !mReq.outputFile)
        return Fail(kExitUsage, "accounting export --json needs -o FILE (the export itself is the output)");

    CCliSession s(Ports());
    if (std::optional<int> e = Prepare(s, Need::kStatus))
        return *e;
    // Either right is enough. It can be asked only after Prepare, since the logon there decides
    // which rights are held.
    if (!s.App().HasRight("save_accounting") && !s.App().HasRight("accounting"))
        return Fail(kExitRefused,
                    "accounting export needs the right save_accounting or accounting, which this "
                    "access level does not hold (log on with --level)");
    const std::optional<Fetched> f = FetchAccounting(s);
    if (!f)
        return Interrupted();
    if (f->text.empty()) {
        // Three cases end here: a download that did not start, one that ended with an error, and a
        // file that is really empty. The addition in brackets tells the first two from the last.
        std::string why = s.App().Text(kAdminAccountingEmpty);
        if (!f->queued)
            why += " (the download could not start)";
        else if (f->result != khbReadSessionAllOK)
            why += " (" + ResultCodeName(f->result) + ")";
        return Fail(kExitRefused, why);
    }
    const ConvertedAccounting exported = BuildAccountingExport(f->text, settings, s.App().DateTimeFormats());
    if (!mReq.outputFile) {
        Out(exported.text);
        return kExitDone;
    }
    if (exported.text.empty())
        return Fail(kExitRefused, s.App().Text(kMiscSaveFailed));
    // SaveText has already printed the reason, so its status is passed on without a further
    // message.
    if (const int saved = SaveText(s, *mReq.outputFile, exported.text); saved != kExitDone)
        return saved;
    if (mReq.json) {
        CJsonWriter j;
        j.BeginObject()
            .Field("server", s.ServerName())
            .Field("file", *mReq.outputFile)
            .Field("records", static_cast<std::int64_t>(exported.records))
            .Field("bytes", static_cast<std::int64_t>(exported.text.size()))
            .EndObject();
        Out(j.Text() + "\n");
    }
    return kExitDone;
}

// Builds the list of failed jobs from the accounting file, using the same download as the
// accounting export. With -o the list is saved, with --json it is an array, otherwise a table.
int CProgram::Errors()
{
    CCliSession s(Ports());
    if (std::optional<int> e = Prepare(s, Need::kStatus))
        return *e;
    const std::optional<Fetched> f = FetchAccounting(s);
    if (!f)
        return Interrupted();
    CErrorLog log;
    log.Build(f->text, s.App().DateTimeFormats());

    if (mReq.outputFile) {
        // A refusal is a reason why the log cannot be saved and gives kExitRefused. A log with
        // nothing to save is not an error: no file is written and the command ends with kExitDone.
        if (const std::optional<CatalogEntry> refusal = log.SaveRefusal()) {
            std::string why = s.App().Text(*refusal);
            if (f->result != khbReadSessionAllOK)
                why += " (" + ResultCodeName(f->result) + ")";
            return Fail(kExitRefused, why);
        }
        if (!log.CanSave()) {
            std::fprintf(mEnv.err, "kestrel: no job has failed: nothing was saved\n");
            return kExitDone;
        }
        return SaveText(s, *mReq.outputFile, log.SaveText(s.App().Catalog()));
    }
    if (mReq.json) {
        // The keys stand in the order of the row's cells, since one index is used for both.
        static constexpr std::array<std::string_view, kErrorLogColumnCount> kNames = {
            "job_title", "error", "date", "time", "owner"};
        CJsonWriter j;
        j.BeginArray();
        for (const ErrorLogRow& row : log.Rows()) {
            j.BeginObject();
            for (std::size_t c = 0; c < kNames.size(); ++c)
                j.Field(kNames[c], row.cells[c]);
            j.EndObject();
        }
        j.EndArray();
        Out(j.Text() + "\n");
        return kExitDone;
    }
    if (log.Rows().empty()) {
        std::fprintf(mEnv.err, "kestrel: no job has failed\n");
        return kExitDone;
    }
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> heading;
    // The headings are the console's own column titles from the catalog, in the order of
    // kErrorLogColumns, and must match the order of the cells below them.
    for (const ErrorLogColumn& c : kErrorLogColumns)
        heading.push_back(s.App().Text(c.title));
    rows.push_back(heading);
    for (const ErrorLogRow& row : log.Rows())
        rows.emplace_back(row.cells.begin(), row.cells.end());
    Out(AlignedTable(rows));
    return kExitDone;
}

// ---- print

int CProgram::Print()
{
    // Wrong input before anything else: every file must be a readable file.
    std::vector<std::string> paths;
    // All files are checked before the server is contacted, so one wrong name means that none of
    // them is printed.
    for (const std::string& f : mReq.files) {
        struct stat st
        {
        };
        // stat follows symbolic links, so a link to a regular file is accepted, while directories,
        // devices and missing files are refused. An empty file passes this check.
        if (::stat(f.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return Fail(kExitUsage, "print: '" + f + "' is not a file");
        std::error_code ec;
        // The error code form does not throw. If no absolute path can be made, the name is used as
        // it was given.
        const std::filesystem::path absolute = std::filesystem::absolute(f, ec);
        paths.push_back(ec ? f : absolute.string());
    }
    if (mReq.server)
        return Fail(kExitUsage,
                    "print goes through a printer: give --printer NAME (kestrel servers lists them)");

    CCliSession s(Ports());
    // Only the connection and the configuration are needed, since the files go through the spooler
    // and not through the status exchange.
    if (std::optional<int> e = Prepare(s, Need::kConnection))
        return *e;
    CViewerApp& app = s.App();
    CFileDownload download(mEnv.spooler, app.Catalog(), app.DateTimeFormats(), mEnv.clock, mEnv.senderName);
    // The printer the console's download prints through: the server's.
    download.SetPrinter(s.ServerName());
    std::vector<std::string> told;
    // A notice from AddFiles ends the command before anything has been sent.
    if (const std::optional<DownloadNotice> notice = download.AddFiles(paths))
        return Fail(kExitUsage, notice->text);
    switch (download.Start()) {
    case DownloadStartResult::Started:
        break;
    case DownloadStartResult::NeedPrinter:
        return Fail(kExitUsage, "print: no printer to print through (give --printer NAME)");
    case DownloadStartResult::NothingToSend:
        return Fail(kExitUsage, "print: nothing to send");
    }
    // The busy count is held while the files go out, as the console's
    // Download Files dialog holds it.
    (void)app.Link().RaiseBusy();
    std::size_t failed = 0;
    // The condition itself moves the download on, one step per pass, and tells it whether a status
    // poll is outstanding at that moment. Every notice counts as a failure, including a question
    // that is answered here with no.
    const bool finished = mLoop->RunUntil([&] {
        for (const DownloadNotice& n : download.Step(app.Link().StatusPoll().Outstanding())) {
            ++failed;
            told.push_back(n.text);
            // Nobody can answer: the file ends with what was read.
            if (n.kind == DownloadNotice::Kind::AskGoOn)
                download.AnswerGoOn(false);
        }
        return download.GetListState() == CFileDownload::ListState::Idle;
    });
    // Lowered as soon as the loop ends, before the outcome is looked at, so the finished and the
    // interrupted path share it.
    app.Link().LowerBusy();
    if (!finished) {
        download.Abort();
        return Interrupted();
    }
    // The notices are printed once the sending is over. A single one makes the whole command end
    // with kExitRefused, and the files that did go out are then not listed.
    for (const std::string& t : told)
        (void)Fail(kExitRefused, t);
    if (failed > 0)
        return kExitRefused;
    if (mReq.json) {
        CJsonWriter j;
        j.BeginObject().Field("printer", s.ServerName()).Key("files").BeginArray();
        for (const std::string& p : paths)
            j.String(p);
        j.EndArray().EndObject();
        Out(j.Text() + "\n");
    } else {
        for (const std::string& p : paths)
            Out(Printable(p) + ": sent to " + Printable(s.ServerName()) + "\n");
    }
    return kExitDone;
}

// ---- set-time

int CProgram::SetTime()
{
    CCliSession s(Ports());
    if (std::optional<int> e = Prepare(s, Need::kStatus))
        return *e;
    CViewerApp& app = s.App();
    // Either right is enough, and both depend on the logon made in Prepare.
    if (!app.HasRight("set_timedate") && !app.HasRight("admin"))
        return Fail(kExitRefused,
                    "set-time needs the right set_timedate or admin, which this access level does "
                    "not hold (log on with --level)");
    // The time comes from the environment's clock for "now", otherwise from the request's seconds.
    // The value is kept, as the same number is reported after the send.
    const std::time_t value = mReq.now ? mEnv.clock.WallTime() : static_cast<std::time_t>(mReq.seconds);
    const std::string text = SetTimeCommandText(app.Catalog(), value);
    if (!TakeLink(s))
        return Interrupted();
    std::uint16_t result = khbReadSessionAllOK;
    bool sent = false;
    // Made once and kept, so that the name used for the send is also the one given in the report.
    const std::string path = app.ControlFileNames().MakeControlFileName();
    {
        CSendTransfer send(app.Link());
        // No time limit, as the console's command texts.
        send.Send(false, text, 0, path);
        // As in FetchAccounting, a transfer that is already done counts as sent. One that is
        // neither busy nor done never started, and is reported as "not sent" without waiting.
        sent = send.Busy() || send.Done();
        if (sent && !mLoop->RunUntil([&] { return send.Done(); })) {
            app.Link().LowerBusy();
            return Interrupted();
        }
        result = send.Result();
    }
    app.Link().LowerBusy();
    if (!sent || result != khbReadSessionAllOK)
        return Fail(kExitRefused, "the clock setting did not reach the server (" +
                                      (sent ? ResultCodeName(result) : std::string("not sent")) + ")");
    if (mReq.json) {
        CJsonWriter j;
        j.BeginObject()
            .Field("server", s.ServerName())
            .Field("command", "set-time")
            .Field("seconds", static_cast<std::int64_t>(value))
            .Field("delivered", true)
            .Field("control_file", path)
            .EndObject();
        Out(j.Text() + "\n");
    } else {
        Out(Printable(s.ServerName()) + ": clock set to " + std::to_string(static_cast<std::int64_t>(value)) +
            " stored as " + path + "\n");
    }
    return kExitDone;
}

// ---- watch

int CProgram::Watch()
{
    CCliSession s(Ports());
    // What the console would show meanwhile goes out as it happens.
    s.GetPrompts().SetListener([this](std::string_view text) { (void)Fail(0, text); });
    // The job list is needed because the first display shows the jobs along with the status.
    if (std::optional<int> e = Prepare(s, Need::kJobList))
        return *e;
    std::uint64_t replies = 0;
    std::uint64_t lists = 0;
    // Taken after Prepare, so failures that happened while connecting are not announced as a loss
    // of the server.
    std::uint64_t failures = s.StatusFailures();
    std::string last;
    // Builds the whole display as one text and prints it only if it differs from the last one. The
    // status texts are rebuilt first, as they may name jobs from a list that has only just
    // arrived.
    auto show = [&] {
        RebuildStatusTexts(s);
        std::string text;
        if (mReq.json) {
            CJsonWriter j;
            j.BeginObject().Field("time", static_cast<std::int64_t>(mEnv.clock.WallTime()));
            j.Key("status");
            StatusJson(j, s);
            j.Key("jobs");
            JobsJson(j, s);
            j.EndObject();
            text = j.Text() + "\n";
        } else {
            text = StatusText(s) + "\n" + (s.JobListRows().RowCount() > 0 ? JobsText(s) : "(no jobs)\n");
        }
        // Only what changed is shown again.
        if (text == last)
            return;
        last = text;
        // The time line is added after the comparison and is not part of it. If it were, the plain
        // display would count as changed with every new second.
        if (!mReq.json) {
            const std::time_t now = mEnv.clock.WallTime();
            char stamp[32] = {};
            std::tm tm{};
            // If the time cannot be converted, the stamp stays the empty string it was set to.
            if (localtime_r(&now, &tm))
                std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
            Out(std::string("---- ") + stamp + "\n");
        }
        Out(text);
        std::fflush(mEnv.out);
    };
    // Shows what Prepare has fetched, without waiting for a further reply. The counts are taken
    // right after it, so the loop shows only what comes later.
    show();
    replies = s.StatusReplies();
    lists = s.JobLists();
    (void)mLoop->RunUntil([&] {
        // A failure is announced only once the server counts as not answering. Until then the old
        // count is kept: if it goes from 2 to 3 while the server still answers, nothing is
        // printed, and the line follows when the server is given up. Each further failure after
        // that prints another line.
        if (s.StatusFailures() != failures && !s.App().ServerAnswering()) {
            failures = s.StatusFailures();
            if (mReq.json) {
                CJsonWriter j;
                j.BeginObject()
                    .Field("time", static_cast<std::int64_t>(mEnv.clock.WallTime()))
                    .Field("answering", false)
                    .EndObject();
                Out(j.Text() + "\n");
            } else {
                Out(s.ServerName() + " " + s.App().Text(kMiscNotAnswering) + "\n");
            }
            std::fflush(mEnv.out);
            // Forgets the last display, so the first reply after an outage is shown even if
            // nothing has changed since.
            last.clear();
        }
        // A new reply and a new list in the same pass lead to one display, not two. Both counts
        // are taken over before it.
        if (s.StatusReplies() != replies || s.JobLists() != lists) {
            replies = s.StatusReplies();
            lists = s.JobLists();
            show();
        }
        // The condition is never met, so the watch ends only when the loop is interrupted. That is
        // the normal way out, hence kExitDone below and not the interrupt status.
        return false;
    });
    // Interrupted: the watch is over.
    return kExitDone;
}

} // namespace

// Gives the name of the code with its number in brackets. A code without a name becomes "result"
// and the number, so the text is never empty and the number is not lost.
std::string ResultCodeName(std::uint16_t code)
{
    std::string name;
    switch (code) {
    case khbReadSessionAllOK:
        name = "khbReadSessionAllOK";
        break;
    case khbReadSessionTimeOut:
        name = "khbReadSessionTimeOut";
        break;
    case khbReadSessionConnectFailed:
        name = "khbReadSessionConnectFailed";
        break;
    case khbReadSessionRefused:
        name = "khbReadSessionRefused";
        break;
    case khbReadSessionTooLarge:
        name = "khbReadSessionTooLarge";
        break;
    case khbReadSessionLinkBroken:
        name = "khbReadSessionLinkBroken";
        break;
    case khbReadSessionQueueFull:
        name = "khbReadSessionQueueFull";
        break;
    case khbReadSessionAbandoned:
        name = "khbReadSessionAbandoned";
        break;
    default:
        name = "result";
    }
    return name + " (" + std::to_string(code) + ")";
}

// The entry point for the rest of the program. The request and the environment are used by
// reference for the length of the call, and the exit status is returned, not acted on.
int RunProgram(const CliRequest& request, ProgramEnv& env)
{
    CProgram program(request, env);
    return program.Run();
}

} // namespace kestrel::cli
