// The commands of the "&Administration" menu (see AdminCommands.h).
#include "frame/AdminCommands.h"

#include "admin/AccountingExport.h"
#include "admin/AccountingSetupDialog.h"
#include "admin/ChangePasswordDialog.h"
#include "admin/ConfigMerge.h"
#include "admin/ErrorLogDialog.h"
#include "admin/LocalSave.h"
#include "admin/LogonDialog.h"
#include "admin/Passwords.h"
#include "admin/Rights.h"
#include "admin/SetTimeDialog.h"
#include "admin/TimeDateEntry.h"
#include "admin/UserRightsDialog.h"
#include "base/AppSettings.h"
#include "base/CatalogEntries.h"
#include "base/Clock.h"
#include "base/MessageCatalog.h"
#include "base/Prompts.h"
#include "frame/AdminEngine.h"
#include "frame/ServerChooser.h"
#include "link/LinkContext.h"

namespace kestrel {

namespace {

// The rights the commands consult.
constexpr std::string_view kRightAdmin = "admin";
// Passed to HasRight as lookup names, so they must match the names the rights table uses.
// IsEnabled decides which of them also accept a broader right in their place.
constexpr std::string_view kRightPasswords = "passwords";
constexpr std::string_view kRightAccounting = "accounting";
constexpr std::string_view kRightPrintAccounting = "print_accounting";
constexpr std::string_view kRightSaveAccounting = "save_accounting";
constexpr std::string_view kRightPrintDiags = "print_diags";
constexpr std::string_view kRightPrintTestPage = "print_testpage";
constexpr std::string_view kRightDelJobs = "del_jobs";
constexpr std::string_view kRightDelLogs = "del_logs";
constexpr std::string_view kRightDelFonts = "del_fonts";
constexpr std::string_view kRightSetTimeDate = "set_timedate";

} // namespace

// Scans kAdminCommands. An unknown id and a command with no prompt both give an empty view, so the
// caller cannot tell them apart.
std::string_view AdminCommandPrompt(int id)
{
    for (const AdminCommand& command : kAdminCommands)
        if (command.id == id)
            return command.prompt;
    return {};
}

// The test page and the accounting report join a catalog text with a fixed run line, diagnostics
// joins two catalog texts, and the font text is wholly fixed. Ids handled here should match those
// that reach SendCommand.
std::string AdminCommandText(const CMessageCatalog& catalog, int id)
{
    switch (id) {
    case kIdCmdTestPage:
        return CatalogText(catalog, kAdminTestPage) + std::string(kTestPageRun);
    case kIdCmdDiagnostics:
        return CatalogText(catalog, kAdminDiagnostics) + CatalogText(catalog, kAdminDiagnosticsRun);
    case kIdCmdPrintAccounting:
        return CatalogText(catalog, kAdminPrintAccounting) + std::string(kAccountingReportRun);
    case kIdCmdDeleteJobs:
        return CatalogText(catalog, kAdminDeleteJobsForms);
    case kIdCmdDeleteLogs:
        return CatalogText(catalog, kAdminDeleteLogs);
    case kIdCmdDeleteFonts:
        return std::string(kDeleteFontsText);
    default:
        return {};
    }
}

// 0 doubles as "not a calibration command", so no real mode may use it.
int CalibrationModeOf(int id)
{
    switch (id) {
    case kIdCmdPrinterTarget:
        return 979;
    case kIdCmdCalibratePrinter:
        return 985;
    case kIdCmdScannerTarget:
        return 981;
    case kIdCmdCalibrateScanner:
        return 986;
    default:
        return 0;
    }
}

// Keeps references only, so every object passed in must outlive this one. The dialog hooks start
// empty, and until SetDialogHooks is called the Files command opens nothing and calibration only
// sets its mode.
CAdminCommands::CAdminCommands(CLinkContext& link, CAdminEngine& engine, Prompts& prompts,
                               IDialogRunner& dialogs, IAppSettings& settings, const Clock& clock,
                               IAdminCommandHost& host)
    : mLink(link), mEngine(engine), mPrompts(prompts), mDialogs(dialogs), mSettings(settings), mClock(clock),
      mHost(host)
{
}

bool CAdminCommands::Connected() const
{
    return mLink.IsConnected();
}

// Asks the host for the table and the level on each call, so a logon, a logoff or edited rights
// count from the next check without any refresh.
bool CAdminCommands::Holds(std::string_view right) const
{
    return HasRight(mHost.RightsTable(), right, mHost.CurrentAccessLevel());
}

// The specific right is enough, and so is the broader one: an operator with "admin" but not
// "del_logs" may still delete the logs.
bool CAdminCommands::HoldsEither(std::string_view right, std::string_view fallback) const
{
    return Holds(right) || Holds(fallback);
}

void CAdminCommands::Tell(const CatalogEntry& entry)
{
    mPrompts.ShowMessage(CatalogText(mHost.CommandCatalog(), entry));
}

// The one gate for both the menu and Run: a new command needs a case here as well, or the default
// refuses it. Log On, Files and Save Errors stay enabled without a link; their own code checks the
// connection before doing anything.
bool CAdminCommands::IsEnabled(int id) const
{
    switch (id) {
    case kIdCmdLogOn:
    case kIdCmdBeepOnError:
    case kIdCmdFiles:
    case kIdCmdSaveErrors:
        return true;
    case kIdCmdLogOff:
        return mHost.CurrentAccessLevel() != kAccessUser;
    case kIdCmdPasswords:
        return Connected() && Holds(kRightPasswords);
    case kIdCmdUserRights:
        // Tests the level itself rather than a named right, so no edit of the rights table can
        // open this command to other levels.
        return Connected() && mHost.CurrentAccessLevel() == kAccessAdministrator;
    case kIdCmdTimeDate:
        return Connected() && HoldsEither(kRightSetTimeDate, kRightAdmin);
    case kIdCmdAccountingSetup:
        return Connected() && Holds(kRightAccounting);
    case kIdCmdPrinterTarget:
    case kIdCmdCalibratePrinter:
    case kIdCmdScannerTarget:
    case kIdCmdCalibrateScanner:
        return Connected() && Holds(kRightAdmin);
    case kIdCmdTestPage:
        return Connected() && HoldsEither(kRightPrintTestPage, kRightAdmin);
    case kIdCmdDiagnostics:
        return Connected() && HoldsEither(kRightPrintDiags, kRightAdmin);
    case kIdCmdPrintAccounting:
        return Connected() && HoldsEither(kRightPrintAccounting, kRightAccounting);
    case kIdCmdDeleteJobs:
        return Connected() && HoldsEither(kRightDelJobs, kRightAdmin);
    case kIdCmdDeleteLogs:
        return Connected() && HoldsEither(kRightDelLogs, kRightAdmin);
    case kIdCmdDeleteFonts:
        return Connected() && HoldsEither(kRightDelFonts, kRightAdmin);
    case kIdCmdSaveAccounting:
        return Connected() && HoldsEither(kRightSaveAccounting, kRightAccounting);
    default:
        return false;
    }
}

bool CAdminCommands::IsChecked(int id) const
{
    return id == kIdCmdBeepOnError && mHost.BeepSwitch() != 0;
}

// Some commands finish here, while Log On and User Rights only start a configuration fetch. Their
// dialogs open later, when ConfigurationArrived is called with the same option.
void CAdminCommands::Run(int id)
{
    // The menu's state dates from when its popup opened, and the link or the level may have
    // changed since.
    if (!IsEnabled(id))
        return;
    switch (id) {
    case kIdCmdLogOn:
        if (Connected())
            mEngine.StartConfigFetch(kConfigLogon, mEngine.ConfigurationPath());
        break;
    case kIdCmdLogOff:
        mHost.ChangeAccessLevel(kAccessUser);
        break;
    case kIdCmdPasswords:
        RunChangePassword();
        break;
    case kIdCmdUserRights:
        mEngine.StartConfigFetch(kConfigUserRights, mEngine.ConfigurationPath());
        break;
    case kIdCmdTimeDate:
        RunTimeAndDate();
        break;
    case kIdCmdAccountingSetup:
        RunAccountingSetup();
        break;
    case kIdCmdBeepOnError: {
        // Any nonzero switch turns to 0, and 0 turns to 1. The host's switch is set first and the
        // profile write's result is ignored, so the change holds for this session even when the
        // settings refuse to store it.
        const std::int32_t on = mHost.BeepSwitch() != 0 ? 0 : 1;
        mHost.SetBeepSwitch(on);
        (void)mSettings.WriteProfileInt(kProfileConfiguration, kProfileBeep, on);
        break;
    }
    case kIdCmdPrinterTarget:
    case kIdCmdCalibratePrinter:
    case kIdCmdScannerTarget:
    case kIdCmdCalibrateScanner:
        RunCalibration(id);
        break;
    case kIdCmdFiles:
        RunFiles();
        break;
    case kIdCmdDeleteJobs:
        DeleteJobsAndForms();
        break;
    case kIdCmdTestPage:
    case kIdCmdDiagnostics:
    case kIdCmdPrintAccounting:
    case kIdCmdDeleteLogs:
    case kIdCmdDeleteFonts:
        SendCommand(id);
        break;
    case kIdCmdSaveAccounting:
        (void)mEngine.StartAccountingDownload();
        break;
    case kIdCmdSaveErrors:
        RunSaveErrors();
        break;
    default:
        break;
    }
}

void CAdminCommands::SendCommand(int id)
{
    // Dropped without a word while another command text is pending.
    (void)mEngine.SendCommandText(AdminCommandText(mHost.CommandCatalog(), id));
}

// The slot holds a bare pointer to a dialog the caller owns. It is cleared as soon as the modal
// run ends, before the caller destroys the dialog, so the engine is not left with a dangling
// pointer.
int CAdminCommands::RunRegistered(std::size_t slot, IDialogLogic& dialog)
{
    mEngine.Register(slot, &dialog);
    const int result = mDialogs.RunModal(dialog);
    mEngine.Register(slot, nullptr);
    return result;
}

void CAdminCommands::RunChangePassword()
{
    CChangePasswordDialog dialog(mHost.PasswordTable(), mHost.CurrentAccessLevel(), mHost.CommandCatalog(),
                                 mPrompts);
    // The link is checked again because it can drop while the dialog is open. The new password is
    // not sent yet: the server's file is fetched first, and ConfigurationArrived merges the two.
    if (mDialogs.RunModal(dialog) == kIdOk && dialog.Changed() && Connected())
        mEngine.StartConfigFetch(kConfigPasswords, mEngine.ConfigurationPath());
}

void CAdminCommands::RunTimeAndDate()
{
    CSetTimeDialog dialog(mHost.ConsoleFormats(), mClock.WallTime(), mHost.CommandCatalog(), mPrompts);
    // The pending check comes after the dialog, since what matters is the engine's state at the
    // moment of sending. If another command is still pending, the chosen time is not sent.
    if (mDialogs.RunModal(dialog) != kIdOk || mEngine.CommandSendPending())
        return;
    (void)mEngine.SendCommandText(SetTimeCommandText(mHost.CommandCatalog(), dialog.Value()));
}

void CAdminCommands::RunAccountingSetup()
{
    // Works on the host's own settings object, the one SaveAccounting later reads. Nothing goes to
    // the server, so the dialog's result is not needed.
    CAccountingSetupDialog dialog(mHost.AccountingSetup());
    (void)mDialogs.RunModal(dialog);
}

void CAdminCommands::RunCalibration(int id)
{
    const int mode = CalibrationModeOf(id);
    // Set before the hook is looked at, so the host gets the mode even when no wizard can be made.
    // Calibrate Printer, for example, sets 985 and passes the same 985 to the wizard.
    mHost.SetCalibrationMode(mode);
    if (!mHooks.makeCalibrationWizard)
        return;
    std::unique_ptr<IDialogLogic> wizard = mHooks.makeCalibrationWizard(mode);
    if (wizard)
        (void)RunRegistered(kRegCalibrationWizard, *wizard);
}

void CAdminCommands::RunFiles()
{
    // Every early return comes before RaiseBusy, so each raise is matched by the LowerBusy after
    // the modal run. A return added between them would leave the busy count up.
    if (!Connected() || !mHooks.makeDownloadDialog)
        return;
    std::unique_ptr<IDialogLogic> dialog = mHooks.makeDownloadDialog();
    if (!dialog)
        return;
    (void)mLink.RaiseBusy();
    (void)RunRegistered(kRegDownloadDialog, *dialog);
    mLink.LowerBusy();
}

void CAdminCommands::RunSaveErrors()
{
    if (!Connected())
        return;
    (void)mLink.RaiseBusy();
    // Built after the busy count is raised and run in its own slot, so it gets the tick while
    // open.
    CErrorLogDialog dialog(mLink, mPrompts, mHost.FileSaver(), mHost.CommandCatalog(),
                           mHost.ConsoleFormats());
    (void)RunRegistered(kRegErrorLogDialog, dialog);
    mLink.LowerBusy();
}

void CAdminCommands::DeleteJobsAndForms()
{
    // Must come before the list is cleared: SendCommand drops its text while another is pending,
    // and the list would then be emptied with no delete sent.
    if (mEngine.CommandSendPending())
        return;
    // No pause bit set means the copier is running, so the user is told to pause it and nothing is
    // deleted. Any set bit, paused or still pausing, lets the command through.
    if (mHost.CopierPauseBits() == 0) {
        Tell(kAdminDeleteNeedsPause);
        return;
    }
    // The list empties at once, before the server has acted; the next fetch
    // shows what is left.
    mHost.ClearJobList();
    SendCommand(kIdCmdDeleteJobs);
}

// ---- What the engine's work leads to

void CAdminCommands::ConfigurationArrived(int option, std::string_view text)
{
    switch (option) {
    case kConfigLogon:
        RunLogOn(text);
        break;
    case kConfigUserRights:
        RunUserRights(text);
        break;
    case kConfigPasswords: {
        // The server's own rights lines go back unchanged beside the local
        // passwords.
        std::string merged = BuildPasswordConfig(mHost.PasswordTable(), text);
        mEngine.StartConfigSend(std::move(merged));
        break;
    }
    default:
        break;
    }
}

void CAdminCommands::RunLogOn(std::string_view text)
{
    (void)LoadRights(text, mHost.RightsTable());
    (void)LoadPasswords(text, mHost.PasswordTable());
    // The tables were loaded from the fetched text just above, so the password is checked against
    // the server's current ones. They stay loaded even if the dialog is cancelled.
    CLogonDialog dialog(mHost.PasswordTable(), mPrompts,
                        CatalogText(mHost.CommandCatalog(), kRightsWrongPassword));
    if (mDialogs.RunModal(dialog) != kIdOk)
        return;
    const std::int32_t level = dialog.Level();
    // Only the three known levels are applied; any other value leaves the current level as it is.
    if (level == kAccessAdministrator || level == kAccessOperator || level == kAccessUser)
        mHost.ChangeAccessLevel(level);
}

void CAdminCommands::RunUserRights(std::string_view text)
{
    // The dialog edits a separate table, so Cancel or a text that does not load leaves the host's
    // rights untouched.
    CRightsTable working;
    if (!LoadRights(text, working))
        return;
    CUserRightsDialog dialog(working, mHost.CommandCatalog());
    if (mDialogs.RunModal(dialog) != kIdOk)
        return;
    // The merge has to precede the send, because the text is built from the host's table. Should
    // the send fail, ConfigurationSendFailed puts the server's rights back.
    mHost.RightsTable().MergeFrom(working);
    mEngine.StartConfigSend(BuildRightsConfig(mHost.PasswordTable(), mHost.RightsTable()));
}

// Reloads both tables from the configuration text the engine holds. With no such text there is
// nothing to go back to, and the tables stay as they are.
void CAdminCommands::RestoreServerTables()
{
    const std::string& server = mEngine.ConfigurationText();
    if (server.empty())
        return;
    (void)LoadRights(server, mHost.RightsTable());
    (void)LoadPasswords(server, mHost.PasswordTable());
}

void CAdminCommands::ConfigurationFetchFailed(int option)
{
    // The password was changed locally before this fetch; without the
    // server's file it is not sent, and the table goes back to what the
    // server holds.
    if (option != kConfigPasswords)
        return;
    RestoreServerTables();
    Tell(kAdminConfigNotSent);
}

// Both kinds of send, passwords and rights, follow a local change, so either failure is undone the
// same way whatever the result code.
void CAdminCommands::ConfigurationSendFailed(std::uint16_t /*result*/)
{
    RestoreServerTables();
    Tell(kAdminConfigNotSent);
}

void CAdminCommands::SaveAccounting(std::string_view downloaded)
{
    const AccountingSettings& settings = mHost.AccountingSetup();
    // The same settings shape the converted text and, through fileType, the save dialog, so the
    // two agree on the kind of file.
    const ConvertedAccounting exported = BuildAccountingExport(downloaded, settings, mHost.ConsoleFormats());
    (void)SaveToChosenFile(mPrompts, mHost.FileSaver(), mHost.CommandCatalog(),
                           AccountingSaveDialog(mHost.CommandCatalog(), settings.fileType), exported.text);
}

} // namespace kestrel
