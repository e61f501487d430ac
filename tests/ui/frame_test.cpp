// The main frame and the Qt shell over a real settings store in a temporary
// config folder: start-up through the shell, the title while not connected,
// the timer that any id drives, the fixed size, menu and status bar by id,
// and what the transfers show.
#include "UiTestApp.h"
#include "base/CatalogEntries.h"
#include "base/Clock.h"
#include "app/ViewerApp.h"
#include "frame/ui/MainFrame.h"
#include "frame/ui/ProgressWindow.h"
#include "frame/ui/QtShell.h"
#include "frame/ui/StoreSettings.h"
#include "platform/Prompts.h"
#include "platform/Settings.h"
#include "support/SimProcess.h"
#include "views/ui/DialogUnits.h"
#include "views/ui/WaitWindow.h"

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTimerEvent>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

namespace kestrel {
namespace {

class ConsoleFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::UiApp();
        ASSERT_FALSE(dir.Path().empty());
        WriteMachineIni(std::string(KESTREL_SOURCE_DIR) + "/src/res/");
        setenv("KESTREL_CONFIG_DIR", dir.Path().c_str(), 1);
    }
    void TearDown() override
    {
        shell.DestroyFrame();
        unsetenv("KESTREL_CONFIG_DIR");
    }

    void WriteMachineIni(const std::string& viewerPath)
    {
        std::ofstream(dir.Path() + "/machine.ini") << "[SOFTWARE\\Quillon\\Kestrel Viewer v1.0]\n"
                                                   << "ViewerPath = " << viewerPath << "\n";
    }

    // Makes the store, the app and runs start-up (reads KESTREL_CONFIG_DIR).
    bool Start()
    {
        store = std::make_unique<CSettingsStore>();
        settings = std::make_unique<CStoreSettings>(*store);
        app = std::make_unique<CViewerApp>(clock, *settings, shell);
        shell.Attach(*app);
        return app->StartUp();
    }

    CMainFrame& Frame() { return *shell.Frame(); }

    test::TempDir dir;
    ManualClock clock;
    QueuedPrompts prompts;
    CQtShell shell{prompts};
    std::unique_ptr<CSettingsStore> store;
    std::unique_ptr<CStoreSettings> settings;
    std::unique_ptr<CViewerApp> app;
};

TEST_F(ConsoleFixture, StartUpShowsTheFrameTitledAsNotAnswering)
{
    ASSERT_TRUE(Start());
    ASSERT_NE(shell.Frame(), nullptr);
    EXPECT_TRUE(Frame().isVisible());
    EXPECT_EQ(shell.ProgressWindow(), nullptr); // gone once start-up ends
    EXPECT_TRUE(prompts.shown().empty());
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Kestrel Viewer v1.0"));

    app->Tick();
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Kestrel Viewer v1.0    (Server Not Answering)"));

    // The server answering with no server named leaves an empty title.
    app->Link().serverAnswering = true;
    app->Tick();
    EXPECT_EQ(Frame().windowTitle(), QString());
}

TEST_F(ConsoleFixture, MissingCatalogEndsStartUpWithTheMessage)
{
    WriteMachineIni(dir.Path() + "/nowhere/");
    EXPECT_FALSE(Start());
    EXPECT_EQ(prompts.messages(), std::vector<std::string>{"Error: Unable to load the message text."});
    EXPECT_EQ(shell.Frame(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ConsoleFixture, AnyTimerIdDrivesTheTick)
{
    ASSERT_TRUE(Start());
    for (const int id : {1, 2, 12345}) {
        Frame().setWindowTitle(QStringLiteral("stale"));
        QTimerEvent event(id);
        QCoreApplication::sendEvent(&Frame(), &event);
        EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Kestrel Viewer v1.0    (Server Not Answering)"))
            << id;
    }
}

TEST_F(ConsoleFixture, MinimisedFrameSkipsTheFrameStep)
{
    ASSERT_TRUE(Start());
    Frame().setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(shell.IsFrameMinimised());
    Frame().setWindowTitle(QStringLiteral("stale"));
    app->Tick();
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("stale"));
    Frame().setWindowState(Qt::WindowNoState);
    app->Tick();
    EXPECT_NE(Frame().windowTitle(), QStringLiteral("stale"));
}

TEST_F(ConsoleFixture, FrameHasAFixedSizeAndNoMaximiseBox)
{
    ASSERT_TRUE(Start());
    const QSize expected = DialogUnitsToPixels(BaseUnitsOf(QApplication::font()), 318, 240);
    EXPECT_EQ(Frame().size(), expected);
    EXPECT_EQ(Frame().minimumSize(), expected);
    EXPECT_EQ(Frame().maximumSize(), expected);
    const Qt::WindowFlags flags = Frame().windowFlags();
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_FALSE(Frame().statusBar()->isSizeGripEnabled());
}

TEST_F(ConsoleFixture, MenuAndStatusBarAreFoundByTheirIds)
{
    ASSERT_TRUE(Start());
    app->Tick();
    auto* menu = Frame().findChild<QMenuBar*>(QStringLiteral("128"));
    ASSERT_NE(menu, nullptr);
    QStringList titles;
    for (QAction* a : menu->actions())
        titles << a->text();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("&Printers"), QStringLiteral("&Help")}));

    auto* about = Frame().findChild<QAction*>(QStringLiteral("57664"));
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->text(), QStringLiteral("&About The Kestrel Viewer v1.0"));

    ASSERT_NE(Frame().findChild<QStatusBar*>(QStringLiteral("59393")), nullptr);
    const int widths[] = {250, 40, 80, 80, 80};
    for (int i = 0; i < kPaneCount; ++i) {
        auto* pane = Frame().findChild<QLabel*>(QString::number(10 + i));
        ASSERT_NE(pane, nullptr) << i;
        EXPECT_EQ(pane->width(), widths[i]) << i;
        const std::string expected = i == 0 ? "" : app->Text(kMiscPaneLabels.At(i - 1));
        EXPECT_EQ(pane->text().toStdString(), expected) << i;
        EXPECT_EQ(Frame().PaneText(i), pane->text());
    }
    EXPECT_EQ(Frame().PaneText(1), QStringLiteral("Jobs: "));

    auto* exit = Frame().findChild<QAction*>(QStringLiteral("57665"));
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->text(), QStringLiteral("E&xit"));
    exit->trigger();
    EXPECT_FALSE(Frame().isVisible());
}

