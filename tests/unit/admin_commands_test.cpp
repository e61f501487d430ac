// The Administration commands on a whole console in core (no server): the
// enabling rule of every command id by link, level and rights table; each
// command text; what a command starts (one command text at a time, the
// delete-jobs pause rule, Beep on Error and its profile value, log off, the
// Files and Tintwise hooks with their registration slots and busy count);
// the accounting export through its save, with the field, delimiter and
// file type settings that matter.
#include "admin/AccountingSettings.h"
#include "base/CatalogEntries.h"
#include "frame/AdminCommands.h"
#include "support/ConsoleDoubles.h"
#include "support/StatusReplies.h"
#include "zone_scope.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

using namespace test;

// Every test gets its own fixture, so commands, rights and prompts left by one test can't reach
// the next. A failed StartUp in SetUp is fatal, and GoogleTest then skips the test body.
class AdminCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(app.StartUp()); }
    // The link state alone: nothing here reaches a server.
    void Connected(bool on) { app.Link().SetConnected(on); }
    // For the levels tried below, bit 0x2 of the mask belongs to the Operator and 0x4 to the User.
    // The Administrator's result doesn't depend on the mask.
    void Grant(std::string_view right, std::uint32_t mask) { app.Rights().Set(right, mask); }
    std::string Text(const CatalogEntry& e) const { return app.Text(e); }

    // Members are initialized in the order of declaration: the console takes the clock in its
    // constructor, and the two references below reach into the console. Moving the clock below the
    // console would hand over an object not yet constructed.
    ManualClock clock{5000};
    Console console{clock};
    CViewerApp& app = console.app;
    CAdminCommands& commands = app.AdminCommands();
};

// Commands gated by a right (and its fallback): held by the level's bit,
// refused without it, and never while not connected.
TEST_F(AdminCommandsTest, EnablingFollowsTheRightsTable)
{
    struct Rule
    {
        int id;
        std::string_view right;
        std::string_view fallback; // empty: none
    };
    // Log On, Log Off, User Rights, Beep on Error, Files and Save Errors are left out because no
    // right in the table decides them; CommandsWithoutARight covers those six.
    const Rule rules[] = {
        {kIdCmdPasswords, "passwords", ""},
        {kIdCmdTimeDate, "set_timedate", "admin"},
        {kIdCmdAccountingSetup, "accounting", ""},
        {kIdCmdPrinterTarget, "admin", ""},
        {kIdCmdCalibratePrinter, "admin", ""},
        {kIdCmdScannerTarget, "admin", ""},
        {kIdCmdCalibrateScanner, "admin", ""},
        {kIdCmdTestPage, "print_testpage", "admin"},
        {kIdCmdDiagnostics, "print_diags", "admin"},
        {kIdCmdPrintAccounting, "print_accounting", "accounting"},
        {kIdCmdDeleteJobs, "del_jobs", "admin"},
        {kIdCmdDeleteLogs, "del_logs", "admin"},
        {kIdCmdDeleteFonts, "del_fonts", "admin"},
        {kIdCmdSaveAccounting, "save_accounting", "accounting"},
    };
    struct Level
    {
        std::int32_t level;
        std::uint32_t bit;
        // Granted together with 0x1, this gives every one of the three low bits except the level's
        // own: 0x5 for the Operator, 0x3 for the User. The refusal then shows that the exact bit
        // is tested, not just a mask other than zero.
        std::uint32_t otherBit;
    };
    for (const Level& l : {Level{kAccessOperator, 0x2, 0x4}, Level{kAccessUser, 0x4, 0x2}}) {
        app.SetAccessLevel(l.level);
        for (const Rule& r : rules) {
            SCOPED_TRACE(std::to_string(r.id) + " level " + std::to_string(l.level));
            // The table has to be reset for each rule. "admin" is the fallback of several
            // commands, so a grant left over from Time and Date would enable Delete Jobs before
            // its own right was set, and the first check would fail.
            InitRightsDefaults(app.Rights(), app.Catalog());
            Connected(true);
            EXPECT_FALSE(commands.IsEnabled(r.id)) << "the start-up table grants nothing";
            Grant(r.right, 0x1 | l.otherBit);
            EXPECT_FALSE(commands.IsEnabled(r.id)) << "another level's bit";
            Grant(r.right, l.bit);
            EXPECT_TRUE(commands.IsEnabled(r.id));
            Connected(false);
            EXPECT_FALSE(commands.IsEnabled(r.id)) << "not connected";
            // The command's own right is cleared first, so that only the fallback can enable it.
            // Rules with an empty fallback have no second way in and skip this part.
            if (!r.fallback.empty()) {
                Connected(true);
                Grant(r.right, 0);
                Grant(r.fallback, l.bit);
                EXPECT_TRUE(commands.IsEnabled(r.id)) << "through " << r.fallback;
            }
        }
    }

    // The Administrator holds every right whatever the table says; User
    // Rights is the Administrator's alone.
    InitRightsDefaults(app.Rights(), app.Catalog());
    // Even with all three bits of "admin" set, the Operator is refused User Rights: the level
    // itself decides there, not the table.
    Grant("admin", 0x7);
    Connected(true);
    app.SetAccessLevel(kAccessOperator);
    EXPECT_FALSE(commands.IsEnabled(kIdCmdUserRights));
    app.SetAccessLevel(kAccessAdministrator);
    // Every right and fallback of the rules is set to zero while the link stays connected, so the
    // Administrator's access below can't come from a mask.
    for (const Rule& r : rules) {
        Grant(r.right, 0);
        if (!r.fallback.empty())
            Grant(r.fallback, 0);
    }
    // This walks the application's own command table rather than the rules above, so it also takes
    // in the commands that have no right, and a command added to that table later.
    for (const AdminCommand& c : kAdminCommands)
        EXPECT_TRUE(commands.IsEnabled(c.id)) << c.id;
}

