// The copier status page's decisions: the bar scaling and storage numbers,
// the picture table and signal choice, the refresh of picture, signal and
// pause overlay with what it asks to redraw, the nine texts with their
// change flags, and the error beep with its notification.
#include "base/MessageCatalog.h"
#include "support/StatusReplies.h"
#include "views/StatusPageModel.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrel {
namespace {

using test::Reply;
using test::ReplyValues;

// Records what the model asks for instead of making a sound or showing a window. The counts are
// never reset, so expectations are running totals, and title and text are joined with '|' so that
// one comparison covers both.
class RecordingAlert : public IAlert
{
public:
    void Beep() override { ++beeps; }
    void Notify(std::string_view title, std::string_view text) override
    {
        notes.push_back(std::string(title) + "|" + std::string(text));
    }
    int beeps = 0;
    std::vector<std::string> notes;
};

class StatusPageModelTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no test compares texts against a
    // catalog that did not load.
    void SetUp() override { ASSERT_TRUE(catalog.LoadFile(KESTREL_CATALOG_PATH)); }

    // Parses a reply into status and leaves the model alone, which lets a test put the two out of
    // step. The ASSERT only leaves this helper; a caller such as Show still goes on to its next
    // statement.
    void Load(const ReplyValues& v)
    {
        const std::string r = Reply(v);
        ASSERT_TRUE(status.Parse(reinterpret_cast<const unsigned char*>(r.data()), r.size(), jobs, {}));
    }
    void Show(const ReplyValues& v)
    {
        Load(v);
        model.Refresh(status);
    }
    // The ids come in the order of the model's text list, not in the order the values changed, so
    // an expected list must be written in that order.
    std::vector<int> ChangedTexts() const
    {
        std::vector<int> ids;
        for (const PageText& t : model.Texts())
            if (t.changed)
                ids.push_back(t.controlId);
        return ids;
    }

    // Declared ahead of status and model because both take it in their constructors and members
    // are built in declaration order. SetUp loads the file only after that, so neither can rely on
    // catalog texts while it is being constructed.
    CMessageCatalog catalog;
    test::StubJobLookup jobs;
    CCopierStatus status{catalog};
    CStatusPageModel model{catalog};
};

TEST(StatusPageRules, BarScaling)
{
    struct Case
    {
        std::uint32_t total, value, maximum, position;
    };
    // A total above 0xFFFF is divided by 256 until it fits, and the value is divided by the same
    // factor, with fractions dropped. 1234567 becomes 4822 and 1500 becomes 5. The position is
    // then held to the maximum.
    const Case cases[] = {
        {0, 0, 0, 0},
        {100, 40, 100, 40},
        {0xFFFF, 0x8000, 0xFFFF, 0x8000},
        {0x10000, 0x8000, 0x100, 0x80}, // divided by 256
        {1234567, 1500, 4822, 5},
        {0xFFFFFF, 0xFFFFFF, 0xFFFF, 0xFFFF},
        {0x1000000, 0x800000, 0x100, 0x80}, // divided by 65536
        {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFF, 0xFFFF},
        {100, 250, 100, 100}, // held within the range
        {0x20000, 0xFFFFFFFF, 0x200, 0x200},
    };
    for (const Case& c : cases) {
        const BarSetting s = CStatusPageModel::ScaleBar(c.total, c.value);
        EXPECT_EQ(s, (BarSetting{c.maximum, c.position})) << c.total << " " << c.value;
    }
}

