// The application object against a recording shell, in-memory settings and a
// hand-driven clock: start-up order and failures, the tick gate, the
// once-a-second rule, the minimised rule, the idle fallback, the busy count,
// the title rule.
#include "app/ViewerApp.h"
#include "base/CatalogEntries.h"
#include "base/Clock.h"
#include "base/Ports.h"
#include "base/Prompts.h"
#include "support/ConsoleDoubles.h"
#include "support/QueuedPrompts.h"
#include "support/SimProcess.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {
namespace {

using namespace test;

// Gives each test a freshly built application with its doubles. The references only shorten the
// way to parts that `console` owns, and members are built in the order they are declared, so
// `clock` must come before `console` and `console` before the references.
class ViewerAppTest : public ::testing::Test
{
protected:
    // The count starts at 5000, not zero, so a test can tell a refresh time taken from the clock
    // from one left at its default.
    ManualClock clock{5000};
    Console console{clock};
    MemorySettings& settings = console.settings;
    RecordingShell& shell = console.shell;
    RecordingFrame& frame = console.shell.frame;
    LoggingPrompts& prompts = console.prompts;
    CViewerApp& app = console.app;
    std::vector<std::string>& events = console.log.events;

    // A failed ASSERT leaves only this helper, not the test that called it, so the lines after a
    // call to Start() still run.
    void Start() { ASSERT_TRUE(app.StartUp()); }
};

TEST_F(ViewerAppTest, StartUpRunsInItsOrderAndOpensTheGate)
{
    EXPECT_FALSE(app.TickGate()); // no tick before start-up
    Start();
    // Three progress lines come before the frame and the fourth after it. The timer is started
    // only when the frame stands and the last line has been shown, so no timer event can arrive
    // half way through.
    const std::vector<std::string> expected = {
        "cursor on", "progress create", "progress line", "progress line", "progress line",
        "frame",     "progress line",   "timer",         "cursor off",    "progress destroy"};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(
        shell.progressLines,
        (std::vector<std::string>{app.Text(kAppMsgProgressStart), app.Text(kAppMsgProgressNetwork),
                                  app.Text(kAppMsgProgressObjects), app.Text(kAppMsgProgressReconnect)}));
    EXPECT_FALSE(shell.progressLines[0].empty());
    // ViewerPath is read under the built-in root, then the catalog's root takes over.
    ASSERT_EQ(settings.roots.size(), 2U);
    EXPECT_EQ(settings.roots[0], "SOFTWARE\\Quillon\\Kestrel Viewer v1.0\\");
    EXPECT_EQ(settings.roots[1], app.Text(kMiscRegistryRoot));
    EXPECT_EQ(settings.profileKey, app.Text(kMiscProfileKey));
    EXPECT_EQ(app.PrinterDriverName(), app.Text(kMiscDriverName));
    EXPECT_TRUE(app.TickGate());
    EXPECT_FALSE(app.TimerFailed());
    // Start-up takes the present count as the last refresh, so the first once-a-second step is due
    // at 6000, not on the first tick.
    EXPECT_EQ(app.LastRefreshTick(), 5000U);
    EXPECT_TRUE(prompts.messages.empty());
    // The first tick sets the title and the panes; later ticks set them
    // only when what they show has changed.
    EXPECT_EQ(frame.titleSets, 0);
    app.Tick();
    EXPECT_EQ(frame.title, app.FrameTitle());
    EXPECT_EQ(frame.panes[1], app.Text(kMiscPaneLabels.At(0)));
    // The counts after the first tick are the base line. An idle tick must not add to them, and
    // SetAccessLevel alone must not either: the new title waits for the next tick.
    const int titles = frame.titleSets;
    const int panes = frame.paneSets;
    app.Tick();
    app.SetAccessLevel(kAccessOperator);
    EXPECT_EQ(frame.titleSets, titles);
    app.Tick();
    // The level's name is part of the title and not of the panes, so one title set is added and no
    // pane set.
    EXPECT_EQ(frame.titleSets, titles + 1);
    EXPECT_EQ(frame.paneSets, panes);
}

TEST_F(ViewerAppTest, MissingCatalogShowsTheMessageAndEndsStartUp)
{
    settings.catalogPath = "/nonexistent/strings.txt";
    EXPECT_FALSE(app.StartUp());
    // The message is spelled out here because, with no catalog loaded, there is no entry to
    // compare it with.
    EXPECT_EQ(prompts.messages, std::vector<std::string>{"Error: Unable to load the message text."});
    // The cursor is put back before the message opens, and the progress window has not been
    // created yet, so there is none to destroy.
    const std::vector<std::string> expected = {"cursor on", "cursor off", "message"};
    EXPECT_EQ(events, expected);
    EXPECT_FALSE(app.TickGate());
}

TEST_F(ViewerAppTest, FrameThatCannotBeCreatedEndsStartUp)
{
    shell.frameCreates = false;
    EXPECT_FALSE(app.StartUp());
    // Here the progress window goes before the cursor is put back, the reverse of a start-up that
    // succeeds. The count of one below shows that the failure path takes the window down, and does
    // so once.
    EXPECT_EQ(events.back(), "cursor off");
    EXPECT_EQ(std::count(events.begin(), events.end(), "progress destroy"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "timer"), 0);
}

TEST_F(ViewerAppTest, TimerFailureShowsTheMessageAndIdleDrivesTheTick)
{
    // A timer that does not start is not fatal: Start() still expects StartUp to return true.
    shell.timerStarts = false;
    Start();
    EXPECT_TRUE(app.TimerFailed());
    ASSERT_EQ(prompts.messages.size(), 1U);
    EXPECT_EQ(prompts.messages[0], app.Text(kAppMsgTimerFailed));
    EXPECT_FALSE(prompts.messages[0].empty());

    // Idle returns 0 for a first and for a repeated call, and with no timer each of the two calls
    // makes one whole tick, hence two frame steps.
    EXPECT_EQ(app.Idle(0), 0);
    EXPECT_EQ(app.Idle(1), 0);
    EXPECT_EQ(console.FrameSteps(), 2);
}

TEST_F(ViewerAppTest, IdleDoesNotTickWhileTheTimerRuns)
{
    Start();
    EXPECT_EQ(app.Idle(0), 0);
    // With the timer running an idle call must not add a tick of its own, or pages would step more
    // often than the timer asks.
    EXPECT_EQ(console.FrameSteps(), 0);
}

TEST_F(ViewerAppTest, ProfileGivesTheBeepSwitch)
{
    struct Case
    {
        const char* beep; // nullptr: absent
        int expected;
    };
    // Each case gets its own console because the profile has to be filled in before StartUp reads
    // it. An absent entry and "0" both leave the switch at 0.
    for (const Case c : {Case{nullptr, 0}, Case{"0", 0}, Case{"1", 1}}) {
        Console other(clock);
        if (c.beep)
            other.settings.profile["Configuration/beep"] = c.beep;
        ASSERT_TRUE(other.app.StartUp());
        EXPECT_EQ(other.app.beepOnError, c.expected) << (c.beep ? c.beep : "absent");
    }
}

TEST_F(ViewerAppTest, NoRememberedServerStartsUnconnected)
{
    // The profile is empty here, and having no remembered server is no error: start-up succeeds
    // without a message.
    Start();
    EXPECT_FALSE(app.IsConnected());
    EXPECT_TRUE(prompts.messages.empty());
}

// A remembered server whose host cannot be found: start-up goes on
// unconnected after [ErrorMessages] 7, and nothing is forgotten until the
// user chooses another server.
TEST_F(ViewerAppTest, FailedReconnectSaysTheHostIsUnknown)
{
    // The three entries must be in the profile before Start(), which makes the attempt to
    // reconnect.
    settings.profile["LastChosenOV/name"] = "Tq80 Hall";
    settings.profile["LastChosenOV/port"] = "LPT1:";
    settings.profile["LastChosenOV/driver"] = "Tq80 Colour Server";
    Start();
    EXPECT_FALSE(app.IsConnected());
    ASSERT_EQ(prompts.messages.size(), 1U);
    EXPECT_EQ(prompts.messages[0], app.Text(kErrUnknownHost));
    EXPECT_TRUE(app.TickGate());
}

TEST_F(ViewerAppTest, MachinePortsReachThePump)
{
    struct Case
    {
        std::map<std::string, std::string> values;
        std::uint16_t stream;
        std::uint16_t status;
    };
    // The two ports fall back one by one: with only StatusPort given, the stream port stays 1200.
    // 70000 does not fit in 16 bits and "12x" is not a number to its end, so both give the
    // defaults instead of a cut-off value such as 4464 or 12.
    const std::vector<Case> cases = {
        {{}, 1200, 1199},
        {{{"StreamPort", "41200"}, {"StatusPort", "41199"}}, 41200, 41199},
        {{{"StatusPort", "5000"}}, 1200, 5000},
        {{{"StreamPort", "70000"}, {"StatusPort", "12x"}}, 1200, 1199},
    };
    for (const Case& c : cases) {
        Console other(clock);
        other.settings.machine = c.values;
        ASSERT_TRUE(other.app.StartUp());
        EXPECT_EQ(other.app.Link().Pump().StreamPort(), c.stream);
        EXPECT_EQ(other.app.Link().Pump().StatusPort(), c.status);
    }
}

TEST_F(ViewerAppTest, NestedTickReturnsAtOnce)
{
    Start();
    // Starts at -1 so that the test also fails if the hook does not run at all; 0 can only come
    // from a nested tick that did nothing.
    int nestedSteps = -1;
    // The hook runs inside the page's frame step, while the outer tick is still under way. It
    // compares the step count before and after the nested call, so it does not matter whether the
    // fake counts the outer step before or after calling it.
    console.status.onFrameStep = [&] {
        // A modal dialog opened inside a tick lets timer events through.
        const int before = console.FrameSteps();
        app.Tick();
        nestedSteps = console.FrameSteps() - before;
        EXPECT_FALSE(app.TickGate());
    };
    app.Tick();
    EXPECT_EQ(console.FrameSteps(), 1);
    EXPECT_EQ(nestedSteps, 0);
    // The outer tick opens the gate again when it ends; a gate left shut would stop all later
    // ticks.
    EXPECT_TRUE(app.TickGate());
}

TEST_F(ViewerAppTest, NestedTickInsideTheOnceASecondStepReturnsAtOnce)
{
    Start();
    clock.AdvanceSecond();
    // The same rule from the other place where a tick can be entered again. A nested tick that got
    // through would add a second frame step.
    console.status.onSecond = [&] { app.Tick(); };
    app.Tick();
    EXPECT_EQ(console.status.seconds.size(), 1U);
    EXPECT_EQ(console.FrameSteps(), 1);
}

TEST_F(ViewerAppTest, OnceASecondStepFollowsTheTickCount)
{
    Start(); // lastRefreshTick = 5000
    // One tick at a given count, and whether the once-a-second step is expected to run on it.
    struct Step
    {
        std::uint32_t setTick;
        bool runs;
    };
    // Each count is measured from the last tick on which the step ran. From 5000, 5999 is 999 ms
    // and too early, while 6000 runs and becomes the new base. A count lower than the base runs at
    // once: 0x10 after 0xFFFFFFF0 is only 32 ms later in 32-bit arithmetic, yet the step is
    // expected.
    const std::vector<Step> steps = {
        {5999, false}, // 999 ms
        {6000, true},  // 1000 ms
        {6001, false},        {6999, false}, {7000, true},
        {100, true}, // the count went backwards (wrap-around)
        {1099, false},        {1100, true},  {0xFFFFFFF0U, true},
        {0xFFFFFFFFU, false}, {0x10, true}, // wrapped past zero: backwards again
    };
    std::size_t expectedSeconds = 0;
    for (const Step& s : steps) {
        clock.SetTickCount(s.setTick);
        app.Tick();
        if (s.runs) {
            // The refresh tick is compared only where the step ran; on the other ticks it stays at
            // the older base, while NowTick follows the clock on each of them.
            ++expectedSeconds;
            EXPECT_EQ(app.LastRefreshTick(), s.setTick);
        }
        EXPECT_EQ(console.status.seconds.size(), expectedSeconds) << "tick " << s.setTick;
        EXPECT_EQ(app.NowTick(), s.setTick);
    }
    // The frame step does not depend on the second: there is one for each entry in the table.
    EXPECT_EQ(console.FrameSteps(), static_cast<int>(steps.size()));
}

TEST_F(ViewerAppTest, OnceASecondStepIsSkippedWithoutASheet)
{
    // An empty page stands for a frame without an active sheet; it is cleared before Start() so
    // that no tick sees a page.
    frame.page.reset();
    Start();
    clock.AdvanceSecond();
    app.Tick();
    EXPECT_TRUE(console.status.seconds.empty());
    EXPECT_EQ(app.LastRefreshTick(), clock.TickCount()); // the step still counted
    EXPECT_EQ(console.FrameSteps(), 0) << "no page to step";
    EXPECT_FALSE(app.ActiveSheetPage().has_value());
}

TEST_F(ViewerAppTest, MinimisedFrameDoesNoNetworkWork)
{
    Start();
    // The queued receive is a probe: it stays in the inbox until the session queue steps, so the
    // inbox size tells whether a tick did network work.
    bool done = false;
    DatagramOp op;
    op.kind = kDatagramReceive;
    unsigned char buffer[64];
    std::uint32_t length = sizeof buffer;
    // The operation points at locals of this test, which go before the fixture does. That is why
    // the queue is emptied on the last line, while they still exist.
    op.receiveBuffer = buffer;
    op.receiveLength = &length;
    op.done = &done;
    ASSERT_EQ(app.Link().Queue().QueueDatagram(op), QueueResult::kQueued);

    frame.minimised = true;
    // The job list is made the active page, so the seconds must be recorded by `jobs` and none by
    // `status`.
    frame.page = kPageJobList;
    for (int i = 0; i < 3; ++i) {
        clock.AdvanceSecond();
        app.Tick();
    }
    // Only the active page's once-a-second step ran, told that the frame is
    // minimised; no poll started.
    EXPECT_EQ(console.jobs.seconds, std::vector<bool>(3, true));
    EXPECT_TRUE(console.status.seconds.empty());
    EXPECT_EQ(console.FrameSteps(), 0);
    EXPECT_FALSE(app.Link().StatusPoll().Outstanding());
    EXPECT_EQ(app.Link().Queue().DatagramInbox().Size(), 1U); // the session queue did not step
    EXPECT_TRUE(app.TickGate());

    // Restoring the frame is enough: the very next tick steps the page and the queue, and the
    // probe leaves the inbox without any further call.
    frame.minimised = false;
    app.Tick();
    EXPECT_EQ(console.FrameSteps(), 1);
    EXPECT_EQ(app.Link().Queue().DatagramInbox().Size(), 0U);
    app.Link().Queue().Session_Delete_All();
}

TEST_F(ViewerAppTest, BusyCountNeverGoesBelowZero)
{
    Start();
    EXPECT_FALSE(app.IsBusy());
    // LowerBusy returns the count that is left, and RaiseBusy whether the application was busy
    // already: false for the first raise, true for the second. Lowering at zero stays at zero, so
    // one lowering too many does not swallow a later raise.
    EXPECT_EQ(app.LowerBusy(), 0);
    EXPECT_FALSE(app.RaiseBusy()); // now 1
    EXPECT_TRUE(app.IsBusy());
    EXPECT_TRUE(app.RaiseBusy()); // now 2
    EXPECT_EQ(app.BusyCount(), 2);
    EXPECT_EQ(app.LowerBusy(), 1);
    EXPECT_EQ(app.LowerBusy(), 0);
    EXPECT_EQ(app.LowerBusy(), 0);
    EXPECT_FALSE(app.IsBusy());
}

TEST_F(ViewerAppTest, FrameTitleRule)
{
    Start();
    const std::string title = app.Text(kMiscTitle);
    const std::string notAnswering = app.Text(kMiscNotAnswering);
    // Ten spaces part the server from the level's label. Name and port are parted by three, and
    // the notice that the server is not answering follows four.
    const std::string ten(10, ' ');
    struct Case
    {
        std::string name;
        std::string port;
        std::int32_t level;
        bool answering;
        std::string expected;
    };
    // With no server name and no answer, the title is the catalog's own plus the notice, whatever
    // the port or level. A port equal to the name or empty is left out. The plain user's label is
    // empty, so "Hall" ends in the ten spaces. No name with a server answering gives an empty
    // title.
    const std::vector<Case> cases = {
        {"", "", kAccessUser, false, title + "    " + notAnswering},
        {"", "", kAccessAdministrator, false, title + "    " + notAnswering},
        {"", "\\\\tq80\\Q", kAccessUser, false, title + "    " + notAnswering},
        {"Hall", "Hall", kAccessUser, true, "Hall" + ten},
        {"Hall", "\\\\tq80\\Q", kAccessAdministrator, true,
         "Hall   \\\\tq80\\Q" + ten + app.Text(kRightsAdministratorName)},
        {"Hall", "", kAccessOperator, true, "Hall" + ten + app.Text(kRightsOperatorName)},
        {"Hall", "", kAccessOperator, false,
         "Hall" + ten + app.Text(kRightsOperatorName) + "    " + notAnswering},
        {"", "", kAccessUser, true, ""},
    };
    for (const Case& c : cases) {
        app.Link().Pump().SetServerName(c.name);
        app.Link().Pump().SetServerPort(c.port);
        // The level goes through the application because its label is read back from
        // AccessLevelLabel below; name, port and the answering flag are passed in directly.
        app.SetAccessLevel(c.level);
        EXPECT_EQ(CViewerApp::BuildFrameTitle(c.name, c.port, app.AccessLevelLabel(), c.answering, title,
                                              notAnswering),
                  c.expected)
            << c.name << "|" << c.port << "|" << c.level;
    }
    EXPECT_EQ(app.Text(kRightsOperatorName), "Operator");
}

TEST_F(ViewerAppTest, ConstructionDefaults)
{
    // StartUp is not called in this test, so these are the values the constructor leaves: -1 is no
    // access level yet, as distinct from the plain user's.
    EXPECT_EQ(app.AccessLevel(), -1);
    EXPECT_EQ(app.beepOnError, 0);
    EXPECT_FALSE(app.ServerAnswering());
    int on = 0;
    // Counts the fields that are switched on. The total and the five offsets checked below
    // together catch a default that moved from one field to another.
    for (const std::int32_t flag : app.accounting.include)
        on += flag != 0;
    EXPECT_EQ(on, 18);
    for (const std::size_t off : {0U, 1U, 2U, 8U, 10U})
        EXPECT_EQ(app.accounting.include[off], 0) << off;
    EXPECT_EQ(app.accounting.recordDelimiter, 0);
    EXPECT_EQ(app.accounting.fieldDelimiter, 0);
    EXPECT_EQ(app.accounting.fileType, 0);
    EXPECT_TRUE(app.OsVersionKnown());
    EXPECT_EQ(app.GetOsVersion().platform, kPlatformPosix);
}

// Diagnostic lines are built whole and go nowhere unless KESTREL_LOG names a
// sink; a sink that cannot be opened changes nothing.
TEST_F(ViewerAppTest, DiagnosticLinesGoOnlyWhereKestrelLogSays)
{
    test::TempDir dir;
    const std::string file = dir.Path() + "/log.txt";
    // A file that does not exist also reads as an empty string, so an empty result covers both no
    // file and nothing written.
    auto read = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const char* before = std::getenv("KESTREL_LOG");
    // The value is copied because setenv and unsetenv may make the pointer from getenv invalid.
    // After this line `before` is only tested for null.
    const std::string saved = before ? before : "";

    unsetenv("KESTREL_LOG");
    {
        Console quiet(clock);
        quiet.app.Log().KeepLastLine(true);
        quiet.app.Log().LogLine("Fetch Copier Status");
        // The time of day differs from run to run, so only its width is checked: "HH:MM:SS" is 8
        // characters, and the next check starts behind them.
        EXPECT_EQ(quiet.app.Log().LastLine().size(),
                  std::string("HH:MM:SS - Fetch Copier Status\r\n").size());
        EXPECT_EQ(quiet.app.Log().LastLine().substr(8), " - Fetch Copier Status\r\n");
    }
    // An empty value, and a path whose folder does not exist, must both leave logging off without
    // an error.
    setenv("KESTREL_LOG", "", 1);
    Console(clock).app.Log().LogLine("nothing");
    setenv("KESTREL_LOG", (dir.Path() + "/no/such/folder/log.txt").c_str(), 1);
    Console(clock).app.Log().LogLine("still nothing");
    EXPECT_EQ(read(), "");

    setenv("KESTREL_LOG", file.c_str(), 1);
    {
        // The block ends the console before the file is read back, so the check does not depend on
        // when lines are flushed.
        Console logged(clock);
        logged.app.Log().LogFormat("LL Queue Writing block %i", 3);
        logged.app.Log().DebugOutput("MainFrame:: plain");
    }
    const std::string text = read();
    EXPECT_NE(text.find(" - LL Queue Writing block 3\r\n"), std::string::npos) << text;
    // DebugOutput adds no time: its text must follow directly on the line end of the entry before
    // it.
    EXPECT_NE(text.find("\r\nMainFrame:: plain"), std::string::npos) << text;

    // A variable that was absent is removed again rather than set to "", so later tests find the
    // environment as it was.
    if (before)
        setenv("KESTREL_LOG", saved.c_str(), 1);
    else
        unsetenv("KESTREL_LOG");
}

TEST(ViewerAppOsVersion, KernelReleaseNumbers)
{
    struct Case
    {
        const char* release;
        int major, minor, build;
    };
    // Up to three numbers are read and missing ones are 0. In "6.1.0-13-amd64" the build is the 0
    // before the dash, not 13; a fourth number is ignored; and a text that does not begin with a
    // digit gives zeros throughout, even though "x1.2" has a 2 after its dot.
    for (const Case c : {Case{"6.1.0-13-amd64", 6, 1, 0}, Case{"5.15.153.1-microsoft-standard", 5, 15, 153},
                         Case{"4.19", 4, 19, 0}, Case{"", 0, 0, 0}, Case{"x1.2", 0, 0, 0}}) {
        const OsVersion v = CViewerApp::ParseRelease(c.release);
        EXPECT_EQ(v.platform, kPlatformPosix);
        EXPECT_EQ(v.major, c.major) << c.release;
        EXPECT_EQ(v.minor, c.minor) << c.release;
        EXPECT_EQ(v.build, c.build) << c.release;
    }
}

TEST_F(ViewerAppTest, ShutDownAbandonsSessionsAndStopsTheTick)
{
    Start();
    EXPECT_EQ(app.ShutDown(), 1);
    EXPECT_FALSE(app.Catalog().Loaded());
    // The link must let go of the catalog when it is unloaded, or it would keep a pointer to texts
    // that are gone. A late timer event then finds the gate shut.
    EXPECT_EQ(app.Link().Catalog(), nullptr);
    app.Tick();
    EXPECT_EQ(console.FrameSteps(), 0);
}

} // namespace
} // namespace kestrel