TEST_F(AdminCommandsTest, CommandsWithoutARight)
{
    struct Case
    {
        bool connected;
        std::int32_t level;
    };
    // Log Off follows the level alone, so it is enabled for the Operator even without a
    // connection. User Rights needs both the connection and the Administrator, which only the last
    // case provides.
    for (const Case& c : {Case{false, kAccessUser}, Case{true, kAccessUser}, Case{false, kAccessOperator},
                          Case{true, kAccessAdministrator}}) {
        Connected(c.connected);
        app.SetAccessLevel(c.level);
        for (const int id : {kIdCmdLogOn, kIdCmdBeepOnError, kIdCmdFiles, kIdCmdSaveErrors})
            EXPECT_TRUE(commands.IsEnabled(id)) << id;
        EXPECT_EQ(commands.IsEnabled(kIdCmdLogOff), c.level != kAccessUser);
        EXPECT_EQ(commands.IsEnabled(kIdCmdUserRights), c.connected && c.level == kAccessAdministrator);
    }
    // The last case of the loop left the console connected as Administrator, so neither the link
    // nor the level can be the cause of this refusal.
    EXPECT_FALSE(commands.IsEnabled(kIdBrowsePrinters)) << "not a command of the menu";
}

// The spec's case: an Operator holding del_logs only.
TEST_F(AdminCommandsTest, AnOperatorWithDeleteLogsOnly)
{
    // Delete Jobs and Delete Fonts would also accept "admin" as a fallback. The start-up table
    // grants nothing, so the single 0x2 on "del_logs" must not spill over to them.
    Connected(true);
    app.SetAccessLevel(kAccessOperator);
    Grant("del_logs", 0x2);
    EXPECT_TRUE(commands.IsEnabled(kIdCmdDeleteLogs));
    EXPECT_FALSE(commands.IsEnabled(kIdCmdDeleteJobs));
    EXPECT_FALSE(commands.IsEnabled(kIdCmdDeleteFonts));
}

