// The calibration wizard's dialog on the fake view: each page's controls,
// captions and places over the picture frame, the paper and media lists,
// the text handed to the PostScript send slot for the cases that matter,
// the busy count it holds, Back and the calibration mode, the calibration
// pages that close once their command is delivered, the error page, and
// closing while a command is pending.
#include "admin/CalibrationDialog.h"
#include "admin/CommandSlot.h"
#include "base/CatalogEntries.h"
#include "base/CheckedFormat.h"
#include "base/Clock.h"
#include "base/DiagnosticLog.h"
#include "base/MessageCatalog.h"
#include "link/LinkContext.h"
#include "link/ResultCodes.h"
#include "support/FakeDialogView.h"

#include <gtest/gtest.h>
#include <memory>

namespace kestrel {
namespace {

using W = CCalibrationWizard;

// The send slot: takes one command at a time; the test says when it ends.
class SlotDouble final : public ICommandSlot
{
public:
    bool SendCommandText(std::string text) override
    {
        if (refuse || pending)
            return false;
        texts.push_back(std::move(text));
        pending = true;
        return true;
    }
    bool CommandSendPending() const override { return pending; }
    std::uint16_t LastCommandResult() const override { return result; }
    void Finish(std::uint16_t r = khbReadSessionAllOK)
    {
        pending = false;
        result = r;
    }

    std::vector<std::string> texts;
    bool pending = false;
    bool refuse = false;
    std::uint16_t result = khbReadSessionAllOK;
};

std::string Lines(const std::vector<std::string>& codes)
{
    std::string out;
    for (const auto& c : codes)
        out += "systemdict begin currentpagedevice /CAI1 known\r\n{<< /CAI1 (" + c +
               ") >> setpagedevice} if end\r\n";
    return out;
}

class WizardDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mCatalog.LoadFile(KESTREL_CATALOG_PATH));
        ASSERT_TRUE(mMedia.LoadFetched("%%BeginData:"));
        mLink.SetConnected(true);
        mLog.KeepLastLine(true);
    }
    // Opens the wizard on a mode, over a frame of 600 x 400 pixels at (10, 20).
    void Open(int mode)
    {
        mMode = mode;
        mDialog = std::make_unique<CCalibrationDialog>(mCatalog, mLog, mLink, mSlot, mMode, mMedia, mSources);
        mView = std::make_unique<FakeDialogView>(mDialog.get());
        mView->SetGeometry(kIdWizardPicture, kFrame);
        mView->Open();
    }
    std::string Text(const CatalogEntry& e) const { return CatalogText(mCatalog, e.section, e.entry); }
    FakeDialogView::Control At(int id) { return mView->At(id); }
    bool Shown(int id) { return At(id).visible && At(id).enabled; }
    int Index(int id, std::string_view name)
    {
        for (std::size_t i = 0; i < At(id).items.size(); ++i)
            if (At(id).items[i].text == name)
                return static_cast<int>(i);
        return -1;
    }
    // Where a control of this size (percent of the control area) sits at
    // (x%, y%): the area is 15% / 49% into the frame, 44% x 41% of it.
    static ControlRect Expected(int x, int y, double w, double h)
    {
        const double ax = 10 + 600 * 0.15, ay = 20 + 400 * 0.49, aw = 600 * 0.44, ah = 400 * 0.41;
        return {static_cast<int>(ax + aw * x / 100.0), static_cast<int>(ay + ah * y / 100.0),
                static_cast<int>(aw * w), static_cast<int>(ah * h)};
    }
    void Tick(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            mDialog->DeliverTick();
    }

    static constexpr ControlRect kFrame{10, 20, 600, 400};
    CMessageCatalog mCatalog;
    ManualClock mClock;
    DiagnosticLog mLog{mClock, ""};
    CLinkContext mLink{mClock, mLog};
    CMediaLists mMedia;
    SlotDouble mSlot;
    std::int32_t mMode = 0;
    // Two trays with paper (kinds 1 and 2), one without, and a tray of kind
    // 3 holding A4.
    std::vector<PaperSource> mSources{{1, 1, true, "Tray 1", "Letter"},
                                      {2, 4, true, "Tray 2", "A4"},
                                      {4, 7, false, "Tray 4", "Tabloid"},
                                      {3, 4, true, "Tray 3", "A4"}};
    std::unique_ptr<CCalibrationDialog> mDialog;
    std::unique_ptr<FakeDialogView> mView;
};

