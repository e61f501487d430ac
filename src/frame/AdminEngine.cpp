// The administration session engine (see AdminEngine.h).
#include "frame/AdminEngine.h"

#include "admin/MediaLists.h"
#include "admin/Passwords.h"
#include "base/CatalogEntries.h"
#include "base/DiagnosticLog.h"
#include "base/DialogIds.h"
#include "base/DialogView.h"
#include "base/Prompts.h"
#include "link/LinkContext.h"
#include "link/Transfers.h"

#include <cstring>
#include <string>

namespace kestrel {

namespace {



} // namespace

CAdminEngine::CAdminEngine(CLinkContext& link, Prompts& prompts, IAdminHost& host)
    : mLink(link), mPrompts(prompts), mHost(host)
{
}

CAdminEngine::~CAdminEngine()
{
    // The slots' transfers leave their registries (abandoning a session
    // still in flight) before the link goes.
    mConfigFetch.reset();
    mConfigSend.reset();
    mCommandSend.reset();
    mAccountingFetch.reset();
    EndWaitEffects();
    if (mAccountingWait)
        mPrompts.CloseWaitWindow(mAccountingWait);
    WipeText(mConfigSendText);
    WipeText(mConfigText);
}

void CAdminEngine::EndWaitEffects()
{
    if (mWaitWindow) {
        mPrompts.CloseWaitWindow(mWaitWindow);
        mWaitWindow = nullptr;
    }
    if (mCursorShown) {
        mPrompts.SetWaitCursor(false);
        mCursorShown = false;
    }
}

void CAdminEngine::Register(std::size_t slot, IDialogLogic* dialog)
{
    if (slot < mRegistered.size())
        mRegistered[slot] = dialog;
}

void CAdminEngine::StartConfigFetch(int option, std::string_view path)
{
    // A fetch still in the slot is replaced: it gives back the busy count it
    // took (an unfinished one abandons its session and clears the count, as
    // every transfer deleted in flight does) before the new one takes its
    // own, so the polls stop exactly as long as one fetch is pending.
    if (mConfigFetch) {
        const bool inFlight = mConfigFetch->Busy() && !mConfigFetch->Done();
        mConfigFetch.reset();
        if (!inFlight)
            mLink.LowerBusy();
        EndWaitEffects();
    }
    (void)mLink.RaiseBusy();
    mConfigOption = option;
    mConfigFetch = std::make_unique<CFetchTransfer>(mLink, kConfigBufferSize);
    mConfigFetchPath = std::string(path);
    // Built whole: the path is never used as a format.
    if (mLink.Log().Active())
        mLink.Log().LogLine("mConfigFetchPtr: Fetching '" + mConfigFetchPath +
                            "' Option: " + std::to_string(option));
    mPrompts.SetWaitCursor(true);
    mCursorShown = true;
    mWaitWindow = mPrompts.ShowWaitWindow(kIdWaitRetrievingDialog);
}

void CAdminEngine::AdminStep()
{
    if (!mLink.IsConnected())
        return;
    for (IDialogLogic* dialog : mRegistered)
        if (dialog)
            dialog->DeliverTick();
    StepConfigFetch();
    StartMediaFetchWhenDue();
    StepConfigSend();
    StepCommandSend();
    StepAccountingDownload();
}

void CAdminEngine::StepConfigFetch()
{
    if (!mConfigFetch)
        return;
    CFetchTransfer& fetch = *mConfigFetch;
    if (!fetch.Done() && !fetch.Busy() && mLink.LinkFree())
        fetch.Fetch(kConfigTimeLimitMs, mConfigFetchPath);
    if (!fetch.Done())
        return;

    EndWaitEffects();
    const bool delivered = fetch.Result() == khbReadSessionAllOK && fetch.ReceivedCount() > 0;
    std::string text;
    if (delivered) {
        // The server's text ends at its first zero byte, as the readers take it.
        const char* data = reinterpret_cast<const char*>(fetch.Buffer());
        const std::size_t received = fetch.ReceivedCount();
        const void* zero = std::memchr(data, 0, received);
        text.assign(data, zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - data) : received);
    }
    const int option = mConfigOption;
    // The slot is emptied before the option's work runs: that work may open
    // a modal dialog or start the next fetch.
    mConfigFetch.reset();
    if (delivered) {
        ActOn(option, std::move(text));
        mLink.LowerBusy();
        return;
    }
    mLink.Log().LogLine("No valid config data");
    mLink.LowerBusy();
    if (option != kConfigMedia)
        mHost.ConfigurationFetchFailed(option);
}

void CAdminEngine::ActOn(int option, std::string text)
{
    if (option == kConfigMedia) {
        // Only a text that begins with the marker carries media lists.
        if (text.starts_with(CMediaLists::kMarker)) {
            mMediaFile = std::move(text);
            ++mMediaRevision;
        }
        return;
    }
    // The text holds the passwords: the one it replaces is wiped, not left
    // behind in freed memory.
    WipeText(mConfigText);
    mConfigText = std::move(text);
    if (option == kConfigLoad)
        mConfigLoaded = true;
    mHost.ConfigurationArrived(option, mConfigText);
}

