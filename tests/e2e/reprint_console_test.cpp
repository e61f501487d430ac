// A reprint through the whole console in core against a real tq80-sim: the
// console connects and fetches the configuration, the job list page lists a
// held job, the operator selects it and presses Reprint Job, and the
// Reprint Options sheet runs through the dialog runner, stepped by the
// console's own tick through the job list page. Copies, the paper size,
// Gamma and the job note are changed as the editors store them, OK: the new
// job's ticket and the accounting record of its print carry the changes.
// An unchanged reprint carries the old options, including a key the
// console does not know.
#include "base/CatalogEntries.h"
#include "base/CheckedFormat.h"
#include "server/model_readers.h"
#include "support/ConsoleDoubles.h"
#include "support/FakeReportList.h"
#include "support/ProtoClient.h"
#include "support/SimProcess.h"
#include "tickets/DetailsSheetLogic.h"
#include "tickets/ReprintOptions.h"

#include <chrono>
#include <gtest/gtest.h>

namespace kestrel {
namespace {

using namespace test;

class ReprintConsole : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(catalog.LoadFile(KESTREL_CATALOG_PATH));
        // At a crawl: jobs wait until the test moves the server's time.
        sim = StartSim(tmp, kSimSettings, {"--speed", "0.0001"});
        ASSERT_TRUE(sim->Ready()) << sim->Output();

        c = std::make_unique<Console>(clock);
        c->settings.UseServer(*sim);
        c->printers.printers = {{"Tq80 Training", "\\\\127.0.0.1\\tq80", Text(kMiscDriverName)}};
        // The console's own job list page, shown: its step hands the sheet the tick.
        c->app.SetPage(kPageJobList, &c->app.JobListPage());
        ASSERT_TRUE(c->app.StartUp());
        c->shell.frame.page = kPageJobList;
        c->app.JobListPage().Bind(&pageView, &list);
        ASSERT_EQ(c->app.Chooser().BuildServerList(c->app.PrinterDriverName()).size(), 1u);
        c->app.Chooser().ChooseServer(0);
        ASSERT_TRUE(c->app.IsConnected());
    }
    void TearDown() override
    {
        if (c)
            c->app.JobListPage().Bind(nullptr, nullptr);
    }

    std::string Text(const CatalogEntry& e) const { return CatalogText(catalog, e.section, e.entry); }

    // Ticks the console, a second at a time on its clock, until done().
    template <typename Pred> bool TickUntil(Pred done, int wallMs = 20000)
    {
        return test::TickUntil(
            clock, [&] { c->app.Tick(); }, done, wallMs, std::chrono::microseconds(300));
    }