TEST_F(WizardDialog, TargetPageListsThePaperAndPlacesItsControlsOverThePicture)
{
    Open(W::kPrinterTarget);
    const std::vector<std::string> paper{
        "Tray 1: Letter",          "Tray 2: A4",         "Tray 3: A4",          "MaNuAl FeEd: Letter",
        "MaNuAl FeEd: SEF Letter", "MaNuAl FeEd: Legal", "MaNuAl FeEd: A4",     "MaNuAl FeEd: SEF A4",
        "MaNuAl FeEd: Tabloid",    "MaNuAl FeEd: A3",    "MaNuAl FeEd: Leafkit"};
    std::vector<std::string> listed;
    for (const auto& item : At(kIdWizardPaperList).items)
        listed.push_back(item.text);
    EXPECT_EQ(listed, paper);
    EXPECT_EQ(At(kIdWizardPaperList).current, 0);
    EXPECT_EQ(At(kIdWizardMediaList).items.size(), 4u);
    EXPECT_EQ(At(kIdWizardMediaList).current, 0);

    EXPECT_TRUE(Shown(kIdWizardPaperLabel));
    EXPECT_EQ(At(kIdWizardPaperLabel).text, Text(kTintPaperLabel));
    EXPECT_EQ(At(kIdWizardPaperLabel).rect, Expected(5, 5, 0.9, 0.25));
    EXPECT_TRUE(Shown(kIdWizardPaperList));
    EXPECT_EQ(At(kIdWizardPaperList).rect, Expected(5, 35, 0.9, 0.5));
    // A copier source is selected: no media list.
    EXPECT_FALSE(At(kIdWizardMediaList).visible);
    EXPECT_FALSE(At(kIdWizardMediaList).enabled);
    EXPECT_TRUE(Shown(kIdOk));
    EXPECT_EQ(At(kIdOk).text, Text(kTintPrintCaption));
    EXPECT_EQ(At(kIdOk).rect, Expected(50, 80, 0.2, 0.15));
    EXPECT_TRUE(Shown(kIdCancel));
    EXPECT_EQ(At(kIdCancel).text, Text(kTintCancelCaption));
    EXPECT_EQ(At(kIdCancel).rect, Expected(75, 80, 0.2, 0.15));
    EXPECT_FALSE(At(kIdWizardBack).visible);
    EXPECT_FALSE(At(kIdWizardNext).visible);
    EXPECT_FALSE(At(kIdWizardPageText).visible);
    // Shown controls lie above the picture, which stays where it was.
    EXPECT_GT(At(kIdOk).raisedAt, 0);
    EXPECT_EQ(At(kIdWizardPicture).raisedAt, 0);
    EXPECT_EQ(At(kIdWizardPicture).rect, kFrame);

    // A manual-feed size without its own media shows the media list; the
    // Leafkit, which sets its media, hides it again.
    mView->Select(kIdWizardPaperList, Index(kIdWizardPaperList, "MaNuAl FeEd: A4"));
    EXPECT_TRUE(Shown(kIdWizardMediaList));
    EXPECT_EQ(At(kIdWizardMediaList).rect, Expected(5, 60, 0.9, 0.5));
    mView->Select(kIdWizardMediaList, 2);
    mView->Select(kIdWizardPaperList, Index(kIdWizardPaperList, "MaNuAl FeEd: Leafkit"));
    EXPECT_FALSE(At(kIdWizardMediaList).visible);
    EXPECT_EQ(At(kIdWizardMediaList).current, 0);
}

