// The server chooser (see ServerChooser.h).
#include "frame/ServerChooser.h"

#include "base/AppSettings.h"
#include "base/CatalogEntries.h"
#include "base/Ports.h"
#include "base/Prompts.h"
#include "link/LinkContext.h"

namespace kestrel {

namespace {

// A text of 300 characters keeps its first 255; a shorter or empty one comes back whole.
std::string Cut(std::string_view text)
{
    return std::string(text.substr(0, CServerChooser::kFieldChars));
}

// Balances the wait cursor however a step ends.
class WaitCursor
{
public:
    explicit WaitCursor(Prompts& prompts) : mPrompts(prompts) { mPrompts.SetWaitCursor(true); }
    ~WaitCursor() { mPrompts.SetWaitCursor(false); }
    // Not copyable, because a second destructor would turn the cursor off once more than it was
    // turned on.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    Prompts& mPrompts;
};

} // namespace

CServerChooser::CServerChooser(CLinkContext& link, IAppSettings& settings, IPrinterList& printers,
                               Prompts& prompts, IChooserHost& host)
    : mLink(link), mSettings(settings), mPrinters(printers), mPrompts(prompts), mHost(host)
{
}

std::optional<std::string> CServerChooser::HostFromPort(std::string_view port)
{
    const std::size_t first = port.find('\\');
    if (first == std::string_view::npos)
        return std::nullopt;
    // Skips the backslash found and the character after it, whatever that is. For "\\srv1\q" first
    // is 0, begin is 2 and end is 6, which gives "srv1".
    const std::size_t begin = first + 2;
    if (begin >= port.size())
        return std::nullopt;
    const std::size_t end = port.find('\\', begin);
    // The closing backslash is required, so "\\srv1" alone gives none, as does an empty host
    // between the backslashes.
    if (end == std::string_view::npos || end == begin)
        return std::nullopt;
    return std::string(port.substr(begin, end - begin));
}

const std::vector<CServerChooser::Entry>& CServerChooser::BuildServerList(std::string_view driverName)
{
    if (mBuilt)
        return mEntries;
    // Set before the printers are read, so a list that comes out empty is kept as well.
    mBuilt = true;
    WaitCursor cursor(mPrompts);
    mEntries.clear();
    for (const PrinterInfo& p : mPrinters.EnumPrinters()) {
        if (mEntries.size() >= kMaxEntries)
            break;
        // Exactly the servers' driver: a name that differs in letter case
        // belongs to another driver.
        if (p.driver != driverName)
            continue;
        // A printer whose port has no host form (a local port redirected to
        // a server) is listed all the same; connecting to it then says that
        // the host is unknown.
        mEntries.push_back({Cut(p.name), Cut(p.port), Cut(p.driver)});
    }
    return mEntries;
}

// An empty entry blanks all three values, which makes ReconnectLastServer skip its connect.
void CServerChooser::Remember(const Entry& entry)
{
    (void)mSettings.WriteProfileText(kProfileLastChosen, "name", entry.name);
    (void)mSettings.WriteProfileText(kProfileLastChosen, "port", entry.port);
    (void)mSettings.WriteProfileText(kProfileLastChosen, "driver", entry.driver);
}

void CServerChooser::ChooseServer(std::size_t index)
{
    mHost.ResetRightsToDefaults();
    // Cleared at every choice and rewritten only on success, so a failed
    // connect leaves no remembered server.
    Remember({});
    {
        // The inner block gives the cursor back before the access level is set.
        WaitCursor cursor(mPrompts);
        if (index < mEntries.size() && mHost.ActivePageMayLeave()) {
            // A copy, so the views passed to ConnectToServer do not depend on mEntries.
            const Entry entry = mEntries[index];
            if (ConnectToServer(entry.name, entry.port))
                Remember(entry);
            // Runs after a failed connect too, since the old connection state is gone by then.
            mHost.RefreshActivePage();
        }
    }
    mHost.SetAccessLevel(-1);
}

bool CServerChooser::ConnectToServer(std::string_view name, std::string_view port)
{
    const std::optional<std::string> host = HostFromPort(port);
    // The link counts as disconnected before the port is judged, so every failure below leaves it
    // that way.
    mLink.SetConnected(false);
    mLink.StatusPoll().Reset();
    if (!host) {
        mPrompts.ShowMessage(mLink.Text(kErrUnknownHost));
        return false;
    }
    CSocketPump& pump = mLink.Pump();
    const bool open = pump.ConnectServer(*host);
    // A failed connect without a resolved address is reported as an unknown host; with one, as a
    // server that does not answer.
    if (!open && !pump.HasResolvedAddress()) {
        mPrompts.ShowMessage(mLink.Text(kErrUnknownHost));
        return false;
    }
    if (!open) {
        mPrompts.ShowMessage(mLink.Text(kAppMsgNoServer));
        return false;
    }
    mLink.SetConnected(true);
    pump.SetServerName(name);
    pump.SetServerPort(port);
    mHost.ResetServerRecords();
    // Comes last: the engine's steps do nothing until the link is marked connected, and the
    // records are reset before new data is requested.
    mHost.StartConfigurationLoad();
    return true;
}

void CServerChooser::ReconnectLastServer(std::int32_t& beepOnError)
{
    const std::string name = mSettings.ProfileText(kProfileLastChosen, "name");
    const std::string port = mSettings.ProfileText(kProfileLastChosen, "port");
    const std::string driver = mSettings.ProfileText(kProfileLastChosen, "driver");
    // Set whether or not a reconnect follows; any nonzero setting becomes 1.
    beepOnError = mSettings.ProfileInt(kProfileConfiguration, kProfileBeep) != 0 ? 1 : 0;
    // The driver only has to be present and is not compared. A failed connect here leaves the
    // remembered values in place, unlike in ChooseServer.
    if (!name.empty() && !port.empty() && !driver.empty())
        (void)ConnectToServer(Cut(name), Cut(port));
}

} // namespace kestrel