    // A held job printed to the raw port carrying ZZ, which no configuration
    // item detects, and OU=33 (collate and face-up output).
    std::uint32_t PrintHeldJob()
    {
        EXPECT_TRUE(SendRaw(sim->Port("raw"), kHeldBrochureJob));
        std::uint32_t job = 0;
        EXPECT_TRUE(TickUntil([&] { return (job = ListedJob(0)) != 0; }));
        return job;
    }
    // The job of a row of the page's list (0 for none).
    std::uint32_t ListedJob(int row) const
    {
        return row < list.RowCount() ? static_cast<std::uint32_t>(list.ItemData(row)) : 0;
    }
    bool Listed(std::uint32_t job) const
    {
        for (int r = 0; r < list.RowCount(); ++r)
            if (ListedJob(r) == job)
                return true;
        return false;
    }
    // Selects a job's row and presses Reprint Job; script plays the sheet.
    void Reprint(std::uint32_t job, std::function<void(CDetailsSheetLogic&, FakeDialogView&)> script)
    {
        for (int r = 0; r < list.RowCount(); ++r)
            if (ListedJob(r) == job)
                list.SelectRow(r);
        c->app.Tick(); // the page sees the selection
        c->dialogs.scripts.push_back([script](IDialogLogic& logic, FakeDialogView& view) {
            ASSERT_EQ(logic.TemplateId(), kIdDetailsSheetDialog);
            script(static_cast<CDetailsSheetLogic&>(logic), view);
        });
        pageView.Click(kIdJobReprint);
        EXPECT_TRUE(c->dialogs.scripts.empty()) << "the sheet ran";
    }
    // The job that appeared in the list besides the known ones.
    std::uint32_t NewJob(const std::vector<std::uint32_t>& known)
    {
        std::uint32_t found = 0;
        EXPECT_TRUE(TickUntil([&] {
            for (int r = 0; r < list.RowCount(); ++r)
                if (std::find(known.begin(), known.end(), ListedJob(r)) == known.end())
                    found = ListedJob(r);
            return found != 0;
        }));
        return found;
    }
    // A job's ticket as the console reads it, fetched past the console.
    CReprintOptions TicketOf(std::uint32_t job)
    {
        char path[64];
        std::snprintf(path, sizeof path, "/orvellia/queue/%06u.jtk", job);
        const std::string ticket = Fetch(sim->Port("stream"), path).body;
        const std::size_t line = ticket.find('\n', ticket.find("%%"));
        CReprintOptions options;
        EXPECT_TRUE(options.Load(c->app.Admin().ConfigurationText(),
                                 line == std::string::npos ? std::string() : ticket.substr(line + 1)));
        return options;
    }
    static CPropListItem& Item(CReprintOptions& options, const std::string& name)
    {
        for (CPropListItem& item : options.Items())
            if (item.Name() == name)
                return item;
        ADD_FAILURE() << "no item " << name;
        static CPropListItem none;
        return none;
    }

    TempDir tmp;
    CMessageCatalog catalog;
    std::unique_ptr<SimProcess> sim;
    ManualClock clock{1000};
    std::unique_ptr<Console> c;
    FakeDialogView pageView{nullptr};
    FakeReportList list;
};

TEST_F(ReprintConsole, ChangedOptionsReachTheNewJobAndItsAccountingRecord)
{
    const std::uint32_t held = PrintHeldJob();
    ASSERT_NE(held, 0u);
    ASSERT_TRUE(TickUntil([&] { return !c->app.Admin().ConfigurationText().empty(); }));
    pageView.SetLogic(&c->app.JobListPage());

    Reprint(held, [&](CDetailsSheetLogic& sheet, FakeDialogView& view) {
        ASSERT_TRUE(TickUntil([&] { return view.At(kIdOk).enabled || view.Ended(); }));
        ASSERT_FALSE(view.Ended()) << "the ticket loaded";
        CReprintOptions& options = sheet.Options();
        EXPECT_EQ(Item(options, "Copies").DisplayText(), "1");
        EXPECT_EQ(Item(options, "Gamma").DisplayText(), "2.0");
        const std::vector<DetailsLine> lines = sheet.Lines();
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[0].text, "Job name: Brochure");
        EXPECT_EQ(lines[1].text, "Owner: dora");
        // What the operator types into the editors, through their checks.
        ASSERT_TRUE(Item(options, "Copies").SetTypedValue("3"));
        ASSERT_TRUE(Item(options, "Paper Size").SetTypedValue("A3"));
        ASSERT_TRUE(Item(options, "Gamma").SetTypedValue("2.5"));
        ASSERT_TRUE(Item(options, "Job Note").SetTypedValue("rush \"A\""));
        view.Click(kIdOk);
        EXPECT_FALSE(view.At(kIdOk).enabled);
        ASSERT_TRUE(TickUntil([&] { return view.Ended(); }));
    });
    EXPECT_TRUE(c->prompts.messages.empty());
    EXPECT_EQ(c->app.BusyCount(), 0);
    EXPECT_FALSE(c->app.ReprintSheet().IsOpen());

    // The new job comes into the list by the console's own polls.
    const std::uint32_t copy = NewJob({held});
    ASSERT_NE(copy, 0u);
    CReprintOptions again = TicketOf(copy);
    EXPECT_EQ(Item(again, "Copies").DisplayText(), "3");
    EXPECT_EQ(Item(again, "Paper Size").DisplayText(), "A3");
    EXPECT_EQ(Item(again, "Gamma").DisplayText(), "2.5");
    EXPECT_EQ(Item(again, "Job Note").DisplayText(), "rush \"A\"");
    EXPECT_EQ(Item(again, "Collate").DisplayText(), "On");
    EXPECT_EQ(Item(again, "Face Up Output").DisplayText(), "On");
    EXPECT_EQ(again.Map().at("ZZ"), "=7");

    // It prints; its accounting record shows the copies and the paper size.
    for (int i = 0;
         i < 400 &&
         tq80::test::ReadJobList(Fetch(sim->Port("stream"), Text(kMiscJobListPath)).body).size() > 1;
         ++i)
        ASSERT_TRUE(Command(sim->Port("control"), "advance 500").starts_with("ok"));
    const auto accounting =
        tq80::test::ReadAccounting(Fetch(sim->Port("stream"), Text(kMiscAccountingPath), 512000).body);
    ASSERT_EQ(accounting.size(), 1u);
    ASSERT_EQ(accounting[0].size(), 23u);
    EXPECT_EQ(accounting[0][2], std::to_string(copy));
    EXPECT_EQ(accounting[0][14], "3");  // Copies
    EXPECT_EQ(accounting[0][18], "A3"); // Paper-Size
    EXPECT_EQ(accounting[0][19], "1");  // Collate
}

