// The job list page's logic on a fake report list and fake controls: the
// columns, SyncList (swaps, removals, insertions, the selection, texts set
// only when they differ), the buttons by the per-job rights, the request
// machine over real loopback sockets (one request per kind, the busy count
// while in flight, the link-free rule, a failed store told), Stop while the
// copier runs, Move's queue suffix, Delete's row, and Reprint Job's paths:
// the error choice with the error lookup, the stored-forms message and the
// reprint sheet's hook.
#include "admin/Rights.h"
#include "views/JobAccess.h"
#include "base/CatalogEntries.h"
#include "base/Clock.h"
#include "base/DiagnosticLog.h"
#include "base/MessageCatalog.h"
#include "link/LinkContext.h"
#include "link_test_peer.h"
#include "support/AccountingHead.h"
#include "support/FakeDialogView.h"
#include "support/FakeJobListHost.h"
#include "support/FakeReportList.h"
#include "support/QueuedPrompts.h"
#include "support/SimProcess.h"
#include "tickets/ControlFileNamer.h"
#include "views/JobListPage.h"
#include "views/JobTable.h"
#include "zone_scope.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrel {
namespace {

using linktest::LoopbackPeer;
using test::FakeReportList;
using test::JobLine;
using test::Jobs;
using test::TestHost;

// Records the reprint sheet's runs; while it runs, a tick steps the page.
class RecordingSheet final : public IReprintSheet
{
public:
    // Notes the slot and job number first, then runs the hook, which stands for the time the modal
    // sheet is open. With no hook set, the sheet closes at once.
    void RunReprintSheet(std::size_t slot, std::uint32_t jobNumber) override
    {
        runs.emplace_back(slot, jobNumber);
        if (whileOpen)
            whileOpen();
    }
    void StepReprintSheet() override { ++steps; }
    std::vector<std::pair<std::size_t, std::uint32_t>> runs;
    int steps = 0;
    std::function<void()> whileOpen;
};

// Joins the page to a fake view and list, a host with its own job table and rights, and a real
// link. Most tests fill the table with Arrive, select or click, and then step the page by hand;
// nothing moves between those calls unless a test steps it.
class JobListPageTest : public ::testing::Test
{
protected:
    // The members are built in the order they are declared, and this line relies on it: the log
    // needs the folder and the clock, the link needs the log, and the page needs the link, the
    // prompts and the host.
    JobListPageTest() : log(clock, dir.Path() + "/link.log"), link(clock, log)
    {
        // The texts are loaded before Bind because Bind puts up the columns, whose headings come
        // from the catalog.
        page.LoadTexts();
        page.Bind(&view, &list);
    }

    // Parses the list and hands it to the page, as the job list poll does.
    void Arrive(const std::vector<JobLine>& jobs)
    {
        // Parse only changes the table. The rows follow when the page is told, so a test that
        // leaves out the second call can see what another path does with a new table.
        host.Parse(jobs);
        page.JobTableChanged();
    }
    // The user selects the row of a job (and the page's frame step sees it).
    void SelectJob(std::int64_t job)
    {
        // The loop does not stop at a match, so for a job listed twice the last of its rows ends
        // up selected; a job not in the list leaves the selection as it was.
        for (int r = 0; r < list.RowCount(); ++r)
            if (list.ItemData(r) == job)
                list.SelectRow(r);
        page.FrameStep();
    }
    void ExpectRowsShowTheTable()
    {
        // The counts are compared first, and fatally, because row r is then checked against slot r
        // of the table: rows and slots must run in the same order without a gap.
        ASSERT_EQ(static_cast<std::size_t>(list.RowCount()), host.table.UsedCount());
        const JobListTexts texts = JobListTexts::FromCatalog(host.catalog);
        for (int r = 0; r < list.RowCount(); ++r) {
            const JobRecord& slot = host.table.Slot(static_cast<std::size_t>(r));
            EXPECT_EQ(list.ItemData(r), slot.jobNumber) << r;
            const JobRowTexts cells = JobRowCells(slot, texts);
            for (int c = 0; c < 8; ++c)
                EXPECT_EQ(list.CellText(r, c), cells[static_cast<std::size_t>(c)]) << r << "," << c;
        }
    }
    // Steps the request machine and the link until pred holds.
    template <typename Pred> bool StepUntil(Pred pred)
    {
        // StepRequests runs before the test of the condition on every turn, as only it moves a
        // request on from requested to sent and back to idle. The inner call is qualified because
        // this member would otherwise hide the function in linktest.
        return linktest::StepUntil(link, [&] {
            page.StepRequests();
            return pred();
        });
    }
    // A peer that takes in one whole store, up to the end of the connection, and records it
    // without replying.
    static LoopbackPeer::Handler Keep()
    {
        return [](int fd, LoopbackPeer& p) { p.Record(linktest::ReadToEnd(fd)); };
    }
    // A recorded store is the request header followed by the content; this cuts off the header,
    // and StoredPath decodes the path from it.
    static std::string Content(const std::string& stored) { return stored.substr(proto::kRequestHeaderSize); }
    static std::string StoredPath(const std::string& stored)
    {
        return proto::RequestHeader::Decode(reinterpret_cast<const unsigned char*>(stored.data())).path;
    }

