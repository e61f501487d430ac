// The application object: owns every long-lived piece of the console (the
// message catalog, the diagnostic log, the server link with its flags, busy
// count and transfer registries), starts the program in its fixed order and
// then drives the whole system from the main frame's 5 ms timer through
// Tick(). Windows and dialogs are reached only through IShell, the registry
// and profile only through IAppSettings, so this class is free of Qt.
#pragma once

#include "admin/Rights.h"
#include "base/Clock.h"
#include "base/DiagnosticLog.h"
#include "base/MessageCatalog.h"
#include "app/Shell.h"
#include "link/LinkContext.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kestrel {

struct CatalogEntry;
class CFetchTransfer;
class CSendTransfer;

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

// The accounting export settings: one include flag per column of the
// server's accounting file, the record delimiter (0 CR LF, 1 CR, 2 LF), the
// field delimiter (0 tab, 1 comma, 2 period) and the file type (0 text,
// 1 database, 2 spreadsheet). Kept for one program run only.
struct AccountingSettings
{
    static constexpr std::size_t kColumns = 23;
    // Off by default: Job-State, Queue, JobID, Creation-Date and Job-Error.
    static constexpr std::array<std::int32_t, kColumns> kDefaultInclude = {0, 0, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1,
                                                                           1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

    std::array<std::int32_t, kColumns> include = kDefaultInclude;
    std::int32_t recordDelimiter = 0;
    std::int32_t fieldDelimiter = 0;
    std::int32_t fileType = 0;
};

// Main sheet page indexes.
inline constexpr int kPageCopierStatus = 0;
inline constexpr int kPageJobList = 1;

// The once-a-second step runs when at least this much time has passed since
// the last one (or the tick count went backwards).
inline constexpr std::uint32_t kRefreshIntervalMs = 1000;

// The start-up message when strings.txt cannot be loaded (the catalog cannot
// supply it, so it is the program's own text).
inline constexpr std::string_view kCatalogMissingText = "Error: Unable to load the message text.";

class CViewerApp
{
public:
    // Queries the OS version (OsVersionKnown() tells whether that worked;
    // the program ends with status 1 when it did not) and sets the access
    // level, the accounting settings and the beep switch to their defaults.
    CViewerApp(const Clock& clock, IAppSettings& settings, IShell& shell);
    ~CViewerApp();
    CViewerApp(const CViewerApp&) = delete;
    CViewerApp& operator=(const CViewerApp&) = delete;

    // Runs start-up in its fixed order; false when the program must end now
    // (catalog not loaded, or the main frame could not be created).
    [[nodiscard]] bool StartUp();
    // Abandons every session and frees the catalog; returns 1.
    int ShutDown();
    // One step of the whole system; returns at once when a tick is already
    // running (a modal dialog opened inside a tick lets timer events through).
    void Tick();
    // The idle call: drives the tick when the timer could not be started.
    // Returns 0: no more idle calls until the next burst of events.
    int Idle(int count);

    // Link state.
    [[nodiscard]] bool IsConnected() const { return mLink.connected; }
    void SetConnected(bool connected) { mLink.connected = connected; }
    [[nodiscard]] bool ServerAnswering() const { return mLink.serverAnswering; }

    // The administration busy count: raise (true when it is now above 1),
    // lower to not below 0 (returns the new value), test (above 0).
    bool RaiseBusy() { return mLink.RaiseBusy(); }
    std::int32_t LowerBusy() { return mLink.LowerBusy(); }
    [[nodiscard]] bool IsBusy() const { return mLink.IsBusy(); }
    [[nodiscard]] std::int32_t BusyCount() const { return mLink.BusyCount(); }

    // The registries of live transfers.
    void RegisterFetch(CFetchTransfer* t) { mLink.RegisterFetch(t); }
    void UnregisterFetch(CFetchTransfer* t) { mLink.UnregisterFetch(t); }
    void RegisterSend(CSendTransfer* t) { mLink.RegisterSend(t); }
    void UnregisterSend(CSendTransfer* t) { mLink.UnregisterSend(t); }