TEST_F(ReprintConsole, AnUnchangedReprintCarriesTheOldOptions)
{
    const std::uint32_t held = PrintHeldJob();
    ASSERT_NE(held, 0u);
    ASSERT_TRUE(TickUntil([&] { return !c->app.Admin().ConfigurationText().empty(); }));
    pageView.SetLogic(&c->app.JobListPage());
    Reprint(held, [&](CDetailsSheetLogic&, FakeDialogView& view) {
        ASSERT_TRUE(TickUntil([&] { return view.At(kIdOk).enabled; }));
        view.Click(kIdOk);
        ASSERT_TRUE(TickUntil([&] { return view.Ended(); }));
    });
    const std::uint32_t copy = NewJob({held});
    ASSERT_NE(copy, 0u);
    CReprintOptions before = TicketOf(held);
    CReprintOptions after = TicketOf(copy);
    ASSERT_EQ(after.Map().size(), before.Map().size());
    EXPECT_EQ(after.Map().at("ZZ"), before.Map().at("ZZ"));
    ASSERT_EQ(after.Items().size(), before.Items().size());
    for (std::size_t i = 0; i < before.Items().size(); ++i)
        EXPECT_EQ(after.Items()[i].CurrentValue(), before.Items()[i].CurrentValue())
            << before.Items()[i].Name();
}

TEST_F(ReprintConsole, AMissingTicketClosesTheSheetAndThePollsGoOn)
{
    const std::uint32_t held = PrintHeldJob();
    ASSERT_NE(held, 0u);
    ASSERT_TRUE(TickUntil([&] { return !c->app.Admin().ConfigurationText().empty(); }));
    pageView.SetLogic(&c->app.JobListPage());
    // The server loses the job's ticket file.
    char path[80];
    std::snprintf(path, sizeof path, "/root/orvellia/queue/%06u.jtk", held);
    ASSERT_EQ(std::remove((tmp.Path() + path).c_str()), 0);
    Reprint(held, [&](CDetailsSheetLogic&, FakeDialogView& view) {
        ASSERT_TRUE(TickUntil([&] { return view.Ended(); }));
        EXPECT_FALSE(view.At(kIdOk).enabled);
    });
    EXPECT_TRUE(c->prompts.messages.empty());
    EXPECT_EQ(c->app.BusyCount(), 0);
    // The polls go on: a new job still reaches the list.
    ASSERT_TRUE(SendRaw(sim->Port("raw"), "%!PS-Adobe-3.0\n%%Title: Second\n%%Tq80-Queue: hold\n%%EOF\n"));
    EXPECT_NE(NewJob({held}), 0u);
}

} // namespace
} // namespace kestrel
