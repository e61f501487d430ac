// The calibration wizard: the media lists (the server's file, the built-in
// text and how the two combine), the paper list with the copier's sources,
// the option codes and setpagedevice lines of each kind of choice, and the
// pages with the commands they send.
#include "admin/CalibrationWizard.h"
#include "admin/MediaLists.h"
#include "base/CatalogEntries.h"
#include "base/CheckedFormat.h"
#include "base/Clock.h"
#include "base/DiagnosticLog.h"
#include "base/MessageCatalog.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

using W = CCalibrationWizard;

// Reduces entries to their names in list order, so one comparison checks both content and order.
// The code texts are left out here and have to be checked separately.
std::vector<std::string> Names(const std::vector<MediaEntry>& list)
{
    std::vector<std::string> names;
    for (const auto& e : list)
        names.push_back(e.name);
    return names;
}

// The order matters as well as the names: the media list test reads entry 7 as the Leafkit, and
// the wizard test expects entry i at position 2 + i, behind two copier sources.
const std::vector<std::string> kBuiltInPaper{
    "MaNuAl FeEd: Letter", "MaNuAl FeEd: SEF Letter", "MaNuAl FeEd: Legal", "MaNuAl FeEd: A4",
    "MaNuAl FeEd: SEF A4", "MaNuAl FeEd: Tabloid",    "MaNuAl FeEd: A3",    "MaNuAl FeEd: Leafkit"};
// Tests select media by index into this order: 0 adds no code, while 1, the heavy paper, adds
// MT-3.
const std::vector<std::string> kBuiltInMedia{"NoRmAl Paper", "HeAvY Weight Paper", "SpEcIaL Heavy Paper",
                                             "CoAtEd Paper"};

// The page-device lines of a list of codes, written out by hand.
std::string Lines(const std::vector<std::string>& codes)
{
    std::string out;
    // Every code gets its own guarded block, so two codes give two blocks in the order of the
    // list. The guard sets /CAI1 only on a device that already knows that key. The code stands
    // inside a PostScript string in parentheses, which is why a code containing a parenthesis or
    // backslash must not get this far.
    for (const auto& c : codes)
        out += "systemdict begin currentpagedevice /CAI1 known\r\n{<< /CAI1 (" + c +
               ") >> setpagedevice} if end\r\n";
    return out;
}

TEST(MediaLists, FetchedFileAndBuiltInText)
{
    // One object goes through all the loads below, so each step also depends on what the earlier
    // ones left in it.
    CMediaLists lists;
    // Before any load, and after files that are not media files, nothing.
    EXPECT_FALSE(lists.LoadFetched(""));
    EXPECT_FALSE(lists.LoadFetched("<tintwise-papersizes>\r\nA=PS-1\r\n"));
    // The section itself is well formed; the blank before the marker is enough to have the file
    // refused.
    EXPECT_FALSE(lists.LoadFetched(" %%BeginData:\r\n<tintwise-papersizes>\r\nA=PS-1\r\n"));
    EXPECT_TRUE(lists.PaperSizes().empty());
    EXPECT_TRUE(lists.MediaTypes().empty());

    // A marker and nothing usable: both lists from the built-in text.
    ASSERT_TRUE(lists.LoadFetched("%%BeginData:"));
    EXPECT_EQ(Names(lists.PaperSizes()), kBuiltInPaper);
    EXPECT_EQ(Names(lists.MediaTypes()), kBuiltInMedia);
    // The Leafkit brings its own MT code. That is what makes the wizard hide the media list for
    // it.
    EXPECT_EQ(lists.PaperSizes()[7].codeText, "PS-4,RF-1,IT-1,MT-3");
    EXPECT_EQ(lists.MediaTypes()[0].codeText, "");

    // Media types only: the fetched media and the built-in paper sizes.
    ASSERT_TRUE(
        lists.LoadFetched("%%BeginData: \t\r\n\r\n<tintwise-mediatypes>\r\nGloss=MT-7\r\nMatte=\r\n"));
    // The two lists fall back independently: the missing paper section takes the built-in sizes
    // while the fetched media stay. Blanks after the marker and empty lines do no harm, and
    // "Matte=" is kept as an entry without codes.
    EXPECT_EQ(Names(lists.PaperSizes()), kBuiltInPaper);
    EXPECT_EQ(lists.MediaTypes(), (std::vector<MediaEntry>{{"Gloss", "MT-7"}, {"Matte", ""}}));

    // A file that cannot be read keeps what the lists held.
    EXPECT_FALSE(lists.LoadFetched("not a media file"));
    // The two entries are Gloss and Matte from the load before. Clearing the lists on failure
    // would give 0, and falling back to the built-in text would give 4.
    EXPECT_EQ(lists.MediaTypes().size(), 2u);
}