TEST_F(AdminCommandsTest, CommandTexts)
{
    // Two kinds of line end are mixed here. The \n at the end of each piece is a real line feed,
    // while \\r\\n puts a backslash and a letter into the text, which PostScript turns into CR LF
    // when it reads the string in parentheses. The last line, %EOF, has no line end.
    const std::string deleteFonts = std::string("%% PS code to clear all fonts \n") +
                                    "/ControlFile (/meridia/bin/control.bat) (w) file def \n" +
                                    "ControlFile (delete /usrfonts/fontfile\\r\\n) writestring \n" +
                                    "ControlFile (delete /usrfonts/fontfile/fnt*.fil\\r\\n) writestring \n" +
                                    "ControlFile (echo. > /usrfonts/fontfile\\r\\n) writestring \n" +
                                    "ControlFile closefile \n" + "%EOF";
    // This checks the test's own literal before it is used as the expected value, so a slip made
    // while editing it shows up here and not as a fault in the command.
    ASSERT_EQ(deleteFonts.size(), 293U);
    struct Case
    {
        int id;
        std::string text;
    };
    const Case cases[] = {
        {kIdCmdTestPage, Text(kAdminTestPage) + "(/orvellia/ps/colortst.ps)run\n"},
        {kIdCmdDiagnostics, Text(kAdminDiagnostics) + Text(kAdminDiagnosticsRun)},
        {kIdCmdPrintAccounting, Text(kAdminPrintAccounting) + "(/orvellia/ps/account.ps)run\n"},
        {kIdCmdDeleteJobs, Text(kAdminDeleteJobsForms)},
        {kIdCmdDeleteLogs, Text(kAdminDeleteLogs)},
        {kIdCmdDeleteFonts, deleteFonts},
    };
    for (const Case& c : cases) {
        // The text is checked twice: as AdminCommandText builds it, and further down as Run hands
        // it to the admin engine. Nothing steps the engine in between, so the text is still
        // waiting there to be compared.
        EXPECT_EQ(AdminCommandText(app.Catalog(), c.id), c.text) << c.id;
        // A console of its own for each: one command text is pending at a time.
        Console fresh(clock);
        ASSERT_TRUE(fresh.app.StartUp());
        fresh.app.Link().SetConnected(true);
        fresh.app.SetAccessLevel(kAccessAdministrator);
        // Delete Jobs and Forms sends only while a pause is in force or pending.
        const std::string paused = Reply({.pause = 8});
        ASSERT_TRUE(fresh.app.CopierStatus()->Parse(reinterpret_cast<const unsigned char*>(paused.data()),
                                                    paused.size(), StubJobLookup(), ""));
        fresh.app.AdminCommands().Run(c.id);
        ASSERT_TRUE(fresh.app.Admin().CommandSendPending()) << c.id;
        EXPECT_EQ(fresh.app.Admin().CommandText(), c.text) << c.id;
    }
    EXPECT_EQ(AdminCommandText(app.Catalog(), kIdCmdLogOn), "");
}

// The clock: [Administration] 0, the seconds in signed decimal, [Administration] 1.
TEST_F(AdminCommandsTest, TimeAndDateSendsTheChosenSeconds)
{
    // The date and time typed into the dialog are turned into seconds in the console's zone, so
    // the zone must be fixed for the expected number to hold on any machine.
    ZoneScope zone("UTC0");
    Connected(true);
    app.SetAccessLevel(kAccessAdministrator);
    // Cancel sends nothing.
    commands.Run(kIdCmdTimeDate);
    EXPECT_FALSE(app.Admin().CommandSendPending());

    // The script has to be queued before Run, since the dialog runs modally inside that call. The
    // first Run had no script, so its dialog ended without OK.
    console.dialogs.scripts.push_back([](IDialogLogic&, FakeDialogView& view) {
        view.Type(kIdSetTimeDate, "12/31/36");
        view.Type(kIdSetTimeTime, "11:59:59 PM");
        view.Click(kIdOk);
    });
    commands.Run(kIdCmdTimeDate);
    // Two entries show that the cancelled run did open the dialog, so the missing send came from
    // the cancel and not from a refused command.
    EXPECT_EQ(console.dialogs.ran, (std::vector<int>{kIdSetTimeDialog, kIdSetTimeDialog}));
    ASSERT_TRUE(app.Admin().CommandSendPending());
    // The year 36 is read as 2036: 2037 begins 24472 days after 1970, and 24472 * 86400 =
    // 2114380800, so one second before midnight on December 31 is 2114380799.
    EXPECT_EQ(app.Admin().CommandText(),
              Text(kAdminSetTimePrefix) + "2114380799" + Text(kAdminSetTimeSuffix));
}

