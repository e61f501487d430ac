// The shipped strings.txt against the table of entries the code reads: the
// file loads whole, every entry is there, and every format text has exactly
// the conversions its caller passes. The German translation beside it
// (de/strings.txt) must pass the same checks: a site's catalog is as
// complete as the shipped one.
#include "base/CatalogEntries.h"
#include "base/CheckedFormat.h"
#include "base/MessageCatalog.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kestrel {
namespace {

constexpr std::size_t kMaxServerPath = 63; // the request header's path field

std::string ReadWholeFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Describe(CatalogSection section, int entry)
{
    return "[" + std::string(CMessageCatalog::SectionName(section)) + "] " + std::to_string(entry);
}

// FormatMatches takes its kinds as a braced list, so the shape's letters are
// spelled out by count.
bool ShapeMatches(std::string_view text, std::string_view shape)
{
    using K = FormatArg::Kind;
    std::vector<K> k;
    for (char c : shape) {
        switch (c) {
        case 's':
            k.push_back(K::String);
            break;
        case 'd':
            k.push_back(K::Int);
            break;
        case 'u':
            k.push_back(K::UInt);
            break;
        case 'c':
            k.push_back(K::Char);
            break;
        case 'f':
            k.push_back(K::Double);
            break;
        default:
            ADD_FAILURE() << "unknown kind '" << c << "' in shape " << shape;
            return false;
        }
    }
    switch (k.size()) {
    case 1:
        return FormatMatches(text, {k[0]});
    case 2:
        return FormatMatches(text, {k[0], k[1]});
    case 3:
        return FormatMatches(text, {k[0], k[1], k[2]});
    case 4:
        return FormatMatches(text, {k[0], k[1], k[2], k[3]});
    case 5:
        return FormatMatches(text, {k[0], k[1], k[2], k[3], k[4]});
    case 6:
        return FormatMatches(text, {k[0], k[1], k[2], k[3], k[4], k[5]});
    default:
        ADD_FAILURE() << "shape " << shape << " has no case here";
        return false;
    }
}

// The catalogs the console ships: the English one and its German translation.
constexpr const char* kGermanCatalogPath = KESTREL_SOURCE_DIR "/src/res/de/strings.txt";

class ShippedCatalog : public ::testing::TestWithParam<const char*>
{
protected:
    static void TearDownTestSuite() { sCatalog.reset(); }

    void SetUp() override
    {
        // Loaded once per catalog file: the static helpers read sCatalog.
        if (!sCatalog || sPath != GetParam()) {
            sCatalog = std::make_unique<CMessageCatalog>();
            sLoaded = sCatalog->LoadFile(GetParam());
            sPath = GetParam();
        }
        ASSERT_TRUE(sLoaded) << "cannot load " << GetParam();
    }

    static std::string Text(const CatalogEntry& e)
    {
        const char* t = sCatalog->GetText(e.section, e.entry);
        return t ? t : "";
    }

    // Present means: a text of its own, not the empty text and not the
    // catalog's answer for an entry beyond its section.
    static void ExpectPresent(const CatalogEntry& e)
    {
        SCOPED_TRACE(Describe(e.section, e.entry));
        const char* t = sCatalog->GetText(e.section, e.entry);
        ASSERT_NE(t, nullptr) << "missing";
        EXPECT_STRNE(t, "") << "empty";
        if (!(e.section == kMsgFallback.section && e.entry == kMsgFallback.entry)) {
            EXPECT_NE(std::string(t), Text(kMsgFallback)) << "beyond its section";
        }
        if (e.IsFormat()) {
            EXPECT_TRUE(ShapeMatches(t, e.shape)) << "\"" << t << "\" is not a format of shape " << e.shape;
        }
    }

    static std::unique_ptr<CMessageCatalog> sCatalog;
    static bool sLoaded;
    static std::string sPath;
};

std::unique_ptr<CMessageCatalog> ShippedCatalog::sCatalog;
bool ShippedCatalog::sLoaded = false;
std::string ShippedCatalog::sPath;

INSTANTIATE_TEST_SUITE_P(Catalogs, ShippedCatalog,
                         ::testing::Values(KESTREL_CATALOG_PATH, kGermanCatalogPath),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == kGermanCatalogPath ? "German" : "English";
                         });

TEST_P(ShippedCatalog, LoadsWholeWithinTheLimits)
{
    std::string file = ReadWholeFile(GetParam());
    EXPECT_LT(file.size(), CMessageCatalog::kMaxFileBytes);
    // The end mark is the file's last entry: finding it shows that no empty
    // line ended the catalog early.
    EXPECT_EQ(Text(kMsgCatalogEnd), kCatalogEndText);

    // The parser uses only the first 255 characters of a line; a longer
    // line would lose the end of its text without a word.
    std::istringstream lines(file);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        EXPECT_LE(line.size(), CMessageCatalog::kMaxText) << "line " << number;
    }
    EXPECT_LT(sCatalog->UsedSlots(), CMessageCatalog::kSlotLimit);
}

TEST_P(ShippedCatalog, HoldsEveryEntryInItsShape)
{
    for (const CatalogEntry& e : kAllCatalogEntries)
        ExpectPresent(e);
    for (const CatalogRange& r : kAllCatalogRanges)
        for (int i = 0; i < r.Count(); ++i)
            ExpectPresent(r.At(i));
}

