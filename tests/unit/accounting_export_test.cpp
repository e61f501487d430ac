// What Save Accounting writes, the error log with its saved file, and the
// job list's error lookup: all from accounting files written out by hand in
// the server's layout, with the shipped catalog's texts.
#include "admin/AccountingExport.h"
#include "admin/AccountingSettings.h"
#include "admin/ErrorLog.h"
#include "admin/JobErrorLookup.h"
#include "base/CatalogEntries.h"
#include "base/MessageCatalog.h"
#include "support/AccountingHead.h"
#include "zone_scope.h"

#include <gtest/gtest.h>
#include <string>

namespace kestrel {
namespace {

using test::ZoneScope;

ConsoleDateTimeFormats GbFormats()
{
    LocaleDateTimeInfo info;
    info.shortDatePattern = "dd/MM/yyyy";
    info.timePattern = "HH:mm:ss";
    info.abbreviatedMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return BuildDateTimeFormats(info);
}

const std::string& kHead = test::kAccountingHead;

// One accounting line: state, job, spool seconds, creator, owner, title, error.
std::string Line(int state, int job, long spool, const std::string& creator, const std::string& owner,
                 const std::string& title, const std::string& error)
{
    return std::to_string(state) + ",1," + std::to_string(job) + "," + std::to_string(spool) +
           ",10:00:00,4096,\"" + creator + "\",\"" + owner + "\",\"\",\"" + title +
           "\",0,,3,\"\",1,1,0,1,A4,0,,0,\"" + error + "\"\r\n";
}

// 1107788649 is 2005-02-07 15:04:09 UTC; 1107820800 is 2005-02-08 00:00:00.
constexpr long kFeb7 = 1107788649;
constexpr long kFeb8 = 1107820800;

class AccountingPieces : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(mCatalog.LoadFile(KESTREL_CATALOG_PATH)); }
    std::string Text(const CatalogEntry& e) const { return CatalogText(mCatalog, e.section, e.entry); }

    ZoneScope mZone{"UTC0"};
    ConsoleDateTimeFormats mFormats = GbFormats();
    CMessageCatalog mCatalog;
};

TEST(AccountingSettings, DefaultsAndFileTypes)
{
    AccountingSettings s;
    EXPECT_EQ(s.FieldMask(), 0x7FFAF8u);
    EXPECT_EQ(kDefaultAccountingMask, 0x7FFAF8u);
    for (std::size_t i = 0; i < kAccountingColumnCount; ++i) {
        EXPECT_EQ(kAccountingColumns[i].bit, 1u << i);
        EXPECT_EQ(s.include[i] != 0, kAccountingColumns[i].includedByDefault) << kAccountingColumns[i].name;
        if (kAccountingColumns[i].hidden) {
            EXPECT_FALSE(kAccountingColumns[i].includedByDefault) << kAccountingColumns[i].name;
        }
    }
    // Choosing a file type sets both delimiter groups and keeps the marks.
    s.include[9] = 0;
    s.recordDelimiter = kRecordLf;
    s.fieldDelimiter = kFieldPeriod;
    s.SelectFileType(kFileTypeText);
    EXPECT_EQ(s.recordDelimiter, kRecordCrLf);
    EXPECT_EQ(s.fieldDelimiter, kFieldComma);
    EXPECT_EQ(s.include[9], 0);
    EXPECT_EQ(s.FieldMask(), 0x7FF8F8u);
    s.SelectFileType(kFileTypeDatabase);
    EXPECT_EQ(s.fieldDelimiter, kFieldTab);
    s.recordDelimiter = kRecordCr;
    s.SelectFileType(kFileTypeSpreadsheet);
    EXPECT_EQ(s.recordDelimiter, kRecordCrLf);
    EXPECT_EQ(s.fieldDelimiter, kFieldTab);
    EXPECT_EQ(s.fileType, kFileTypeSpreadsheet);
}

