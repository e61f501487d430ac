// The Qt console against a real tq80-sim, as a user would go: "&Log on..."
// from the menu opens the Logon dialog built from its template, the
// Administrator's password logs on (the title says so), and "&User
// Rights..." opens the rights list, where a double-click turns a right over
// for the Operator and OK writes it into the server's configuration file.
#include "UiTestApp.h"
#include "frame/ui/DialogPrompts.h"
#include "app/ViewerApp.h"
#include "base/CatalogEntries.h"
#include "frame/ui/DialogRunner.h"
#include "frame/ui/MainFrame.h"
#include "frame/ui/QtShell.h"
#include "support/ConsoleDoubles.h"
#include "support/ProtoClient.h"
#include "support/SimProcess.h"

#include <functional>
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace kestrel {
namespace {

// Drives the whole console, its core and its Qt frame, against a simulator process started for the
// test. SetUp starts the server with two passwords, attaches the shell to the app and runs until
// the server answers and nothing is pending. A test first arms WhenOpen with what the user does in
// a dialog, then triggers the menu command, and then calls RunUntil until the effect shows. The
// core moves on only through Tick, so waiting for anything has to go through RunUntil.
class AdminThroughTheMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::UiApp();
        sim = test::StartSim(tmp, "admin_password=Adm-pw\noperator_password=Op-pw\n");
        // The simulator's own output is attached, since it is the only sign of why it did not come
        // up.
        ASSERT_TRUE(sim->Ready()) << sim->Output();
        settings.UseServer(*sim);
        settings.RememberServer();
        app = std::make_unique<CViewerApp>(clock, AppPorts{settings, shell, prompts, printers, runner});
        shell.Attach(*app);
        ASSERT_TRUE(app->StartUp());
        runner.SetParent(shell.Frame());
        prompts.SetParent(shell.Frame());
        ASSERT_TRUE(RunUntil([&] { return app->ServerAnswering() && app->BusyCount() == 0; }));
    }
    void TearDown() override
    {
        prompts.CloseAllWaitWindows();
        // This runs before the fixture's members are destroyed, so the frame goes while the app
        // still exists.
        shell.DestroyFrame();
    }

    // Runs the console (its tick and Qt's events) until done().
    template <typename Pred> bool RunUntil(Pred done, int wallMs = 20000)
    {
        // Each round advances both sides: Tick for the core, processEvents for Qt's timers and
        // signals.
        const auto tick = [&] {
            app->Tick();
            QCoreApplication::processEvents();
        };
        return test::TickUntil(clock, tick, done, wallMs);
    }
    // Once the modal dialog of template id is open, plays the user on it.
    void WhenOpen(int id, std::function<void(QWidget&)> user)
    {
        // The timer belongs to the frame, so one whose dialog never opened is deleted with it.
        auto* poll = new QTimer(shell.Frame());
        QObject::connect(poll, &QTimer::timeout, poll, [poll, id, user] {
            QWidget* modal = QApplication::activeModalWidget();
            // A dialog carries its template id as object name, so another modal window is passed
            // over and polling goes on.
            if (!modal || modal->objectName() != QString::number(id))
                return;
            // The timer stops before user runs, because a click in there can run Qt events again
            // and would otherwise play the user twice.
            poll->stop();
            poll->deleteLater();
            user(*modal);
        });
        poll->start(5);
    }
    QAction* Command(int id) { return shell.Frame()->findChild<QAction*>(QString::number(id)); }
    // Fetches the file straight from the server's stream port, so a test sees what was written and
    // not the console's copy. Without a file the result is empty, and a search in it fails.
    std::string ServerConfiguration()
    {
        const test::FetchResult r = test::Fetch(sim->Port("stream"), app->ConfigurationPath(), 10240);
        return r.gotHeader && r.header.FileFollows() ? r.body : std::string();
    }

    test::TempDir tmp;
    std::unique_ptr<test::SimProcess> sim;
    ManualClock clock{1000};
    test::MemorySettings settings;
    test::ListedPrinters printers;
    CQtDialogRunner runner;
    CDialogPrompts prompts{runner};
    CQtShell shell;
    // Declared last and so destroyed first, before the settings, shell and runner it was built
    // with.
    std::unique_ptr<CViewerApp> app;
};

// Both dialogs are played by callbacks armed before their command is triggered, because trigger
// may not return until the dialog is closed.
TEST_F(AdminThroughTheMenu, LogOnAndTurnARightOver)
{
    bool loggedOn = false;
    WhenOpen(kIdLogonDialog, [&](QWidget& dialog) {
        auto* list = dialog.findChild<QComboBox*>(QString::number(kIdUserIdList));
        auto* password = dialog.findChild<QLineEdit*>(QString::number(kIdLogonPassword));
        // A failed ASSERT leaves only this callback; loggedOn then stays false and the RunUntil
        // below fails the test.
        ASSERT_NE(list, nullptr);
        ASSERT_NE(password, nullptr);
        EXPECT_EQ(list->currentText(), QStringLiteral("Administrator"));
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        password->setText(QStringLiteral("Adm-pw"));
        loggedOn = true;
        dialog.findChild<QPushButton*>(QString::number(kIdOk))->click();
    });
    // The menu is not really opened here, so its signal is emitted by hand to refresh which
    // commands are enabled.
    emit shell.Frame()->AdministrationMenu()->aboutToShow();
    ASSERT_TRUE(Command(kIdCmdLogOn)->isEnabled());
    Command(kIdCmdLogOn)->trigger();
    ASSERT_TRUE(RunUntil([&] { return loggedOn && app->AccessLevel() == kAccessAdministrator; }));
    ASSERT_TRUE(RunUntil([&] {
        return shell.Frame()->windowTitle().endsWith(QStringLiteral("Administrator"));
    })) << shell.Frame()->windowTitle().toStdString();

    emit shell.Frame()->AdministrationMenu()->aboutToShow();
    ASSERT_TRUE(Command(kIdCmdUserRights)->isEnabled());
    bool changed = false;
    WhenOpen(kIdUserRightsDialog, [&](QWidget& dialog) {
        auto* list = dialog.findChild<QTreeWidget*>(QString::number(kIdRightsList));
        ASSERT_NE(list, nullptr);
        const QList<QTreeWidgetItem*> found =
            list->findItems(QStringLiteral("Delete accounting and errors"), Qt::MatchExactly, 0);
        ASSERT_EQ(found.size(), 1);
        QTreeWidgetItem* line = found.front();
        EXPECT_EQ(line->text(1), QStringLiteral("Yes"));
        list->setCurrentItem(line);
        // The double-click is emitted as a signal, with no mouse position needed; the cell must
        // change at once, before OK.
        emit list->itemDoubleClicked(line, 0);
        EXPECT_EQ(line->text(1), QStringLiteral("No"));
        changed = true;
        dialog.findChild<QPushButton*>(QString::number(kIdOk))->click();
    });
    Command(kIdCmdUserRights)->trigger();
    // The write goes on after OK, so the file is fetched again each round until the new value 1 is
    // there.
    ASSERT_TRUE(RunUntil([&] {
        return changed && ServerConfiguration().find("del_logs=0x00000001") != std::string::npos;
    })) << ServerConfiguration();
    // The console's own table must agree with the file once nothing is pending.
    ASSERT_TRUE(RunUntil([&] { return app->BusyCount() == 0 && app->Rights().Find("del_logs") == 0x1U; }));
}

} // namespace
} // namespace kestrel
