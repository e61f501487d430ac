// The main frame and the Qt shell over a real settings store in a temporary
// config folder: start-up through the shell, the title while not connected,
// the timer that any id drives, the fixed size, menus and status bar by id,
// the server list of the Printers menu, the main sheet and its tab rules,
// and the wait windows of the prompts.
#include "UiTestApp.h"
#include "frame/ui/DialogPrompts.h"
#include "app/ViewerApp.h"
#include "base/CatalogEntries.h"
#include "base/Clock.h"
#include "base/Ports.h"
#include "base/Prompts.h"
#include "base/ui/DialogUnits.h"
#include "frame/ui/DialogRunner.h"
#include "frame/ui/MainFrame.h"
#include "frame/ui/ProgressWindow.h"
#include "frame/ui/QtShell.h"
#include "platform/Settings.h"
#include "platform/StoreSettings.h"
#include "support/QueuedPrompts.h"
#include "support/SimProcess.h"
#include "views/SheetPage.h"
#include "views/ui/MainSheet.h"
#include "views/ui/WaitWindow.h"

#include <QAccessible>
#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimerEvent>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

namespace kestrel {
namespace {

class FixedPrinters final : public IPrinterList
{
public:
    std::vector<PrinterInfo> EnumPrinters() override
    {
        ++calls;
        return printers;
    }
    std::vector<PrinterInfo> printers;
    int calls = 0;
};

// A page that counts its steps and may refuse to be left.
class CountingPage final : public ISheetPage
{
public:
    void FrameStep() override { ++steps; }
    void OnSetActive() override { ++activations; }
    bool OnKillActive() override { return mayLeave; }
    int steps = 0;
    int activations = 0;
    bool mayLeave = true;
};

void SendKey(QWidget* to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(to, &press);
}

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
        app = std::make_unique<CViewerApp>(clock, AppPorts{*settings, shell, prompts, printers, runner});
        app->SetPage(kPageCopierStatus, &statusPage);
        app->SetPage(kPageJobList, &jobPage);
        shell.Attach(*app);
        return app->StartUp();
    }

    CMainFrame& Frame() { return *shell.Frame(); }

    test::TempDir dir;
    ManualClock clock;
    QueuedPrompts prompts;
    FixedPrinters printers;
    CountingPage statusPage;
    CountingPage jobPage;
    CQtShell shell;
    CQtDialogRunner runner;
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
        const int before = statusPage.steps;
        QTimerEvent event(id);
        QCoreApplication::sendEvent(&Frame().Timer(), &event);
        EXPECT_EQ(statusPage.steps, before + 1) << id;
    }
}

TEST_F(ConsoleFixture, MinimisedFrameSkipsTheFrameStep)
{
    ASSERT_TRUE(Start());
    Frame().setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(Frame().IsMinimised());
    app->Tick();
    EXPECT_EQ(statusPage.steps, 0);
    Frame().setWindowState(Qt::WindowNoState);
    app->Tick();
    EXPECT_EQ(statusPage.steps, 1);
}

TEST_F(ConsoleFixture, FrameHasAFixedSizeAndNoMaximiseBox)
{
    ASSERT_TRUE(Start());
    // The frame fits the sheet: its size plus 15 by 75 pixels.
    ASSERT_NE(Frame().View(), nullptr);
    const QSize expected = Frame().View()->Sheet()->size() + QSize(15, 75);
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
    EXPECT_EQ(titles, (QStringList{QStringLiteral("&Printers"), QStringLiteral("&Administration"),
                                   QStringLiteral("&Help")}));

    auto* about = Frame().findChild<QAction*>(QStringLiteral("57664"));
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->text(), QStringLiteral("&About The Kestrel Viewer v1.0"));

    ASSERT_NE(Frame().findChild<QStatusBar*>(QStringLiteral("59393")), nullptr);
    const int widths[] = {250, 90, 80, 80, 80};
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
    EXPECT_FALSE(exit->statusTip().isEmpty()) << "menu prompts show in the status bar";
    exit->trigger();
    EXPECT_FALSE(Frame().isVisible());
}

TEST_F(ConsoleFixture, DialogPromptsShowWaitWindowsAndTheCursor)
{
    ASSERT_TRUE(Start());
    CQtDialogRunner runner(shell.Frame());
    CDialogPrompts ui(runner, shell.Frame());

    Prompts::WaitWindowHandle sending = ui.ShowWaitWindow(kIdWaitSendingDialog);
    Prompts::WaitWindowHandle fetching = ui.ShowWaitWindow(kIdWaitRetrievingDialog);
    auto* window = Frame().findChild<CWaitWindow*>(QStringLiteral("163"));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Text(), QStringLiteral("Please wait while the data is being sent!"));
    EXPECT_EQ(ui.OpenWaitWindows(), 2U);

    // The user's Cancel only hides the window; the owner still closes it.
    QPointer<CWaitWindow> guard(window);
    window->findChild<QPushButton*>(QStringLiteral("2"))->click();
    EXPECT_FALSE(window->isVisible());
    ui.CloseWaitWindow(sending);
    EXPECT_TRUE(guard.isNull());
    ui.CloseWaitWindow(sending); // twice does nothing
    ui.CloseWaitWindow(fetching);
    EXPECT_EQ(ui.OpenWaitWindows(), 0U);

    ui.SetWaitCursor(true);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    ui.SetWaitCursor(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ui.SetWaitCursor(false); // unbalanced: ignored
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A window that went with the frame is forgotten, not touched.
    Prompts::WaitWindowHandle h = ui.ShowWaitWindow(kIdWaitRetrievingDialog);
    shell.DestroyFrame();
    ui.CloseWaitWindow(h);
    EXPECT_EQ(ui.OpenWaitWindows(), 0U);
}