TEST_F(WizardDialog, TargetsSendTheirPageSetupThroughTheSlot)
{
    const struct
    {
        int mode;
        const char* paper;
        const char* media; // nullptr: left as it is
        std::vector<std::string> codes;
    } cases[] = {
        {W::kPrinterTarget,
         "MaNuAl FeEd: SEF A4",
         "HeAvY Weight Paper",
         {"OU=33", "PS-4", "RF-1", "IT-1", "MT-3"}},
        {W::kPrinterTarget, "MaNuAl FeEd: Leafkit", nullptr, {"OU=33", "PS-4", "RF-1", "IT-1", "MT-3"}},
        {W::kScannerTarget, "Tray 3: A4", nullptr, {"OU=33", "PS-4", "IT-5"}},
        {W::kScannerTarget, "MaNuAl FeEd: Letter", "NoRmAl Paper", {"OU=33", "PS-1", "RF-0", "IT-1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paper);
        mSlot = SlotDouble{};
        Open(c.mode);
        mView->Select(kIdWizardPaperList, Index(kIdWizardPaperList, c.paper));
        if (c.media)
            mView->Select(kIdWizardMediaList, Index(kIdWizardMediaList, c.media));
        mView->Click(kIdOk);
        const bool printer = c.mode == W::kPrinterTarget;
        EXPECT_EQ(mMode, printer ? W::kPrinterTargetSent : W::kScannerTargetSent);
        EXPECT_EQ(mLink.BusyCount(), 1);
        EXPECT_TRUE(mSlot.texts.empty()); // handed over on the tick
        Tick();
        ASSERT_EQ(mSlot.texts.size(), 1u);
        EXPECT_EQ(mSlot.texts[0],
                  FormatChecked(Text(printer ? kTintPrinterTargetFormat : kTintScannerTargetFormat),
                                {Lines(c.codes)}));
        mSlot.Finish();
        Tick();
        EXPECT_EQ(mLink.BusyCount(), 0);
        EXPECT_FALSE(mView->Ended());
        mView->PressEscape();
    }
}

TEST_F(WizardDialog, SentPageGoesBackOrFinishes)
{
    Open(W::kPrinterTarget);
    mView->Click(kIdOk);
    Tick();
    mSlot.Finish();
    Tick();
    EXPECT_TRUE(Shown(kIdWizardPageText));
    EXPECT_EQ(At(kIdWizardPageText).text, Text(kTintTargetSentText));
    EXPECT_EQ(At(kIdWizardPageText).rect, Expected(5, 5, 0.9, 0.5));
    EXPECT_FALSE(At(kIdWizardPaperList).visible);
    EXPECT_FALSE(At(kIdWizardPaperLabel).visible);
    EXPECT_TRUE(Shown(kIdWizardBack));
    EXPECT_EQ(At(kIdWizardBack).text, Text(kTintBackCaption));
    EXPECT_EQ(At(kIdWizardBack).rect, Expected(5, 80, 0.2, 0.15));
    EXPECT_EQ(At(kIdOk).text, Text(kTintFinishCaption));

    // Back prints another; the mode follows the page.
    mView->Click(kIdWizardBack);
    EXPECT_EQ(mMode, W::kPrinterTarget);
    EXPECT_TRUE(Shown(kIdWizardPaperList));
    EXPECT_FALSE(At(kIdWizardBack).visible);
    mView->Click(kIdOk);
    Tick();
    EXPECT_EQ(mSlot.texts.size(), 2u);
    // Finish while the target is still being sent: the wizard closes, gives
    // its busy count back, and the slot finishes the target.
    mView->Click(kIdOk);
    EXPECT_EQ(mView->Result(), kIdOk);
    EXPECT_EQ(mLink.BusyCount(), 0);
    EXPECT_TRUE(mSlot.pending);
}

TEST_F(WizardDialog, CalibrationSendsItsCommandOnceAndClosesWhenDelivered)
{
    for (int mode : {W::kCalibratePrinter, W::kCalibrateScanner}) {
        SCOPED_TRACE(mode);
        mSlot = SlotDouble{};
        Open(mode);
        const bool printer = mode == W::kCalibratePrinter;
        EXPECT_EQ(At(kIdWizardPageText).text,
                  Text(printer ? kTintCalibratePrinterText : kTintCalibrateScannerText));
        EXPECT_EQ(At(kIdOk).text, Text(kTintCalibrateCaption));
        EXPECT_FALSE(At(kIdWizardPaperList).visible);
        EXPECT_FALSE(At(kIdWizardBack).visible);

        // The slot is busy with another command at first: the wizard waits.
        mSlot.refuse = true;
        mView->Click(kIdOk);
        mView->Click(kIdOk); // ignored while pending
        Tick(3);
        EXPECT_TRUE(mSlot.texts.empty());
        mSlot.refuse = false;
        Tick();
        ASSERT_EQ(mSlot.texts.size(), 1u);
        EXPECT_EQ(mSlot.texts[0], Text(printer ? kTintCalibratePrinter : kTintCalibrateScanner));
        EXPECT_EQ(mLink.BusyCount(), 1);
        Tick();
        EXPECT_FALSE(mView->Ended());
        // A send that failed is written to the diagnostic log; the wizard
        // closes all the same.
        mSlot.Finish(2);
        Tick();
        EXPECT_EQ(mView->Result(), kIdOk);
        EXPECT_EQ(mLink.BusyCount(), 0);
        EXPECT_NE(mLog.LastLine().find(W::kSendFailedLine), std::string::npos);
        EXPECT_EQ(mSlot.texts.size(), 1u);
    }
}

TEST_F(WizardDialog, OtherModesShowTheErrorPage)
{
    for (int mode : {0, 980, 983, 1000}) {
        SCOPED_TRACE(mode);
        Open(mode);
        EXPECT_EQ(mMode, mode > 986 ? 0 : mode);
        if (mode == 980)
            continue; // the sent page, reached without sending
        EXPECT_TRUE(Shown(kIdWizardPageText));
        EXPECT_EQ(At(kIdWizardPageText).text, W::kErrorPageText);
        EXPECT_FALSE(At(kIdOk).visible);
        EXPECT_FALSE(At(kIdWizardBack).visible);
        EXPECT_FALSE(At(kIdWizardNext).visible);
        EXPECT_TRUE(Shown(kIdCancel));
        mView->Click(kIdCancel);
        EXPECT_EQ(mView->Result(), kIdCancel);
    }
}

TEST_F(WizardDialog, ClosingWithACommandNotYetTakenHandsItOver)
{
    Open(W::kCalibratePrinter);
    mSlot.refuse = true;
    mView->Click(kIdOk);
    Tick();
    EXPECT_EQ(mLink.BusyCount(), 1);
    // Cancel while the slot still refuses: the command cannot go, and the
    // busy count is given back.
    mView->Click(kIdCancel);
    EXPECT_EQ(mView->Result(), kIdCancel);
    EXPECT_EQ(mLink.BusyCount(), 0);
    EXPECT_TRUE(mSlot.texts.empty());

    // The slot has room when the wizard closes: the command goes there.
    Open(W::kCalibrateScanner);
    mSlot.refuse = true;
    mView->Click(kIdOk);
    mSlot.refuse = false;
    mView->Click(kIdCancel);
    ASSERT_EQ(mSlot.texts.size(), 1u);
    EXPECT_EQ(mSlot.texts[0], Text(kTintCalibrateScanner));
    EXPECT_EQ(mLink.BusyCount(), 0);
    mDialog.reset();
    EXPECT_EQ(mSlot.texts.size(), 1u);
    EXPECT_EQ(mLink.BusyCount(), 0);
}

} // namespace
} // namespace kestrel
