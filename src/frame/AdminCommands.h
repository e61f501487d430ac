// The commands of the "&Administration" menu: when each is enabled (the
// link and the rights table), what it checks when chosen, the command text
// it sends and the dialog it opens; and what the administration engine's
// configuration fetches, sends and the accounting download lead to (the
// Logon and User Rights dialogs, the password merge, the accounting save).
// The frame builds the menu, asks IsEnabled and IsChecked when a popup
// opens and hands every choice to Run; nothing here knows a widget.
//
// A command that is not enabled does nothing when run, whoever runs it: the
// rights are checked here, not only by the menu.
#pragma once

#include "base/DialogView.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kestrel {

class CAdminEngine;
class CLinkContext;
class CMessageCatalog;
class CPasswordTable;
class CRightsTable;
class Clock;
class IAppSettings;
class IFileSaver;
class Prompts;
struct AccountingSettings;
struct CatalogEntry;
struct ConsoleDateTimeFormats;

// One command: its id and the prompt the status bar shows while it is
// highlighted (empty: none).
struct AdminCommand
{
    int id;
    std::string_view prompt;
};

inline constexpr std::array<AdminCommand, 20> kAdminCommands = {{
    {kIdCmdLogOn, "Log on to obtain Administrator/Operator rights"},
    {kIdCmdLogOff, "Log off and get ordinary user rights"},
    {kIdCmdPasswords, ""},
    {kIdCmdUserRights, "Configure what Operators/Users can do"},
    {kIdCmdTimeDate, "Set local time on the Tq80"},
    {kIdCmdAccountingSetup, "Set Accounting configuration"},
    {kIdCmdBeepOnError, ""},
    {kIdCmdPrinterTarget, ""},
    {kIdCmdCalibratePrinter, "Run the printer calibration sequence"},
    {kIdCmdScannerTarget, ""},
    {kIdCmdCalibrateScanner, ""},
    {kIdCmdTestPage, "Print a Color Test Page"},
    {kIdCmdDiagnostics, ""},
    {kIdCmdPrintAccounting, "Print Accounting information"},
    {kIdCmdFiles, "Select and download files to be printed"},
    {kIdCmdDeleteJobs, "Delete all jobs and forms from the Tq80"},
    {kIdCmdDeleteLogs, "Delete the Accounting and Error log from the selected Tq80"},
    {kIdCmdDeleteFonts, "Delete all downloaded fonts from the selected Tq80"},
    {kIdCmdSaveAccounting, "Upload and Save Accounting information"},
    {kIdCmdSaveErrors, "Save the Errors log to a file"},
}};

// The status bar prompt of a command id, empty when it has none.
[[nodiscard]] std::string_view AdminCommandPrompt(int id);

// The files the test page and the accounting report print from.
inline constexpr std::string_view kTestPageRun = "(/orvellia/ps/colortst.ps)run\n";
inline constexpr std::string_view kAccountingReportRun = "(/orvellia/ps/account.ps)run\n";
// The text that deletes every downloaded font: seven lines joined by single
// line feeds, none after the last; "\r\n" inside the PostScript strings is
// backslash, r, backslash, n.
inline constexpr std::string_view kDeleteFontsText =
    "%% PS code to clear all fonts \n"
    "/ControlFile (/meridia/bin/control.bat) (w) file def \n"
    "ControlFile (delete /usrfonts/fontfile\\r\\n) writestring \n"
    "ControlFile (delete /usrfonts/fontfile/fnt*.fil\\r\\n) writestring \n"
    "ControlFile (echo. > /usrfonts/fontfile\\r\\n) writestring \n"
    "ControlFile closefile \n"
    "%EOF";

// The command text a sending command sends (test page, diagnostics, print
// accounting, delete jobs and forms, delete accounting and errors, delete
// fonts); empty for any other id.
[[nodiscard]] std::string AdminCommandText(const CMessageCatalog& catalog, int id);

// The calibration mode a Tintwise command sets (979, 985, 981, 986); 0 for
// any other id.
[[nodiscard]] int CalibrationModeOf(int id);