TEST(MediaLists, SectionLines)
{
    // Mixes both line endings and ends each section differently: "[next]" closes the paper sizes,
    // so "After" is not read, and "<other>" closes the media types.
    const std::string text = "%%BeginData:\n"
                             "<tintwise-papersizes>\n"
                             "  Manual Feed: A4 = PS-4,RF-0,IT-1  \r\n"
                             "; a comment=PS-1\n"
                             "\n"
                             "no equals sign\n"
                             "  <indented> = skipped\n"
                             "Two=Equals=PS-9,IT-1\n"
                             "Empty Codes=\n"
                             "[next]\n"
                             "After=PS-1\n"
                             "<tintwise-mediatypes>\n"
                             "Coated=MT-5\n"
                             "<other>\n"
                             "Not=Media\n";
    auto paper = CMediaLists::ReadSection(text, CMediaLists::kPaperSection);
    ASSERT_TRUE(paper);
    // A line is split at its first equals sign, so "Two=Equals=PS-9,IT-1" keeps the second one in
    // its codes. Blanks at both ends of the line go, but those around the equals sign stay, as in
    // "Manual Feed: A4 ". The comment, the line without an equals sign and the indented "<" line
    // are skipped; the last does not end the section, since "Two" is still read after it.
    EXPECT_EQ(*paper, (std::vector<MediaEntry>{{"Manual Feed: A4 ", " PS-4,RF-0,IT-1"},
                                               {"Two", "Equals=PS-9,IT-1"},
                                               {"Empty Codes", ""}}));
    auto media = CMediaLists::ReadSection(text, CMediaLists::kMediaSection);
    ASSERT_TRUE(media);
    EXPECT_EQ(*media, (std::vector<MediaEntry>{{"Coated", "MT-5"}}));
    EXPECT_FALSE(CMediaLists::ReadSection(text, "tintwise-missing"));

    // A present but empty section is no list: the built-in one stands in.
    CMediaLists lists;
    ASSERT_TRUE(
        lists.LoadFetched("%%BeginData:\n<tintwise-papersizes>\n<tintwise-mediatypes>\nCoated=MT-5\n"));
    EXPECT_EQ(Names(lists.PaperSizes()), kBuiltInPaper);
    EXPECT_EQ(Names(lists.MediaTypes()), std::vector<std::string>{"Coated"});

    // Long lists and long texts stay within their bounds.
    std::string many = "%%BeginData:\n<tintwise-papersizes>\n";
    // The input has to reach both limits for the checks to hold: 100 entries with 300 characters
    // on each side. If kMaxEntries grows past 100 or kMaxText past 300, enlarge it too. All the
    // lines are the same, so the full count also shows that equal names are not merged, and that
    // the excess is cut instead of failing the load.
    for (int i = 0; i < 100; ++i)
        many += std::string(300, 'n') + "=" + std::string(300, 'c') + "\n";
    ASSERT_TRUE(lists.LoadFetched(many));
    ASSERT_EQ(lists.PaperSizes().size(), CMediaLists::kMaxEntries);
    EXPECT_EQ(lists.PaperSizes()[0].name.size(), CMediaLists::kMaxText);
    EXPECT_EQ(lists.PaperSizes()[0].codeText.size(), CMediaLists::kMaxText);
}

