// The copier status page as the tick drives it, over the fake view: Pause
// and Resume enabled by the link and the right, marking the job list page's
// requests and moving the focus, the request machine stepped; the once-a-
// second refresh writing only what changed, the picture view told of a new
// picture, signal or overlay (and of nothing else), the minimised rule, and
// the error beep through the alert port.
#include "base/DialogIds.h"
#include "base/MessageCatalog.h"
#include "base/Ports.h"
#include "support/FakeDialogView.h"
#include "support/StatusReplies.h"
#include "views/CopierStatus.h"
#include "views/JobListPage.h"
#include "base/PictureIds.h"
#include "views/StatusPage.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrel {
namespace {

using test::Reply;
using test::ReplyValues;

constexpr std::int32_t kAccessOperatorLevel = 100;

class FakeHost final : public IStatusPageHost
{
public:
    [[nodiscard]] bool IsConnected() const override { return connected; }
    [[nodiscard]] std::int32_t AccessLevel() const override { return level; }
    [[nodiscard]] bool HasRight(std::string_view name) const override
    {
        asked = std::string(name);
        return right;
    }
    [[nodiscard]] bool BeepOnError() const override { return beep; }
    [[nodiscard]] const CCopierStatus* CopierStatus() const override { return status; }
    [[nodiscard]] IAlert* Alert() override { return alert; }

    bool connected = true;
    std::int32_t level = -1;
    bool right = true;
    bool beep = false;
    const CCopierStatus* status = nullptr;
    IAlert* alert = nullptr;
    mutable std::string asked;
};

class FakeRequests final : public IJobActionRequests
{
public:
    bool RequestPause() override { return Mark(pause); }
    bool RequestResume() override { return Mark(resume); }
    void StepRequests() override { ++steps; }
    [[nodiscard]] bool PauseResumeAllowed() const override { return true; }

    bool pause = false; // requested and not yet done
    bool resume = false;
    int steps = 0;

private:
    static bool Mark(bool& request)
    {
        if (request)
            return false;
        request = true;
        return true;
    }
};

class CountingAlert final : public IAlert
{
public:
    void Beep() override { ++beeps; }
    void Notify(std::string_view, std::string_view text) override { notes.emplace_back(text); }
    int beeps = 0;
    std::vector<std::string> notes;
};

// What the picture frame was told: one entry a call.
class RecordingPicture final : public IStatusPictureView
{
public:
    struct Shown
    {
        std::uint16_t bitmap;
        bool reload;
        int signal;
        bool overlay;
    };
    void PictureChanged(const CStatusPageModel& model) override
    {
        calls.push_back(
            {model.LoadedPictureId(), model.PictureReload(), model.SignalImage(), model.PauseOverlay()});
    }
    std::vector<Shown> calls;
};

class StatusPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(catalog.LoadFile(KESTREL_CATALOG_PATH));
        host.status = &status;
        host.alert = &alert;
        page.SetPauseRequests(&requests);
        page.SetPictureView(&picture);
        view.Open();
    }

    void Load(const ReplyValues& v)
    {
        const std::string r = Reply(v);
        ASSERT_TRUE(status.Parse(reinterpret_cast<const unsigned char*>(r.data()), r.size(), jobs, {}));
    }
    static ReplyValues State(std::uint32_t stateWord, std::uint32_t copierType = 2, std::uint32_t pause = 0)
    {
        ReplyValues v;
        v.copierType = copierType;
        v.stateWord = stateWord;
        v.pause = pause;
        v.storageTotal = 4000000;
        v.storageFree = 3000000;
        v.trays = {{12, 4, 1}, {1, 1, 0}};
        return v;
    }

    CMessageCatalog catalog;
    test::StubJobLookup jobs;
    CCopierStatus status{catalog};
    FakeHost host;
    FakeRequests requests;
    CountingAlert alert;
    RecordingPicture picture;
    CStatusPage page{catalog, host};
    FakeDialogView view{&page};
};

