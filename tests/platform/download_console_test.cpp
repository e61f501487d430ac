// Print / Files through the whole console in core: the application object
// (with doubles of its windows) connected to a real tq80-sim, whose printer
// is a raw queue of a private CUPS scheduler printing to tq80-sim's raw
// port. The Files command opens the Download Files dialog, two local
// PostScript files are selected and downloaded through the console's CUPS
// raw spooler, each showing its progress while the console's own tick
// sends it; the console's next job list holds two jobs named and owned as
// the job header says.
#include "admin/DownloadDialog.h"
#include "base/CatalogEntries.h"
#include "platform/CupsPrinterList.h"
#include "platform/CupsRawSpooler.h"
#include "support/ConsoleDoubles.h"
#include "support/PrivateCupsd.h"
#include "support/SimProcess.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <thread>

namespace kestrel {
namespace {

using namespace test;

TEST(DownloadConsole, PrintFilesSendsTwoFilesThatBecomeTwoJobsOnTheServer)
{
    if (auto why = PrivateCupsd::Unavailable())
        GTEST_SKIP() << *why;
    CMessageCatalog catalog;
    ASSERT_TRUE(catalog.LoadFile(KESTREL_CATALOG_PATH));
    const std::string driver = CatalogText(catalog, kMiscDriverName.section, kMiscDriverName.entry);
    TempDir tmp;
    const std::string simSettings = tmp.Path() + "/settings.txt";
    std::ofstream(simSettings) << "admin_password=a\noperator_password=o\nstandby_after_ms=0\n";
    // At a crawl: the jobs stay in the list to be looked at.
    SimProcess sim(tmp.Path() + "/root", {"--speed", "0.0001", "--settings", simSettings});
    ASSERT_TRUE(sim.Ready()) << sim.Output();

    PrivateCupsd cups;
    std::string why;
    ASSERT_TRUE(cups.Start(why)) << why;
    ASSERT_TRUE(
        cups.AddQueue("tq80hall", "socket://127.0.0.1:" + std::to_string(sim.Port("raw")), driver, why))
        << why;
    const CupsServer scheduler{"127.0.0.1", cups.Port(), 5000};
    CCupsRawSpooler spooler(scheduler);
    CCupsPrinterList spoolPrinters(scheduler);

    // The server is the queue's printer, reached on the simulator's ports.
    ManualClock clock{1000};
    Console c(clock, &spooler, &spoolPrinters);
    c.settings.machine["StreamPort"] = std::to_string(sim.Port("stream"));
    c.settings.machine["StatusPort"] = std::to_string(sim.Port("status"));
    c.printers.printers = {{"tq80hall", "\\\\127.0.0.1\\tq80", driver}};
    ASSERT_TRUE(c.app.StartUp());
    c.settings.machineKeys[c.settings.RegistryRoot() + "0|Name"] = "Ines Quill";
    ASSERT_EQ(c.app.Chooser().BuildServerList(c.app.PrinterDriverName()).size(), 1u);
    c.app.Chooser().ChooseServer(0);
    ASSERT_TRUE(c.app.IsConnected());

    auto tickUntil = [&](auto done, int wallMs = 30000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wallMs);
        for (int ticks = 1; !done(); ++ticks) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            c.app.Tick();
            if (ticks % 20 == 0)
                clock.AdvanceSecond();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    };
    ASSERT_TRUE(tickUntil([&] { return c.app.ServerAnswering() && c.app.BusyCount() == 0; }));

    const std::string report = tmp.Path() + "/report.ps", poster = tmp.Path() + "/poster.ps";
    const std::string reportBytes = "%!PS-Adobe-3.0\n%%Title: Inner title\n%%Pages: 1\n%%EndComments\n"
                                    "%%Page: 1 1\nshowpage\n%%EOF\n";
    std::string posterBytes = "%!PS\n";
    while (posterBytes.size() < 200000)
        posterBytes += "0 0 moveto 612 792 lineto stroke\n";
    posterBytes += "showpage\n";
    std::ofstream(report, std::ios::binary) << reportBytes;
    std::ofstream(poster, std::ios::binary) << posterBytes;

    // The operator's part: select both, download, watch, close.
    std::set<std::string> progressed; // files whose bar moved while they were sent
    c.dialogs.scripts.push_back([&](IDialogLogic& logic, FakeDialogView& view) {
        ASSERT_EQ(logic.TemplateId(), kIdDownloadDialog);
        auto& download = static_cast<CDownloadDialog&>(logic).Download();
        // A few blocks a tick, so the bar of the larger file is seen moving.
        download.SetStepLimits(1, 4);
        EXPECT_EQ(c.app.Admin().Registered(kRegDownloadDialog), &logic) << "registered for the tick";
        c.prompts.queued.setNextOpenFiles({report, poster});
        view.Click(kIdDownloadSelect);
        ASSERT_EQ(view.At(kIdDownloadList).items.size(), 2u);
        view.Click(kIdDownloadStart);
        EXPECT_TRUE(tickUntil([&] {
            const auto& bar = view.At(kIdDownloadProgress);
            if (bar.position > 0 && bar.position < bar.upper)
                progressed.insert(view.At(kIdDownloadSpooling).text);
            return download.GetListState() == CFileDownload::ListState::Idle;
        }));
        EXPECT_TRUE(view.At(kIdDownloadList).items.empty());
        view.Click(kIdCancel); // idle: closes without a question
        EXPECT_EQ(view.Result(), kIdCancel);
    });
    c.app.AdminCommands().Run(kIdCmdFiles);
    ASSERT_TRUE(c.dialogs.scripts.empty()) << "the dialog ran";
    EXPECT_TRUE(c.prompts.messages.empty()) << c.prompts.messages.front() << cups.Log();
    EXPECT_TRUE(c.prompts.queued.shown().size() == 1u) << "only the open choice was shown";
    EXPECT_TRUE(progressed.count(poster)) << "the larger file showed its progress";
    EXPECT_EQ(c.app.BusyCount(), 0);
    EXPECT_EQ(c.app.Admin().Registered(kRegDownloadDialog), nullptr);

    // The console's own job list: the newest row first, the poster.
    const CJobTable* table = c.app.JobTable();
    ASSERT_TRUE(tickUntil([&] { return table->UsedCount() >= 2; })) << sim.Output();
    ASSERT_EQ(table->UsedCount(), 2u);
    std::set<std::string> names;
    for (std::size_t i = 0; i < 2; ++i) {
        names.insert(std::string(table->Slot(i).name.View()));
        EXPECT_EQ(table->Slot(i).owner.View(), "Ines Quill");
    }
    EXPECT_EQ(names, (std::set<std::string>{"poster.ps", "report.ps"}));
    cups.Stop();
    EXPECT_EQ(sim.Stop(), 0);
}

} // namespace
} // namespace kestrel
