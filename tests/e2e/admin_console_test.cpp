// The Administration commands of a whole console in core (the application
// object with doubles of its windows, the dialogs played on the fake view)
// against a real tq80-sim: logging on as Operator and as Administrator, a
// right and a password changed through their dialogs (the server's file
// changes, and the next logon needs the new password), the clock set, the
// command texts arriving as jobs, the accounting export and the error log
// saved; and the sends that do not reach the server told, with the rights
// and passwords back to what the server holds.
#include "base/CatalogEntries.h"
#include "base/MessageCatalog.h"
#include "support/ConsoleDoubles.h"
#include "support/ProtoClient.h"
#include "support/SimProcess.h"
#include "tickets/ControlFiles.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace kestrel {
namespace {

using namespace test;

constexpr const char* kAdminPassword = "secret-a";
constexpr const char* kOperatorPassword = "secret-o";

class AdminConsole : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sim = StartSim(tmp,
                       std::string("admin_password=") + kAdminPassword +
                           "\noperator_password=" + kOperatorPassword + "\nstandby_after_ms=0\n",
                       {"--speed", "0.0001", "--seed", "5", "--verbose"});
        ASSERT_TRUE(sim->Ready()) << sim->Output();

        c = std::make_unique<Console>(clock);
        c->settings.UseServer(*sim);
        c->settings.RememberServer();
        ASSERT_TRUE(app().StartUp());
        ASSERT_TRUE(app().IsConnected());
        ASSERT_TRUE(TickUntil([&] { return app().ServerAnswering() && Idle(); }));
    }

    CViewerApp& app() { return c->app; }
    CAdminCommands& commands() { return c->app.AdminCommands(); }
    std::string Text(const CatalogEntry& e) { return app().Text(e); }
    std::string Cmd(const std::string& line) { return Command(sim->Port("control"), line); }
    // No administration work pending.
    bool Idle()
    {
        const CAdminEngine& a = app().Admin();
        return !a.ConfigFetchPending() && !a.ConfigSendPending() && !a.CommandSendPending() &&
               !a.AccountingDownloadPending() && app().BusyCount() == 0;
    }
    // The configuration file as the server serves it.
    std::string ServerConfiguration()
    {
        const FetchResult r = Fetch(sim->Port("stream"), app().ConfigurationPath(), 10240);
        return r.gotHeader && r.header.FileFollows() ? r.body : std::string();
    }

    // Ticks the console, a second at a time on its clock, until done().
    template <typename Pred> bool TickUntil(Pred done, int wallMs = 20000)
    {
        return test::TickUntil(
            clock, [&] { app().Tick(); }, done, wallMs);
    }

    // Log on through the menu command: the script picks the list item and
    // types each password in turn, pressing OK after each.
    void LogOn(const std::string& level, const std::vector<std::string>& passwords)
    {
        bool ran = false;
        c->dialogs.scripts.push_back([&, level, passwords](IDialogLogic&, FakeDialogView& view) {
            ran = true;
            for (int i = 0; i < view.ItemCount(kIdUserIdList); ++i)
                if (view.ItemText(kIdUserIdList, i) == level)
                    view.Select(kIdUserIdList, i);
            for (const std::string& password : passwords) {
                view.Type(kIdLogonPassword, password);
                view.Click(kIdOk);
            }
        });
        commands().Run(kIdCmdLogOn);
        ASSERT_TRUE(TickUntil([&] { return ran && Idle(); }));
    }

    // Changes the Operator's password through the Passwords command.
    void ChangeOperatorPassword(const std::string& oldText, const std::string& newText,
                                const std::function<void()>& beforeOk = {})
    {
        c->dialogs.scripts.push_back([&, oldText, newText, beforeOk](IDialogLogic&, FakeDialogView& view) {
            for (int i = 0; i < view.ItemCount(kIdUserIdList); ++i)
                if (view.ItemText(kIdUserIdList, i) == Text(kRightsOperatorName))
                    view.Select(kIdUserIdList, i);
            view.Type(kIdOldPassword, oldText);
            view.Type(kIdNewPassword, newText);
            view.Type(kIdVerifyPassword, newText);
            if (beforeOk)
                beforeOk();
            view.Click(kIdOk);
        });
        commands().Run(kIdCmdPasswords);
        ASSERT_TRUE(TickUntil([&] { return Idle(); }));
    }

    // Turns the Operator's bit of a right over in the User Rights dialog.
    void ToggleOperatorRight(const std::string& label, const std::function<void()>& beforeOk = {})
    {
        bool ran = false;
        c->dialogs.scripts.push_back([&, label, beforeOk](IDialogLogic&, FakeDialogView& view) {
            ran = true;
            view.Select(kIdUserIdList, 0); // Operator
            for (int i = 0; i < view.ItemCount(kIdRightsList); ++i)
                if (view.ItemText(kIdRightsList, i).starts_with(label + "\t"))
                    view.DoubleClick(kIdRightsList, i);
            if (beforeOk)
                beforeOk();
            view.Click(kIdOk);
        });
        commands().Run(kIdCmdUserRights);
        ASSERT_TRUE(TickUntil([&] { return ran && Idle(); }));
    }

    TempDir tmp;
    std::unique_ptr<SimProcess> sim;
    ManualClock clock{1000};
    std::unique_ptr<Console> c;
};