TEST_F(StatusPageTest, PauseAndResumeAreEnabledWhenConnectedWithTheRight)
{
    auto enabled = [&] {
        EXPECT_EQ(view.IsEnabled(kIdStatusPause), view.IsEnabled(kIdStatusResume));
        return view.IsEnabled(kIdStatusPause);
    };
    struct Case
    {
        bool connected, right, enabled;
    };
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false},
                         Case{false, false, false}}) {
        host.connected = c.connected;
        host.right = c.right;
        page.OnSetActive();
        EXPECT_EQ(enabled(), c.enabled) << c.connected << c.right;
    }
    EXPECT_EQ(host.asked, "pause_copier");

    // On the ticks after: the link at once, a new access level at once, a
    // rights table loaded from the server by the next second.
    host.connected = true;
    host.right = true;
    page.OnSetActive();
    page.FrameStep();
    EXPECT_TRUE(enabled());
    host.connected = false;
    page.FrameStep();
    EXPECT_FALSE(enabled());
    host.connected = true;
    page.FrameStep();
    EXPECT_TRUE(enabled());
    host.level = kAccessOperatorLevel;
    host.right = false;
    page.FrameStep();
    EXPECT_FALSE(enabled());
    host.right = true;
    page.OnceASecond(false);
    page.FrameStep();
    EXPECT_TRUE(enabled());
}

TEST_F(StatusPageTest, PauseAndResumeMarkTheJobListRequestsAndMoveTheFocus)
{
    view.Click(kIdStatusPause);
    EXPECT_TRUE(requests.pause);
    EXPECT_EQ(view.FocusedControl(), kIdStatusResume);

    // A second click while the pause is pending does nothing, not even the focus.
    view.SetFocus(kIdStatusPause);
    view.Click(kIdStatusPause);
    EXPECT_EQ(view.FocusedControl(), kIdStatusPause);

    view.Click(kIdStatusResume);
    EXPECT_TRUE(requests.resume);
    EXPECT_EQ(view.FocusedControl(), kIdStatusPause);
    view.SetFocus(kIdStatusResume);
    view.Click(kIdStatusResume);
    EXPECT_EQ(view.FocusedControl(), kIdStatusResume);

    // Every tick steps the machine that sends them.
    page.FrameStep();
    page.FrameStep();
    EXPECT_EQ(requests.steps, 2);

    // Without the job list page's requests the buttons do nothing.
    page.SetPauseRequests(nullptr);
    requests.pause = false;
    view.Click(kIdStatusPause);
    page.FrameStep();
    EXPECT_FALSE(requests.pause);
    EXPECT_EQ(requests.steps, 2);
}

TEST_F(StatusPageTest, RefreshWritesEveryTextOnceThenOnlyWhatChanged)
{
    // The second storage text starts as the template's "xxxxx"; the first
    // refresh writes every control, empty texts included.
    view.SetText(kIdStatusSecondStorageText, "xxxxx");
    Load(State(0x0000));
    page.OnceASecond(false);
    EXPECT_EQ(view.Text(kIdStatusStateLine), "Ready, Idle");
    EXPECT_EQ(view.Text(kIdStatusModelText),
              "Brisa CL-50/CL-55\n\nManual feed:\tA4\tLoaded\nTray 1:\tLetter\tEmpty\n");
    EXPECT_EQ(view.Text(kIdStatusStorageText), "1,000,000 / 4,000,000");
    EXPECT_EQ(view.Text(kIdStatusSecondStorageText), "0 / 0");
    EXPECT_EQ(view.At(kIdStatusStorageBar).upper, 15625); // 4,000,000 / 256
    EXPECT_EQ(view.Position(kIdStatusStorageBar), 3906);
    EXPECT_EQ(view.At(kIdStatusRippingBar).upper, 100);

    // Marks in the controls show what the next refreshes write.
    const int ids[] = {kIdStatusStateLine, kIdStatusModelText, kIdStatusStorageText, kIdStatusStorageLine};
    for (int id : ids)
        view.SetText(id, "mark");
    view.SetPosition(kIdStatusStorageBar, -1);
    page.OnceASecond(false);
    for (int id : ids)
        EXPECT_EQ(view.Text(id), "mark") << id << ": unchanged, not written";
    EXPECT_EQ(view.Position(kIdStatusStorageBar), -1);

    ReplyValues jam = State(0x3300);
    jam.storageFree = 2000000;
    Load(jam);
    page.OnceASecond(false);
    EXPECT_EQ(view.Text(kIdStatusStateLine), "Ready, Paper jam");
    EXPECT_EQ(view.Text(kIdStatusStorageText), "2,000,000 / 4,000,000");
    EXPECT_EQ(view.Position(kIdStatusStorageBar), 7812);
    EXPECT_EQ(view.Text(kIdStatusModelText), "mark");
    EXPECT_EQ(view.Text(kIdStatusStorageLine), "mark");

    // A view bound anew is given everything again.
    page.OnInitDialog(view);
    page.OnceASecond(false);
    EXPECT_NE(view.Text(kIdStatusModelText), "mark");
    EXPECT_NE(view.Text(kIdStatusStorageLine), "mark");
}

