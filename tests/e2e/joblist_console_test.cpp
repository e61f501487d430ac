// A whole console in core (the application object with doubles of its
// windows, the real job list page on a fake report list) against a real
// tq80-sim: jobs added on the server's command channel appear in the list;
// Move takes the held job to the print queue and Delete removes the other,
// each seen in the next job list the console fetches. The server runs at a
// crawl, so the jobs stay where the test puts them.
#include "base/CatalogEntries.h"
#include "support/ConsoleDoubles.h"
#include "support/FakeReportList.h"
#include "support/ProtoClient.h"
#include "support/SimProcess.h"
#include "views/JobListPage.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

using namespace test;

class JobListConsole : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sim = StartSim(tmp, "admin_password=secret-a\noperator_password=secret-o\n", {"--speed", "0.0001"});
        ASSERT_TRUE(sim->Ready()) << sim->Output();
    }

    std::string Cmd(const std::string& line) { return Command(sim->Port("control"), line); }
    // The job number of an "ok job N" answer.
    static std::int64_t JobOf(const std::string& answer)
    {
        return answer.starts_with("ok job ") ? std::stoll(answer.substr(7)) : -1;
    }
    // The server's job list generation, from its state line.
    std::int64_t ServerGeneration()
    {
        const std::string state = Cmd("state");
        const std::size_t at = state.find("generation=");
        return at == std::string::npos ? -1 : std::stoll(state.substr(at + 11));
    }

    // A console that reconnects to the server at start-up, shows the job
    // list page and is logged on as Administrator.
    void StartConsole()
    {
        c = std::make_unique<Console>(clock);
        c->settings.UseServer(*sim);
        c->settings.RememberServer();
        CJobListPage& page = c->app.JobListPage();
        c->app.SetPage(kPageJobList, &page);
        ASSERT_TRUE(c->app.StartUp());
        ASSERT_TRUE(c->app.IsConnected());
        view.SetLogic(&page);
        page.Bind(&view, &list);
        c->shell.frame.page = kPageJobList;
        page.OnSetActive();
        c->app.SetAccessLevel(kAccessAdministrator);
    }

    // Ticks the console, a second at a time on its clock, until done().
    template <typename Pred> bool TickUntil(Pred done, int wallMs = 20000)
    {
        return test::TickUntil(
            clock, [&] { c->app.Tick(); }, done, wallMs);
    }
    int RowOf(std::int64_t job) const
    {
        for (int r = 0; r < list.RowCount(); ++r)
            if (list.ItemData(r) == job)
                return r;
        return -1;
    }
    // The console has fetched the list the server holds now.
    bool ListIsCurrent()
    {
        const CCopierStatus* status = c->app.CopierStatus();
        return status && status->fetchedJobListGeneration == ServerGeneration() &&
               !c->app.Link().JobListPoll().Outstanding();
    }

    TempDir tmp;
    std::unique_ptr<SimProcess> sim;
    ManualClock clock{1000};
    std::unique_ptr<Console> c;
    FakeDialogView view;
    FakeReportList list;
};

TEST_F(JobListConsole, MoveAndDeleteChangeTheServersList)
{
    const std::int64_t printed = JobOf(Cmd("add-job name=Brochure owner=ann pages=40"));
    const std::int64_t held = JobOf(Cmd("add-job name=Flyer owner=bob queue=hold"));
    ASSERT_GT(printed, 0);
    ASSERT_GT(held, 0);
    StartConsole();
    ASSERT_TRUE(TickUntil([&] { return RowOf(printed) >= 0 && RowOf(held) >= 0; })) << sim->Output();
    const std::string printQueue = c->app.Text(kJobQueueNames.At(3));
    const std::string holdQueue = c->app.Text(kJobHoldQueueName);
    EXPECT_EQ(list.CellText(RowOf(held), 1), holdQueue);
    EXPECT_EQ(list.CellText(RowOf(printed), 6), "ann");

    // Move: the held job goes to the print queue.
    list.SelectRow(RowOf(held));
    c->app.Tick();
    ASSERT_TRUE(view.IsEnabled(kIdJobMove));
    view.Click(kIdJobMove);
    ASSERT_TRUE(TickUntil([&] {
        return RowOf(held) >= 0 && list.CellText(RowOf(held), 1) == printQueue && ListIsCurrent();
    })) << sim->Output();
    EXPECT_EQ(list.ItemData(list.SelectedRow()), held) << "the selection stays on the moved job";
    EXPECT_EQ(c->app.BusyCount(), 0);

    // Delete: the row goes at once and stays gone in the next list.
    list.SelectRow(RowOf(printed));
    c->app.Tick();
    ASSERT_TRUE(view.IsEnabled(kIdJobDelete));
    view.Click(kIdJobDelete);
    EXPECT_EQ(RowOf(printed), -1);
    ASSERT_TRUE(TickUntil([&] {
        return c->app.JobListPage().RequestState(JobAction::kDelete) == JobRequestState::kIdle &&
               ListIsCurrent() && Cmd("jobs").find(" " + std::to_string(printed) + ":") == std::string::npos;
    })) << sim->Output();
    EXPECT_EQ(RowOf(printed), -1);
    EXPECT_GE(RowOf(held), 0);
    EXPECT_TRUE(c->prompts.messages.empty());
    EXPECT_TRUE(c->prompts.queued.shown().empty());
}

} // namespace
} // namespace kestrel