TEST_F(AdminCommandsTest, OneCommandTextAtATime)
{
    // The Administrator level leaves the missing connection as the only reason for the first Run
    // to do nothing.
    app.SetAccessLevel(kAccessAdministrator);
    commands.Run(kIdCmdTestPage);
    EXPECT_FALSE(app.Admin().CommandSendPending()) << "not connected: nothing";

    Connected(true);
    commands.Run(kIdCmdTestPage);
    commands.Run(kIdCmdTestPage);
    commands.Run(kIdCmdDiagnostics);
    // A count of 1 shows that the dropped commands took no busy count of their own. The text check
    // that follows shows that Diagnostics didn't replace the waiting test page, and the empty
    // prompt list that dropping is silent.
    EXPECT_EQ(app.BusyCount(), 1) << "the second and third are dropped";
    EXPECT_EQ(app.Admin().CommandText(), AdminCommandText(app.Catalog(), kIdCmdTestPage));
    EXPECT_TRUE(console.prompts.messages.empty());

    // A level without the right runs nothing, however the command comes.
    Console other(clock);
    ASSERT_TRUE(other.app.StartUp());
    other.app.Link().SetConnected(true);
    // Run applies the enabling rule itself and doesn't rely on the menu having disabled the
    // command.
    other.app.AdminCommands().Run(kIdCmdDeleteLogs);
    EXPECT_FALSE(other.app.Admin().CommandSendPending());
}

TEST_F(AdminCommandsTest, DeleteJobsAndFormsNeedsThePause)
{
    Connected(true);
    app.SetAccessLevel(kAccessAdministrator);
    // The reply always carries job list generation 7; only the pause value changes between the
    // calls. A failed ASSERT_TRUE leaves just this lambda, not the test.
    const auto parse = [&](std::uint32_t pause) {
        const std::string reply = Reply({.pause = pause, .jobListGeneration = 7});
        ASSERT_TRUE(app.CopierStatus()->Parse(reinterpret_cast<const unsigned char*>(reply.data()),
                                              reply.size(), StubJobLookup(), ""));
    };
    parse(0);
    app.ParseJobList("x\n%%BeginData\n 2,1,5,0,\"1/1/70\",1,\"c\",\"o\",\"k\",\"name\"\n");
    // Setting the fetched generation to the 7 of the reply makes the list count as current, so the
    // -1 checked further down can only come from the command.
    app.CopierStatus()->fetchedJobListGeneration = 7;
    const std::size_t jobs = app.JobTable()->UsedCount();
    // The list must hold a job here; with an empty one, the checks that it is kept on refusal and
    // emptied on sending would prove nothing.
    ASSERT_EQ(jobs, 1U);
    commands.Run(kIdCmdDeleteJobs);
    EXPECT_EQ(console.prompts.messages, std::vector<std::string>{Text(kAdminDeleteNeedsPause)});
    EXPECT_FALSE(app.Admin().CommandSendPending());
    EXPECT_EQ(app.JobTable()->UsedCount(), jobs);

    // With a pause pending the list empties at once, before the server acts.
    parse(4);
    commands.Run(kIdCmdDeleteJobs);
    EXPECT_TRUE(app.Admin().CommandSendPending());
    EXPECT_EQ(app.JobTable()->UsedCount(), 0U);
    EXPECT_EQ(app.CopierStatus()->fetchedJobListGeneration, -1);
    // The one message is still that of the refused first run; the accepted command adds none.
    EXPECT_EQ(console.prompts.messages.size(), 1U);
}