TEST(MediaLists, CodesGoIntoPostScriptOnlyWhenPlain)
{
    // The text is split at commas, blanks around a part are trimmed and empty parts are dropped,
    // so " PS-4 , ,MT-3," leaves two codes. A part with a parenthesis, a backslash or an inner
    // blank is dropped whole, not repaired, and its neighbours survive: in the fifth row
    // everything up to the comma goes and IT-1 stays.
    const struct
    {
        const char* text;
        std::vector<std::string> codes;
    } cases[] = {
        {"PS-4,RF-1,IT-1", {"PS-4", "RF-1", "IT-1"}},
        {" PS-4 , ,MT-3,", {"PS-4", "MT-3"}},
        {"", {}},
        {"OU=33", {"OU=33"}},
        {"PS-1) >> setpagedevice} if end (x,IT-1", {"IT-1"}},
        {"PS-1\\,MT 3,IT-(1)", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CMediaLists::Codes(c.text), c.codes) << c.text;
}

TEST(MediaLists, FilePathOfACopierType)
{
    CMessageCatalog catalog;
    ASSERT_TRUE(catalog.LoadFile(KESTREL_CATALOG_PATH));
    EXPECT_EQ(CMediaLists::FilePath(catalog, 2), "/orvellia/tintwise/cl50/media.txt");
    // Type 15 is still accepted but leads to the "unknown" directory. Type 16 and negative types
    // are out of range and give an empty path.
    EXPECT_EQ(CMediaLists::FilePath(catalog, 15), "/orvellia/tintwise/unknown/media.txt");
    EXPECT_EQ(CMediaLists::FilePath(catalog, 16), "");
    EXPECT_EQ(CMediaLists::FilePath(catalog, -1), "");
}

class Wizard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mCatalog.LoadFile(KESTREL_CATALOG_PATH));
        // The marker alone selects the built-in lists, so the indexes and names used below are
        // known.
        ASSERT_TRUE(mMedia.LoadFetched("%%BeginData:"));
    }
    std::string Text(const CatalogEntry& e) const { return CatalogText(mCatalog, e.section, e.entry); }
    // Gives the position that SelectPaper expects, or -1 when no entry has the name. The spelling
    // must match the list exactly, odd capitals included.
    static int Find(const W& w, std::string_view name)
    {
        for (std::size_t i = 0; i < w.PaperList().size(); ++i)
            if (w.PaperList()[i].name == name)
                return static_cast<int>(i);
        return -1;
    }

    CMessageCatalog mCatalog;
    // Must stay ahead of the log, which is constructed with it; members are initialised in the
    // order they are declared.
    ManualClock mClock;
    DiagnosticLog mLog{mClock, ""};
    CMediaLists mMedia;
    // Two trays with paper (kinds 1 and 2), one empty, and the manual feed
    // and bypass, which are not copier sources.
    std::vector<PaperSource> mSources{{1, 1, true, "Tray 1", "Letter"},
                                      {2, 4, true, "Tray 2", "A4"},
                                      {4, 7, false, "Tray 4", "Tabloid"},
                                      {12, 4, true, "Manual Feed", "A4"},
                                      {13, 1, true, "Bypass", "Letter"}};
};

TEST_F(Wizard, PaperListStartsWithTheCopierSources)
{
    W w(mCatalog, mLog, W::kPrinterTarget, mMedia, mSources);
    ASSERT_EQ(w.CopierSourceCount(), 2u);
    // Two sources plus eight built-in sizes. Of the five sources given, Tray 4 is left out for
    // having no paper, and kinds 12 and 13 are left out although they have some.
    ASSERT_EQ(w.PaperList().size(), 10u);
    // The source's size number becomes the PS code and its kind plus 2 the IT code: size 1 and
    // kind 1 give PS-1 and IT-3.
    EXPECT_EQ(w.PaperList()[0], (PaperChoice{"Tray 1: Letter", {"PS-1", "IT-3"}, "", true}));
    EXPECT_EQ(w.PaperList()[1].name, "Tray 2: A4");
    for (std::size_t i = 0; i < kBuiltInPaper.size(); ++i)
        EXPECT_EQ(w.PaperList()[2 + i].name, kBuiltInPaper[i]);
    EXPECT_EQ(Names(w.MediaList()), kBuiltInMedia);
    EXPECT_EQ(w.PaperSelection(), 0);
    EXPECT_EQ(w.MediaSelection(), 0);
    // A copier entry is selected: the media list is hidden.
    EXPECT_FALSE(w.MediaListShown());
    EXPECT_FALSE(w.View().mediaList.shown);
    w.SelectPaper(Find(w, "MaNuAl FeEd: A4"));
    EXPECT_TRUE(w.View().mediaList.shown);
}

