// The server chooser through a real CUPS scheduler: a private cupsd with a
// queue whose make and model is the servers' driver and whose device URI
// points at tq80-sim's raw port; the console's Printers menu lists it, and
// choosing it connects the console, which fetches the server's
// configuration first.
#include "UiTestApp.h"
#include "app/ViewerApp.h"
#include "base/CatalogEntries.h"
#include "base/MessageCatalog.h"
#include "frame/ui/MainFrame.h"
#include "frame/ui/DialogRunner.h"
#include "frame/ui/QtShell.h"
#include "platform/PrinterList.h"
#include "platform/Settings.h"
#include "platform/StoreSettings.h"
#include "support/PrivateCupsd.h"
#include "support/QueuedPrompts.h"
#include "support/SimProcess.h"

#include <QAction>
#include <QMenu>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace kestrel {
namespace {

// The steps depend on their order: the simulator starts first because its ports go into the
// queue's device URI and into machine.ini, and the settings store is made only once that file and
// the environment variable are in place. The menu then supplies the entry to trigger, and a loop
// of ticks carries the console from connected to configured.
TEST(ChooserThroughCups, PrintersMenuListsTheQueueAndChoosingItConnects)
{
    // Without a usable cupsd the test is skipped with the reason, before any process is started.
    if (const auto why = test::PrivateCupsd::Unavailable())
        GTEST_SKIP() << *why;
    test::UiApp();
    test::TempDir dir;
    test::SimProcess sim(dir.Path() + "/root", {"--verbose"});
    ASSERT_TRUE(sim.Ready()) << sim.Output();

    CMessageCatalog catalog;
    ASSERT_TRUE(catalog.LoadFile(KESTREL_CATALOG_PATH));
    // The driver name comes from the same catalog the console is pointed at, so the queue's make
    // and model match what the menu filters by.
    const std::string driver = CatalogText(catalog, kMiscDriverName.section, kMiscDriverName.entry);
    test::PrivateCupsd cups;
    std::string why;
    ASSERT_TRUE(cups.Start(why)) << why;
    ASSERT_TRUE(
        cups.AddQueue("tq80-training", "socket://127.0.0.1:" + std::to_string(sim.Port("raw")), driver, why))
        << why;
    // This queue has another driver, so it must be absent from the menu checked below.
    ASSERT_TRUE(cups.AddQueue("office", "socket://127.0.0.1:9", "Generic PostScript Printer", why)) << why;

    // machine.ini: the catalog, and the server's stream and status ports.
    std::ofstream(dir.Path() + "/machine.ini")
        << "[SOFTWARE\\Quillon\\Kestrel Viewer v1.0]\nViewerPath = " << KESTREL_SOURCE_DIR << "/src/res/\n"
        << "[" << CatalogText(catalog, kMiscRegistryRoot.section, kMiscRegistryRoot.entry) << "]\n"
        << "StreamPort = " << sim.Port("stream") << "\nStatusPort = " << sim.Port("status") << "\n";
    setenv("KESTREL_CONFIG_DIR", dir.Path().c_str(), 1);

    SystemClock clock;
    CSettingsStore store;
    CStoreSettings settings(store);
    CPrinterList printers(store, CupsServer{"127.0.0.1", cups.Port(), 3000});
    QueuedPrompts prompts;
    CQtDialogRunner runner;
    CQtShell shell;
    CViewerApp app(clock, AppPorts{settings, shell, prompts, printers, runner});
    shell.Attach(app);
    ASSERT_TRUE(app.StartUp());

    QMenu* menu = shell.Frame()->PrintersMenu();
    // Emitting the signal makes the menu fill itself without opening a popup on screen.
    emit menu->aboutToShow();
    QStringList listed;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            listed << a->text();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("tq80-training"), QStringLiteral("E&xit")}));

    // Menu actions carry their command id as object name, and the first listed server has
    // kIdFirstServer.
    auto* entry = shell.Frame()->findChild<QAction*>(QString::number(kIdFirstServer));
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    ASSERT_TRUE(app.IsConnected()) << (prompts.messages().empty() ? "" : prompts.messages()[0]);
    EXPECT_EQ(store.ProfileText("LastChosenOV", "name"), "tq80-training");
    EXPECT_EQ(store.ProfileText("LastChosenOV", "port"), "\\\\127.0.0.1\\" + std::to_string(sim.Port("raw")));
    EXPECT_EQ(store.ProfileText("LastChosenOV", "driver"), driver);

    // This loop runs no Qt events, so it calls Tick itself. It ends when the fetch is done and the
    // server answers, or after 15 seconds, and the checks below then tell which condition was not
    // met.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while ((app.Admin().ConfigFetchPending() || !app.ServerAnswering()) &&
           std::chrono::steady_clock::now() < deadline) {
        app.Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(app.Admin().ConfigFetchPending());
    EXPECT_TRUE(app.ServerAnswering());
    EXPECT_NE(sim.Output().find("fetch " + app.ConfigurationPath() + ":"), std::string::npos) << sim.Output();
    EXPECT_TRUE(shell.Frame()->windowTitle().startsWith(QStringLiteral("tq80-training   \\\\127.0.0.1\\")))
        << shell.Frame()->windowTitle().toStdString();

    // The app is declared after the shell and so is destroyed before it; removing the frame here
    // keeps the frame from outliving the app.
    shell.DestroyFrame();
    app.ShutDown();
    unsetenv("KESTREL_CONFIG_DIR");
}

} // namespace
} // namespace kestrel
