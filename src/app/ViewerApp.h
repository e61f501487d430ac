// The application object: owns every long-lived piece of the console (the
// message catalog, the diagnostic log, the server link with its state, polls,
// busy count and transfer registries, the server chooser, the
// administration engine, the main sheet's pages), starts the program in its
// fixed order and then drives the whole system from the 5 ms timer through
// Tick(). Windows are reached only through IShell and IFrameView, the user
// only through Prompts, the registry and profile only through IAppSettings,
// the system's printers only through IPrinterList; so this class is free of
// Qt, and a test can run two consoles against one server.
#pragma once

#include "admin/AccountingSettings.h"
#include "admin/DateTimeFormats.h"
#include "admin/MediaLists.h"
#include "admin/Passwords.h"
#include "admin/Rights.h"
#include "base/Clock.h"
#include "base/DiagnosticLog.h"
#include "base/MessageCatalog.h"
#include "frame/AdminCommands.h"
#include "frame/AdminEngine.h"
#include "frame/FrameHost.h"
#include "frame/FrameView.h"
#include "frame/ServerChooser.h"
#include "link/LinkContext.h"
#include "tickets/ControlFileNamer.h"
#include "tickets/ReprintSheetOpener.h"
#include "tickets/TicketExchange.h"
#include "views/CopierStatus.h"
#include "views/JobListPage.h"
#include "views/JobLookup.h"
#include "views/JobTable.h"
#include "views/SheetPage.h"
#include "views/StatusPage.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kestrel {

struct CatalogEntry;
class CFetchTransfer;
class CSendTransfer;
class IAlert;
class IDialogLogic;
class IDialogRunner;
class IFileSaver;
class IPrinterList;
class IRawSpooler;
class Prompts;

// The operating system version as the system reports it. The form view
// tells old Windows NT versions apart by the platform and the major version;
// here the platform is kPlatformPosix and the numbers are those of the
// kernel release ("6.1.0-13-amd64" gives 6, 1 and 0).
inline constexpr std::int32_t kPlatformWin32s = 0;
inline constexpr std::int32_t kPlatformWindows = 1;
inline constexpr std::int32_t kPlatformWindowsNT = 2;
inline constexpr std::int32_t kPlatformPosix = 100;

struct OsVersion
{
    std::int32_t platform = kPlatformPosix;
    std::int32_t major = 0;
    std::int32_t minor = 0;
    std::int32_t build = 0;
};

// The once-a-second step runs when at least this much time has passed since
// the last one (or the tick count went backwards).
inline constexpr std::uint32_t kRefreshIntervalMs = 1000;

// The start-up message when strings.txt cannot be loaded (the catalog cannot
// supply it, so it is the program's own text).
inline constexpr std::string_view kCatalogMissingText = "Error: Unable to load the message text.";

// What the platform and the user interface give the application object.
struct AppPorts
{
    IAppSettings& settings;
    IShell& shell;
    Prompts& prompts;
    IPrinterList& printers;
    // Runs the console's modal dialogs (their logic is in core).
    IDialogRunner& dialogs;
    // The user's locale as the platform reads it: the console date and time
    // formats are built from it at start-up.
    LocaleDateTimeInfo locale = DefaultLocale();
    // The error beep and the desktop notification of the copier status
    // page; none: the console stays silent (a console without a desktop).
    IAlert* alert = nullptr;
    // Saves the files the user chooses (accounting export, error log); none:
    // every save is refused as a file that cannot be opened.
    IFileSaver* files = nullptr;
    // Raw print jobs for the download of files for printing; none: the
    // Download Files dialog is not available.
    IRawSpooler* spooler = nullptr;
    // The printers raw jobs can go to, offered when the download knows no
    // printer; none: the printers above.
    IPrinterList* spoolPrinters = nullptr;

    // The patterns of the C locale: the formats when nothing else is known.
    [[nodiscard]] static LocaleDateTimeInfo DefaultLocale();
};