TEST_F(AccountingPieces, ExportWithTheSettingsInForce)
{
    const std::string file = kHead + Line(1, 7, kFeb7, "cr", "ann", "Title, one", "");
    AccountingSettings s;
    for (auto& flag : s.include)
        flag = 0;
    s.include[2] = 1; // JobID
    s.include[3] = 1; // Spool-Date
    s.include[4] = 1; // Spool-Time
    s.include[9] = 1; // Job-Title
    s.recordDelimiter = kRecordLf;
    s.fieldDelimiter = kFieldComma;
    const ConvertedAccounting out = BuildAccountingExport(file, s, mFormats);
    EXPECT_EQ(out.records, 2);
    EXPECT_EQ(out.text, "JobID,Spool-Date,Spool-Time,Job-Title\n7,07/02/2005,15:04:09,\"Title, one\"\n");

    // A file of a single line exports nothing, and the save says so.
    const ConvertedAccounting empty = BuildAccountingExport("%%BeginData: accounting\r\n", s, mFormats);
    EXPECT_EQ(empty.records, 0);
    EXPECT_TRUE(empty.text.empty());
    EXPECT_EQ(SaveFailureMessage(SaveResult::NothingToWrite)->entry, kMiscSaveFailed.entry);
    EXPECT_EQ(SaveFailureMessage(SaveResult::WriteFailed)->entry, kMiscSaveFailed.entry);
    EXPECT_EQ(SaveFailureMessage(SaveResult::CannotOpen)->entry, kMiscFileOpenFailed.entry);
    EXPECT_FALSE(SaveFailureMessage(SaveResult::Saved));
}

TEST_F(AccountingPieces, SaveDialogs)
{
    for (std::int32_t type : {0, 1, 2, 7}) {
        const SaveDialogTexts d = AccountingSaveDialog(mCatalog, type);
        const int entry = kAdminSaveFilters.first + (type == 7 ? 0 : type);
        EXPECT_EQ(d.filter, CatalogText(mCatalog, kAdminSaveFilters.section, entry) + " (*.txt)");
        EXPECT_EQ(d.title, Text(kAcctSaveTitle));
        EXPECT_EQ(d.proposedName, "account.txt");
        EXPECT_EQ(d.defaultSuffix, "txt");
    }
    const SaveDialogTexts e = CErrorLog::SaveDialog(mCatalog);
    EXPECT_EQ(e.filter, Text(kErrLogFilter) + " (*.txt)");
    EXPECT_EQ(e.proposedName, Text(kErrLogFileName));
    EXPECT_EQ(e.title, Text(kAcctSaveTitle));
}