TEST(StatusPageRules, StorageBar)
{
    struct Case
    {
        std::uint32_t total, free, maximum, position;
    };
    // The input is free space, but the bar shows used space, and its position goes through a whole
    // percentage. With 800000 of 1000000 used, the scaled pair is 3125 of 3906, which rounds to 80
    // percent, and 80 percent of 3906 cut down is 3124. From 99 percent on the bar is drawn full.
    const Case cases[] = {
        {1000000, 10000, 3906, 3906},  // 3867 of 3906 is 99 percent: full
        {1000000, 200000, 3906, 3124}, // 3125 of 3906 is 80 percent
        {0, 0, 100, 0},                // no storage: a range of 100
        {1000, 500, 1000, 500},
        {1000, 15, 1000, 1000}, // 98.5 rounds to 99: full
        {1000, 16, 1000, 980},  // 98.4 rounds to 98
        {1000, 995, 1000, 10},  // 0.5 rounds up to 1
        {1000, 996, 1000, 0},   // 0.4 rounds down
        {0x10000000, 0x8000000, 4096, 2048},
        {1000, 2000, 1000, 1000}, // more free than total: full
        {0xFFFFFFFF, 0, 0xFFFF, 0xFFFF},
    };
    for (const Case& c : cases) {
        const BarSetting s = CStatusPageModel::StorageBar(c.total, c.free);
        EXPECT_EQ(s, (BarSetting{c.maximum, c.position})) << c.total << " " << c.free;
    }
}

TEST(StatusPageRules, PictureTable)
{
    // By copier type 0-14, as the models' pictures are numbered.
    const std::uint16_t expected[15] = {151, 148, 149, 152, 144, 145, 150, 137,
                                        143, 188, 150, 137, 191, 143, 190};
    // The rows are walked over all 128 state codes to show that the picture depends on the copier
    // type alone.
    const auto& table = CStatusPageModel::Pictures();
    for (std::uint32_t type = 0; type < 15; ++type)
        for (std::uint32_t code = 0; code < 128; ++code) {
            // ASSERT ends the test at the first wrong cell; a shifted table would otherwise report
            // up to 1920 of them.
            ASSERT_EQ(table[type][code], expected[type]) << type << " " << code;
            ASSERT_EQ(CStatusPageModel::PictureFor(type, code), expected[type]);
        }
    EXPECT_EQ(CStatusPageModel::PictureFor(15, 0x33), 151) << "type 15 shows the unknown copier's emblem";
}

TEST(StatusPageRules, SignalChoice)
{
    // An empty result means that the signal stays as it was, which differs from image 0. Images
    // count from 0, so -1 can stand for it in the table.
    const int kKeep = -1;
    // Bit 15 takes precedence over the state below it: 0x3300 alone selects image 3, but with
    // 0x8000 added it selects nothing. The codes inside one group do not share an image either, as
    // 0x2200, 0x2300 and 0x2600 show.
    const std::pair<std::uint32_t, int> cases[] = {{0x0000, 0},
                                                   {0x1000, 1},
                                                   {0x1300, 1},
                                                   {0x1600, 1},
                                                   {0x1700, 3},
                                                   {0x1800, 3},
                                                   {0x1900, 1},
                                                   {0x1A00, kKeep},
                                                   {0x0100, kKeep},
                                                   {0x2000, 3},
                                                   {0x2200, 3},
                                                   {0x2300, 1},
                                                   {0x2400, 3},
                                                   {0x2500, 3},
                                                   {0x2600, kKeep},
                                                   {0x3000, 3},
                                                   {0x3300, 3},
                                                   {0x3D00, 3},
                                                   {0x3E00, 2},
                                                   {0x3F00, 3},
                                                   {0x4000, kKeep},
                                                   {0x8000, kKeep},
                                                   {0x8000 | 0x3300, kKeep}};
    for (auto [bits, image] : cases) {
        const std::optional<int> s = CStatusPageModel::SignalFor(bits);
        EXPECT_EQ(s.value_or(kKeep), image) << std::hex << bits;
    }
}