TEST_F(AdminCommandsTest, BeepOnErrorTurnsOverAndIsStoredAtOnce)
{
    EXPECT_FALSE(commands.IsChecked(kIdCmdBeepOnError));
    commands.Run(kIdCmdBeepOnError);
    EXPECT_TRUE(commands.IsChecked(kIdCmdBeepOnError));
    EXPECT_EQ(app.beepOnError, 1);
    // The profile is read right after each Run, with no closing or saving step between, so the
    // stored text must change together with the field.
    EXPECT_EQ(console.settings.ProfileText("Configuration", "beep"), "1");
    commands.Run(kIdCmdBeepOnError);
    EXPECT_FALSE(commands.IsChecked(kIdCmdBeepOnError));
    EXPECT_EQ(console.settings.ProfileText("Configuration", "beep"), "0");
    EXPECT_FALSE(commands.IsChecked(kIdCmdLogOff)) << "only Beep on Error has a check mark";
}

TEST_F(AdminCommandsTest, LogOffReturnsToUserAndRefetchesTheJobList)
{
    app.SetAccessLevel(kAccessOperator);
    // Any value other than -1 would do here. Log Off must put it back to -1, so that the list
    // fetched under the old level isn't taken as current.
    app.CopierStatus()->fetchedJobListGeneration = 3;
    commands.Run(kIdCmdLogOff);
    EXPECT_EQ(app.AccessLevel(), kAccessUser);
    EXPECT_EQ(app.CopierStatus()->fetchedJobListGeneration, -1);
    EXPECT_FALSE(commands.IsEnabled(kIdCmdLogOff));
}

// A dialog standing in for the Download Files dialog and the wizard: it
// records what it saw while it ran modally.
class HookedDialog final : public IDialogLogic
{
public:
    // The template id is passed in, so this one class can stand for both the Files dialog and the
    // wizard.
    explicit HookedDialog(int id) : mId(id) {}
    [[nodiscard]] int TemplateId() const override { return mId; }
    void OnTick(IDialogView&) override { ++ticks; }
    int ticks = 0;

private:
    int mId;
};

TEST_F(AdminCommandsTest, FilesAndTintwiseRunTheirDialogsInTheirSlots)
{
    app.SetAccessLevel(kAccessAdministrator);
    Connected(true);
    commands.SetDialogHooks(AdminDialogHooks{});
    commands.Run(kIdCmdFiles);
    commands.Run(kIdCmdCalibratePrinter);
    EXPECT_TRUE(console.dialogs.ran.empty()) << "no dialog installed: nothing runs";
    // The mode is set even though no wizard is installed, so it doesn't depend on the hook giving
    // a dialog.
    EXPECT_EQ(app.calibrationMode, 985);

    int wizardMode = 0;
    // The first hook makes the Files dialog and the second the wizard, which is also given the
    // calibration mode. wizardMode is written through a reference, so it must live as long as
    // these hooks can be run.
    commands.SetDialogHooks(AdminDialogHooks{[] { return std::make_unique<HookedDialog>(kIdDownloadDialog); },
                                             [&wizardMode](int mode) {
                                                 wizardMode = mode;
                                                 return std::make_unique<HookedDialog>(208);
                                             }});
    struct Seen
    {
        IDialogLogic* slot = nullptr;
        std::int32_t busy = -1;
    };
    std::vector<Seen> seen;
    // Makes a dialog script that looks at the engine while the dialog is still running; once Run
    // returns, the slot and the busy count are already back to rest. The slot number is captured
    // by copy because the parameter is gone by the time the script runs.
    const auto record = [&](std::size_t slot) {
        return [&, slot](IDialogLogic& logic, FakeDialogView&) {
            seen.push_back({app.Admin().Registered(slot), app.BusyCount()});
            EXPECT_EQ(seen.back().slot, &logic);
            logic.DeliverTick();
        };
    };
    // Scripts are used up in the order the dialogs open, so the first belongs to Files and the
    // second to Scanner Target.
    console.dialogs.scripts = {record(kRegDownloadDialog), record(kRegCalibrationWizard)};
    commands.Run(kIdCmdFiles);
    commands.Run(kIdCmdScannerTarget);
    ASSERT_EQ(seen.size(), 2U);
    EXPECT_EQ(seen[0].busy, 1) << "Files holds the busy count while it runs";
    EXPECT_EQ(seen[1].busy, 0);
    EXPECT_EQ(wizardMode, 981);
    EXPECT_EQ(app.calibrationMode, 981);
    EXPECT_EQ(app.BusyCount(), 0);
    // A slot holds a plain pointer while the hooks hand over a unique_ptr, so a slot left filled
    // could point to a dialog already destroyed.
    for (std::size_t slot = 0; slot < CAdminEngine::kRegistrationSlots; ++slot)
        EXPECT_EQ(app.Admin().Registered(slot), nullptr) << "slots are emptied after the run";

    const struct
    {
        int id;
        int mode;
    } modes[] = {{kIdCmdPrinterTarget, 979},
                 {kIdCmdCalibratePrinter, 985},
                 {kIdCmdScannerTarget, 981},
                 {kIdCmdCalibrateScanner, 986}};
    for (const auto& m : modes)
        EXPECT_EQ(CalibrationModeOf(m.id), m.mode);

    // Files and Save Errors stay enabled while not connected and do nothing.
    Connected(false);
    // The list still holds the dialogs run above and must be emptied for the last check to mean
    // anything.
    console.dialogs.ran.clear();
    commands.Run(kIdCmdFiles);
    commands.Run(kIdCmdSaveErrors);
    EXPECT_TRUE(console.dialogs.ran.empty());
}