class CViewerApp final : public IFrameHost,
                         private IChooserHost,
                         private IAdminHost,
                         private IAdminCommandHost,
                         private IJobListSink,
                         private IJobListHost,
                         private IStatusPageHost,
                         private IReprintSheet
{
public:
    // Queries the OS version (OsVersionKnown() tells whether that worked;
    // the program ends with status 1 when it did not) and sets the access
    // level, the accounting settings and the beep switch to their defaults.
    CViewerApp(const Clock& clock, const AppPorts& ports);
    ~CViewerApp() override;
    CViewerApp(const CViewerApp&) = delete;
    CViewerApp& operator=(const CViewerApp&) = delete;

    // Runs start-up in its fixed order; false when the program must end now
    // (catalog not loaded, or the main frame could not be created).
    [[nodiscard]] bool StartUp();
    // Abandons every session and frees the catalog; returns 1.
    int ShutDown();
    // One step of the whole system; returns at once when a tick is already
    // running (a modal dialog opened inside a tick lets timer events through).
    void Tick() override;
    // The idle call: drives the tick when the timer could not be started.
    // Returns 0: no more idle calls until the next burst of events.
    int Idle(int count);

    // Link state.
    [[nodiscard]] bool IsConnected() const override { return mLink.IsConnected(); }
    [[nodiscard]] bool ServerAnswering() const { return mLink.ServerAnswering(); }

    // The administration busy count: raise (true when it is now above 1),
    // lower to not below 0 (returns the new value), test (above 0).
    bool RaiseBusy() { return mLink.RaiseBusy(); }
    std::int32_t LowerBusy() { return mLink.LowerBusy(); }
    [[nodiscard]] bool IsBusy() const { return mLink.IsBusy(); }
    [[nodiscard]] std::int32_t BusyCount() const { return mLink.BusyCount(); }

    // The main sheet's active page; none while the frame, view or sheet is
    // missing.
    [[nodiscard]] std::optional<int> ActiveSheetPage() const;
    // The page object of a sheet index (0 or 1); the widgets bind to it.
    [[nodiscard]] ISheetPage& Page(int index) override;
    // Puts a page object in place of the empty one (the pages' own engines
    // plug in here).
    void SetPage(int index, ISheetPage* page);
    // The copier status page (made at start-up, once the catalog is there,
    // and put in the sheet unless a page was put there before).
    [[nodiscard]] CStatusPage* StatusPage() override { return mStatusPage.get(); }

    // The access level: 0 Administrator, 100 Operator, -1 ordinary user. A
    // change marks the job list for a fresh fetch.
    [[nodiscard]] std::int32_t AccessLevel() const override { return mAccessLevel; }
    void SetAccessLevel(std::int32_t level) override;
    // Whether the current access level holds a right.
    [[nodiscard]] bool HasRight(std::string_view name) const override;
    CRightsTable& Rights() { return mRights; }
    const CRightsTable& Rights() const { return mRights; }
    CPasswordTable& Passwords() { return mPasswords; }

    // The copier status record (created at start-up, once the catalog is
    // there) and the job table it asks for the ripping and printing jobs.
    [[nodiscard]] CCopierStatus* CopierStatus() { return mCopierStatus.get(); }
    [[nodiscard]] const CCopierStatus* CopierStatus() const override { return mCopierStatus.get(); }
    // The job table (created at start-up), as the job list poll fills it.
    [[nodiscard]] CJobTable* JobTable() { return mJobTable.get(); }
    [[nodiscard]] const CJobTable* JobTable() const override { return mJobTable.get(); }
    // Every control file the console stores takes its name from this one
    // namer, so no two share a name.
    CControlFileNamer& ControlFileNames() override { return mControlFileNames; }
    // The ticket exchange of the reprint sheet (one for the program).
    CTicketExchange& TicketExchange() { return mTicketExchange; }
    // What opens the Reprint Options sheet (the job list page's Reprint Job).
    CReprintSheetOpener& ReprintSheet() { return mReprintSheet; }
    // The calibration paper sizes and media types, read from the server's
    // media file after each fetch that brought one (empty before the first).
    [[nodiscard]] const CMediaLists& MediaLists() const { return mMediaLists; }
    // The Download Files dialog for one modal run; none while no spooler is
    // there. The opener registers it for the tick while it runs.
    [[nodiscard]] std::unique_ptr<IDialogLogic> MakeDownloadDialog();
    // The calibration wizard on a calibration mode (the Tintwise commands),
    // with the media lists and the copier's paper sources as they are now;
    // its commands go through the engine's PostScript send slot.
    [[nodiscard]] std::unique_ptr<IDialogLogic> MakeCalibrationWizard(int mode);
    // The sender's name of a download's job header: the "Name" value of
    // the key "<registry root>0" (empty when there is none).
    [[nodiscard]] std::string DownloadSenderName() const;
    // The console date and time formats, built at start-up.
    [[nodiscard]] const ConsoleDateTimeFormats& DateTimeFormats() const override { return mFormats; }
    // The name the per-job rights compare with a job's owner; nothing sets
    // it, so a job with an owner is always someone else's.
    [[nodiscard]] const std::string& ConsoleUserName() const { return mConsoleUser; }
    // Parses a job list as the poll does (also used by the actions that
    // clear the list).
    void ParseJobList(std::string_view data);
    // The job list page's logic (sheet index 1): its widget binds to it, the
    // copier status page marks Pause and Resume and steps the requests
    // through it (IJobActionRequests), the reprint sheet plugs in with
    // SetReprintSheet.
    [[nodiscard]] CJobListPage& JobListPage() override { return mJobListPage; }

    // The main frame's title by the frame step's rule: server display name,
    // the port name when it differs, the access level's label, and while the
    // server does not answer [Miscellaneous] 31 (after [Miscellaneous] 1 when
    // nothing else is there).
    [[nodiscard]] std::string FrameTitle() const;
    // The same rule on its inputs: appTitle is [Miscellaneous] 1,
    // notAnswering [Miscellaneous] 31.
    [[nodiscard]] static std::string BuildFrameTitle(std::string_view name, std::string_view port,
                                                     std::string_view levelLabel, bool answering,
                                                     std::string_view appTitle,
                                                     std::string_view notAnswering);
    // The access level's label for the title ([UserRights] 2 or 0, else empty).
    [[nodiscard]] std::string AccessLevelLabel() const;
    // The five status bar panes' texts.
    [[nodiscard]] std::string PaneText(int pane) const;

    // A catalog text, the empty text when absent.
    [[nodiscard]] std::string Text(int section, int entry) const;
    [[nodiscard]] std::string Text(const CatalogEntry& entry) const override;
    [[nodiscard]] const CMessageCatalog& Catalog() const override { return *mCatalog; }

    CLinkContext& Link() { return mLink; }
    const CLinkContext& Link() const { return mLink; }
    CServerChooser& Chooser() override { return mChooser; }
    void DisconnectServer() override { mLink.Pump().DisconnectServer(); }
    CAdminEngine& Admin() { return mAdmin; }
    const CAdminEngine& Admin() const { return mAdmin; }
    // The commands of the "&Administration" menu.
    CAdminCommands& AdminCommands() override { return mCommands; }
    const CAdminCommands& AdminCommands() const { return mCommands; }
    DiagnosticLog& Log() { return mLog; }
    const Clock& GetClock() const { return mClock; }
    IAppSettings& Settings() { return mPorts.settings; }
    Prompts& GetPrompts() { return mPorts.prompts; }
    IDialogRunner& Dialogs() { return mPorts.dialogs; }

    [[nodiscard]] bool OsVersionKnown() const { return mOsVersion.has_value(); }
    [[nodiscard]] OsVersion GetOsVersion() const { return mOsVersion.value_or(OsVersion{}); }
    // uname(2) read as an OsVersion; none when the call fails.
    [[nodiscard]] static std::optional<OsVersion> QueryOsVersion();
    // The leading numbers of a kernel release text ("6.1.0-13-amd64").
    [[nodiscard]] static OsVersion ParseRelease(std::string_view release);

    // Program-wide texts copied from the catalog once at start-up.
    [[nodiscard]] const std::string& MediaFileName() const { return mMediaFileName; }       // [Misc] 20
    [[nodiscard]] const std::string& ConfigPathFormat() const { return mConfigPathFormat; } // [Misc] 21
    [[nodiscard]] const std::string& MediaPathFormat() const { return mMediaPathFormat; }   // [Misc] 22
    [[nodiscard]] const std::string& PrinterDriverName() const override
    {
        return mPrinterDriver;
    } // [Misc] 23
    // [Miscellaneous] 21 formatted with "cfg".
    [[nodiscard]] const std::string& ConfigurationPath() const { return mAdmin.ConfigurationPath(); }

    [[nodiscard]] bool TickGate() const { return tickGate; }
    [[nodiscard]] bool TimerFailed() const { return timerFailed; }
    [[nodiscard]] std::uint32_t LastRefreshTick() const { return lastRefreshTick; }
    [[nodiscard]] std::uint32_t NowTick() const { return nowTick; }
    [[nodiscard]] IFrameView* Frame() const { return mFrame; }

    // The accounting export settings in force.
    AccountingSettings accounting;
    // Beep when the copier is in an error state (0 or 1).
    std::int32_t beepOnError = 0;
    // The calibration mode holder: the calibration wizard's mode.
    std::int32_t calibrationMode = 0;

private:
    // IChooserHost
    void ResetRightsToDefaults() override;
    [[nodiscard]] bool ActivePageMayLeave() override;
    void RefreshActivePage() override;
    void ResetServerRecords() override;
    void StartConfigurationLoad() override;
    // IAdminHost
    void ConfigurationArrived(int option, std::string_view text) override;
    void ConfigurationFetchFailed(int option) override;
    void ConfigurationSendFailed(std::uint16_t result) override;
    void SaveAccounting(std::string_view downloaded) override;
    [[nodiscard]] std::string MakeControlFileName() override;
    [[nodiscard]] std::uint32_t CopierType() const override;
    // IStatusPageHost
    [[nodiscard]] bool BeepOnError() const override { return beepOnError != 0; }
    [[nodiscard]] IAlert* Alert() override { return mPorts.alert; }
    // IAdminCommandHost
    [[nodiscard]] const CMessageCatalog& CommandCatalog() const override { return *mCatalog; }
    [[nodiscard]] std::int32_t CurrentAccessLevel() const override { return mAccessLevel; }
    void ChangeAccessLevel(std::int32_t level) override { SetAccessLevel(level); }
    CRightsTable& RightsTable() override { return mRights; }
    CPasswordTable& PasswordTable() override { return mPasswords; }
    AccountingSettings& AccountingSetup() override { return accounting; }
    [[nodiscard]] const ConsoleDateTimeFormats& ConsoleFormats() const override { return mFormats; }
    [[nodiscard]] std::int32_t BeepSwitch() const override { return beepOnError; }
    void SetBeepSwitch(std::int32_t on) override { beepOnError = on; }
    void SetCalibrationMode(std::int32_t mode) override { calibrationMode = mode; }
    // CopierPauseBits: the job list page asks the same (IJobListHost).
    void ClearJobList() override;
    [[nodiscard]] IFileSaver* FileSaver() override { return mPorts.files; }
    // IJobListSink
    void JobListArrived(const unsigned char* data, std::uint32_t length, int activePage) override;
    // IJobListHost
    [[nodiscard]] std::uint32_t CopierPauseBits() const override;
    [[nodiscard]] std::string ServerIdentity() const override;
    // IReprintSheet: the job list page's Reprint Job opens the Reprint
    // Options sheet for the job of a slot, with the configuration text
    // fetched at connect, and hands it the tick while it runs.
    void RunReprintSheet(std::size_t slot, std::uint32_t jobNumber) override;
    void StepReprintSheet() override { mReprintSheet.Step(); }

    void ReadMachinePorts();
    void FrameStep(std::optional<int> page);
    void UpdateTitle();
    void UpdatePanes();

    // What the polls see of the copier status record.
    class StatusRecordPort final : public IStatusRecord
    {
    public:
        explicit StatusRecordPort(CViewerApp& app) : mApp(app) {}
        [[nodiscard]] bool Parse(const unsigned char* data, std::uint32_t length) override;
        [[nodiscard]] std::uint32_t JobListGeneration() const override;
        [[nodiscard]] std::int32_t FetchedJobListGeneration() const override;
        void SetFetchedJobListGeneration(std::int32_t generation) override;

    private:
        CViewerApp& mApp;
    };
    // A job table that holds no job, until the real one is set.
    class NoJobs final : public IJobLookup
    {
    public:
        [[nodiscard]] std::optional<RippingJobInfo> FindRippingJob(std::uint32_t) const override
        {
            return {};
        }
        [[nodiscard]] std::optional<PrintingJobInfo> FindPrintingJob() const override { return {}; }
    };

    const Clock& mClock;
    AppPorts mPorts;
    DiagnosticLog mLog;
    CLinkContext mLink;
    std::unique_ptr<CMessageCatalog> mCatalog;
    CAdminEngine mAdmin;
    CAdminCommands mCommands;
    CServerChooser mChooser;
    CControlFileNamer mControlFileNames;
    CTicketExchange mTicketExchange{mLink.Queue(), mControlFileNames};
    CReprintSheetOpener mReprintSheet{mLink, mTicketExchange, mPorts.dialogs, mPorts.prompts};
    std::optional<OsVersion> mOsVersion;
    std::int32_t mAccessLevel = kAccessUser;
    CRightsTable mRights;
    CPasswordTable mPasswords;
    std::unique_ptr<CCopierStatus> mCopierStatus;
    StatusRecordPort mStatusPort{*this};
    NoJobs mNoJobs;
    std::unique_ptr<CJobTable> mJobTable;
    ConsoleDateTimeFormats mFormats;
    CMediaLists mMediaLists;
    std::uint64_t mMediaRevision = 0; // the engine's media revision last read
    std::string mConsoleUser;
    // Counts the status replies parsed, so the panes are rebuilt only after one.
    std::uint64_t mStatusRevision = 0;
    std::uint64_t mPanesRevision = ~std::uint64_t{0};
    std::string mMediaFileName;
    std::string mConfigPathFormat;
    std::string mMediaPathFormat;
    std::string mPrinterDriver;

    // The main sheet's pages; an empty page until the page engines plug in.
    ISheetPage mEmptyPage;
    std::array<ISheetPage*, kSheetPages> mPages{&mEmptyPage, &mEmptyPage};
    // After the link, so its stores and fetch go before the queue does.
    CJobListPage mJobListPage{mLink, mPorts.prompts, *this};
    std::unique_ptr<CStatusPage> mStatusPage;
    IFrameView* mFrame = nullptr;

    // What the title and panes were last built from, so that they are
    // rebuilt only when something they show has changed.
    struct TitleInputs
    {
        std::uint64_t names = 0; // the server names' revision
        std::int32_t level = 0;
        bool answering = false;
        bool operator==(const TitleInputs&) const = default;
    };
    std::optional<TitleInputs> mShownTitle;

    std::uint32_t lastRefreshTick = 0;
    std::uint32_t nowTick = 0;
    // True while no tick is running; false during start-up (and after
    // shut-down), so no tick runs before the program is ready.
    bool tickGate = false;
    bool timerFailed = false;
};

} // namespace kestrel