TEST_F(StatusPageModelTest, PictureSignalAndOverlayFollowTheState)
{
    // These starting values matter for the first step below: a reply with type 0 and state 0
    // matches them, so the first refresh asks for neither a reload nor a redraw.
    EXPECT_EQ(model.PictureId(), 151);
    EXPECT_EQ(model.LoadedPictureId(), 151);
    EXPECT_EQ(model.Signal(), 0u);

    struct Step
    {
        std::uint32_t type, word, pause;
        std::uint16_t picture;
        int signal;
        bool overlay, reload, redraw;
        const char* what;
    };
    // The steps share one model and each is judged against the one before, so their order cannot
    // be changed freely. A reload is due only when the picture number changes; a redraw is due
    // when the picture, the signal or the overlay does. From 0x1200 to 0x3712 the signal goes from
    // 1 to 3, which redraws the same picture 149.
    const Step steps[] = {
        {0, 0x0000, 0, 151, 0, false, false, false, "as constructed"},
        {2, 0x1200, 0, 149, 1, false, true, true, "printing on a CL-50"},
        {2, 0x1200, 0, 149, 1, false, false, false, "unchanged"},
        {2, 0x3712, 0, 149, 3, false, false, true, "paper missing: the warning"},
        {2, 0x3713, 0, 149, 3, false, false, false, "only the tray code changed"},
        {2, 0x3713, 8, 149, 3, true, false, true, "paused: the overlay"},
        {2, 0x3713, 4, 149, 3, true, false, false, "pause pending keeps it"},
        {2, 0x3713, 0, 149, 3, false, false, true, "ready again"},
        {2, 0x4000, 0, 149, 3, false, false, false, "an unknown state keeps the signal"},
        {2, 0x3E00, 0, 149, 2, false, false, true, "the pause bars"},
        {4, 0x3E00, 0, 144, 2, false, true, true, "another type: another picture"},
        {15, 0x0000, 0, 151, 0, false, true, true, "type 15: the emblem"},
        {14, 0x8000, 0, 190, 0, false, true, true, "a special word keeps the signal"},
        {14, 0x8000, 0, 190, 0, false, false, false, "and then nothing changes"},
    };
    for (const Step& s : steps) {
        ReplyValues v;
        v.copierType = s.type;
        v.stateWord = s.word;
        v.pause = s.pause;
        Show(v);
        EXPECT_EQ(model.PictureId(), s.picture) << s.what;
        EXPECT_EQ(model.LoadedPictureId(), s.picture) << s.what;
        EXPECT_EQ(model.SignalImage(), s.signal) << s.what;
        EXPECT_EQ(model.PauseOverlay(), s.overlay) << s.what;
        EXPECT_EQ(model.PictureReload(), s.reload) << s.what;
        EXPECT_EQ(model.RedrawPicture(), s.redraw) << s.what;
    }

    // A rejected reply resets the record: type 0, state 0.
    const std::string bad = test::Framed("no markers");
    EXPECT_FALSE(status.Parse(reinterpret_cast<const unsigned char*>(bad.data()), bad.size(), jobs, {}));
    // The refresh follows even though the parse failed, so the picture goes from 190 back to 151
    // instead of staying with the last good reply.
    model.Refresh(status);
    EXPECT_EQ(model.PictureId(), 151);
    EXPECT_EQ(model.SignalImage(), 0);
}