TEST_F(ConsoleFixture, TransfersShowWaitWindowsCursorAndErrors)
{
    ASSERT_TRUE(Start());
    ITransferUi* ui = app->Link().TransferUi();
    ASSERT_EQ(ui, static_cast<ITransferUi*>(&shell));

    ITransferUi::WaitWindowHandle sending = ui->ShowWaitWindow(kIdWaitSendingDialog);
    ITransferUi::WaitWindowHandle fetching = ui->ShowWaitWindow(kIdWaitRetrievingDialog);
    auto* window = Frame().findChild<CWaitWindow*>(QStringLiteral("163"));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Text(), QStringLiteral("Please wait while the data is being sent!"));
    EXPECT_EQ(shell.OpenWaitWindows(), 2U);

    // The user's Cancel only hides the window; the owner still closes it.
    QPointer<CWaitWindow> guard(window);
    window->findChild<QPushButton*>(QStringLiteral("2"))->click();
    EXPECT_FALSE(window->isVisible());
    ui->CloseWaitWindow(sending);
    EXPECT_TRUE(guard.isNull());
    ui->CloseWaitWindow(sending); // twice does nothing
    ui->CloseWaitWindow(fetching);
    EXPECT_EQ(shell.OpenWaitWindows(), 0U);

    ui->SetWaitCursor(true);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    ui->SetWaitCursor(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ui->SetWaitCursor(false); // unbalanced: ignored
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    ui->ShowError("The data could not be sent.");
    ASSERT_EQ(prompts.shown().size(), 1U);
    EXPECT_EQ(prompts.shown()[0].kind, QueuedPrompts::Kind::Error);
    EXPECT_EQ(prompts.shown()[0].text, "The data could not be sent.");
}

TEST_F(ConsoleFixture, WaitWindowThatWentWithTheFrameIsForgotten)
{
    ASSERT_TRUE(Start());
    ITransferUi::WaitWindowHandle h = shell.ShowWaitWindow(kIdWaitRetrievingDialog);
    shell.DestroyFrame();
    shell.CloseWaitWindow(h); // must not touch freed memory
    EXPECT_EQ(shell.OpenWaitWindows(), 0U);
}

// A screen reader reads a label by its accessible name, which Qt takes from
// the label's text unless a name is set over it: the progress line and the
// status panes must be read by what they show.
QString AccessibleName(QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("(no interface)");
}

TEST_F(ConsoleFixture, ScreenReaderReadsTitleAndStatusPanes)
{
    ASSERT_TRUE(Start());
    app->Tick();
    EXPECT_EQ(AccessibleName(&Frame()).toStdString(), Frame().windowTitle().toStdString());
    for (int i = 1; i < kPaneCount; ++i) {
        auto* pane = Frame().findChild<QLabel*>(QString::number(kIdFirstPane + i));
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(AccessibleName(pane).toStdString(), pane->text().toStdString()) << i;
    }
    auto* first = Frame().findChild<QLabel*>(QString::number(kIdFirstPane));
    ASSERT_NE(first, nullptr);
    first->setText(QStringLiteral("Paused, Printing"));
    EXPECT_EQ(AccessibleName(first).toStdString(), "Paused, Printing");
}

TEST(ProgressWindow, ScreenReaderReadsTheProgressLine)
{
    test::UiApp();
    CProgressWindow window;
    window.ShowLine("Opening the network...");
    auto* line = window.findChild<QLabel*>(QStringLiteral("1224"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(AccessibleName(line).toStdString(), "Opening the network...");
    EXPECT_EQ(AccessibleName(&window).toStdString(), "! Please Wait !");
}

TEST(ProgressWindow, LineIsCutAndFoundById)
{
    test::UiApp();
    CProgressWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("! Please Wait !"));
    window.ShowLine(std::string(300, 'x'));
    EXPECT_TRUE(window.isVisible());
    auto* line = window.findChild<QLabel*>(QStringLiteral("1224"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text().size(), 255);
    window.ShowLine("Creating the main window...");
    EXPECT_EQ(window.Line(), QStringLiteral("Creating the main window..."));
    bool fixedLine = false;
    for (const QLabel* l : window.findChildren<QLabel*>())
        fixedLine = fixedLine || l->text() == QStringLiteral("Tq80 Viewer Initialization");
    EXPECT_TRUE(fixedLine);
}

} // namespace
} // namespace kestrel