// Another owner's time-out abandons the queue while a configuration send
// or a command text waits in it: the send ends as abandoned, and the user
// is told instead of the change looking done.
TEST_F(AdminCommandsTest, AnAbandonedSendIsTold)
{
    Connected(true);
    // This must be switched on before the send fails, or the line read at the end would not have
    // been kept.
    app.Log().KeepLastLine(true);
    CAdminEngine& admin = app.Admin();
    admin.StartConfigSend("[0]\r\npwd=x\r\n\r\n");
    ASSERT_TRUE(admin.SendCommandText("%!PS\n"));
    // The configuration send and the command text each hold one busy count, and both must be given
    // back when their sends are abandoned.
    EXPECT_EQ(app.BusyCount(), 2);
    admin.AdminStep(); // both queued
    // The order matters: the first AdminStep has put both sends in the queue, the delete drops
    // them there, PollTransfers works through the link's transfers, and only then does the second
    // AdminStep find the abandoned result and tell the user.
    app.Link().Queue().Session_Delete_All();
    app.Link().PollTransfers();
    admin.AdminStep();
    EXPECT_FALSE(admin.ConfigSendPending());
    EXPECT_FALSE(admin.CommandSendPending());
    EXPECT_FALSE(admin.ConfigFetchPending()) << "no reload follows a send that failed";
    EXPECT_EQ(admin.LastCommandResult(), khbReadSessionAbandoned);
    EXPECT_EQ(app.BusyCount(), 0);
    EXPECT_EQ(console.prompts.messages,
              (std::vector<std::string>{Text(kAdminConfigNotSent), Text(kAdminCommandNotSent)}));
    // The first 11 characters of the line are left out of the comparison. Only the last line
    // logged is kept, so this checks one line and not the whole log.
    EXPECT_EQ(app.Log().LastLine().substr(11),
              "MainFrame:: mSendPSPtr->mSendError != khbReadSessionAllOK\r\n");
}

TEST_F(AdminCommandsTest, PromptsOfTheStatusBar)
{
    EXPECT_EQ(AdminCommandPrompt(kIdCmdLogOn), "Log on to obtain Administrator/Operator rights");
    EXPECT_EQ(AdminCommandPrompt(kIdCmdDeleteFonts), "Delete all downloaded fonts from the selected Tq80");
    // Passwords is a command of the menu, yet it has no prompt; an id from outside the menu gives
    // the same empty text.
    EXPECT_EQ(AdminCommandPrompt(kIdCmdPasswords), "");
    EXPECT_EQ(AdminCommandPrompt(kIdAppExit), "");
}