TEST_F(StatusPageModelTest, TheNineTexts)
{
    ReplyValues v;
    v.pause = 0;
    v.copierType = 2;
    v.stateWord = 0x1200;
    v.jobStorageFigure = 3;
    v.printFigure1 = 1;
    v.printFigure2 = 2;
    v.printFigure3 = 1;
    v.rippingJobId = 17;
    v.rippingPage = 4;
    v.rippingDone = 1500;
    v.storageTotal = 1000000;
    v.storageFree = 10000;
    v.secondStorageTotal = 0x20000;
    v.secondStorageFree = 0x10000;
    // Each row holds the tray, its paper and whether it is loaded: 12, 4, 1 reads "Manual feed",
    // "A4", "Loaded" and 1, 1, 0 reads "Tray 1", "Letter", "Empty".
    v.trays = {{12, 4, 1}, {1, 1, 0}};
    // The lookup has to be filled before Show, since only the parse is handed jobs. The name and
    // the total come from here, while the amount done comes from the reply: 1500 and 1234567 make
    // "1,500 / 1,234,567".
    jobs.ripping = RippingJobInfo{"brochure.ps", 1234567};
    jobs.rippingNumber = 17;
    jobs.printing = PrintingJobInfo{"letter.ps", "Printing"};
    Show(v);

    EXPECT_EQ(model.Text(kIdStatusStateLine), "Ready, Printing magenta");
    EXPECT_EQ(model.Text(kIdStatusModelText),
              "Brisa CL-50/CL-55\n\nManual feed:\tA4\tLoaded\nTray 1:\tLetter\tEmpty\n");
    EXPECT_EQ(model.Text(kIdStatusStorageLine), "Stored jobs: 3");
    EXPECT_EQ(model.Text(kIdStatusPrintingText), "letter.ps\nStatus: Printing\nCopy 1   Page 2   Sheet 1");
    EXPECT_EQ(model.Text(kIdStatusRippingName), "brochure.ps");
    EXPECT_EQ(model.Text(kIdStatusRippingPage), "Page 4");
    EXPECT_EQ(model.Text(kIdStatusRippingText), "1,500 / 1,234,567");
    // The first figure is the used space, total minus free: 1000000 - 10000 = 990000.
    EXPECT_EQ(model.Text(kIdStatusStorageText), "990,000 / 1,000,000");
    EXPECT_EQ(model.Text(kIdStatusSecondStorageText), "65,536 / 131,072");
    EXPECT_EQ(model.Text(kIdStatusPause), "") << "not a text of the page";
    EXPECT_EQ(ChangedTexts().size(), 9u) << "every text differs from the empty one";

    // These pointers are read again after later refreshes, so the model has to update its bars in
    // place; rebuilding the list would leave them dangling.
    const PageBar* ripping = model.FindBar(kIdStatusRippingBar);
    const PageBar* storage = model.FindBar(kIdStatusStorageBar);
    const PageBar* second = model.FindBar(kIdStatusSecondStorageBar);
    ASSERT_TRUE(ripping && storage && second);
    EXPECT_EQ(ripping->maximum, 4822u);
    EXPECT_EQ(ripping->position, 5u);
    // 990000 used of 1000000 is 99 percent, so the bar is already full although the text beside it
    // still shows a difference.
    EXPECT_EQ(storage->maximum, 3906u);
    EXPECT_EQ(storage->position, 3906u);
    EXPECT_EQ(second->maximum, 512u);
    EXPECT_EQ(second->position, 256u);
    EXPECT_TRUE(ripping->rangeChanged && ripping->positionChanged);

    // The same status again: nothing to set.
    Show(v);
    // Change flags describe only the latest refresh; one left set from the first Show would fail
    // here.
    EXPECT_TRUE(ChangedTexts().empty());
    for (const PageBar& b : model.Bars())
        EXPECT_FALSE(b.rangeChanged || b.positionChanged) << b.controlId;

    // The job stops printing (no page figure) and ripping ends: the
    // printing box empties whatever the job table says, the ripping bar
    // goes back to 0 and keeps its range.
    v.printFigure2 = 0;
    // The page and the amount done stay in the reply, so it is the missing job that changes the
    // ripping texts and sets the bar back. The printing job stays in the lookup.
    jobs.ripping.reset();
    v.storageFree = 200000;
    Show(v);
    EXPECT_EQ(ChangedTexts(),
              (std::vector<int>{kIdStatusRippingName, kIdStatusPrintingText, kIdStatusStorageText,
                                kIdStatusRippingPage, kIdStatusRippingText}));
    EXPECT_EQ(model.Text(kIdStatusPrintingText), "");
    EXPECT_EQ(ripping->maximum, 4822u);
    EXPECT_EQ(ripping->position, 0u);
    EXPECT_FALSE(ripping->rangeChanged);
    EXPECT_TRUE(ripping->positionChanged);
    // The total is the same, so only the position moves: 800000 used is 80 percent of 3906, cut
    // down to 3124.
    EXPECT_EQ(storage->position, 3124u);
    EXPECT_FALSE(storage->rangeChanged);
    EXPECT_TRUE(storage->positionChanged);

    // Ten trays sent: eight listed.
    v.trays.assign(10, {2, 9, 1});
    Show(v);
    const std::string& trays = model.Text(kIdStatusModelText);
    // The model name and the blank line after it give two line ends, and each listed tray adds
    // one.
    EXPECT_EQ(std::count(trays.begin(), trays.end(), '\n'), 2 + 8);
}

