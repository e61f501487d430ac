// The application object: start-up order, the tick and its gate, shut-down.
#include "app/ViewerApp.h"

#include "base/CatalogEntries.h"

#include <charconv>
#include <string_view>
#include <sys/utsname.h>

namespace kestrel {

namespace {

// The key under which ViewerPath is read, before the catalog names the root.
constexpr std::string_view kBuiltInRegistryRoot = "SOFTWARE\\Quillon\\Kestrel Viewer v1.0\\";

// Profile sections and values.
constexpr std::string_view kSectionLastChosen = "LastChosenOV";
constexpr std::string_view kSectionConfiguration = "Configuration";

// A port number from machine.ini: 1 to 65535, decimal, blanks trimmed by the
// store; anything else is ignored.
std::optional<std::uint16_t> ParsePort(const std::optional<std::string>& text)
{
    if (!text || text->empty())
        return std::nullopt;
    unsigned value = 0;
    const char* first = text->data();
    const char* last = first + text->size();
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last || value == 0 || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// Restores the tick gate however a tick ends.
class GateGuard
{
public:
    explicit GateGuard(bool& gate) : mGate(gate) { mGate = false; }
    ~GateGuard() { mGate = true; }
    GateGuard(const GateGuard&) = delete;
    GateGuard& operator=(const GateGuard&) = delete;

private:
    bool& mGate;
};

} // namespace

CViewerApp::CViewerApp(const Clock& clock, IAppSettings& settings, IShell& shell)
    : mClock(clock), mSettings(settings), mShell(shell), mLog(clock), mLink(clock, mLog),
      mCatalog(std::make_unique<CMessageCatalog>()), mOsVersion(QueryOsVersion())
{
    mLink.serverAnswering = false;
    accessLevel = kAccessUser;
    accounting = AccountingSettings{};
    beepOnError = 0;
}

CViewerApp::~CViewerApp()
{
    // The link must not keep a pointer to a catalog that is going away.
    mLink.SetCatalog(nullptr);
}

OsVersion CViewerApp::ParseRelease(std::string_view release)
{
    OsVersion v;
    v.platform = kPlatformPosix;
    std::int32_t* fields[] = {&v.major, &v.minor, &v.build};
    const char* p = release.data();
    const char* end = p + release.size();
    for (std::int32_t* field : fields) {
        const auto [next, ec] = std::from_chars(p, end, *field);
        if (ec != std::errc())
            break;
        p = next;
        if (p == end || *p != '.')
            break;
        ++p;
    }
    return v;
}

std::optional<OsVersion> CViewerApp::QueryOsVersion()
{
    utsname u{};
    if (uname(&u) != 0)
        return std::nullopt;
    return ParseRelease(u.release);
}

std::string CViewerApp::Text(int section, int entry) const
{
    return CatalogText(*mCatalog, section, entry);
}

std::string CViewerApp::Text(const CatalogEntry& entry) const
{
    return CatalogText(*mCatalog, entry.section, entry.entry);
}

bool CViewerApp::StartUp()
{
    mShell.SetWaitCursor(true);
    tickGate = false;

    // The catalog is found through ViewerPath under the built-in root.
    mSettings.SetRegistryRoot(kBuiltInRegistryRoot);
    mCatalog = std::make_unique<CMessageCatalog>();
    if (!mSettings.LoadCatalog(*mCatalog)) {
        // The wait cursor goes before the message, so the user is not shown
        // a busy program that is only waiting for OK.
        mShell.SetWaitCursor(false);
        mShell.ShowMessage(kCatalogMissingText);
        return false;
    }
    mLink.SetCatalog(mCatalog.get());

    // A root too long for its 63 characters is refused by the store, and the
    // built-in one stays in use.
    mSettings.SetRegistryRoot(Text(kMiscRegistryRoot));

    mShell.CreateProgressWindow();
    mShell.ShowProgressLine(Text(kAppMsgProgressStart));

    mMediaFileName = Text(kMiscMediaFileName);
    mConfigPathFormat = Text(kMiscConfigPathFormat);
    mMediaPathFormat = Text(kMiscMediaPathFormat);
    mPrinterDriver = Text(kMiscDriverName);

    // POSIX sockets need no start-up of their own.
    mLink.Pump().ResetLink();
    ReadMachinePorts();
    mShell.ShowProgressLine(Text(kAppMsgProgressNetwork));

    lastRefreshTick = mClock.TickCount();

    mLink.Queue().ResetQueues();

    mLink.connected = false;
    mLink.statusExchangeBusy = false;
    mLink.statusReplyArrived = false;
    mLink.jobListReplyArrived = false;
    mLink.jobListFetchBusy = false;
    mLink.ClearBusy();
    mLink.statusTimeouts = 0;

    mShell.ShowProgressLine(Text(kAppMsgProgressObjects));

    if (!mShell.CreateFrame()) {
        mShell.DestroyProgressWindow();
        mShell.SetWaitCursor(false);
        return false;
    }
    mShell.ShowProgressLine(Text(kAppMsgProgressReconnect));

    ReconnectLastServer();

    timerFailed = false;
    if (!mShell.StartTimer()) {
        mShell.ShowMessage(Text(kAppMsgTimerFailed));
        timerFailed = true;
    }

    tickGate = true;
    mShell.SetWaitCursor(false);
    mShell.DestroyProgressWindow();
    return true;
}

void CViewerApp::ReadMachinePorts()
{
    const std::optional<std::uint16_t> stream = ParsePort(mSettings.MachineValue("StreamPort"));
    const std::optional<std::uint16_t> status = ParsePort(mSettings.MachineValue("StatusPort"));
    if (stream || status) {
        CSocketPump& pump = mLink.Pump();
        pump.SetPorts(stream.value_or(pump.StreamPort()), status.value_or(pump.StatusPort()));
    }
}

void CViewerApp::ReconnectLastServer()
{
    mSettings.SetProfileKey(Text(kMiscProfileKey));
    mLastChosen.name = mSettings.ProfileText(kSectionLastChosen, "name");
    mLastChosen.port = mSettings.ProfileText(kSectionLastChosen, "port");
    mLastChosen.driver = mSettings.ProfileText(kSectionLastChosen, "driver");
    beepOnError = mSettings.ProfileInt(kSectionConfiguration, "beep") != 0 ? 1 : 0;
    mShell.ReconnectLastServer(mLastChosen);
}

int CViewerApp::ShutDown()
{
    // No tick may run over what is torn down here.
    tickGate = false;
    mLink.Queue().Session_Delete_All();
    mLink.SetCatalog(nullptr);
    mCatalog = std::make_unique<CMessageCatalog>();
    return 1;
}

void CViewerApp::Tick()
{
    const bool minimised = mShell.IsFrameMinimised();
    if (!tickGate)
        return;
    GateGuard gate(tickGate);

    nowTick = mClock.TickCount();
    if (nowTick < lastRefreshTick || nowTick - lastRefreshTick >= kRefreshIntervalMs) {
        lastRefreshTick = nowTick;
        // Without a frame, view or sheet the rest of the step is skipped.
        if (const std::optional<int> page = mShell.ActiveSheetPage())
            mShell.OnceASecond(*page, minimised);
    }

    // No network work at all while the main frame is minimised.
    if (minimised)
        return;

    mShell.RunFrameStep();
    mLink.StepLink();
}

int CViewerApp::Idle(int /*count*/)
{
    // Qt has no idle work of its own to do here.
    if (timerFailed)
        Tick();
    return 0;
}

std::string CViewerApp::AccessLevelLabel() const
{
    if (accessLevel == kAccessAdministrator)
        return Text(kRightsAdministratorName);
    if (accessLevel == kAccessOperator)
        return Text(kRightsOperatorName);
    return {};
}

std::string CViewerApp::FrameTitle()
{
    CSocketPump& pump = mLink.Pump();
    std::string title = pump.ServerName();
    if (!title.empty() && !pump.ServerPort().empty() && pump.ServerPort() != title)
        title += "   " + pump.ServerPort();
    if (!title.empty())
        title += "          " + AccessLevelLabel();
    if (!mLink.serverAnswering) {
        if (title.empty())
            title = Text(kMiscTitle);
        title += "    " + Text(kMiscNotAnswering);
    }
    return title;
}

} // namespace kestrel