TEST_F(AdminConsole, LogOnChangeARightAndAPassword)
{
    // The server's initial rights: Users print the test page, and delete nothing.
    EXPECT_EQ(app().AccessLevel(), kAccessUser);
    EXPECT_TRUE(commands().IsEnabled(kIdCmdTestPage));
    EXPECT_FALSE(commands().IsEnabled(kIdCmdDeleteJobs));

    // Operator: a wrong password is told, the right one logs on.
    LogOn("Operator", {"not-it", kOperatorPassword});
    EXPECT_EQ(app().AccessLevel(), kAccessOperator);
    EXPECT_EQ(c->prompts.queued.shown().back().text, Text(kRightsWrongPassword));
    app().Tick();
    EXPECT_TRUE(c->shell.frame.title.ends_with(std::string(10, ' ') + Text(kRightsOperatorName)))
        << c->shell.frame.title;
    // The Operator deletes logs, but does not set users' rights.
    EXPECT_TRUE(commands().IsEnabled(kIdCmdDeleteLogs));
    EXPECT_FALSE(commands().IsEnabled(kIdCmdUserRights));

    LogOn("Administrator", {kAdminPassword});
    EXPECT_EQ(app().AccessLevel(), kAccessAdministrator);
    for (const AdminCommand& command : kAdminCommands)
        EXPECT_TRUE(commands().IsEnabled(command.id)) << command.id;

    // A right: the Operator's bit of del_logs goes, on the server too.
    ASSERT_NE(ServerConfiguration().find("del_logs=0x00000003"), std::string::npos) << ServerConfiguration();
    ToggleOperatorRight("Delete accounting and errors");
    EXPECT_NE(ServerConfiguration().find("del_logs=0x00000001"), std::string::npos) << ServerConfiguration();
    EXPECT_EQ(app().Rights().Find("del_logs"), 0x1U);
    EXPECT_NE(sim->Output().find("store " + app().ConfigurationPath()), std::string::npos) << sim->Output();

    // A password: the server holds the new one, and the next logon needs it.
    ChangeOperatorPassword(kOperatorPassword, "n3w-op");
    EXPECT_EQ(c->prompts.queued.shown().back().text, Text(kErrPasswordChanged));
    const std::string config = ServerConfiguration();
    EXPECT_NE(config.find("pwd=n3w-op\r\n"), std::string::npos) << config;
    EXPECT_NE(config.find("del_logs=0x00000001"), std::string::npos)
        << "the rights lines went back as they were";
    EXPECT_EQ(sim->Output().find("n3w-op"), std::string::npos) << "the server logs no password";

    commands().Run(kIdCmdLogOff);
    EXPECT_EQ(app().AccessLevel(), kAccessUser);
    c->prompts.queued.clear();
    LogOn("Operator", {kOperatorPassword, "n3w-op"});
    EXPECT_EQ(app().AccessLevel(), kAccessOperator);
    ASSERT_EQ(c->prompts.queued.shown().size(), 1U) << "the old password is refused once";
    EXPECT_EQ(c->prompts.queued.shown()[0].text, Text(kRightsWrongPassword));
    // As Operator, del_logs is no longer there.
    EXPECT_FALSE(commands().IsEnabled(kIdCmdDeleteLogs));
    EXPECT_TRUE(c->prompts.messages.empty());
}