TEST_F(StatusPageTest, ThePictureViewHearsOfNewPicturesSignalsAndOverlaysOnly)
{
    ASSERT_EQ(picture.calls.size(), 1U) << "told once when bound";
    EXPECT_EQ(picture.calls[0].bitmap, kBmpUnknownCopier);
    EXPECT_EQ(picture.calls[0].signal, kSignalNone);

    struct Step
    {
        std::uint32_t type, stateWord, pause;
        bool told;
        std::uint16_t bitmap;
        bool reload;
        int signal;
        bool overlay;
    };
    const Step steps[] = {
        {2, 0x2200, 0, true, kBmpBrisaCL50, true, kSignalWarning, false},   // warming up: a new picture
        {2, 0x0000, 0, true, kBmpBrisaCL50, false, kSignalNone, false},     // idle: the signal goes
        {2, 0x0000, 0, false, kBmpBrisaCL50, false, kSignalNone, false},    // nothing changed
        {2, 0x1200, 0, true, kBmpBrisaCL50, false, kSignalRun, false},      // printing magenta
        {2, 0x1300, 0, false, kBmpBrisaCL50, false, kSignalRun, false},     // printing cyan: the same
        {2, 0x3712, 0, true, kBmpBrisaCL50, false, kSignalWarning, false},  // paper missing
        {2, 0x3713, 0, false, kBmpBrisaCL50, false, kSignalWarning, false}, // another tray: the same
        {2, 0x3713, 8, true, kBmpBrisaCL50, false, kSignalWarning, true},   // paused: the overlay
        {2, 0x3E00, 8, true, kBmpBrisaCL50, false, kSignalPause, true},
        {2, 0x8001, 8, false, kBmpBrisaCL50, false, kSignalPause, true},  // a special word leaves the signal
        {2, 0x8001, 0, true, kBmpBrisaCL50, false, kSignalPause, false},  // the overlay goes
        {14, 0x8001, 0, true, kBmpHalvardD40, true, kSignalPause, false}, // another copier
        {15, 0x0000, 0, true, kBmpUnknownCopier, true, kSignalNone, false}, // a type no copier has
    };
    for (const Step& s : steps) {
        picture.calls.clear();
        Load(State(s.stateWord, s.type, s.pause));
        page.OnceASecond(false);
        ASSERT_EQ(picture.calls.size(), s.told ? 1U : 0U) << std::hex << s.stateWord;
        EXPECT_EQ(page.Model().LoadedPictureId(), s.bitmap) << std::hex << s.stateWord;
        EXPECT_EQ(page.Model().SignalImage(), s.signal) << std::hex << s.stateWord;
        EXPECT_EQ(page.Model().PauseOverlay(), s.overlay) << std::hex << s.stateWord;
        if (s.told)
            EXPECT_EQ(picture.calls[0].reload, s.reload) << std::hex << s.stateWord;
    }
}

TEST_F(StatusPageTest, MinimisedKeepsThePageAndBeepsOnTheLastState)
{
    host.beep = true;
    Load(State(0x3300));
    page.OnceASecond(false);
    EXPECT_EQ(alert.beeps, 1);
    ASSERT_EQ(alert.notes, std::vector<std::string>{"Paper jam"});

    // Cleared on the server while the frame is minimised: the page still
    // shows the jam and the beep goes on once a second.
    Load(State(0x0000));
    picture.calls.clear();
    page.OnceASecond(true);
    page.OnceASecond(true);
    EXPECT_EQ(view.Text(kIdStatusStateLine), "Ready, Paper jam");
    EXPECT_TRUE(picture.calls.empty());
    EXPECT_EQ(alert.beeps, 3);
    EXPECT_EQ(alert.notes.size(), 1U) << "one notification a state";

    page.OnceASecond(false);
    EXPECT_EQ(view.Text(kIdStatusStateLine), "Ready, Idle");
    EXPECT_EQ(alert.beeps, 3);
}

TEST_F(StatusPageTest, BeepOnErrorOffIsSilentAndNoAlertPortIsHarmless)
{
    Load(State(0x3400));
    page.OnceASecond(false);
    page.OnceASecond(false);
    EXPECT_EQ(alert.beeps, 0);
    EXPECT_TRUE(alert.notes.empty());

    // A console without a desktop to signal on.
    host.beep = true;
    host.alert = nullptr;
    page.OnceASecond(false);
    EXPECT_EQ(alert.beeps, 0);

    // Without a record (before start-up) nothing is refreshed.
    host.status = nullptr;
    view.SetText(kIdStatusStateLine, "mark");
    page.OnceASecond(false);
    EXPECT_EQ(view.Text(kIdStatusStateLine), "mark");
}

} // namespace
} // namespace kestrel