TEST_P(ShippedCatalog, JobStateNamesFitTheirSlots)
{
    for (const CatalogRange& r : {kJobStateNames, kJobErrorNames})
        for (int i = 0; i < r.Count(); ++i)
            EXPECT_LE(Text(r.At(i)).size(), kJobStateNameMax) << Describe(r.section, r.first + i);
}

TEST_P(ShippedCatalog, RightsListMatchesItsCount)
{
    int count = std::atoi(Text(kRightsCount).c_str());
    ASSERT_GT(count, 0);
    std::set<std::string> names;
    for (int i = 0; i < count; ++i) {
        CatalogEntry e = RightsListEntry(i);
        SCOPED_TRACE(Describe(e.section, e.entry));
        ExpectPresent(e);
        std::string text = Text(e);
        std::size_t comma = text.find(',');
        ASSERT_NE(comma, std::string::npos) << "no comma in \"" << text << "\"";
        EXPECT_GT(comma, 0u) << "no name";
        EXPECT_LT(comma + 1, text.size()) << "no label";
        EXPECT_TRUE(names.insert(text.substr(0, comma)).second) << "name twice";
    }
    // Nothing beyond the counted entries: a right there would be neither
    // shown nor initialised.
    CatalogEntry after = RightsListEntry(count);
    const char* t = sCatalog->GetText(after.section, after.entry);
    EXPECT_TRUE(t == nullptr || std::string(t) == Text(kMsgFallback)) << "uncounted right: " << t;
    // The rights the console itself consults must be in the list.
    for (const char* needed : {"admin", "passwords", "accounting", "pause_copier", "del_fonts",
                               "view_pq_noown", "view_hq_others", "del_hq_jobs"})
        EXPECT_TRUE(names.count(needed)) << needed;
}

TEST_P(ShippedCatalog, ServerPathsFitTheRequestHeader)
{
    std::string config = FormatChecked(Text(kMiscConfigPathFormat), {kConfigPathArgument});
    EXPECT_EQ(config.find('%'), std::string::npos) << config;
    EXPECT_LE(config.size(), kMaxServerPath) << config;
    for (int i = 0; i < kCopierTypeFolders.Count(); ++i) {
        std::string media = FormatChecked(Text(kMiscMediaPathFormat),
                                          {Text(kCopierTypeFolders.At(i)), Text(kMiscMediaFileName)});
        EXPECT_EQ(media.find('%'), std::string::npos) << media;
        EXPECT_LE(media.size(), kMaxServerPath) << media;
    }
    for (const CatalogEntry& e : {kMiscJobListPath, kMiscAccountingPath, kMiscStatusRequestName})
        EXPECT_LE(Text(e).size(), kMaxServerPath) << Describe(e.section, e.entry);
}

TEST_P(ShippedCatalog, CommandTextsComeOutAsPostScript)
{
    // The target texts are formats: once filled in they must read like the
    // plain PostScript texts, with their comments' "%%" intact.
    for (const CatalogEntry& e : {kTintPrinterTargetFormat, kTintScannerTargetFormat}) {
        std::string out = FormatChecked(Text(e), {std::string_view("<setup>\n")});
        EXPECT_EQ(out.rfind("%!PS\n%%Title: ", 0), 0u) << out;
        EXPECT_NE(out.find("<setup>\n("), std::string::npos) << out;
        EXPECT_NE(out.find("%%EOF\n"), std::string::npos) << out;
    }
    for (const CatalogEntry& e :
         {kAdminSetTimePrefix, kAdminDeleteJobsForms, kAdminDeleteLogs, kAdminPrintAccounting, kAdminTestPage,
          kAdminDiagnostics, kTintCalibratePrinter, kTintCalibrateScanner})
        EXPECT_EQ(Text(e).rfind("%!PS\n%%Title: ", 0), 0u) << Describe(e.section, e.entry);
    // The clock setting brackets the seconds with a blank on each side.
    std::string clock = Text(kAdminSetTimePrefix) + "915148800" + Text(kAdminSetTimeSuffix);
    EXPECT_NE(clock.find("begin 915148800 settimeofday"), std::string::npos) << clock;
    // Job commands are sent as they stand: the server sees "%%".
    for (const CatalogEntry& e : {kJobCmdPause, kJobCmdResume, kJobCmdStop, kJobCmdDelete, kJobCmdMove})
        EXPECT_EQ(Text(e).rfind("%%CAI_CONTROL_TAG:", 0), 0u) << Describe(e.section, e.entry);
}

TEST_P(ShippedCatalog, TemplatesHaveTheirMarks)
{
    std::string header = Text(kFilesJobHeader);
    EXPECT_EQ(std::count(header.begin(), header.end(), '^'), kFilesJobHeaderMarks) << header;

    // "description|pattern" pairs: an even number of non-empty parts.
    std::string filter = Text(kFilesOpenFilter);
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t bar; (bar = filter.find('|', start)) != std::string::npos; start = bar + 1)
        parts.push_back(filter.substr(start, bar - start));
    parts.push_back(filter.substr(start));
    EXPECT_EQ(parts.size() % 2, 0u) << filter;
    for (const std::string& p : parts)
        EXPECT_FALSE(p.empty()) << filter;

    // Status bar labels run straight into their figure.
    for (int i = 0; i < kMiscPaneLabels.Count(); ++i)
        EXPECT_EQ(Text(kMiscPaneLabels.At(i)).back(), ' ') << Describe(kSecMiscellaneous, 16 + i);
}

} // namespace
} // namespace kestrel
