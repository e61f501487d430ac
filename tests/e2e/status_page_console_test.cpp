// A whole console in core, its copier status page on a fake view, against a
// real tq80-sim: the page follows the copier; a jam scripted on the command
// channel shows the warning signal and its state text within two status
// refreshes and beeps and notifies (beep-on-error on in the profile);
// stopping the server makes the console say, once, that the server is not
// answering after the fourth time-out; starting it again on the same ports
// brings the status back without anyone doing anything.
#include "base/CatalogEntries.h"
#include "support/ConsoleDoubles.h"
#include "support/FakeDialogView.h"
#include "support/ProtoClient.h"
#include "support/SimProcess.h"
#include "base/PictureIds.h"
#include "views/StatusPage.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace kestrel {
namespace {

using namespace test;

// What the picture frame was last told.
class PictureRecorder final : public IStatusPictureView
{
public:
    void PictureChanged(const CStatusPageModel& model) override
    {
        signal = model.SignalImage();
        bitmap = model.LoadedPictureId();
        ++calls;
    }
    int signal = -1;
    int bitmap = 0;
    int calls = 0;
};

class StatusPageConsole : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settingsFile = WriteSimSettings(tmp, kSimSettings);
        // The server's time moves only by "advance", so each reply is the
        // state the test set up.
        sim = StartSim({});
        ASSERT_TRUE(sim->Ready()) << sim->Output();
        ports = {sim->Port("stream"), sim->Port("status"), sim->Port("control")};

        console = std::make_unique<Console>(clock);
        Console& c = *console;
        c.settings.UseServer(*sim);
        c.settings.RememberServer();
        c.settings.profile["Configuration/beep"] = "1";
        ASSERT_TRUE(c.app.StartUp());
        ASSERT_TRUE(c.app.IsConnected());
        ASSERT_EQ(c.app.beepOnError, 1);

        // The application's own status page, on a fake view.
        page = c.app.StatusPage();
        ASSERT_NE(page, nullptr);
        c.app.SetPage(kPageCopierStatus, page);
        view = std::make_unique<FakeDialogView>(page);
        view->Open();
        page->SetPictureView(&picture);
    }
    void TearDown() override
    {
        if (page)
            page->SetPictureView(nullptr);
    }

    std::unique_ptr<SimProcess> StartSim(std::vector<std::string> extra)
    {
        std::vector<std::string> args = {"--speed", "0.0001", "--settings", settingsFile};
        args.insert(args.end(), extra.begin(), extra.end());
        return std::make_unique<SimProcess>(tmp.Path() + "/root", args);
    }
    std::string Cmd(const std::string& line) { return Command(ports[2], line); }

    // Ticks the console (a second on its clock every 20 ticks) until done()
    // or the wall-clock limit; counts the status exchanges that completed.
    template <typename Pred> bool TickUntil(Pred done, int wallMs = 20000)
    {
        const auto tick = [&] {
            const bool outstanding = console->app.Link().StatusPoll().Outstanding();
            console->app.Tick();
            if (outstanding && !console->app.Link().StatusPoll().Outstanding())
                ++exchanges;
        };
        return test::TickUntil(clock, tick, done, wallMs);
    }
    [[nodiscard]] std::string StateLine() const { return view->Text(kIdStatusStateLine); }
    [[nodiscard]] int Messages(const CatalogEntry& entry) const
    {
        const std::string text = console->app.Text(entry);
        return static_cast<int>(
            std::count(console->prompts.messages.begin(), console->prompts.messages.end(), text));
    }

    TempDir tmp;
    std::string settingsFile;
    std::unique_ptr<SimProcess> sim;
    std::array<int, 3> ports{}; // stream, status, control
    ManualClock clock{1000};
    std::unique_ptr<Console> console;
    CStatusPage* page = nullptr;
    std::unique_ptr<FakeDialogView> view;
    PictureRecorder picture;
    int exchanges = 0;
};

TEST_F(StatusPageConsole, AJamShowsAndBeepsAndAStoppedServerIsToldAndComesBack)
{
    Console& c = *console;
    ASSERT_TRUE(TickUntil([&] { return StateLine() == "Ready, Warming up"; })) << StateLine();
    EXPECT_EQ(picture.bitmap, kBmpBrisaCL50);
    EXPECT_EQ(picture.signal, kSignalWarning);
    const int beepsWarmingUp = c.alert.beeps;
    EXPECT_GT(beepsWarmingUp, 0) << "warming up is a state of code 0x20 or more";

    ASSERT_TRUE(Cmd("advance 5000").starts_with("ok"));
    ASSERT_TRUE(TickUntil([&] { return StateLine() == "Ready, Idle"; })) << StateLine();
    EXPECT_EQ(picture.signal, kSignalNone);
    EXPECT_NE(view->Text(kIdStatusModelText).find("Brisa CL-50/CL-55\n\n"), std::string::npos);
    const int beepsIdle = c.alert.beeps;
    const std::size_t notesIdle = c.alert.notifications.size();

    // The jam: shown by the page refresh that follows the second status
    // exchange completed after it, at the latest.
    ASSERT_EQ(Cmd("jam"), "ok jam");
    exchanges = 0;
    ASSERT_TRUE(TickUntil([&] { return StateLine() == "Ready, Paper jam" || exchanges > 2; }));
    EXPECT_EQ(StateLine(), "Ready, Paper jam");
    EXPECT_LE(exchanges, 2);
    EXPECT_EQ(picture.signal, kSignalWarning);
    EXPECT_EQ(page->Model().SignalImage(), kSignalWarning);
    // Beeping once a second while it lasts; one notification with its text.
    ASSERT_TRUE(TickUntil([&] { return c.alert.beeps >= beepsIdle + 3; }));
    ASSERT_EQ(c.alert.notifications.size(), notesIdle + 1);
    EXPECT_EQ(c.alert.notifications.back().title, c.app.Text(kMiscTitle));
    EXPECT_EQ(c.alert.notifications.back().text, "Paper jam");
    EXPECT_EQ(c.prompts.messages.size(), 0U);

    // Gone: four time-outs of ten steps each, then the message, once.
    ASSERT_EQ(sim->Stop(), 0);
    ASSERT_TRUE(TickUntil([&] { return Messages(kAppMsgNoServer) > 0; }));
    EXPECT_FALSE(c.app.ServerAnswering());
    EXPECT_EQ(c.app.Link().StatusPoll().Timeouts(), 0) << "the count starts again after the fourth";
    const std::uint32_t silentAt = clock.TickCount();
    ASSERT_TRUE(TickUntil([&] { return clock.TickCount() - silentAt >= 60000; }));
    EXPECT_EQ(Messages(kAppMsgNoServer), 1);
    EXPECT_EQ(Messages(kErrStatusUnreadable), 0);
    EXPECT_NE(c.app.FrameTitle().find(c.app.Text(kMiscNotAnswering)), std::string::npos);

    // Back on the same ports: the status comes back by itself.
    sim = StartSim({"--stream-port", std::to_string(ports[0]), "--status-port", std::to_string(ports[1]),
                    "--control-port", std::to_string(ports[2])});
    ASSERT_TRUE(sim->Ready()) << sim->Output();
    ASSERT_TRUE(TickUntil([&] { return c.app.ServerAnswering() && StateLine() == "Ready, Warming up"; }))
        << StateLine();
    EXPECT_EQ(c.app.FrameTitle().find(c.app.Text(kMiscNotAnswering)), std::string::npos);
    EXPECT_EQ(Messages(kAppMsgNoServer), 1);
}

} // namespace
} // namespace kestrel