// ---- The accounting export through its save

// An accounting file as the server writes it: the marker line, the column
// titles, then records (Spool-Date in seconds, texts quoted).
const std::string kAccountingFile =
    "%%BeginData: accounting\r\n"
    "\"Job-State\",\"Queue\",\"JobID\",\"Spool-Date\",\"Spool-Time\",\"Job-Size\",\"Creator\",\"Job-For\","
    "\"Creation-Date\",\"Job-Title\",\"Job-Error\",\"Start-Time\",\"Run-Time\",\"Account\",\"Copies\","
    "\"Pages\","
    "\"Black-Pages\",\"CMYK-Pages\",\"Paper-Size\",\"Collate\",\"Special-Media\",\"Manual-Feed\",\"Error-"
    "String\""
    "\r\n"
    "32,1,7,1700000000,\"22:13:20\",1200,\"Writer\",\"ann\",,\"Report, final\",0,\"22:13:21\",4,\"\",1,2,0,2,"
    "\"A4\",0,\"\",0,\"\"\r\n"
    "32,1,8,1700000060,\"22:14:20\",900,\"Calc\",\"=HYPERLINK(1)\",,\"+1 "
    "sheet\",0,\"22:14:21\",3,\"@acct\",1,1,"
    "1,0,\"A4\",0,\"\",0,\"-\"\r\n";

class AccountingSave : public AdminCommandsTest
{
protected:
    // Runs the save with these settings and returns what was written (none
    // when nothing was).
    std::optional<std::string> Save(const AccountingSettings& settings,
                                    std::string_view file = kAccountingFile)
    {
        // The settings are put on the application because SaveAccounting is given only the file's
        // text. Old files are cleared so that an earlier case's output can't be returned, and the
        // name is queued because the save asks for it; without one the dialog counts as cancelled.
        app.accounting = settings;
        console.files.files.clear();
        console.prompts.queued.setNextFileName("/home/op/account.txt");
        commands.SaveAccounting(file);
        const auto it = console.files.files.find("/home/op/account.txt");
        // No entry means nothing was stored, whether there was nothing to export or the write
        // failed. The prompts tell these cases apart.
        if (it == console.files.files.end())
            return std::nullopt;
        return it->second;
    }
    // As a member it is constructed before SetUp runs, so the zone is already in force when the
    // application starts.
    ZoneScope zone{"UTC0"};
};