// The clock, the command texts and the logs: each reaches the server.
TEST_F(AdminConsole, TheServerActsOnTheCommands)
{
    LogOn("Administrator", {kAdminPassword});
    const auto serverClock = [&] {
        const std::string state = Cmd("state");
        const std::size_t at = state.find(" clock=");
        return at == std::string::npos ? 0LL : std::atoll(state.c_str() + at + 7);
    };

    // The clock moves to the time typed (in the console's formats: M/d/yy).
    c->dialogs.scripts.push_back([](IDialogLogic&, FakeDialogView& view) {
        view.Type(kIdSetTimeDate, "1/2/30");
        view.Type(kIdSetTimeTime, "3:04:05 AM");
        view.Click(kIdOk);
    });
    commands().Run(kIdCmdTimeDate);
    ASSERT_TRUE(TickUntil([&] { return Idle(); }));
    std::tm typed{};
    typed.tm_year = 130;
    typed.tm_mon = 0;
    typed.tm_mday = 2;
    typed.tm_hour = 3;
    typed.tm_min = 4;
    typed.tm_sec = 5;
    typed.tm_isdst = -1;
    const long long expected = static_cast<long long>(std::mktime(&typed));
    ASSERT_TRUE(TickUntil([&] { return std::llabs(serverClock() - expected) < 60; })) << Cmd("state");

    // The test page, the diagnostics and the accounting report print as jobs.
    const std::string before = Cmd("jobs");
    for (const int id : {kIdCmdTestPage, kIdCmdDiagnostics, kIdCmdPrintAccounting}) {
        commands().Run(id);
        ASSERT_TRUE(app().Admin().CommandSendPending()) << id;
        ASSERT_TRUE(TickUntil([&] { return Idle(); })) << id;
    }
    ASSERT_TRUE(TickUntil([&] {
        const std::string jobs = Cmd("jobs");
        return std::count(jobs.begin(), jobs.end(), ':') >= 6;
    })) << Cmd("jobs")
        << " before " << before;

    // Deleting jobs and forms is refused while the copier runs; once it is
    // paused, every job and form goes.
    commands().Run(kIdCmdDeleteJobs);
    EXPECT_EQ(c->prompts.messages, std::vector<std::string>{Text(kAdminDeleteNeedsPause)});
    EXPECT_FALSE(app().Admin().CommandSendPending());
    ASSERT_TRUE(Cmd("add-job name=Kept queue=form").starts_with("ok"));
    ASSERT_TRUE(app().Admin().SendCommandText(JobActionContent(app().Catalog(), JobAction::kPause, 0)));
    ASSERT_TRUE(TickUntil([&] { return Idle() && app().CopierStatus()->pauseBits() != 0; })) << Cmd("state");
    commands().Run(kIdCmdDeleteJobs);
    EXPECT_EQ(app().JobTable()->UsedCount(), 0U) << "the list empties at once";
    ASSERT_TRUE(TickUntil([&] { return Idle() && Cmd("jobs") == "ok"; })) << Cmd("jobs");
    EXPECT_EQ(c->prompts.messages.size(), 1U);

    // Deleting the accounting and errors leaves the file's two leading lines.
    ASSERT_TRUE(Cmd("add-job name=doomed fail=Broken").starts_with("ok"));
    for (int i = 0; i < 40; ++i)
        (void)Cmd("advance 500");
    commands().Run(kIdCmdDeleteLogs);
    ASSERT_TRUE(TickUntil([&] { return Idle(); }));
    ASSERT_TRUE(TickUntil([&] {
        const FetchResult r = Fetch(sim->Port("stream"), Text(kMiscAccountingPath), 512000);
        return r.gotHeader && std::count(r.body.begin(), r.body.end(), '\n') == 2;
    }));

    // Deleting the fonts empties the font folder.
    const std::string fonts = sim->Root() + "/usrfonts";
    std::filesystem::create_directories(fonts);
    std::ofstream(fonts + "/fnt0001.fil") << "font";
    commands().Run(kIdCmdDeleteFonts);
    ASSERT_TRUE(TickUntil([&] { return Idle(); }));
    ASSERT_TRUE(TickUntil([&] { return !std::filesystem::exists(fonts + "/fnt0001.fil"); }));
}