TEST_F(AccountingPieces, ErrorLogRowsAndSavedFile)
{
    // The second line passes the error filter but is one of the two skipped.
    const std::string file = "%%BeginData: accounting\r\n" + Line(64, 1, kFeb7, "c", "skip", "skip", "skip") +
                             Line(64, 2, kFeb7, "c", "ann", "Report", "Out of paper, tray 2") +
                             Line(1, 3, kFeb7, "c", "bob", "Fine", "") +
                             Line(65, 4, kFeb8, "c", "cy", "Poster", "Paper jam");
    CErrorLog log;
    log.Build(file, mFormats);
    ASSERT_EQ(log.Rows().size(), 2u);
    const std::array<std::string, 5> first = {"Report", "Out of paper, tray 2", "07/02/2005", "15:04:09",
                                              "ann"};
    const std::array<std::string, 5> second = {"Poster", "Paper jam", "08/02/2005", "00:00:00", "cy"};
    EXPECT_EQ(log.Rows()[0].cells, first);
    EXPECT_EQ(log.Rows()[1].cells, second);
    EXPECT_TRUE(log.CanSave());
    EXPECT_FALSE(log.SaveRefusal());

    const std::string titles = "\"" + Text(kMiscColJobName) + "\"\t\"" + Text(kAcctColError) + "\"\t\"" +
                               Text(kMiscColDate) + "\"\t\"" + Text(kMiscColTime) + "\"\t\"" +
                               Text(kMiscColOwner) + "\"\t\r\n";
    EXPECT_EQ(log.SaveText(mCatalog),
              titles + "\"Report\"\t\"Out of paper, tray 2\"\t\"07/02/2005\"\t\"15:04:09\"\t"
                       "\"ann\"\t\r\n"
                       "\"Poster\"\t\"Paper jam\"\t\"08/02/2005\"\t\"00:00:00\"\t\"cy\"\t\r\n");

    // No failed jobs: nothing to list, but the save writes the title line.
    CErrorLog none;
    none.Build(kHead + Line(1, 3, kFeb7, "c", "bob", "Fine", ""), mFormats);
    EXPECT_TRUE(none.Rows().empty());
    EXPECT_FALSE(none.CanSave());
    EXPECT_FALSE(none.SaveRefusal());
    EXPECT_EQ(none.SaveText(mCatalog), titles);

    // A failed or empty download: "&Save Errors" tells there is nothing.
    CErrorLog empty;
    empty.Build("", mFormats);
    EXPECT_TRUE(empty.Rows().empty());
    ASSERT_TRUE(empty.SaveRefusal());
    EXPECT_EQ(empty.SaveRefusal()->entry, kAcctNoErrors.entry);
    EXPECT_EQ(empty.SaveRefusal()->section, kAcctNoErrors.section);
}

TEST_F(AccountingPieces, JobErrorLookup)
{
    const std::string none = Text(kJobErrorUnknown);
    const std::string title126(126, 't');
    const std::string title127(127, 't');
    const std::string file =
        kHead + Line(64, 12, kFeb7, "Writer", "ann", "First try", "Out of paper") +
        Line(64, 13, kFeb7, "x", "x", "x", "other job") + Line(1, 12, kFeb7, "Writer", "ann", "printed", "") +
        Line(64, 12, kFeb8, "Writer 2", " ann", "Again, with commas", "Jam, tray 2, side") +
        Line(64, 14, kFeb7, "", "bo", title127, "e") + Line(64, 15, kFeb7, "c", "o", title126, "e") +
        // Eight digits: no job of the lookup's, not the job of the line before.
        Line(64, 12345678, kFeb7, "c", "o", "later", "not this");
    struct Case
    {
        std::int64_t job;
        JobErrorRecord expected;
    };
    const Case cases[] = {
        // The last error record of the job wins; its quoted commas stay in their fields.
        {12, {"Again, with commas", " ann", "Writer 2", "08/02/2005", "00:00:00", "Jam, tray 2, side"}},
        {13, {"x", "x", "x", "07/02/2005", "15:04:09", "other job"}},
        // Empty texts, and texts of 127 characters or more, stay empty.
        {14, {"", "bo", "", "07/02/2005", "15:04:09", "e"}},
        {15, {title126, "o", "c", "07/02/2005", "15:04:09", "e"}},
        {99, {none, none, none, none, none, none}},
        {12345678, {none, none, none, none, none, none}},
    };
    for (const Case& c : cases) {
        const JobErrorRecord got = FinishJobErrorLookup(file, c.job, mFormats, none);
        EXPECT_EQ(got.name, c.expected.name) << c.job;
        EXPECT_EQ(got.owner, c.expected.owner) << c.job;
        EXPECT_EQ(got.creator, c.expected.creator) << c.job;
        EXPECT_EQ(got.date, c.expected.date) << c.job;
        EXPECT_EQ(got.time, c.expected.time) << c.job;
        EXPECT_EQ(got.error, c.expected.error) << c.job;
    }
    // A failed or empty fetch shows the placeholder in all six.
    const JobErrorRecord empty = FinishJobErrorLookup("", 12, mFormats, none);
    EXPECT_EQ(empty.name, none);
    EXPECT_EQ(empty.error, none);
}

} // namespace
} // namespace kestrel
