// The German catalog (de/strings.txt) against the shipped one: a site's
// translation keeps every word the print server reads byte for byte (the
// server runs on the same file), leaves no entry of the shipped catalog
// out, and translates the texts a user reads.
#include "base/CatalogEntries.h"
#include "base/MessageCatalog.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {
namespace {

constexpr const char* kGermanCatalogPath = KESTREL_SOURCE_DIR "/src/res/de/strings.txt";
// Past the highest entry number any section uses.
constexpr int kEntryScan = 400;

std::string Describe(int section, int entry)
{
    return "[" + std::string(CMessageCatalog::SectionName(section)) + "] " + std::to_string(entry);
}

class TranslatedCatalog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mEnglish.LoadFile(KESTREL_CATALOG_PATH));
        ASSERT_TRUE(mGerman.LoadFile(kGermanCatalogPath));
    }

    // An entry's own text, or nothing for a hole or an entry beyond its section.
    static std::optional<std::string> Own(const CMessageCatalog& c, int section, int entry)
    {
        const char* t = c.GetText(section, entry);
        if (!t || (section == kSecMessageMessages && entry == 0))
            return t ? std::optional<std::string>(t) : std::nullopt;
        if (std::string(t) == c.GetText(kMsgFallback.section, kMsgFallback.entry))
            return std::nullopt;
        return std::string(t);
    }
    std::string English(const CatalogEntry& e) const
    {
        return Own(mEnglish, e.section, e.entry).value_or("");
    }
    std::string German(const CatalogEntry& e) const { return Own(mGerman, e.section, e.entry).value_or(""); }

    // What the server reads, what names the console's settings, and the end
    // mark: the same bytes in every language.
    static std::vector<CatalogEntry> Kept()
    {
        std::vector<CatalogEntry> kept = {kMsgCatalogEnd,
                                          kJobCmdPause,
                                          kJobCmdResume,
                                          kJobCmdStop,
                                          kJobCmdDelete,
                                          kJobCmdMove,
                                          kFilesJobHeader,
                                          kAdminSetTimePrefix,
                                          kAdminSetTimeSuffix,
                                          kAdminDeleteJobsForms,
                                          kAdminDeleteLogs,
                                          kAdminPrintAccounting,
                                          kAdminTestPage,
                                          kAdminDiagnostics,
                                          kAdminDiagnosticsRun,
                                          kTintPrinterTargetFormat,
                                          kTintScannerTargetFormat,
                                          kTintCalibratePrinter,
                                          kTintCalibrateScanner,
                                          kMiscTitle,
                                          kMiscStatusRequestName,
                                          kMiscJobListPath,
                                          kMiscRegistryRoot,
                                          kMiscAccountingPath,
                                          kMiscProfileKey,
                                          kMiscMediaFileName,
                                          kMiscConfigPathFormat,
                                          kMiscMediaPathFormat,
                                          kMiscDriverName,
                                          kRightsCount};
        for (int i = 0; i < kCopierTypeFolders.Count(); ++i)
            kept.push_back(kCopierTypeFolders.At(i));
        return kept;
    }

    CMessageCatalog mEnglish;
    CMessageCatalog mGerman;
};

TEST_F(TranslatedCatalog, KeepsTheServersWordsByteForByte)
{
    for (const CatalogEntry& e : Kept()) {
        SCOPED_TRACE(Describe(e.section, e.entry));
        EXPECT_FALSE(English(e).empty());
        EXPECT_EQ(German(e), English(e));
    }
    // The rights: the same names in the same order; the labels are the
    // translator's.
    const int count = std::atoi(English(kRightsCount).c_str());
    ASSERT_GT(count, 0);
    for (int i = 0; i < count; ++i) {
        const CatalogEntry e = RightsListEntry(i);
        SCOPED_TRACE(Describe(e.section, e.entry));
        const std::string en = English(e), de = German(e);
        ASSERT_NE(en.find(','), std::string::npos);
        ASSERT_NE(de.find(','), std::string::npos) << de;
        EXPECT_EQ(de.substr(0, de.find(',')), en.substr(0, en.find(',')));
    }
}

TEST_F(TranslatedCatalog, HoldsEveryShippedEntryAndNoOther)
{
    for (int s = 0; s <= CMessageCatalog::kLastEntrySection; ++s) {
        for (int n = 0; n < kEntryScan; ++n) {
            const bool inEnglish = Own(mEnglish, s, n).has_value();
            const bool inGerman = Own(mGerman, s, n).has_value();
            EXPECT_EQ(inGerman, inEnglish)
                << Describe(s, n) << (inEnglish ? " has no German text" : " is not in the shipped catalog");
        }
    }
}

TEST_F(TranslatedCatalog, TranslatesWhatAUserReads)
{
    // Every text of more than one word is prose a user reads, unless it is
    // one of the kept entries or a copier model's name.
    std::vector<std::pair<int, int>> kept;
    for (const CatalogEntry& e : Kept())
        kept.emplace_back(e.section, e.entry);
    for (int s = 0; s <= CMessageCatalog::kLastEntrySection; ++s) {
        if (s == kSecCopierTypes)
            continue;
        for (int n = 0; n < kEntryScan; ++n) {
            const auto en = Own(mEnglish, s, n);
            if (!en || en->find(' ') == std::string::npos ||
                std::find(kept.begin(), kept.end(), std::make_pair(s, n)) != kept.end())
                continue;
            if (s == kSecUserRights && n > kRightsCount.entry) {
                // "name,label": the label is what is read.
                EXPECT_NE(Own(mGerman, s, n).value_or(""), *en) << Describe(s, n);
                continue;
            }
            EXPECT_NE(Own(mGerman, s, n).value_or(*en), *en) << Describe(s, n) << " is not translated";
        }
    }
}

} // namespace
} // namespace kestrel