// What the commands ask of the application object.
class IAdminCommandHost
{
public:
    virtual ~IAdminCommandHost() = default;
    [[nodiscard]] virtual const CMessageCatalog& CommandCatalog() const = 0;
    [[nodiscard]] virtual std::int32_t CurrentAccessLevel() const = 0;
    // SetAccessLevel: a change marks the job list for a fresh fetch.
    virtual void ChangeAccessLevel(std::int32_t level) = 0;
    virtual CRightsTable& RightsTable() = 0;
    virtual CPasswordTable& PasswordTable() = 0;
    virtual AccountingSettings& AccountingSetup() = 0;
    [[nodiscard]] virtual const ConsoleDateTimeFormats& ConsoleFormats() const = 0;
    // The beep switch (0 or 1).
    [[nodiscard]] virtual std::int32_t BeepSwitch() const = 0;
    virtual void SetBeepSwitch(std::int32_t on) = 0;
    virtual void SetCalibrationMode(std::int32_t mode) = 0;
    // The copier's pause bits (0: running, neither paused nor pausing).
    [[nodiscard]] virtual std::uint32_t CopierPauseBits() const = 0;
    // Forces a fresh job list fetch, empties the job table and lets the job
    // list page drop its rows.
    virtual void ClearJobList() = 0;
    // Where saved files go; none: no file can be saved.
    [[nodiscard]] virtual IFileSaver* FileSaver() = 0;
};

// The dialogs of the Files and Tintwise commands, built by the subsystem
// that owns them: each returns the dialog's logic for one modal run, or
// none while that dialog is not available (the command then does nothing).
// The command puts the logic in its registration slot for the run, so it
// gets the tick; Files also holds the busy count meanwhile.
struct AdminDialogHooks
{
    std::function<std::unique_ptr<IDialogLogic>()> makeDownloadDialog;
    // The mode is the calibration mode the command set (979, 981, 985, 986).
    std::function<std::unique_ptr<IDialogLogic>(int mode)> makeCalibrationWizard;
};

class CAdminCommands
{
public:
    CAdminCommands(CLinkContext& link, CAdminEngine& engine, Prompts& prompts, IDialogRunner& dialogs,
                   IAppSettings& settings, const Clock& clock, IAdminCommandHost& host);

    // Installs the Files and Tintwise dialogs (by their own subsystem).
    void SetDialogHooks(AdminDialogHooks hooks) { mHooks = std::move(hooks); }

    // The enabling rule of a command id (false for an id that is not a
    // command of the menu).
    [[nodiscard]] bool IsEnabled(int id) const;
    // The check mark: only Beep on Error has one, while the beep is on.
    [[nodiscard]] bool IsChecked(int id) const;
    // The user chose the command (nothing when it is not enabled).
    void Run(int id);

    // What the engine's work leads to (the application object forwards).
    void ConfigurationArrived(int option, std::string_view text);
    void ConfigurationFetchFailed(int option);
    void ConfigurationSendFailed(std::uint16_t result);
    void SaveAccounting(std::string_view downloaded);

private:
    [[nodiscard]] bool Connected() const;
    [[nodiscard]] bool Holds(std::string_view right) const;
    [[nodiscard]] bool HoldsEither(std::string_view right, std::string_view fallback) const;
    void Tell(const CatalogEntry& entry);
    void SendCommand(int id);
    void RunLogOn(std::string_view text);
    void RunUserRights(std::string_view text);
    void RunChangePassword();
    void RunTimeAndDate();
    void RunAccountingSetup();
    void RunCalibration(int id);
    void RunFiles();
    void RunSaveErrors();
    void DeleteJobsAndForms();
    // The rights and passwords as the server last gave them: after a change
    // that did not reach it, the console shows what the server holds.
    void RestoreServerTables();
    // A modal run with the dialog in a registration slot.
    int RunRegistered(std::size_t slot, IDialogLogic& dialog);

    CLinkContext& mLink;
    CAdminEngine& mEngine;
    Prompts& mPrompts;
    IDialogRunner& mDialogs;
    IAppSettings& mSettings;
    const Clock& mClock;
    IAdminCommandHost& mHost;
    AdminDialogHooks mHooks;
};

} // namespace kestrel
