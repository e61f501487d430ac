// The Tintwise commands through the whole console in core against a real
// tq80-sim: the console connects and reads the server's calibration media
// file; Print Printer Target walks the wizard (the copier's trays and the
// server's manual-feed sizes and media in its lists), and the target prints
// as a job whose ticket carries the chosen page-device codes; Calibrate
// Printer sends its command, the wizard closes once it is delivered, and
// the copier status page shows the copier adjusting its quality.
#include "admin/CalibrationDialog.h"
#include "base/CatalogEntries.h"
#include "model/TicketOptions.h"
#include "server/model_readers.h"
#include "support/ConsoleDoubles.h"
#include "support/ProtoClient.h"
#include "support/SimProcess.h"
#include "tickets/ControlFiles.h"

#include <chrono>
#include <gtest/gtest.h>

namespace kestrel {
namespace {

using namespace test;

class CalibrationConsole : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(catalog.LoadFile(KESTREL_CATALOG_PATH));
        // Warm at once, then at a crawl: the target waits in the job list and
        // the calibration lasts.
        sim = StartSim(tmp, std::string(kSimSettings) + "warmup_ms=0\n", {"--speed", "0.0001"});
        ASSERT_TRUE(sim->Ready()) << sim->Output();

        c = std::make_unique<Console>(clock);
        c->settings.UseServer(*sim);
        c->printers.printers = {{"Tq80 Training", "\\\\127.0.0.1\\tq80", Text(kMiscDriverName)}};
        ASSERT_TRUE(c->app.StartUp());
        ASSERT_EQ(c->app.Chooser().BuildServerList(c->app.PrinterDriverName()).size(), 1u);
        c->app.Chooser().ChooseServer(0);
        ASSERT_TRUE(c->app.IsConnected());
        // Answering, with its media file read and its trays reported.
        ASSERT_TRUE(TickUntil([&] {
            return c->app.ServerAnswering() && !c->app.MediaLists().PaperSizes().empty() &&
                   c->app.CopierStatus()->trayCount() > 0 && c->app.BusyCount() == 0;
        }));
        c->app.SetAccessLevel(kAccessAdministrator);
    }

    std::string Text(const CatalogEntry& e) const { return CatalogText(catalog, e.section, e.entry); }

    template <typename Pred> bool TickUntil(Pred done, int wallMs = 20000)
    {
        return test::TickUntil(
            clock, [&] { c->app.Tick(); }, done, wallMs, std::chrono::microseconds(300));
    }
    static int Index(FakeDialogView& view, int id, std::string_view name)
    {
        const auto& items = view.At(id).items;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].text == name)
                return static_cast<int>(i);
        ADD_FAILURE() << "no entry " << name;
        return -1;
    }
    // Runs a Tintwise command with script playing the wizard.
    void RunWizard(int command, std::function<void(CCalibrationDialog&, FakeDialogView&)> script)
    {
        c->dialogs.scripts.push_back([script](IDialogLogic& logic, FakeDialogView& view) {
            ASSERT_EQ(logic.TemplateId(), kIdCalibrationWizard);
            script(static_cast<CCalibrationDialog&>(logic), view);
        });
        ASSERT_TRUE(c->app.AdminCommands().IsEnabled(command));
        c->app.AdminCommands().Run(command);
        EXPECT_TRUE(c->dialogs.scripts.empty()) << "the wizard ran";
        EXPECT_EQ(c->app.BusyCount(), 0);
    }

    TempDir tmp;
    CMessageCatalog catalog;
    std::unique_ptr<SimProcess> sim;
    ManualClock clock{1000};
    std::unique_ptr<Console> c;
};

TEST_F(CalibrationConsole, PrinterTargetPrintsWithTheChosenPaperAndCalibratingAdjustsTheCopier)
{
    RunWizard(kIdCmdPrinterTarget, [&](CCalibrationDialog& wizard, FakeDialogView& view) {
        EXPECT_EQ(c->app.calibrationMode, CCalibrationWizard::kPrinterTarget);
        // The copier's trays with paper come first, then the server's sizes.
        const auto& paper = view.At(kIdWizardPaperList).items;
        ASSERT_GT(wizard.Wizard().CopierSourceCount(), 0u);
        ASSERT_GT(paper.size(), wizard.Wizard().CopierSourceCount());
        EXPECT_EQ(paper[wizard.Wizard().CopierSourceCount()].text, "Manual Feed: Letter");
        EXPECT_EQ(view.At(kIdWizardMediaList).items.at(0).text, "Normal Paper");

        view.Select(kIdWizardPaperList, Index(view, kIdWizardPaperList, "Manual Feed: SEF A4"));
        ASSERT_TRUE(view.At(kIdWizardMediaList).visible);
        view.Select(kIdWizardMediaList, Index(view, kIdWizardMediaList, "Coated Paper"));
        view.Click(kIdOk);
        EXPECT_EQ(view.At(kIdWizardPageText).text, Text(kTintTargetSentText));
        EXPECT_TRUE(TickUntil([&] { return !wizard.Wizard().CommandPending(); }));
        EXPECT_FALSE(c->app.Admin().CommandSendPending());
        EXPECT_EQ(c->app.BusyCount(), 0) << "the wizard holds the count only while it sends";
        view.Click(kIdOk); // Finish
        EXPECT_EQ(view.Result(), kIdOk);
    });
    EXPECT_EQ(c->app.calibrationMode, CCalibrationWizard::kPrinterTargetSent);

    // The target is a job on the server, its ticket carrying the choice.
    const CJobTable* table = c->app.JobTable();
    ASSERT_TRUE(TickUntil([&] { return table->UsedCount() == 1; })) << sim->Output();
    EXPECT_EQ(table->Slot(0).name.View(), "Tintwise Printer Target");
    const std::string ticket = Fetch(sim->Port("stream"), TicketPath(table->Slot(0).jobNumber), 65280).body;
    const auto options = tq80::CTicketOptions::ParseTicket(tq80::test::TicketBody(ticket));
    ASSERT_TRUE(options) << ticket;
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"OU", "=33"}, {"PS", "-4"}, {"RF", "-1"}, {"IT", "-1"}, {"MT", "-5"}})
        EXPECT_EQ(options->Get(key), value) << key;

    // Calibrating: the wizard closes by itself once its command is delivered.
    RunWizard(kIdCmdCalibratePrinter, [&](CCalibrationDialog&, FakeDialogView& view) {
        EXPECT_EQ(view.At(kIdWizardPageText).text, Text(kTintCalibratePrinterText));
        view.Click(kIdOk);
        EXPECT_TRUE(TickUntil([&] { return view.Ended(); }));
        EXPECT_EQ(view.Result(), kIdOk);
    });
    const std::string adjusting = CatalogText(catalog, kSecCopierStatus, 9);
    ASSERT_TRUE(TickUntil([&] { return c->app.CopierStatus()->Text(kSlotState) == adjusting; }))
        << c->app.CopierStatus()->Text(kSlotState);
    EXPECT_TRUE(c->prompts.messages.empty());
}

} // namespace
} // namespace kestrel