    test::TempDir dir;
    ManualClock clock;
    DiagnosticLog log;
    CLinkContext link;
    QueuedPrompts prompts;
    TestHost host;
    CJobListPage page{link, prompts, host};
    FakeDialogView view{&page};
    FakeReportList list;
};

TEST_F(JobListPageTest, TheEightColumns)
{
    // The constructor has already called Bind, so the columns must be there before any job has
    // arrived.
    ASSERT_EQ(list.ColumnCount(), 8);
    const std::vector<std::pair<CatalogEntry, ColumnAlign>> expected = {
        {kMiscColJobName, ColumnAlign::kLeft}, {kMiscColQueue, ColumnAlign::kLeft},
        {kJobColStatus, ColumnAlign::kLeft},   {kMiscColDate, ColumnAlign::kCentre},
        {kMiscColTime, ColumnAlign::kCentre},  {kJobColSize, ColumnAlign::kRight},
        {kMiscColOwner, ColumnAlign::kLeft},   {kJobColCreator, ColumnAlign::kLeft}};
    const int widths[] = {150, 50, 60, 90, 75, 75, 75, 125};
    for (std::size_t c = 0; c < 8; ++c) {
        EXPECT_EQ(list.columns[c].heading, host.Text(expected[c].first)) << c;
        EXPECT_FALSE(list.columns[c].heading.empty()) << c;
        EXPECT_EQ(list.columns[c].width, widths[c]) << c;
        EXPECT_EQ(list.columns[c].align, expected[c].second) << c;
    }
    EXPECT_TRUE(list.showSelectionAlways);
    // Bound again (a new widget on the same list), the columns stay as they are.
    page.Bind(&view, &list);
    EXPECT_EQ(list.ColumnCount(), 8);
}

TEST_F(JobListPageTest, SyncListFillsThenTouchesOnlyWhatChanged)
{
    Arrive(Jobs({11, 12, 13}));
    ExpectRowsShowTheTable();
    EXPECT_EQ(list.redrawOffs, 0);
    EXPECT_GE(list.repaints, 1);

    // The counts are reset before each further arrival, so they cover that sync alone.
    list.ResetCounts();
    Arrive(Jobs({11, 12, 13}));
    EXPECT_EQ(list.inserts + list.deletes + list.textSets, 0) << "an unchanged list sets nothing";

    // Job 12 starts ripping with a page more: its state and count change.
    std::vector<JobLine> jobs = Jobs({11, 12, 13});
    jobs[1].flags = 0x04;
    jobs[1].count = 4;
    list.ResetCounts();
    Arrive(jobs);
    EXPECT_EQ(list.inserts + list.deletes, 0);
    // Only the cells for state and size differ, so two texts are set, not the eight of the row or
    // the 24 of the list.
    EXPECT_EQ(list.textSets, 2);
    ExpectRowsShowTheTable();

    // Titles and owners are whoever printed's text: shown as they stand.
    Arrive({{0x02, 1, 14, "%s%n%x report", "%d%%"}});
    // A text used as a format anywhere on its way to the cell would lose or change its percent
    // signs.
    EXPECT_EQ(list.CellText(0, 0), "%s%n%x report");
    EXPECT_EQ(list.CellText(0, 6), "%d%%");
}

TEST_F(JobListPageTest, SyncListOrdersWithoutARebuild)
{
    // A job order to start from, the order that arrives next, and what going from one to the other
    // may cost in rows.
    struct Case
    {
        const char* what;
        std::vector<unsigned> before, after;
        int inserts, deletes; // of the second sync
    };
    // A row that moves counts as one delete and one insert, so a swap costs one of each and
    // reversing three rows two of each, with one row left in place. From {1,1,2} to {1,2} the
    // counts fit the 2 being moved up, one insert and one delete, and the left-over 1 being
    // deleted: one insert and two deletes.
    const Case cases[] = {
        {"two jobs swap", {1, 2, 3}, {2, 1, 3}, 1, 1},
        {"a job in the middle goes", {1, 2, 3, 4}, {1, 3, 4}, 0, 1},
        {"a new job at the front", {1, 2}, {5, 1, 2}, 1, 0},
        {"a new job at the end", {1, 2}, {1, 2, 5}, 1, 0},
        {"all new", {1, 2}, {7, 8}, 2, 2},
        {"the order reversed", {1, 2, 3}, {3, 2, 1}, 2, 2},
        {"a job listed twice is shown twice", {1, 2}, {1, 1, 2}, 1, 0},
        {"and back to once", {1, 1, 2}, {1, 2}, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied directly so that no row of the case before is left to be matched with the new
        // jobs.
        list.DeleteAllRows();
        Arrive(Jobs(c.before));
        list.ResetCounts();
        Arrive(Jobs(c.after));
        std::vector<std::int64_t> expected(c.after.begin(), c.after.end());
        EXPECT_EQ(list.Data(), expected);
        EXPECT_EQ(list.inserts, c.inserts);
        EXPECT_EQ(list.deletes, c.deletes);
        ExpectRowsShowTheTable();
    }
}

TEST_F(JobListPageTest, TheSelectedJobStaysSelectedWhenRowsMove)
{
    Arrive(Jobs({1, 2, 3}));
    SelectJob(2);
    EXPECT_EQ(page.SelectedJob(), 2);
    // Job 2 goes from row 1 to row 0. The selection belongs to the job and not to the row number,
    // and the focus goes with it.
    Arrive(Jobs({2, 3, 1}));
    EXPECT_EQ(list.SelectedRow(), 0);
    EXPECT_EQ(list.FocusedRow(), 0);
    EXPECT_EQ(list.ItemData(list.SelectedRow()), 2);
    // Rows that did not move keep their selection as it is.
    Arrive(Jobs({2, 3, 1, 4}));
    EXPECT_EQ(list.SelectedRow(), 0);
}

TEST_F(JobListPageTest, ASelectedJobThatGoesLeavesNothingSelected)
{
    Arrive(Jobs({1, 2, 3}));
    SelectJob(2);
    Arrive(Jobs({1, 3}));
    EXPECT_EQ(list.Data(), (std::vector<std::int64_t>{1, 3}));
    // The selection must not slide to job 3, which now stands in the row of the deleted job: a
    // button pressed next would act on a job nobody chose.
    EXPECT_EQ(list.SelectedRow(), -1);
    EXPECT_EQ(page.SelectedJob(), 2) << "kept until the next frame step";
    // The page takes over the list's selection in its frame step, and clears the action mask with
    // it.
    page.FrameStep();
    EXPECT_EQ(page.SelectedJob(), -1);
    EXPECT_EQ(page.SelectedMask(), 0u);
    // An empty list empties the rows.
    Arrive({});
    EXPECT_EQ(list.RowCount(), 0);
}

TEST_F(JobListPageTest, ActivationKeepsRowsUntilTheServerChanges)
{
    Arrive(Jobs({1, 2}));
    page.OnSetActive();
    EXPECT_EQ(list.RowCount(), 2);
    // Activation forgets the selected job even when the rows are kept.
    EXPECT_EQ(page.SelectedJob(), -1);
    // Another identity is how the page learns that it now shows a different server; the rows of
    // the old one must not stay under the new name.
    host.identity = "\\\\10.1.1.1\\ORVELLIAN";
    host.table.Reset();
    list.ResetCounts();
    page.OnSetActive();
    EXPECT_EQ(list.RowCount(), 0);
    EXPECT_EQ(list.deletes, 2);
    // The page is not told of this table, so it is the activation itself that must bring the row
    // in.
    host.Parse(Jobs({5}));
    page.OnSetActive();
    EXPECT_EQ(list.Data(), std::vector<std::int64_t>{5});
}

// What an Operator may do with each job: the four job buttons follow the
// selected job's action mask, set by the per-job rights.
TEST_F(JobListPageTest, TheJobButtonsFollowThePerJobRights)
{
    host.level = kAccessOperator;
    // The rights are granted before the list arrives, so that the jobs' action masks are worked
    // out with them.
    for (const char* r : {"view_pq_others", "view_hq_others", "view_pq_noown", "reprint_pq_jobs",
                          "del_pq_jobs", "stop_pq_jobs", "move_hq_jobs", "del_hq_jobs"})
        host.rights.Set(r, kLevelBitOperator);
    // Two jobs in queue 1, one of them without an owner, one in queue 5 and one in queue 6: each
    // falls under a different set of the rights granted above.
    Arrive({{0x02, 1, 21, "printing queue", "ann"},
            {0x02, 5, 22, "held", "bob"},
            {0x02, 6, 23, "stored form", "cy"},
            {0x02, 1, 24, "no owner", ""}});
    ASSERT_EQ(list.RowCount(), 4);
    struct Case
    {
        std::int64_t job;
        bool stop, del, reprint, move;
    };
    // Jobs 21 and 24 follow the rights with pq in their names: stop, delete and reprint. Job 24
    // has no owner and is open to the operator through view_pq_noown. Job 22 follows the hq
    // rights: delete and move, and so cannot be stopped or reprinted.
    const Case cases[] = {
        {21, true, true, true, false},
        {22, false, true, false, true},
        {23, false, false, false, false}, // stored forms: delete only with admin
        {24, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        SelectJob(c.job);
        EXPECT_EQ(view.IsEnabled(kIdJobStop), c.stop);
        EXPECT_EQ(view.IsEnabled(kIdJobDelete), c.del);
        EXPECT_EQ(view.IsEnabled(kIdJobReprint), c.reprint);
        EXPECT_EQ(view.IsEnabled(kIdJobMove), c.move);
    }
    // The list's click enables at once; nothing selected disables all four.
    list.SelectRow(-1);
    view.Click(kIdJobList);
    EXPECT_EQ(page.SelectedMask(), 0u);
    for (int id : {kIdJobStop, kIdJobDelete, kIdJobReprint, kIdJobMove})
        EXPECT_FALSE(view.IsEnabled(id)) << id;
    // Row 1 is job 22, the only one of the four that may be moved, so Move coming on shows that
    // the mask was read anew from the click, without a frame step.
    list.SelectRow(1);
    view.Click(kIdJobList);
    EXPECT_TRUE(view.IsEnabled(kIdJobMove));
}

TEST_F(JobListPageTest, PauseAndResumeNeedTheConnectionAndTheRight)
{
    host.level = kAccessOperator;
    page.OnSetActive();
    EXPECT_FALSE(view.IsEnabled(kIdJobPause));
    // Connection and right are added one after the other, to show that neither is enough by
    // itself. Each change reaches the buttons with the next frame step.
    link.SetConnected(true);
    page.FrameStep();
    EXPECT_FALSE(view.IsEnabled(kIdJobPause)) << "no right yet";
    host.rights.Set("pause_copier", kLevelBitOperator);
    page.FrameStep();
    EXPECT_TRUE(view.IsEnabled(kIdJobPause));
    EXPECT_TRUE(view.IsEnabled(kIdJobResume));
    EXPECT_TRUE(page.PauseResumeAllowed());
    // The right is still there; losing the connection alone must turn the buttons off.
    link.SetConnected(false);
    page.FrameStep();
    EXPECT_FALSE(view.IsEnabled(kIdJobResume));
}

TEST_F(JobListPageTest, OneRequestOfAKindHoldingTheBusyCountWhileInFlight)
{
    LoopbackPeer peer;
    // The peer holds the store back until the gate opens, so the request is sure to be in flight
    // while the checks below run.
    peer.Then([](int fd, LoopbackPeer& p) {
        p.WaitGate(1);
        p.Record(linktest::ReadToEnd(fd));
    });
    ASSERT_TRUE(peer.Connect(link));
    // Both presses come before a step, so the second finds the request already waiting and must
    // not add another.
    view.Click(kIdJobPause);
    view.Click(kIdJobPause);
    EXPECT_EQ(page.RequestState(JobAction::kPause), JobRequestState::kPauseRequested);
    page.StepRequests();
    EXPECT_EQ(page.RequestState(JobAction::kPause), JobRequestState::kPauseSent);
    // The busy count goes up when the store is sent, not when the button is pressed, and comes
    // down once when the request is idle again.
    EXPECT_EQ(link.BusyCount(), 1);
    view.Click(kIdJobPause); // in flight: nothing
    EXPECT_EQ(page.RequestState(JobAction::kPause), JobRequestState::kPauseSent);
    const CControlFileStore& store = page.RequestStore(JobAction::kPause);
    EXPECT_EQ(store.Path(), "/inq/control/00000100.prt");
    EXPECT_EQ(store.Content(), host.Text(kJobCmdPause));

    peer.OpenGate();
    ASSERT_TRUE(StepUntil([&] { return page.RequestState(JobAction::kPause) == JobRequestState::kIdle; }));
    EXPECT_EQ(link.BusyCount(), 0);
    // The page can be finished before the peer has recorded what it read, so the recording is
    // waited for separately.
    ASSERT_TRUE(linktest::StepUntil(link, [&] { return peer.Recorded().size() == 1; }));
    EXPECT_EQ(Content(peer.Recorded()[0]), host.Text(kJobCmdPause));
    EXPECT_TRUE(prompts.shown().empty()) << "a delivered store tells nothing";
    EXPECT_EQ(peer.Accepted(), 1) << "the second press sent nothing";
}

TEST_F(JobListPageTest, AllFiveKindsGoOutInTheirOrderUnderTheirOwnNames)
{
    LoopbackPeer peer;
    // One handler for each of the five stores, as each comes over a connection of its own.
    for (int i = 0; i < 5; ++i)
        peer.Then(Keep());
    ASSERT_TRUE(peer.Connect(link));
    host.pauseBits = 4; // paused, so Stop Job is taken
    // Jobs 31 and 33 are in queue 1 and job 32 in queue 5, which decides the suffix of the Move
    // command checked below.
    Arrive({{0x02, 1, 31, "a"}, {0x02, 5, 32, "b"}, {0x02, 1, 33, "c"}});
    // The requests are made in the order stop, move, delete, resume, pause, and are expected at
    // the peer as pause, resume, stop, delete, move. The page's own order counts, not the order of
    // the presses.
    list.SelectRow(0);
    page.OnStopJob();
    list.SelectRow(1);
    page.OnMoveJob();
    list.SelectRow(2);
    page.OnDeleteJob();
    page.RequestResume();
    page.RequestPause();
    page.StepRequests();
    // A single step sends all five: a store just sent does not make the others wait.
    EXPECT_EQ(link.BusyCount(), 5);
    ASSERT_TRUE(StepUntil([&] { return link.BusyCount() == 0; }));
    ASSERT_TRUE(linktest::StepUntil(link, [&] { return peer.Recorded().size() == 5; }));
    const std::vector<std::string> got = peer.Recorded();
    EXPECT_EQ(Content(got[0]), host.Text(kJobCmdPause));
    EXPECT_EQ(Content(got[1]), host.Text(kJobCmdResume));
    EXPECT_EQ(Content(got[2]), host.Text(kJobCmdStop) + "31");
    EXPECT_EQ(Content(got[3]), host.Text(kJobCmdDelete) + "33");
    // Job 32 is in queue 5, so it is sent to 3: the command followed by "32,3,1".
    EXPECT_EQ(Content(got[4]), host.Text(kJobCmdMove) + "32,3,1");
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(StoredPath(got[i]).size(), CControlFileNamer::kNameLength);
        // Two stores under the same name could overwrite each other on the server, so each path is
        // compared with all those before it.
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(StoredPath(got[i]), StoredPath(got[j])) << i << " and " << j;
    }
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(JobListPageTest, ARequestWaitsForTheLinkToBeFree)
{
    LoopbackPeer peer; // answers no status datagram: the exchange stays outstanding
    peer.Then(Keep());
    ASSERT_TRUE(peer.Connect(link));
    // Starts an exchange that gets no answer, which keeps the link taken for as long as the test
    // needs.
    link.StatusPoll().FetchCopierStatus(kPageJobList);
    ASSERT_FALSE(link.LinkFree());
    page.RequestResume();
    // Stepping twice shows that a waiting request is neither sent nor dropped, and that it does
    // not hold the busy count yet.
    page.StepRequests();
    page.StepRequests();
    EXPECT_EQ(page.RequestState(JobAction::kResume), JobRequestState::kResumeRequested);
    EXPECT_EQ(link.BusyCount(), 0);
    // Ending the exchange frees the link, and the same request goes out with the next step without
    // being asked for again.
    link.StatusPoll().Reset();
    page.StepRequests();
    EXPECT_EQ(page.RequestState(JobAction::kResume), JobRequestState::kResumeSent);
    EXPECT_EQ(link.BusyCount(), 1);
    ASSERT_TRUE(StepUntil([&] { return link.BusyCount() == 0; }));
}

TEST_F(JobListPageTest, AStoreThatDoesNotReachTheServerIsTold)
{
    const std::string notSent = host.Text(kJobCommandNotSent);
    ASSERT_FALSE(notSent.empty());
    {
        // The peer lives only in this block. The first store is delivered without a message; after
        // the block nothing listens at the address the link still holds.
        LoopbackPeer peer;
        peer.Then(Keep());
        ASSERT_TRUE(peer.Connect(link));
        page.RequestPause();
        ASSERT_TRUE(
            StepUntil([&] { return page.RequestState(JobAction::kPause) == JobRequestState::kIdle; }));
        EXPECT_TRUE(prompts.shown().empty());
    }
    // The server has gone: the next connection is refused.
    page.RequestPause();
    ASSERT_TRUE(StepUntil([&] { return page.RequestState(JobAction::kPause) == JobRequestState::kIdle; }));
    // The request is idle again after a failure too, so the button can be used once more; what
    // went wrong is kept in the store, and the busy count has been given back.
    EXPECT_EQ(page.RequestStore(JobAction::kPause).Outcome(), RequestOutcome::kFailed);
    EXPECT_EQ(page.RequestStore(JobAction::kPause).Result(), khbReadSessionConnectFailed);
    EXPECT_EQ(link.BusyCount(), 0);
    EXPECT_EQ(prompts.messages(), std::vector<std::string>{notSent});

    // Another owner's time-out abandons the queue while a store waits.
    prompts.clear();
    LoopbackPeer peer;
    // This handler only waits for the client to close, so the store is still unfinished when the
    // queue is emptied.
    peer.Then([](int fd, LoopbackPeer& p) { p.WaitClientClose(fd); });
    ASSERT_TRUE(peer.Connect(link));
    page.RequestResume();
    page.StepRequests();
    ASSERT_EQ(link.BusyCount(), 1);
    // The session goes without the page being called. The page has to notice on its next step, or
    // the request would stay in flight and the busy count up for good.
    link.Queue().Session_Delete_All();
    page.StepRequests();
    EXPECT_EQ(page.RequestState(JobAction::kResume), JobRequestState::kIdle);
    EXPECT_EQ(link.BusyCount(), 0);
    EXPECT_EQ(prompts.messages(), std::vector<std::string>{notSent});
    // Lets the peer stop waiting before it is destroyed.
    peer.Release();
}

TEST_F(JobListPageTest, StopJobNeedsAPausedCopier)
{
    Arrive(Jobs({9}));
    SelectJob(9);
    // No pause bit is set, so the copier counts as running. Stop is refused with a message and
    // leaves no request behind to go out later.
    host.pauseBits = 0;
    view.Click(kIdJobStop);
    EXPECT_EQ(prompts.messages(), std::vector<std::string>{host.Text(kJobStopNeedsPause)});
    EXPECT_EQ(page.RequestState(JobAction::kStop), JobRequestState::kIdle);

    // The same press with the copier paused is taken, without selecting the job again.
    host.pauseBits = 4;
    view.Click(kIdJobStop);
    EXPECT_EQ(page.RequestState(JobAction::kStop), JobRequestState::kStopRequested);
    page.StepRequests();
    EXPECT_EQ(page.RequestStore(JobAction::kStop).Content(), host.Text(kJobCmdStop) + "9");
    // Without a selected row nothing is asked.
    list.SelectRow(-1);
    prompts.clear();
    view.Click(kIdJobStop);
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(JobListPageTest, MoveSendsTheQueueTheJobGoesTo)
{
    struct Case
    {
        unsigned queue;
        const char* suffix;
    };
    // A job in queue 5 is sent to 3, and one in any of the three other queues tried here to 5. The
    // first case is job 41 in queue 5: "41,3,1".
    const Case cases[] = {{5, ",3,1"}, {1, ",5,1"}, {4, ",5,1"}, {6, ",5,1"}};
    unsigned number = 40;
    // Each round uses a new job number and ends with the request idle, since a Move still under
    // way would block the next press.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.queue);
        Arrive({{0x02, c.queue, ++number, "job"}});
        SelectJob(number);
        view.Click(kIdJobMove);
        ASSERT_EQ(page.RequestState(JobAction::kMove), JobRequestState::kMoveRequested);
        page.StepRequests();
        EXPECT_EQ(page.RequestStore(JobAction::kMove).Content(),
                  host.Text(kJobCmdMove) + std::to_string(number) + c.suffix);
        // Unconnected, the store fails at once: the user is told.
        ASSERT_TRUE(StepUntil([&] { return page.RequestState(JobAction::kMove) == JobRequestState::kIdle; }));
    }
}

TEST_F(JobListPageTest, DeleteTakesTheRowAtOnce)
{
    Arrive(Jobs({1, 2, 3}));
    SelectJob(2);
    view.Click(kIdJobDelete);
    // The row goes with the press, before anything has been sent; the request is only waiting at
    // this point.
    EXPECT_EQ(list.Data(), (std::vector<std::int64_t>{1, 3}));
    EXPECT_EQ(page.RequestState(JobAction::kDelete), JobRequestState::kDeleteRequested);
    // While the request is pending a second delete does nothing, not even to the row.
    list.SelectRow(0);
    // Row 0 is job 1 now. Taking its row away without sending a request for it would hide a job
    // that nobody is deleting, so row and request must be refused together.
    view.Click(kIdJobDelete);
    EXPECT_EQ(list.RowCount(), 2);
    page.StepRequests();
    // The content still names job 2: the second press has not replaced the number.
    EXPECT_EQ(page.RequestStore(JobAction::kDelete).Content(), host.Text(kJobCmdDelete) + "2");
    // The server still lists it: the row comes back.
    Arrive(Jobs({1, 2, 3}));
    EXPECT_EQ(list.Data(), (std::vector<std::int64_t>{1, 2, 3}));
}

TEST_F(JobListPageTest, ReprintJobOpensTheSheetOrTellsWhyNot)
{
    RecordingSheet sheet;
    page.SetReprintSheet(&sheet);
    // Runs inside RunReprintSheet, so it sees the page as it is while the sheet is open. Its frame
    // step must be passed on to the sheet, which is the one step counted below.
    sheet.whileOpen = [&] {
        EXPECT_TRUE(page.ReprintSheetOpen());
        page.FrameStep(); // the tick goes on under the modal sheet
    };
    // One job for each way the button can go: 51 opens the sheet, 52 in queue 6 is a stored form
    // and is refused with a message, and 53 carries the flags of a failed job and is asked about
    // first.
    Arrive({{0x02, 1, 51, "plain"}, {0x02, 6, 52, "form"}, {0x44, 1, 53, "failed"}});

    SelectJob(51);
    view.Click(kIdJobReprint);
    ASSERT_EQ(sheet.runs.size(), 1u);
    // The sheet is given the job's slot in the table and its number: job 51 stands first, in slot
    // 0, and job 53 below in slot 2.
    EXPECT_EQ(sheet.runs[0], (std::pair<std::size_t, std::uint32_t>{0, 51}));
    EXPECT_EQ(sheet.steps, 1);
    EXPECT_FALSE(page.ReprintSheetOpen());

    SelectJob(52);
    view.Click(kIdJobReprint);
    EXPECT_EQ(prompts.messages(), std::vector<std::string>{host.Text(kJobStoredNoReprint)});
    EXPECT_EQ(sheet.runs.size(), 1u);

    // A failed job: "Reprint Job" in the choice opens the sheet too.
    SelectJob(53);
    // The answer is set before the click because the question is asked and answered within it.
    prompts.setNextAnswer(kAnswerReprintJob);
    view.Click(kIdJobReprint);
    ASSERT_EQ(prompts.shown().back().kind, QueuedPrompts::Kind::ErrorOrReprint);
    EXPECT_EQ(prompts.shown().back().text, host.Text(kJobAskErrorOrReprint));
    ASSERT_EQ(sheet.runs.size(), 2u);
    EXPECT_EQ(sheet.runs[1], (std::pair<std::size_t, std::uint32_t>{2, 53}));

    // A double-click reprints only with the reprint right.
    SelectJob(51);
    view.DoubleClick(kIdJobList, 0);
    EXPECT_EQ(sheet.runs.size(), 3u);
    host.level = kAccessUser;
    // The list arrives again after the level has changed, so that the job's action mask is worked
    // out for the new level. A double-click without the right then does nothing.
    Arrive({{0x02, 1, 51, "plain"}});
    SelectJob(51);
    view.DoubleClick(kIdJobList, 0);
    EXPECT_EQ(sheet.runs.size(), 3u);

    // Without a sheet nothing happens.
    page.SetReprintSheet(nullptr);
    host.level = kAccessAdministrator;
    Arrive({{0x02, 1, 51, "plain"}});
    SelectJob(51);
    prompts.clear();
    view.Click(kIdJobReprint);
    EXPECT_TRUE(prompts.shown().empty());
}

// Adds an accounting file and the way into the lookup: a failed job, its Reprint button, and "show
// error" as the answer to the question.
class JobErrorLookupTest : public JobListPageTest
{
protected:
    // Three records, two of them for job 53 with job 54 between them, so a lookup that stops at
    // the first match gives the wrong error. The texts carry percent signs, and the last error a
    // comma inside its quotes, to catch formatting and splitting that ignores the quotes.
    static std::string AccountingFile()
    {
        const std::string& head = test::kAccountingHead;
        auto line = [](int job, const char* title, const char* error) {
            return "64,1," + std::to_string(job) +
                   ",1107788649,15:04:09,20480,\"Writer %s\",\"%n dora\",\"2005-02-07\",\"" + title +
                   "\",3,15:04:20,11,\"acct\",1,2,0,2,Letter,1,,0,\"" + error + "\"\r\n";
        };
        return head + line(53, "First", "Out of paper") + line(54, "Other", "x") +
               line(53, "Second %s%s", "Paper jam, tray 2");
    }
    // Goes as far as the click; whether a lookup is then running depends on the connection, and
    // the caller checks it.
    void StartLookup()
    {
        Arrive({{0x44, 1, 53, "failed"}});
        SelectJob(53);
        prompts.setNextAnswer(kAnswerShowError);
        view.Click(kIdJobReprint);
    }

private:
    // Pins the time zone for the whole test. The stamp 1107788649 in the records is 15:04:09 on
    // 2005-02-07 in UTC, and would read differently under the zone of the machine.
    test::ZoneScope mZone{"UTC0"};
};

TEST_F(JobErrorLookupTest, ShowErrorLooksTheJobUpInTheAccountingFile)
{
    LoopbackPeer peer;
    const std::string body = AccountingFile();
    peer.Then([body](int fd, LoopbackPeer& p) {
        // Reads just the header and not to the end of the connection: the client keeps it open for
        // the reply, so waiting for its end would block both sides.
        p.Record(linktest::ReadExact(fd, proto::kRequestHeaderSize));
        linktest::SendAll(fd, linktest::ReplyHeaderBytes(0, static_cast<std::uint32_t>(body.size())) + body);
    });
    ASSERT_TRUE(peer.Connect(link));
    StartLookup();
    ASSERT_TRUE(page.ErrorLookupRunning());
    // The window and the wait cursor go up with the click and are counted, so one left open or
    // taken down twice would show in the checks after the lookup.
    EXPECT_EQ(prompts.openWaitWindows(), 1u);
    EXPECT_EQ(prompts.waitWindowTemplates(), std::vector<int>{kIdWaitRetrievingDialog});
    EXPECT_EQ(prompts.waitCursorDepth(), 1);
    ASSERT_TRUE(linktest::StepUntil(link, [&] {
        page.FrameStep();
        return !page.ErrorLookupRunning();
    }));
    // The request: the accounting file, offering 512,000 bytes.
    ASSERT_EQ(peer.Recorded().size(), 1u);
    const proto::RequestHeader h =
        proto::RequestHeader::Decode(reinterpret_cast<const unsigned char*>(peer.Recorded()[0].data()));
    EXPECT_EQ(h.operation, proto::kOpFetchFile);
    EXPECT_EQ(h.path, host.Text(kMiscAccountingPath));
    EXPECT_EQ(h.length, 512000u);

    EXPECT_EQ(prompts.openWaitWindows(), 0u);
    EXPECT_EQ(prompts.waitCursorDepth(), 0);
    ASSERT_EQ(prompts.shown().back().kind, QueuedPrompts::Kind::JobError);
    // The last record of the job; its texts shown as they stand.
    const JobErrorTexts& shown = prompts.lastJobError();
    EXPECT_EQ(shown.name, "Second %s%s");
    EXPECT_EQ(shown.owner, "%n dora");
    EXPECT_EQ(shown.creator, "Writer %s");
    EXPECT_EQ(shown.time, "15:04:09");
    // The form of the date is left open here; it only has to be filled in.
    EXPECT_FALSE(shown.date.empty());
    EXPECT_EQ(shown.error, "Paper jam, tray 2");
}

TEST_F(JobErrorLookupTest, AFailedFetchShowsNotAvailable)
{
    LoopbackPeer peer;
    peer.Then([](int fd, LoopbackPeer& p) {
        p.Record(linktest::ReadExact(fd, proto::kRequestHeaderSize));
        // A refusal is a reply header with no bytes after it.
        linktest::SendAll(fd, linktest::ReplyHeaderBytes(proto::kReplyRefused, 0));
    });
    ASSERT_TRUE(peer.Connect(link));
    StartLookup();
    ASSERT_TRUE(linktest::StepUntil(link, [&] {
        page.FrameStep();
        return !page.ErrorLookupRunning();
    }));
    const std::string none = host.Text(kJobErrorUnknown);
    const JobErrorTexts& shown = prompts.lastJobError();
    // All six texts are replaced, the name and owner too, although the job itself is still in the
    // list.
    for (const std::string* t :
         {&shown.name, &shown.owner, &shown.creator, &shown.date, &shown.time, &shown.error})
        EXPECT_EQ(*t, none);
}

TEST_F(JobErrorLookupTest, LeavingThePageOrBeingDisconnectedEndsNothingBadly)
{
    // Disconnected: nothing happens.
    StartLookup();
    // The question is still asked and answered, but without a connection there is no file to
    // fetch, so no lookup starts and no wait window opens.
    EXPECT_FALSE(page.ErrorLookupRunning());
    EXPECT_EQ(prompts.openWaitWindows(), 0u);

    LoopbackPeer peer;
    // The peer gives no reply, so the lookup is still running when the page is left.
    peer.Then([](int fd, LoopbackPeer& p) { p.WaitClientClose(fd); });
    ASSERT_TRUE(peer.Connect(link));
    StartLookup();
    ASSERT_TRUE(page.ErrorLookupRunning());
    // Leaving the page is allowed while a lookup runs, and ends it at once, without a further
    // step: the wait window and cursor are down on return, and no error is shown for a job the
    // user has turned away from.
    EXPECT_TRUE(page.OnKillActive());
    EXPECT_FALSE(page.ErrorLookupRunning());
    EXPECT_EQ(prompts.openWaitWindows(), 0u);
    EXPECT_EQ(prompts.waitCursorDepth(), 0);
    EXPECT_NE(prompts.shown().back().kind, QueuedPrompts::Kind::JobError);
    peer.Release();
}

} // namespace
} // namespace kestrel