TEST_F(Wizard, OptionCodesOfEachKindOfChoice)
{
    const struct
    {
        const char* what;
        std::vector<PaperSource> sources;
        const char* paper; // nullptr: the first entry
        // Index into the media list. The rows for the Leafkit and for kind 3 pass 3 and 2 on
        // purpose, to show that a choice made while the list is hidden has no effect.
        int media;
        // OU=33 comes first in each row. A manual size adds its own codes and then those of the
        // media. A copier source adds just PS and IT, so kind 11 with size 9 gives PS-9 and IT-13,
        // with no RF or MT.
        std::vector<std::string> codes;
        bool mediaShown;
    } cases[] = {
        {"manual size and media",
         {},
         "MaNuAl FeEd: SEF A4",
         1,
         {"OU=33", "PS-4", "RF-1", "IT-1", "MT-3"},
         true},
        {"manual size, plain media", {}, "MaNuAl FeEd: Letter", 0, {"OU=33", "PS-1", "RF-0", "IT-1"}, true},
        {"size with its own media",
         {},
         "MaNuAl FeEd: Leafkit",
         3,
         {"OU=33", "PS-4", "RF-1", "IT-1", "MT-3"},
         false},
        {"copier source of kind 3",
         {{3, 4, true, "Tray 3", "A4"}},
         nullptr,
         2,
         {"OU=33", "PS-4", "IT-5"},
         false},
        {"copier source of kind 11",
         {{11, 9, true, "Tray 11", "A3"}},
         nullptr,
         0,
         {"OU=33", "PS-9", "IT-13"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        W w(mCatalog, mLog, W::kScannerTarget, mMedia, c.sources);
        if (c.paper)
            w.SelectPaper(Find(w, c.paper));
        // Comes after the paper choice, because the paper decides whether the media list is shown
        // and the selection counts.
        w.SelectMedia(c.media);
        EXPECT_EQ(w.MediaListShown(), c.mediaShown);
        if (!c.mediaShown) {
            EXPECT_EQ(w.MediaSelection(), 0); // the first entry while hidden
        }
        EXPECT_EQ(w.OptionCodes(), c.codes);
        EXPECT_EQ(w.BuildPageSetup(), Lines(c.codes));
    }
}

TEST_F(Wizard, TargetPagesSendTheTargetWithItsPageSetup)
{
    const struct
    {
        int mode, sent;
        CatalogEntry format;
    } cases[] = {{W::kPrinterTarget, W::kPrinterTargetSent, kTintPrinterTargetFormat},
                 {W::kScannerTarget, W::kScannerTargetSent, kTintScannerTargetFormat}};
    for (const auto& c : cases) {
        W w(mCatalog, mLog, c.mode, mMedia, mSources);
        // A copy of the page as it is now, so it has to be taken again after Ok() changes the
        // page.
        WizardView v = w.View();
        EXPECT_FALSE(v.pageText.shown);
        EXPECT_TRUE(v.paperLabel.shown);
        EXPECT_EQ(v.paperLabel.text, Text(kTintPaperLabel));
        EXPECT_EQ(v.paperList.yPercent, 35);
        EXPECT_FALSE(v.back.shown);
        EXPECT_EQ(v.ok.text, Text(kTintPrintCaption));
        EXPECT_EQ(v.cancel.text, Text(kTintCancelCaption));

        w.SelectPaper(Find(w, "MaNuAl FeEd: SEF A4"));
        w.SelectMedia(1);
        ASSERT_EQ(w.Ok(), W::OkResult::Send);
        // The page changes as soon as the command is built, before anything is delivered.
        EXPECT_EQ(w.Page(), c.sent);
        ASSERT_TRUE(w.CommandPending());
        const std::string setup = Lines({"OU=33", "PS-4", "RF-1", "IT-1", "MT-3"});
        EXPECT_EQ(w.PendingCommand(), FormatChecked(Text(c.format), {setup}));
        // The comparison above uses FormatChecked on its expected side, so it would also pass if
        // the catalog text had no place for the setup. This one proves that the setup is really in
        // the command.
        EXPECT_NE(w.PendingCommand().find(setup), std::string::npos);
        EXPECT_TRUE(w.PendingCommand().starts_with("%!PS\n"));

        v = w.View();
        EXPECT_TRUE(v.pageText.shown);
        EXPECT_EQ(v.pageText.text, Text(kTintTargetSentText));
        EXPECT_FALSE(v.paperList.shown);
        EXPECT_EQ(v.back.text, Text(kTintBackCaption));
        EXPECT_EQ(v.ok.text, Text(kTintFinishCaption));
        // Delivered: the page stays; Back returns to print another one.
        EXPECT_FALSE(w.CommandDone(0));
        w.Back();
        EXPECT_EQ(w.Mode(), c.mode);
        EXPECT_EQ(w.Ok(), W::OkResult::Send);
        // A second OK while the command is still on its way closes.
        w.Back();
        EXPECT_EQ(w.Ok(), W::OkResult::Close);
    }
}

TEST_F(Wizard, CalibrationPagesSendTheirCommandAndCloseOnceDelivered)
{
    const struct
    {
        int mode;
        CatalogEntry text, command;
    } cases[] = {{W::kCalibratePrinter, kTintCalibratePrinterText, kTintCalibratePrinter},
                 {W::kCalibrateScanner, kTintCalibrateScannerText, kTintCalibrateScanner}};
    for (const auto& c : cases) {
        // A fresh log for each case, so the line found below cannot come from the case before.
        DiagnosticLog log{mClock, ""};
        log.KeepLastLine(true); // the line is read back below
        W w(mCatalog, log, c.mode, mMedia, mSources);
        WizardView v = w.View();
        EXPECT_EQ(v.pageText.text, Text(c.text));
        EXPECT_FALSE(v.paperList.shown);
        EXPECT_FALSE(v.back.shown);
        EXPECT_EQ(v.ok.text, Text(kTintCalibrateCaption));
        ASSERT_EQ(w.Ok(), W::OkResult::Send);
        EXPECT_EQ(w.PendingCommand(), Text(c.command));
        // Unlike a target page, a calibration page stays where it is while its command is on the
        // way.
        EXPECT_EQ(w.Page(), c.mode);
        // A target page answers Close at this point. Here None keeps the wizard open until
        // CommandDone() says it may close.
        EXPECT_EQ(w.Ok(), W::OkResult::None); // ignored while pending
        EXPECT_TRUE(w.CommandDone(2));        // a failed send is only logged
        EXPECT_NE(log.LastLine().find(W::kSendFailedLine), std::string::npos);
        // The command is cleared even though the send failed, so it is not sent again.
        EXPECT_FALSE(w.CommandPending());
    }
}

TEST_F(Wizard, OtherModesShowTheErrorPage)
{
    for (int mode : {0, 980, 983, 984, 987, 1000, -5}) {
        SCOPED_TRACE(mode);
        W w(mCatalog, mLog, mode, mMedia, mSources);
        WizardView v = w.View();
        EXPECT_TRUE(v.pageText.shown);
        EXPECT_EQ(v.pageText.text, mode == 980 ? Text(kTintTargetSentText) : std::string(W::kErrorPageText));
        // 980 is the sent page, which has buttons of its own, so the error page checks do not
        // apply to it.
        if (mode == 980)
            continue;
        EXPECT_FALSE(v.ok.shown);
        EXPECT_FALSE(v.back.shown);
        EXPECT_FALSE(v.paperList.shown);
        EXPECT_TRUE(v.cancel.shown);
        // OK is hidden on this page, but calling it still closes the wizard and sends nothing.
        EXPECT_EQ(w.Ok(), W::OkResult::Close);
    }
    // 986 is the highest mode kept as it is. Anything stored as 0 opens on the error page, as the
    // first mode in the loop shows.
    EXPECT_EQ(W::StoredMode(987), 0);
    EXPECT_EQ(W::StoredMode(986), 986);
}

TEST(WizardLayout, ControlsSitInTheFramesControlArea)
{
    // A 1000 x 2000 frame at (10, 20): the area is (160, 1000), 440 x 820.
    const WizardRect frame{10, 20, 1000, 2000};
    // The position comes from the percentages and the size from the kind of control, both measured
    // on the area and not on the frame: 160 + 440 * 50% = 380, 1000 + 820 * 80% = 1656, and a
    // button is 20% by 15%, so 88 x 123.
    EXPECT_EQ(W::Place(frame, {true, 50, 80, {}}, W::ControlKind::Button), (WizardRect{380, 1656, 88, 123}));
    EXPECT_EQ(W::Place(frame, {true, 5, 35, {}}, W::ControlKind::List), (WizardRect{182, 1287, 396, 410}));
    // A label is as wide as a list, 90% of 440, but a quarter of the area high: 205 instead of
    // 410.
    EXPECT_EQ(W::Place(frame, {true, 5, 5, {}}, W::ControlKind::Label), (WizardRect{182, 1041, 396, 205}));
    EXPECT_EQ(W::Place(frame, {true, 5, 5, {}}, W::ControlKind::PageText), (WizardRect{182, 1041, 396, 410}));
}

} // namespace
} // namespace kestrel