    // The main sheet's active page; none while the frame, view or sheet is
    // missing.
    [[nodiscard]] std::optional<int> ActiveSheetPage() const { return mShell.ActiveSheetPage(); }

    // The main frame's title by the frame step's rule: server display name,
    // the port name when it differs, the access level's label, and while the
    // server does not answer [Miscellaneous] 31 (after [Miscellaneous] 1 when
    // nothing else is there).
    [[nodiscard]] std::string FrameTitle();
    // The access level's label for the title ([UserRights] 2 or 0, else empty).
    [[nodiscard]] std::string AccessLevelLabel() const;

    // A catalog text, the empty text when absent.
    [[nodiscard]] std::string Text(int section, int entry) const;
    [[nodiscard]] std::string Text(const CatalogEntry& entry) const;
    [[nodiscard]] const CMessageCatalog& Catalog() const { return *mCatalog; }

    CLinkContext& Link() { return mLink; }
    const CLinkContext& Link() const { return mLink; }
    DiagnosticLog& Log() { return mLog; }
    const Clock& GetClock() const { return mClock; }
    IAppSettings& Settings() { return mSettings; }
    IShell& Shell() { return mShell; }

    [[nodiscard]] bool OsVersionKnown() const { return mOsVersion.has_value(); }
    [[nodiscard]] OsVersion GetOsVersion() const { return mOsVersion.value_or(OsVersion{}); }
    // uname(2) read as an OsVersion; none when the call fails.
    [[nodiscard]] static std::optional<OsVersion> QueryOsVersion();
    // The leading numbers of a kernel release text ("6.1.0-13-amd64").
    [[nodiscard]] static OsVersion ParseRelease(std::string_view release);

    // The server remembered in the profile, as read at start-up.
    [[nodiscard]] const LastChosenServer& LastChosen() const { return mLastChosen; }

    // Program-wide texts copied from the catalog once at start-up.
    [[nodiscard]] const std::string& MediaFileName() const { return mMediaFileName; }       // [Misc] 20
    [[nodiscard]] const std::string& ConfigPathFormat() const { return mConfigPathFormat; } // [Misc] 21
    [[nodiscard]] const std::string& MediaPathFormat() const { return mMediaPathFormat; }   // [Misc] 22
    [[nodiscard]] const std::string& PrinterDriverName() const { return mPrinterDriver; }   // [Misc] 23

    [[nodiscard]] bool TickGate() const { return tickGate; }
    [[nodiscard]] bool TimerFailed() const { return timerFailed; }
    [[nodiscard]] std::uint32_t LastRefreshTick() const { return lastRefreshTick; }
    [[nodiscard]] std::uint32_t NowTick() const { return nowTick; }

    // Access level: 0 Administrator, 100 Operator, -1 ordinary user.
    std::int32_t accessLevel = kAccessUser;
    // The accounting export settings in force.
    AccountingSettings accounting;
    // Beep when the copier is in an error state (0 or 1).
    std::int32_t beepOnError = 0;

private:
    void ReadMachinePorts();
    void ReconnectLastServer();

    const Clock& mClock;
    IAppSettings& mSettings;
    IShell& mShell;
    DiagnosticLog mLog;
    CLinkContext mLink;
    std::unique_ptr<CMessageCatalog> mCatalog;
    std::optional<OsVersion> mOsVersion;
    LastChosenServer mLastChosen;
    std::string mMediaFileName;
    std::string mConfigPathFormat;
    std::string mMediaPathFormat;
    std::string mPrinterDriver;

    std::uint32_t lastRefreshTick = 0;
    std::uint32_t nowTick = 0;
    // True while no tick is running; false during start-up (and after
    // shut-down), so no tick runs before the program is ready.
    bool tickGate = false;
    bool timerFailed = false;
};

} // namespace kestrel