void CAdminEngine::StartMediaFetchWhenDue()
{
    if (mConfigFetch || !mConfigLoaded || !mLink.ServerAnswering() || !mLink.LinkFree())
        return;
    const std::string path =
        CMediaLists::FilePath(mHost.Catalog(), static_cast<int>(mHost.CopierType() & 0x0F));
    mMediaFile.clear();
    mConfigLoaded = false;
    StartConfigFetch(kConfigMedia, path);
}

void CAdminEngine::StartConfigSend(std::string text)
{
    if (mConfigSend) {
        if (mConfigSend->Done()) {
            if (const std::uint16_t result = EndConfigSend(); result != khbReadSessionAllOK)
                mHost.ConfigurationSendFailed(result);
        } else {
            // Deleting a send in flight abandons its session and clears the
            // busy count; the new text supersedes it.
            mConfigSend.reset();
            WipeText(mConfigSendText);
        }
    }
    (void)mLink.RaiseBusy();
    mConfigSend = std::make_unique<CSendTransfer>(mLink);
    WipeText(mConfigSendText);
    mConfigSendText = std::move(text);
    mConfigSendPath = mConfigPath;
}

std::uint16_t CAdminEngine::EndConfigSend()
{
    const std::uint16_t result = mConfigSend->Result();
    mConfigSend.reset();
    WipeText(mConfigSendText);
    mLink.LowerBusy();
    return result;
}

void CAdminEngine::StepConfigSend()
{
    if (!mConfigSend)
        return;
    CSendTransfer& send = *mConfigSend;
    // No time limit: the stream session's own limits end a send that stalls.
    if (!send.Done() && !send.Busy() && mLink.LinkFree())
        send.Send(true, mConfigSendText, 0, mConfigSendPath);
    if (!send.Done())
        return;
    EndWaitEffects();
    const std::uint16_t result = EndConfigSend();
    if (result != khbReadSessionAllOK) {
        mLink.Log().LogLine("MainFrame:: mConfigSendPtr->mSendError != khbReadSessionAllOK");
        // Last: the host tells the user in a modal message.
        mHost.ConfigurationSendFailed(result);
        return;
    }
    // The console reloads what the server now holds.
    StartConfigFetch(kConfigLoad, mConfigSendPath);
}

bool CAdminEngine::SendCommandText(std::string text)
{
    if (!mLink.IsConnected() || mCommandSend)
        return false;
    (void)mLink.RaiseBusy();
    mCommandText = std::move(text);
    mCommandSend = std::make_unique<CSendTransfer>(mLink);
    return true;
}

void CAdminEngine::StepCommandSend()
{
    if (!mCommandSend)
        return;
    CSendTransfer& send = *mCommandSend;
    if (!send.Done() && !send.Busy() && mLink.LinkFree())
        send.Send(true, mCommandText, 0, mHost.MakeControlFileName());
    if (!send.Done())
        return;
    const std::uint16_t result = send.Result();
    mLastCommandResult = result;
    mCommandSend.reset();
    mLink.LowerBusy();
    if (result != khbReadSessionAllOK) {
        mLink.Log().LogLine("MainFrame:: mSendPSPtr->mSendError != khbReadSessionAllOK");
        mPrompts.ShowMessage(CatalogText(mHost.Catalog(), kAdminCommandNotSent));
    }
}

bool CAdminEngine::StartAccountingDownload()
{
    if (!mLink.IsConnected() || mAccountingFetch)
        return false;
    (void)mLink.RaiseBusy();
    mAccountingFetch = std::make_unique<CFetchTransfer>(mLink, kAccountingBufferSize);
    mAccountingWait = mPrompts.ShowWaitWindow(kIdWaitRetrievingDialog);
    mAccountingSaved = false;
    mAccountingPending = true;
    return true;
}

void CAdminEngine::StepAccountingDownload()
{
    if (mAccountingSaved || !mAccountingPending || !mAccountingFetch)
        return;
    CFetchTransfer& fetch = *mAccountingFetch;
    if (!fetch.Done() && !fetch.Busy() && mLink.LinkFree())
        fetch.Fetch(0, CatalogText(mHost.Catalog(), kMiscAccountingPath));
    if (!fetch.Done())
        return;
    if (mAccountingWait) {
        mPrompts.CloseWaitWindow(mAccountingWait);
        mAccountingWait = nullptr;
    }
    // A refused or failed fetch arrives with nothing received.
    std::string downloaded;
    if (fetch.Result() == khbReadSessionAllOK)
        downloaded.assign(reinterpret_cast<const char*>(fetch.Buffer()), fetch.ReceivedCount());
    mAccountingFetch.reset();
    mLink.LowerBusy();
    mAccountingPending = false;
    if (downloaded.empty()) {
        mPrompts.ShowMessage(CatalogText(mHost.Catalog(), kAdminAccountingEmpty));
        return;
    }
    mAccountingSaved = true;
    mHost.SaveAccounting(downloaded);
}

} // namespace kestrel
