// One server as `kestrel` talks to it: a whole application object of the
// console (catalog, link, session queue, polls, administration engine,
// copier status record, job table, job list page) with windowless ports,
// connected to one server and stepped by the program's loop. The command
// reads what the console would show from it and asks it to act as the
// console's pages and commands do; nothing here talks to the server in a
// way of its own.
//
// What a command waits for, in the order the console gets it:
//  - the configuration load that connecting starts (rights and passwords);
//  - then, when a level was asked for, the logon against those passwords;
//  - the first status exchange: answered, or given up after the poll's ten
//    once-a-second steps, which makes the server silent;
//  - the job list the job list poll fetches after an answered status.
#pragma once

#include "app/ViewerApp.h"
#include "cli/CliArgs.h"
#include "cli/CliControls.h"
#include "cli/CliPrompts.h"
#include "cli/CliSettings.h"
#include "cli/CliShell.h"
#include "views/SheetPage.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kestrel::cli {

// Which server a session connects to.
struct SessionTarget
{
    enum class Kind
    {
        kRemembered, // the profile's LastChosenOV, as the console's start-up reconnects
        kHost,       // --server HOST
        kPrinter,    // --printer NAME: a printer the chooser lists
        kEntry       // a chooser entry by name and port (status --all)
    };
    Kind kind = Kind::kRemembered;
    std::string host; // kHost
    std::string name; // kPrinter, kEntry
    std::string port; // kEntry
};

// How connecting came out.
enum class ConnectOutcome
{
    kConnected,
    kNoServerGiven, // nothing on the command line and no remembered server
    kNoSuchPrinter, // --printer names no printer the chooser lists
    kUnknownHost,   // the name lookup failed ([ErrorMessages] 7)
    kNoConnection,  // the sockets could not be opened ([AppMessages] 5)
    kNoCatalog      // start-up could not load strings.txt
};

// Where the first status exchange stands.
enum class StatusOutcome
{
    kPending,
    kAnswering,
    kSilent,    // the exchange was given up: no reply within ten steps
    kUnreadable // a reply came that the status record could not read ([ErrorMessages] 5)
};

// What a session needs from the process.
struct SessionPorts
{
    const Clock& clock;
    IAppSettings& settings;
    IPrinterList& printers;
    LocaleDateTimeInfo locale;
    std::optional<std::uint16_t> streamPort;
    std::optional<std::uint16_t> statusPort;
};

class CCliSession
{
public:
    explicit CCliSession(const SessionPorts& ports);
    ~CCliSession();
    CCliSession(const CCliSession&) = delete;
    CCliSession& operator=(const CCliSession&) = delete;

    // Starts the application object in the console's order and connects.
    [[nodiscard]] ConnectOutcome Open(const SessionTarget& target);
    // Starts the application object without connecting (to list servers).
    [[nodiscard]] bool StartOnly();

    // One tick of the console (the program's loop calls it every 5 ms).
    void Tick();

    // The configuration load has ended (loaded or not).
    [[nodiscard]] bool ConfigurationSettled() const;
    [[nodiscard]] bool ConfigurationLoaded() const { return mApp->Admin().ConfigurationLoaded(); }

    // The logon's OK rule: the level's password from the loaded table,
    // compared exactly. None when logged on; else the reason.
    [[nodiscard]] std::optional<std::string> LogOn(LogonLevel level, std::string& password);

    [[nodiscard]] StatusOutcome FirstStatus() const { return mFirstStatus; }
    // Status replies parsed, and exchanges that ended without one, since connecting.
    [[nodiscard]] std::uint64_t StatusReplies() const { return mStatusReplies; }
    [[nodiscard]] std::uint64_t StatusFailures() const { return mStatusFailures; }
    // Job lists parsed into the job table since connecting.
    [[nodiscard]] std::uint64_t JobLists() const { return mJobLists; }

    CViewerApp& App() { return *mApp; }
    const CViewerApp& App() const { return *mApp; }
    CCliPrompts& GetPrompts() { return mPrompts; }
    // The job list page's windowless controls and report list (bound to the
    // page once started).
    CCliControls& JobListControls() { return mJobControls; }
    CCliReportList& JobListRows() { return mJobRows; }
    // The server's display name and port name, as the console's title has them.
    [[nodiscard]] const std::string& ServerName() const { return mApp->Link().Pump().ServerName(); }
    [[nodiscard]] const std::string& ServerPort() const { return mApp->Link().Pump().ServerPort(); }
    // The last message the console would have shown.
    [[nodiscard]] std::string LastMessage() const { return mPrompts.LastMessage(); }

    // The port name of a server given by host: the server's own share name.
    [[nodiscard]] static std::string HostPortName(std::string_view host);

private:
    // The job list page as the application has it, with a count of the
    // job lists it is told of (the console tells the active page).
    class CountingPage final : public ISheetPage
    {
    public:
        CountingPage(ISheetPage& inner, std::uint64_t& count) : mInner(inner), mCount(count) {}
        void OnSetActive() override { mInner.OnSetActive(); }
        [[nodiscard]] bool OnKillActive() override { return mInner.OnKillActive(); }
        void OnceASecond(bool minimised) override { mInner.OnceASecond(minimised); }
        void FrameStep() override { mInner.FrameStep(); }
        void JobTableChanged() override
        {
            ++mCount;
            mInner.JobTableChanged();
        }

    private:
        ISheetPage& mInner;
        std::uint64_t& mCount;
    };

    [[nodiscard]] bool StartApp(bool hideRemembered);
    [[nodiscard]] ConnectOutcome ConnectFailure() const;

    SessionPorts mPorts;
    CCliSettings mSettings;
    CCliPrompts mPrompts;
    CCliShell mShell;
    CCliDialogRunner mDialogs;
    CCliControls mJobControls;
    CCliReportList mJobRows;
    std::unique_ptr<CViewerApp> mApp;
    std::unique_ptr<CountingPage> mCountingPage;
    bool mStarted = false;

    bool mStatusWasOutstanding = false;
    StatusOutcome mFirstStatus = StatusOutcome::kPending;
    std::uint64_t mStatusReplies = 0;
    std::uint64_t mStatusFailures = 0;
    std::uint64_t mJobLists = 0;
};

} // namespace kestrel::cli