TEST_F(AdminConsole, AccountingAndTheErrorLogAreSaved)
{
    LogOn("Administrator", {kAdminPassword});
    ASSERT_TRUE(Cmd("add-job name=\"Budget, Q1\" owner=ann").starts_with("ok"));
    ASSERT_TRUE(Cmd("add-job name=Poster owner=bob fail=\"Limitcheck, in image\"").starts_with("ok"));
    ASSERT_TRUE(TickUntil([&] {
        (void)Cmd("advance 500");
        const FetchResult r = Fetch(sim->Port("stream"), Text(kMiscAccountingPath), 512000);
        return r.gotHeader && std::count(r.body.begin(), r.body.end(), '\n') >= 4;
    }));

    // Save Accounting: the download, the export with the text file type.
    app().accounting.SelectFileType(kFileTypeText);
    c->prompts.queued.setNextFileName("/tmp/account.txt");
    commands().Run(kIdCmdSaveAccounting);
    EXPECT_TRUE(app().Admin().AccountingDownloadPending());
    ASSERT_TRUE(TickUntil([&] { return Idle(); }));
    ASSERT_EQ(c->files.files.count("/tmp/account.txt"), 1U);
    const std::string exported = c->files.files["/tmp/account.txt"];
    EXPECT_NE(exported.find(",\"ann\",\"Budget, Q1\","), std::string::npos) << exported;
    EXPECT_NE(exported.find("\"Limitcheck, in image\"\r\n"), std::string::npos) << exported;

    // Save Errors: the failed job alone, saved tab-separated.
    bool listed = false;
    c->dialogs.scripts.push_back([&](IDialogLogic&, FakeDialogView& view) {
        EXPECT_FALSE(view.IsEnabled(kIdErrorLogSave));
        listed = TickUntil([&] { return view.ItemCount(kIdErrorLogList) > 0; });
        EXPECT_EQ(app().BusyCount(), 1) << "the dialog holds the busy count";
        EXPECT_EQ(view.ItemCount(kIdErrorLogList), 1);
        EXPECT_TRUE(view.ItemText(kIdErrorLogList, 0).starts_with("Poster\tLimitcheck, in image\t"));
        EXPECT_TRUE(view.IsEnabled(kIdErrorLogSave));
        c->prompts.queued.setNextFileName("/tmp/errors.txt");
        view.Click(kIdErrorLogSave);
        view.Click(kIdCancel);
    });
    commands().Run(kIdCmdSaveErrors);
    EXPECT_TRUE(listed);
    EXPECT_EQ(app().BusyCount(), 0);
    const std::string saved = c->files.files["/tmp/errors.txt"];
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 2) << saved;
    EXPECT_NE(saved.find("\r\n\"Poster\"\t\"Limitcheck, in image\"\t\""), std::string::npos) << saved;
    EXPECT_TRUE(saved.ends_with("\"bob\"\t\r\n")) << saved;
    EXPECT_TRUE(c->prompts.messages.empty());
}

// The server goes away while a change is under way: the user is told, and
// the console shows the rights and passwords the server still holds.
TEST_F(AdminConsole, ChangesThatDoNotReachTheServerAreTold)
{
    LogOn("Administrator", {kAdminPassword});
    ASSERT_EQ(app().Rights().Find("del_logs"), 0x3U);

    ToggleOperatorRight("Delete accounting and errors", [&] { sim->Stop(); });
    EXPECT_EQ(c->prompts.messages, std::vector<std::string>{Text(kAdminConfigNotSent)});
    EXPECT_EQ(app().Rights().Find("del_logs"), 0x3U) << "what the server holds";
    EXPECT_EQ(app().BusyCount(), 0);

    // The password: the dialog has stored it locally; without the server's
    // file it is not sent, and the old one is back.
    c->prompts.messages.clear();
    ChangeOperatorPassword(kOperatorPassword, "never-sent");
    EXPECT_EQ(c->prompts.messages, std::vector<std::string>{Text(kAdminConfigNotSent)});
    EXPECT_EQ(LookupPassword(app().Passwords(), kAccessOperator), kOperatorPassword);

    // A command text.
    c->prompts.messages.clear();
    commands().Run(kIdCmdTestPage);
    ASSERT_TRUE(TickUntil([&] { return Idle(); }));
    EXPECT_EQ(c->prompts.messages, std::vector<std::string>{Text(kAdminCommandNotSent)});
}

} // namespace
} // namespace kestrel
