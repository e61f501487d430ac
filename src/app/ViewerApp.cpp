// The application object: start-up order, the tick and its gate, shut-down.
#include "app/ViewerApp.h"

#include "admin/CalibrationDialog.h"
#include "admin/DownloadDialog.h"
#include "base/CatalogEntries.h"
#include "base/CheckedFormat.h"
#include "base/Prompts.h"

#include <charconv>
#include <string_view>
#include <sys/utsname.h>

namespace kestrel {

namespace {

// The key under which ViewerPath is read, before the catalog names the root.
constexpr std::string_view kBuiltInRegistryRoot = "SOFTWARE\\Quillon\\Kestrel Viewer v1.0\\";

// A port number from machine.ini: 1 to 65535, decimal, blanks trimmed by the
// store; anything else is ignored.
std::optional<std::uint16_t> ParsePort(const std::optional<std::string>& text)
{
    // A missing value and an empty one are treated alike: no port was given.
    if (!text || text->empty())
        return std::nullopt;
    unsigned value = 0;
    const char* first = text->data();
    const char* last = first + text->size();
    const auto [end, ec] = std::from_chars(first, last, value);
    // The whole text must be one number in range. "9100" passes; "9100x" stops before the end,
    // "70000" is above 65535, "+80" does not start with a digit, and a number too large for
    // unsigned sets ec.
    if (ec != std::errc() || end != last || value == 0 || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// Restores the tick gate however a tick ends.
class GateGuard
{
public:
    explicit GateGuard(bool& gate) : mGate(gate) { mGate = false; }
    // The gate is set to true, not to its earlier value, so a guard may only be made where the
    // gate was found open, as Tick checks first.
    ~GateGuard() { mGate = true; }
    GateGuard(const GateGuard&) = delete;
    GateGuard& operator=(const GateGuard&) = delete;

private:
    bool& mGate;
};

// The copier's paper sources for the calibration wizard: the status
// record's tray table with the trays' and papers' names.
std::vector<PaperSource> PaperSourcesOf(const CCopierStatus& status)
{
    std::vector<PaperSource> sources;
    // The tray count comes from the status record, so it is also capped at kMaxTrays before it
    // serves as an index.
    for (std::size_t i = 0; i < status.trayCount() && i < kMaxTrays; ++i)
        sources.push_back({status.trayCode(i), status.trayPaper(i), status.trayLoaded(i) != 0,
                           status.TrayName(status.trayCode(i)), status.PaperName(status.trayPaper(i))});
    return sources;
}

} // namespace

LocaleDateTimeInfo AppPorts::DefaultLocale()
{
    return EnglishUsLocale();
}

// The catalog starts as an empty object rather than a null pointer, because Text() dereferences it
// without a check, even before StartUp has loaded anything.
CViewerApp::CViewerApp(const Clock& clock, const AppPorts& ports)
    : mClock(clock), mPorts(ports), mLog(clock), mLink(clock, mLog),
      mCatalog(std::make_unique<CMessageCatalog>()), mAdmin(mLink, ports.prompts, *this),
      mCommands(mLink, mAdmin, ports.prompts, ports.dialogs, ports.settings, clock, *this),
      mChooser(mLink, ports.settings, ports.printers, ports.prompts, *this), mOsVersion(QueryOsVersion())
{
    mLink.SetPrompts(&ports.prompts);
    // The job list page is a member and can be put in at once; the status page needs a loaded
    // catalog, so StartUp makes it.
    SetPage(kPageJobList, &mJobListPage);
    mJobListPage.SetReprintSheet(this);
    mAccessLevel = kAccessUser;
    accounting = AccountingSettings{};
    beepOnError = 0;
    // The dialogs are built when a command asks for them, so they get the catalog, formats and
    // status record of that moment.
    mCommands.SetDialogHooks(
        {[this] { return MakeDownloadDialog(); }, [this](int mode) { return MakeCalibrationWizard(mode); }});
}

CViewerApp::~CViewerApp()
{
    // The link must not keep a pointer to a catalog that is going away.
    mLink.SetCatalog(nullptr);
}

// Reads up to three numbers separated by dots and stops at the first thing that does not fit.
// "5.15.0-91-generic" gives 5, 15 and 0; "6.1" gives 6 and 1 and leaves build at its initial
// value.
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
    return kestrel::CatalogText(*mCatalog, section, entry);
}

std::string CViewerApp::Text(const CatalogEntry& entry) const
{
    return kestrel::CatalogText(*mCatalog, entry);
}

// Brings the application up in a fixed order: catalog, registry root, texts and ports, link state,
// records and pages, frame, reconnect, timer. It returns false when the catalog does not load or
// the frame is not created, and in both cases the tick gate stays shut.
bool CViewerApp::StartUp()
{
    Prompts& prompts = mPorts.prompts;
    IAppSettings& settings = mPorts.settings;
    IShell& shell = mPorts.shell;
    prompts.SetWaitCursor(true);
    // A modal message below runs its own event loop, so a tick could arrive half way through; with
    // the gate shut it returns without touching records that do not exist yet.
    tickGate = false;

    // The catalog is found through ViewerPath under the built-in root.
    settings.SetRegistryRoot(kBuiltInRegistryRoot);
    mCatalog = std::make_unique<CMessageCatalog>();
    if (!settings.LoadCatalog(*mCatalog)) {
        // The wait cursor goes before the message, so the user is not shown
        // a busy program that is only waiting for OK.
        prompts.SetWaitCursor(false);
        prompts.ShowMessage(kCatalogMissingText);
        return false;
    }
    // The link holds a plain pointer into mCatalog, so it has to be cleared before that object is
    // replaced or destroyed, as ShutDown and the destructor do.
    mLink.SetCatalog(mCatalog.get());

    // A root too long for its 63 characters is refused by the store, and the
    // built-in one stays in use.
    settings.SetRegistryRoot(Text(kMiscRegistryRoot));

    // The progress window can only come after the catalog, which supplies its lines.
    shell.CreateProgressWindow();
    shell.ShowProgressLine(Text(kAppMsgProgressStart));
    calibrationMode = 0;

    mFormats = BuildDateTimeFormats(mPorts.locale);
    mMediaFileName = Text(kMiscMediaFileName);
    mConfigPathFormat = Text(kMiscConfigPathFormat);
    mMediaPathFormat = Text(kMiscMediaPathFormat);
    mPrinterDriver = Text(kMiscDriverName);
    mAdmin.SetConfigurationPath(FormatChecked(mConfigPathFormat, {"cfg"}));

    // POSIX sockets need no start-up of their own.
    mLink.Pump().ResetLink();
    // Must follow the second SetRegistryRoot, since machine values are read under the current
    // root.
    ReadMachinePorts();
    shell.ShowProgressLine(Text(kAppMsgProgressNetwork));

    // Counting from now makes the first once-a-second step fall due one full interval after this
    // point, not on the first tick.
    lastRefreshTick = mClock.TickCount();

    mLink.Queue().ResetQueues();
    ResetRightsToDefaults();

    mLink.SetConnected(false);
    mLink.StatusPoll().Reset();
    mLink.JobListPoll().Drop();
    mLink.ClearBusy();

    // The records and the status page are built on this catalog object, so they must not outlive
    // it; ShutDown drops them before it replaces the catalog.
    mCopierStatus = std::make_unique<CCopierStatus>(*mCatalog);
    mJobTable = std::make_unique<CJobTable>(*mCatalog);
    mJobListPage.LoadTexts();
    // The polls get the port object rather than the record itself. The port looks at mCopierStatus
    // on each call and copes with its absence.
    mLink.StatusPoll().SetRecord(&mStatusPort);
    mLink.JobListPoll().SetRecord(&mStatusPort);
    mLink.JobListPoll().SetSink(this);
    mStatusPage = std::make_unique<CStatusPage>(*mCatalog, static_cast<IStatusPageHost&>(*this));
    mStatusPage->SetPauseRequests(&mJobListPage);
    // A page put in before start-up (a test's own) keeps its place.
    if (mPages[kPageCopierStatus] == &mEmptyPage)
        SetPage(kPageCopierStatus, mStatusPage.get());
    shell.ShowProgressLine(Text(kAppMsgProgressObjects));

    mFrame = shell.CreateFrame();
    if (!mFrame) {
        shell.DestroyProgressWindow();
        prompts.SetWaitCursor(false);
        return false;
    }
    shell.ShowProgressLine(Text(kAppMsgProgressReconnect));

    // The reconnect: the sheet opens on the copier status page, then the
    // remembered server is connected before the first tick runs.
    if (mFrame->ActiveSheetPage())
        mFrame->SetActiveSheetPage(kPageCopierStatus);
    // The profile key is set before the chooser, which uses the same settings object, is asked to
    // reconnect.
    settings.SetProfileKey(Text(kMiscProfileKey));
    mChooser.ReconnectLastServer(beepOnError);

    timerFailed = false;
    if (!shell.StartTimer()) {
        prompts.ShowMessage(Text(kAppMsgTimerFailed));
        // A missing timer does not end the start-up: with this flag set, Idle runs the ticks
        // instead.
        timerFailed = true;
    }

    // Opened only now that records, pages, frame and connection are in place, since the next tick
    // uses them all.
    tickGate = true;
    prompts.SetWaitCursor(false);
    shell.DestroyProgressWindow();
    return true;
}

void CViewerApp::ReadMachinePorts()
{
    const std::optional<std::uint16_t> stream = ParsePort(mPorts.settings.MachineValue("StreamPort"));
    const std::optional<std::uint16_t> status = ParsePort(mPorts.settings.MachineValue("StatusPort"));
    // One valid port is enough: the other keeps the value the pump already has. With only
    // StreamPort set to "9100", the status port stays as it was.
    if (stream || status) {
        CSocketPump& pump = mLink.Pump();
        pump.SetPorts(stream.value_or(pump.StreamPort()), status.value_or(pump.StatusPort()));
    }
}

int CViewerApp::ShutDown()
{
    // No tick may run over what is torn down here.
    tickGate = false;
    // Without a frame ActiveSheetPage() reports no page, and the title and pane updates return at
    // once.
    mFrame = nullptr;
    mLink.Queue().Session_Delete_All();
    // The polls are detached before the record and the table are destroyed, so none of them can
    // deliver into an object that is gone.
    mLink.StatusPoll().SetRecord(nullptr);
    mLink.JobListPoll().SetRecord(nullptr);
    mLink.JobListPoll().SetSink(nullptr);
    // The slot holds a plain pointer to the status page, so it must be emptied before the reset
    // below. A page someone else put there is left in place.
    if (mPages[kPageCopierStatus] == mStatusPage.get())
        SetPage(kPageCopierStatus, nullptr);
    mStatusPage.reset();
    mCopierStatus.reset();
    mJobTable.reset();
    mLink.SetCatalog(nullptr);
    // A fresh empty catalog keeps Text() usable after shut-down; the link was told to let go of
    // the old one just before.
    mCatalog = std::make_unique<CMessageCatalog>();
    return 1;
}

std::optional<int> CViewerApp::ActiveSheetPage() const
{
    if (!mFrame)
        return std::nullopt;
    std::optional<int> page = mFrame->ActiveSheetPage();
    // An index outside the sheet counts as no page, so callers can pass the result to Page(),
    // whose at() would throw on a bad index.
    if (page && (*page < 0 || *page >= kSheetPages))
        return std::nullopt;
    return page;
}

ISheetPage& CViewerApp::Page(int index)
{
    return *mPages.at(static_cast<std::size_t>(index));
}

void CViewerApp::SetPage(int index, ISheetPage* page)
{
    // Null is stored as the empty page, which is why Page() can dereference a slot without a
    // check. The table does not own the pages.
    mPages.at(static_cast<std::size_t>(index)) = page ? page : &mEmptyPage;
}

// One timer step: at most once per interval the active page's refresh and the two polls, then the
// frame step and the link. While the frame is minimised only the page's own refresh runs.
void CViewerApp::Tick()
{
    const bool minimised = mFrame && mFrame->IsMinimised();
    if (!tickGate)
        return;
    // A dialog opened during a tick runs its own event loop while the timer goes on. The closed
    // gate turns those nested ticks away, and the guard opens it again on every way out.
    GateGuard gate(tickGate);

    nowTick = mClock.TickCount();
    const std::optional<int> page = ActiveSheetPage();
    // A counter that has fallen below the last refresh counts as due, so the refresh does not wait
    // for it to catch up.
    if (nowTick < lastRefreshTick || nowTick - lastRefreshTick >= kRefreshIntervalMs) {
        // Set to the current time, not moved on by one interval, so a long pause is followed by
        // one refresh and not by a burst of them.
        lastRefreshTick = nowTick;
        // Without a frame, view or sheet the rest of the step is skipped.
        if (page) {
            Page(*page).OnceASecond(minimised);
            if (!minimised) {
                mLink.StatusPoll().FetchCopierStatus(*page);
                mLink.JobListPoll().FetchJobList(*page);
            }
        }
    }

    // No network work at all while the main frame is minimised.
    if (minimised)
        return;

    FrameStep(page);
    // Comes after the frame step, so the link is stepped after the page, the transfers and the
    // administration engine have had their turn.
    mLink.StepLink();
}

void CViewerApp::FrameStep(std::optional<int> page)
{
    if (page)
        Page(*page).FrameStep();
    // Slot order, the fetch transfer before the send transfer of a slot;
    // nothing to walk while no transfer is registered.
    mLink.PollTransfers();
    if (!mFrame)
        return;
    UpdateTitle();
    mAdmin.AdminStep();
    // The media file is parsed only when its revision has changed. The revision is noted before
    // loading, so a file that fails to load is not tried again on every tick.
    if (mAdmin.MediaRevision() != mMediaRevision) {
        mMediaRevision = mAdmin.MediaRevision();
        (void)mMediaLists.LoadFetched(mAdmin.MediaFile());
    }
    UpdatePanes();
}

void CViewerApp::UpdateTitle()
{
    if (!mFrame)
        return;
    // Compared, not rebuilt: the title changes only with what it shows.
    const TitleInputs now{mLink.Pump().NamesRevision(), mAccessLevel, mLink.ServerAnswering()};
    if (mShownTitle && *mShownTitle == now)
        return;
    mShownTitle = now;
    mFrame->SetTitle(FrameTitle());
}

void CViewerApp::UpdatePanes()
{
    // The status revision goes up with each parse and each reset of the record, so the panes are
    // written once per change and not on every tick.
    if (!mFrame || mPanesRevision == mStatusRevision)
        return;
    mPanesRevision = mStatusRevision;
    for (int i = 0; i < 5; ++i)
        mFrame->SetPaneText(i, PaneText(i));
}

// Drives the ticks only when the timer could not be started; otherwise they would run from both
// sources.
int CViewerApp::Idle(int /*count*/)
{
    // Qt has no idle work of its own to do here.
    if (timerFailed)
        Tick();
    return 0;
}

void CViewerApp::SetAccessLevel(std::int32_t level)
{
    if (level == mAccessLevel)
        return;
    // The title needs no call here: the level is part of what UpdateTitle compares, so the next
    // frame step renews it.
    mAccessLevel = level;
    // The job list is rebuilt under the new rights.
    if (mCopierStatus)
        mCopierStatus->fetchedJobListGeneration = -1;
}

bool CViewerApp::HasRight(std::string_view name) const
{
    // The namespace is spelled out because the plain name would find this member function and hide
    // the free one.
    return kestrel::HasRight(mRights, name, mAccessLevel);
}

std::string CViewerApp::AccessLevelLabel() const
{
    if (mAccessLevel == kAccessAdministrator)
        return Text(kRightsAdministratorName);
    if (mAccessLevel == kAccessOperator)
        return Text(kRightsOperatorName);
    // A plain user, or an unknown level, has no label.
    return {};
}

std::string CViewerApp::FrameTitle() const
{
    const CSocketPump& pump = mLink.Pump();
    return BuildFrameTitle(pump.ServerName(), pump.ServerPort(), AccessLevelLabel(), mLink.ServerAnswering(),
                           Text(kMiscTitle), Text(kMiscNotAnswering));
}

// Joins the parts with fixed runs of blanks. Name "Q1", port "P1" and level "Operator" give "Q1
// P1          Operator", followed by four blanks and the notice when the server does not answer.
std::string CViewerApp::BuildFrameTitle(std::string_view name, std::string_view port,
                                        std::string_view levelLabel, bool answering,
                                        std::string_view appTitle, std::string_view notAnswering)
{
    std::string title(name);
    // A port equal to the name is not repeated, and a port without a name is not shown at all.
    if (!title.empty() && !port.empty() && port != title) {
        title += "   ";
        title += port;
    }
    if (!title.empty()) {
        title += "          ";
        title += levelLabel;
    }
    if (!answering) {
        // The application title stands in only when there is a notice to attach; with no name and
        // an answering server the result is empty.
        if (title.empty())
            title = appTitle;
        title += "    ";
        title += notAnswering;
    }
    return title;
}

std::string CViewerApp::PaneText(int pane) const
{
    // Pane 0 carries the copier status record's pause and state texts, panes
    // 1 to 4 its job storage and job figures behind their labels.
    if (pane < 0 || pane >= 5)
        return {};
    const CCopierStatus* status = mCopierStatus.get();
    if (pane == 0) {
        if (!status)
            return {};
        const std::string& pause = status->Text(kSlotPause);
        // With pause text "Paused" and state "Ready" the pane reads "Paused, Ready"; without a
        // pause text it shows the state alone.
        return pause.empty() ? status->Text(kSlotState) : pause + ", " + status->Text(kSlotState);
    }
    std::string text = Text(kMiscPaneLabels.At(pane - 1));
    // Panes 1 to 4 map to offsets 0 to 3, both in the labels and from kSlotJobStorage, so those
    // four slots must stay consecutive and in pane order. Without a record the label stands alone.
    if (status)
        text += status->Text(static_cast<StatusTextSlot>(kSlotJobStorage + (pane - 1)));
    return text;
}

// ---- IChooserHost

void CViewerApp::ResetRightsToDefaults()
{
    InitRightsDefaults(mRights, *mCatalog);
}

bool CViewerApp::ActivePageMayLeave()
{
    const std::optional<int> page = ActiveSheetPage();
    // With no active page there is nothing to object, so leaving is allowed.
    return !page || Page(*page).OnKillActive();
}

void CViewerApp::RefreshActivePage()
{
    if (const std::optional<int> page = ActiveSheetPage())
        Page(*page).OnSetActive();
}

void CViewerApp::ResetServerRecords()
{
    if (mCopierStatus) {
        mCopierStatus->Reset();
        // Without this step UpdatePanes would see no change and keep showing the figures of the
        // previous server.
        ++mStatusRevision;
    }
    if (mJobTable)
        mJobTable->Reset();
}

void CViewerApp::StartConfigurationLoad()
{
    // Only starts the fetch. The text comes back later through ConfigurationArrived with the same
    // kConfigLoad option, which is where rights and passwords are read.
    mAdmin.StartConfigFetch(kConfigLoad, mAdmin.ConfigurationPath());
}

// ---- IAdminHost

void CViewerApp::ConfigurationArrived(int option, std::string_view text)
{
    if (option == kConfigLoad) {
        (void)LoadRights(text, mRights);
        (void)LoadPasswords(text, mPasswords);
        // A load ends here; text fetched for other options belongs to a command and is passed on
        // to it.
        return;
    }
    mCommands.ConfigurationArrived(option, text);
}

void CViewerApp::ConfigurationFetchFailed(int option)
{
    mCommands.ConfigurationFetchFailed(option);
}

void CViewerApp::ConfigurationSendFailed(std::uint16_t result)
{
    mCommands.ConfigurationSendFailed(result);
}

void CViewerApp::SaveAccounting(std::string_view downloaded)
{
    mCommands.SaveAccounting(downloaded);
}

std::string CViewerApp::MakeControlFileName()
{
    return mControlFileNames.MakeControlFileName();
}

// ---- IAdminCommandHost

void CViewerApp::ClearJobList()
{
    // The value -1 marks no job list as fetched, so the one on the server counts as new again even
    // if its generation has not changed.
    if (mCopierStatus)
        mCopierStatus->fetchedJobListGeneration = -1;
    if (mJobTable)
        mJobTable->Reset();
    Page(kPageJobList).JobTableChanged();
}

std::uint32_t CViewerApp::CopierType() const
{
    return mCopierStatus ? mCopierStatus->copierType() : 0;
}

// ---- The dialogs of the Files and Tintwise commands

std::string CViewerApp::DownloadSenderName() const
{
    const IAppSettings& settings = mPorts.settings;
    // The "0" is appended directly, so it names a subkey when the root ends in a backslash, as the
    // built-in one does. A missing name gives an empty text.
    return settings.MachineValueIn(settings.RegistryRoot() + "0", "Name").value_or(std::string());
}

std::unique_ptr<IDialogLogic> CViewerApp::MakeDownloadDialog()
{
    // Without a spooler there is no dialog, and the caller must expect the null pointer.
    if (!mPorts.spooler)
        return nullptr;
    IPrinterList& printers = mPorts.spoolPrinters ? *mPorts.spoolPrinters : mPorts.printers;
    return std::make_unique<CDownloadDialog>(mLink, mPorts.prompts, printers, *mPorts.spooler, *mCatalog,
                                             mFormats, mClock, DownloadSenderName());
}

std::unique_ptr<IDialogLogic> CViewerApp::MakeCalibrationWizard(int mode)
{
    // The mode is stored first because the wizard is given the member, not the parameter.
    calibrationMode = mode;
    const std::vector<PaperSource> sources =
        mCopierStatus ? PaperSourcesOf(*mCopierStatus) : std::vector<PaperSource>{};
    return std::make_unique<CCalibrationDialog>(*mCatalog, mLog, mLink, mAdmin, calibrationMode, mMediaLists,
                                                sources);
}

// ---- The job list

void CViewerApp::ParseJobList(std::string_view data)
{
    // Rights and access level go into the parse itself, which is why SetAccessLevel makes the list
    // be fetched again after a change.
    if (mJobTable)
        mJobTable->Parse(data, JobListContext{mRights, mAccessLevel, mConsoleUser, mFormats});
}

void CViewerApp::JobListArrived(const unsigned char* data, std::uint32_t length, int activePage)
{
    ParseJobList(std::string_view(reinterpret_cast<const char*>(data), length));
    // The table is brought up to date whichever page is open; the page is told only while it is
    // the active one.
    if (activePage == kPageJobList)
        Page(kPageJobList).JobTableChanged();
}

std::uint32_t CViewerApp::CopierPauseBits() const
{
    return mCopierStatus ? mCopierStatus->pauseBits() : 0;
}

std::string CViewerApp::ServerIdentity() const
{
    return mLink.Pump().ServerShareName();
}

void CViewerApp::RunReprintSheet(std::size_t slot, std::uint32_t jobNumber)
{
    if (!mJobTable || !mCatalog || slot >= CJobTable::kSlots)
        return;
    const JobRecord& record = mJobTable->Slot(slot);
    // The row's job has gone from the table: nothing to reprint.
    if (!record.InUse() || record.jobNumber != jobNumber)
        return;
    // The sheet gets copies of the texts, so it does not depend on a table slot that a later parse
    // or reset may change.
    SheetJob job;
    job.number = record.jobNumber;
    job.name = std::string(record.name.View());
    job.owner = std::string(record.owner.View());
    job.count = static_cast<std::int32_t>(record.count);
    (void)mReprintSheet.Run(job, mAdmin.ConfigurationText(), *mCatalog);
}

// ---- What the polls see of the copier status record

bool CViewerApp::StatusRecordPort::Parse(const unsigned char* data, std::uint32_t length)
{
    if (!mApp.mCopierStatus)
        return false;
    const CSocketPump& pump = mApp.mLink.Pump();
    // Before the job table exists an empty lookup takes its place, so the status record can be
    // parsed without it.
    const IJobLookup& jobs = mApp.mJobTable ? static_cast<const IJobLookup&>(*mApp.mJobTable) : mApp.mNoJobs;
    const bool ok = mApp.mCopierStatus->Parse(data, length, jobs, pump.ServerShareName() + pump.PortSuffix());
    // Raised even after a failed parse, so the panes are redrawn from whatever the record now
    // holds.
    ++mApp.mStatusRevision;
    return ok;
}

std::uint32_t CViewerApp::StatusRecordPort::JobListGeneration() const
{
    return mApp.mCopierStatus ? mApp.mCopierStatus->jobListGeneration() : 0;
}

std::int32_t CViewerApp::StatusRecordPort::FetchedJobListGeneration() const
{
    // Without a record the answer is -1, the same mark for nothing fetched that SetAccessLevel and
    // ClearJobList store.
    return mApp.mCopierStatus ? mApp.mCopierStatus->fetchedJobListGeneration : -1;
}

void CViewerApp::StatusRecordPort::SetFetchedJobListGeneration(std::int32_t generation)
{
    if (mApp.mCopierStatus)
        mApp.mCopierStatus->fetchedJobListGeneration = generation;
}

} // namespace kestrel
