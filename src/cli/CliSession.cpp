// One server of `kestrel` (see CliSession.h).
#include "cli/CliSession.h"

#include "admin/Passwords.h"
#include "admin/Rights.h"
#include "base/CatalogEntries.h"
#include "frame/ServerChooser.h"

namespace kestrel::cli {

CCliSession::CCliSession(const SessionPorts& ports) : mPorts(ports), mSettings(ports.settings)
{
    mSettings.SetPortOverrides(ports.streamPort, ports.statusPort);
    mApp = std::make_unique<CViewerApp>(
        mPorts.clock, AppPorts{mSettings, mShell, mPrompts, mPorts.printers, mDialogs, mPorts.locale});
}

CCliSession::~CCliSession()
{
    if (mStarted) {
        mApp->JobListPage().Bind(nullptr, nullptr);
        mApp->SetPage(kPageJobList, nullptr);
        (void)mApp->ShutDown();
    }
}

std::string CCliSession::HostPortName(std::string_view host)
{
    return "\\\\" + std::string(host) + "\\ORVELLIAN";
}

bool CCliSession::StartApp(bool hideRemembered)
{
    mSettings.HideRememberedServer(hideRemembered);
    // The console's sheet has the job list page in place before start-up;
    // the counting page stands in front of whatever page that is.
    mCountingPage = std::make_unique<CountingPage>(mApp->Page(kPageJobList), mJobLists);
    mApp->SetPage(kPageJobList, mCountingPage.get());
    // The job list page is the active one, so the job list poll fetches
    // and the page hears of every new list, as on the console's Job
    // Details tab.
    mShell.SetActiveSheetPage(kPageJobList);
    mStarted = mApp->StartUp();
    mShell.SetActiveSheetPage(kPageJobList);
    if (mStarted) {
        // The page's widget binds its controls and list, then the tab shows.
        mApp->JobListPage().Bind(&mJobControls, &mJobRows);
        mApp->Page(kPageJobList).OnSetActive();
    }
    mSettings.HideRememberedServer(false);
    return mStarted;
}

bool CCliSession::StartOnly()
{
    return StartApp(true);
}

ConnectOutcome CCliSession::ConnectFailure() const
{
    return mApp->Link().Pump().HasResolvedAddress() ? ConnectOutcome::kNoConnection
                                                    : ConnectOutcome::kUnknownHost;
}

ConnectOutcome CCliSession::Open(const SessionTarget& target)
{
    const bool remembered = target.kind == SessionTarget::Kind::kRemembered;
    // The remembered server is connected by start-up itself, as the
    // console's reconnect does; any other is connected afterwards.
    if (!StartApp(!remembered))
        return ConnectOutcome::kNoCatalog;
    CServerChooser& chooser = mApp->Chooser();

    switch (target.kind) {
    case SessionTarget::Kind::kRemembered:
        if (mApp->IsConnected())
            return ConnectOutcome::kConnected;
        if (mSettings.ProfileText(kProfileLastChosen, "name").empty() ||
            mSettings.ProfileText(kProfileLastChosen, "port").empty() ||
            mSettings.ProfileText(kProfileLastChosen, "driver").empty())
            return ConnectOutcome::kNoServerGiven;
        return ConnectFailure();
    case SessionTarget::Kind::kHost:
        if (chooser.ConnectToServer(target.host, HostPortName(target.host)))
            return ConnectOutcome::kConnected;
        return ConnectFailure();
    case SessionTarget::Kind::kPrinter: {
        for (const CServerChooser::Entry& e : chooser.BuildServerList(mApp->PrinterDriverName())) {
            if (e.name != target.name)
                continue;
            if (chooser.ConnectToServer(e.name, e.port))
                return ConnectOutcome::kConnected;
            return CServerChooser::HostFromPort(e.port) ? ConnectFailure() : ConnectOutcome::kUnknownHost;
        }
        return ConnectOutcome::kNoSuchPrinter;
    }
    case SessionTarget::Kind::kEntry:
        if (chooser.ConnectToServer(target.name, target.port))
            return ConnectOutcome::kConnected;
        return CServerChooser::HostFromPort(target.port) ? ConnectFailure() : ConnectOutcome::kUnknownHost;
    }
    return ConnectOutcome::kNoServerGiven;
}

void CCliSession::Tick()
{
    if (!mStarted)
        return;
    mApp->Tick();
    // An exchange has ended when the poll goes back to idle: answered when
    // the server is now answering, otherwise given up or unreadable.
    const CStatusPoll& poll = mApp->Link().StatusPoll();
    const bool outstanding = poll.Outstanding();
    if (mStatusWasOutstanding && !outstanding) {
        const bool answered = poll.ServerAnswering();
        answered ? ++mStatusReplies : ++mStatusFailures;
        if (mFirstStatus == StatusOutcome::kPending) {
            if (answered)
                mFirstStatus = StatusOutcome::kAnswering;
            else
                mFirstStatus = poll.Timeouts() > 0 ? StatusOutcome::kSilent : StatusOutcome::kUnreadable;
        }
    }
    mStatusWasOutstanding = outstanding;
}

bool CCliSession::ConfigurationSettled() const
{
    return !mApp->Admin().ConfigFetchPending();
}

std::optional<std::string> CCliSession::LogOn(LogonLevel level, std::string& password)
{
    const std::int32_t value = level == LogonLevel::kAdministrator ? kAccessAdministrator : kAccessOperator;
    const std::optional<std::string_view> stored = LookupPassword(mApp->Passwords(), value);
    // As the Logon dialog: a level without a stored password cannot log on,
    // and the comparison is exact.
    const bool ok = stored && *stored == password;
    WipeText(password);
    if (!stored)
        return std::string("the server holds no password for the ") +
               (level == LogonLevel::kAdministrator ? "Administrator" : "Operator") + " level";
    if (!ok)
        return mApp->Text(kRightsWrongPassword);
    mApp->SetAccessLevel(value);
    return std::nullopt;
}

} // namespace kestrel::cli