TEST_F(AccountingSave, FieldsDelimitersAndFileTypesReachTheFile)
{
    AccountingSettings onlyThree;
    // The defaults already mark 18 columns, so all are cleared first. The index is the column's
    // position in the title line counted from 0: Job-For is the eighth title and therefore 7.
    onlyThree.include.fill(0);
    onlyThree.include[7] = 1;  // Job-For
    onlyThree.include[9] = 1;  // Job-Title
    onlyThree.include[13] = 1; // Account
    struct Case
    {
        const char* what;
        std::int32_t record, field, type;
        std::string expected;
    };
    // Delimiters stand between fields, not after the last one, and each record ends with the
    // record delimiter. The comma in "Report, final" stays because it is inside quotes. Only the
    // spreadsheet type puts an apostrophe before texts that begin with =, + or @, inside the
    // quotes.
    const Case cases[] = {
        {"text, comma, CR LF: byte for byte, formulas and all", kRecordCrLf, kFieldComma, kFileTypeText,
         "\"Job-For\",\"Job-Title\",\"Account\"\r\n\"ann\",\"Report, final\",\"\"\r\n"
         "\"=HYPERLINK(1)\",\"+1 sheet\",\"@acct\"\r\n"},
        {"database, tab, LF", kRecordLf, kFieldTab, kFileTypeDatabase,
         "\"Job-For\"\t\"Job-Title\"\t\"Account\"\n\"ann\"\t\"Report, final\"\t\"\"\n"
         "\"=HYPERLINK(1)\"\t\"+1 sheet\"\t\"@acct\"\n"},
        {"spreadsheet, period, CR: a formula is written as text", kRecordCr, kFieldPeriod,
         kFileTypeSpreadsheet,
         "\"Job-For\".\"Job-Title\".\"Account\"\r\"ann\".\"Report, final\".\"\"\r"
         "\"'=HYPERLINK(1)\".\"'+1 sheet\".\"'@acct\"\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AccountingSettings s = onlyThree;
        // The three values are set directly. SelectFileType would overwrite both delimiters with
        // those of the type, and combinations such as spreadsheet with period and CR could not be
        // tried.
        s.recordDelimiter = c.record;
        s.fieldDelimiter = c.field;
        s.fileType = c.type;
        EXPECT_EQ(Save(s).value_or("(nothing saved)"), c.expected);
        EXPECT_EQ(console.prompts.queued.lastSaveChoice().filter,
                  Text(kAdminSaveFilters.At(c.type)) + " (*.txt)");
        EXPECT_EQ(console.prompts.queued.lastSaveChoice().proposedName, "account.txt");
    }
    EXPECT_TRUE(console.prompts.messages.empty());
}

// The defaults: 18 columns, tab, CR LF, the spool date and time in the
// console's formats; the empty first selected column still has its delimiter.
TEST_F(AccountingSave, TheDefaultExport)
{
    const std::optional<std::string> saved = Save(AccountingSettings{});
    ASSERT_TRUE(saved.has_value());
    // Skips the title line: the record starts after the first CR LF and runs up to the next one.
    const std::size_t first = saved->find("\r\n") + 2;
    const std::string record = saved->substr(first, saved->find("\r\n", first) - first);
    // The default mask 0x7FFAF8 has 18 bits set, and 18 fields need 17 tabs. Bits 0 to 2, 8 and 10
    // are clear, so the record starts with Spool-Date and has neither Creation-Date nor Job-Error.
    EXPECT_EQ(std::count(record.begin(), record.end(), '\t'), 17);
    // rfind with position 0 can match only at the start, so this is a test for the prefix. Both
    // the date and the time come from the seconds in Spool-Date: 1700000000 is 2023-11-14 22:13:20
    // UTC, written as 11/14/23 and 10:13:20 PM.
    EXPECT_EQ(record.rfind("11/14/23\t10:13:20 PM\t1200\t\"Writer\"\t\"ann\"\t\"Report, final\"\t", 0), 0U)
        << record;
}

TEST_F(AccountingSave, NothingToWriteAndAFailedWriteAreTold)
{
    // A file of one line exports nothing: the file is not touched.
    EXPECT_FALSE(Save(AccountingSettings{}, "%%BeginData: accounting\r\n").has_value());
    // The save must not even be tried, since it could replace an existing file with an empty one.
    EXPECT_EQ(console.files.saves, 0);
    EXPECT_EQ(console.prompts.messages, std::vector<std::string>{Text(kMiscSaveFailed)});

    console.prompts.messages.clear();
    console.files.outcome = FileSaveOutcome::CannotOpen;
    EXPECT_FALSE(Save(AccountingSettings{}).has_value());
    console.files.outcome = FileSaveOutcome::WriteFailed;
    EXPECT_FALSE(Save(AccountingSettings{}).has_value());
    // A file that can't be opened has a message of its own, while a failed write shares its text
    // with the case of nothing to write.
    EXPECT_EQ(console.prompts.messages,
              (std::vector<std::string>{Text(kMiscFileOpenFailed), Text(kMiscSaveFailed)}));

    // Cancel in the save dialog writes nothing and says nothing.
    console.prompts.messages.clear();
    // The outcome set above would otherwise still be in force, and the missing file could then be
    // due to a failed write instead of the cancel.
    console.files.outcome = FileSaveOutcome::Saved;
    app.accounting = AccountingSettings{};
    // This calls SaveAccounting directly and not through Save, which would queue a file name; with
    // none queued, the dialog ends as cancelled.
    commands.SaveAccounting(kAccountingFile);
    EXPECT_TRUE(console.files.files.empty());
    EXPECT_TRUE(console.prompts.messages.empty());
}

} // namespace
} // namespace kestrel