TEST_F(StatusPageModelTest, BeepAndNotification)
{
    RecordingAlert alert;
    struct Step
    {
        std::uint32_t word;
        bool beepOn;
        int beeps;         // in all so far
        std::size_t notes; // in all so far
    };
    // The beep sounds on every call in an error state with the switch on, whereas a note is added
    // only for a state not yet announced. The state code is the high byte without bit 15, so
    // 0xB300 counts as 0x33, and errors begin at 0x20. A call with the switch off does not mark
    // the state as announced, which is why the last step still adds its note.
    const Step steps[] = {
        {0x1200, true, 0, 0},                        // printing
        {0x3300, true, 1, 1},                        // paper jam: beep and one notification
        {0x3300, true, 2, 1},                        // still jammed: the beep repeats, the note does not
        {0x3200, true, 3, 2},                        // door open: a new error state
        {0x3200, false, 3, 2},                       // switch off: silence
        {0x1000, true, 3, 2},                        // busy
        {0x2200, true, 4, 3},                        // warming up counts (state code 0x20 and above)
        {0x1F00, true, 4, 3},  {0x8000, true, 4, 3}, // a special word has state code 0
        {0xB300, false, 4, 3},                       // bit 15 with a jam code: off, no note
        {0xB300, true, 5, 4},                        // switched on during the error: now announced
    };
    for (const Step& s : steps) {
        ReplyValues v;
        v.stateWord = s.word;
        Show(v);
        model.BeepIfError(s.beepOn, alert);
        EXPECT_EQ(alert.beeps, s.beeps) << std::hex << s.word;
        EXPECT_EQ(alert.notes.size(), s.notes) << std::hex << s.word;
    }
    EXPECT_EQ(alert.notes[0], "Kestrel Viewer v1.0|Paper jam");
    EXPECT_EQ(alert.notes[1], "Kestrel Viewer v1.0|Door open");

    // Without a refresh (frame minimised) the beep keeps to the last
    // refreshed state.
    ReplyValues idle;
    Load(idle);
    model.BeepIfError(true, alert);
    // The model still holds 0xB300 from the last step, so this call adds one beep to the five
    // counted there.
    EXPECT_EQ(alert.beeps, 6);
}

TEST_F(StatusPageModelTest, PaintLayoutCentresInTheFrame)
{
    ReplyValues v;
    v.stateWord = 0x3300;
    v.pause = 8;
    Show(v);
    // The frame is at 10, 20 and measures 158 by 85; the picture is 128 by 128. Half of each size
    // is taken separately and cut down, so 85 gives 42 and pictureY is 20 + 42 - 64 = -2. Halving
    // the difference instead, (85 - 128) / 2 = -21, would give -1. A picture taller than its frame
    // starts above it, so the coordinates must be signed.
    const PictureLayout l = model.Layout(10, 20, 158, 85, 128, 128);
    EXPECT_EQ(l.pictureX, 10 + 79 - 64);
    EXPECT_EQ(l.pictureY, 20 + 42 - 64);
    // The signal is centred on the same point as the picture, with 24 as half its size.
    EXPECT_EQ(l.signalX, 10 + 79 - 24);
    EXPECT_EQ(l.signalY, 20 + 42 - 24);
    EXPECT_EQ(l.signalImage, 3);
    EXPECT_TRUE(l.pauseOverlay);
}

} // namespace
} // namespace kestrel