// The Printers popup lists, the first time it opens, the printers whose
// driver is the servers' driver exactly, above a separator and Exit; later
// openings keep the list.
TEST_F(ConsoleFixture, PrintersMenuListsTheServersOnce)
{
    ASSERT_TRUE(Start());
    const std::string driver = app->Text(kMiscDriverName);
    printers.printers = {
        {"Hall", "\\\\tq80-hall\\q", driver},
        {"Office", "\\\\10.0.0.7\\raw", "Generic PostScript"},
        {"Loud & Clear", "LPT1:", driver},
        {"Case", "\\\\tq80\\q", std::string(driver.size(), 'x') + ""},
    };
    // A driver that differs in letter case only is another driver.
    std::string lower = driver;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    printers.printers.push_back({"Lower", "\\\\tq80\\q", lower});

    QMenu* menu = Frame().PrintersMenu();
    emit menu->aboutToShow();
    emit menu->aboutToShow();
    EXPECT_EQ(printers.calls, 1);
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Hall"), QStringLiteral("Loud && Clear"),
                                  QStringLiteral("-"), QStringLiteral("E&xit")}));
    EXPECT_NE(Frame().findChild<QAction*>(QStringLiteral("10000")), nullptr);
    EXPECT_NE(Frame().findChild<QAction*>(QStringLiteral("10001")), nullptr);

    // Choosing the printer without a host form: the host is unknown, the
    // remembered server is cleared, the level is the user's.
    store->WriteProfileText("LastChosenOV", "name", "Old");
    Frame().findChild<QAction*>(QStringLiteral("10001"))->trigger();
    EXPECT_EQ(prompts.messages(), std::vector<std::string>{app->Text(kErrUnknownHost)});
    EXPECT_EQ(store->ProfileText("LastChosenOV", "name"), "");
    EXPECT_FALSE(app->IsConnected());
    EXPECT_EQ(app->AccessLevel(), kAccessUser);
    EXPECT_EQ(statusPage.activations, 1) << "the page refreshes as if just shown";
}

// The main sheet: two tabs labelled by their templates, opening on the
// copier status page; Ctrl+Tab and Ctrl+Page Down go forward with wrapping,
// Ctrl+Shift+Tab and Ctrl+Page Up back; Left and Right on the tabs do not
// wrap; a page that refuses to be left keeps the sheet where it is.
TEST_F(ConsoleFixture, MainSheetTabRules)
{
    ASSERT_TRUE(Start());
    CMyPropertySheet* sheet = Frame().View()->Sheet();
    CVTabCtrl& tabs = sheet->TabControl();
    ASSERT_EQ(tabs.count(), 2);
    EXPECT_EQ(tabs.tabText(0), QStringLiteral("Copier Status"));
    EXPECT_EQ(tabs.tabText(1), QStringLiteral("Job Details"));
    EXPECT_EQ(app->ActiveSheetPage(), std::optional<int>(kPageCopierStatus));

    QWidget* inside = sheet->StatusPage().Controls().Control(kIdStatusPause);
    ASSERT_NE(inside, nullptr);
    // Shortcuts follow the keyboard focus, as the user's keys would.
    Frame().activateWindow();
    QApplication::setActiveWindow(&Frame());
    inside->setFocus();
    struct Step
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool onTabs;
        int expected;
    };
    const Step steps[] = {
        {Qt::Key_Tab, Qt::ControlModifier, false, 1},
        {Qt::Key_Tab, Qt::ControlModifier, false, 0}, // wraps
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, false, 1},
        {Qt::Key_PageDown, Qt::ControlModifier, false, 0},
        {Qt::Key_PageUp, Qt::ControlModifier, false, 1},
        {Qt::Key_PageDown, Qt::ControlModifier | Qt::ShiftModifier, false, 0},
        {Qt::Key_Left, Qt::NoModifier, true, 0}, // no wrapping
        {Qt::Key_Right, Qt::NoModifier, true, 1},
        {Qt::Key_Right, Qt::NoModifier, true, 1},
        {Qt::Key_Left, Qt::NoModifier, true, 0},
    };
    for (const Step& s : steps) {
        QWidget* to = s.onTabs ? static_cast<QWidget*>(&tabs) : inside;
        to->setFocus();
        QTest::keyClick(to, static_cast<Qt::Key>(s.key), s.modifiers);
        EXPECT_EQ(tabs.currentIndex(), s.expected) << s.key;
        EXPECT_EQ(app->ActiveSheetPage(), std::optional<int>(s.expected));
    }
    const int activations = jobPage.activations;
    statusPage.mayLeave = false;
    inside->setFocus();
    QTest::keyClick(inside, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs.currentIndex(), 0);
    EXPECT_EQ(jobPage.activations, activations);
    statusPage.mayLeave = true;

    // A disabled tab cannot be reached.
    tabs.SetTabEnabledFlag(1, false);
    inside->setFocus();
    QTest::keyClick(inside, Qt::Key_Tab, Qt::ControlModifier);
    tabs.setFocus();
    QTest::keyClick(&tabs, Qt::Key_Right);
    EXPECT_EQ(tabs.currentIndex(), 0);
    EXPECT_FALSE(tabs.IsClickAllowed(tabs.tabRect(1).center()));
    EXPECT_TRUE(tabs.IsClickAllowed(tabs.tabRect(0).center()));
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
