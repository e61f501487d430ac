// The accounting record converter, on accounting lines written out by hand
// in the server's layout, in UTC so the spool times read the same anywhere.
#include "admin/AccountingConverter.h"
#include "admin/LocalTimeCache.h"
#include "support/AccountingHead.h"
#include "zone_scope.h"

#include <gtest/gtest.h>
#include <string>

namespace kestrel {
namespace {

using test::ZoneScope;

ConsoleDateTimeFormats UsFormats()
{
    return BuildDateTimeFormats(EnglishUsLocale());
}

const std::string& kHead = test::kAccountingHead;

// 1107788649 is 2005-02-07 15:04:09 UTC.
const std::string kFailed = "64,1,1042,1107788649,15:04:09,20480,\"Writer, 2.1\",\"alice\",\"2005-02-07\","
                            "\"Budget, Q1\",3,15:04:20,11,\"acct\",1,2,0,2,Letter,1,,0,\"Paper jam, tray 2\"";
const std::string kPrinted = "1,1,1043,0,09:00:00,512,\"ed\",\"bob\",\"\",\"Memo\",0,,4,\"\",2,4,4,0,A4,0,"
                             "Transparency,1,\"\"";

const std::string kFailedOut =
    "2/7/05\t3:04:09 PM\t20480\t\"Writer, 2.1\"\t\"alice\"\t\"Budget, Q1\"\t15:04:20\t11\t"
    "\"acct\"\t1\t2\t0\t2\tLetter\t1\t\t0\t\"Paper jam, tray 2\"";
const std::string kPrintedOut = "0\t09:00:00\t512\t\"ed\"\t\"bob\"\t\"Memo\"\t\t4\t\"\"\t2\t4\t4\t0\tA4\t0\t"
                                "Transparency\t1\t\"\"";

class AccountingConverter : public ::testing::Test
{
protected:
    ZoneScope mZone{"UTC0"};
    ConsoleDateTimeFormats mFormats = UsFormats();

    ConvertedAccounting Convert(const std::string& input, const AccountingConversion& how = {})
    {
        return ConvertAccounting(input, how, mFormats);
    }
};

TEST_F(AccountingConverter, DefaultsWriteEighteenTabSeparatedColumns)
{
    // The export skips the first line only: the titles go through the same selection.
    const ConvertedAccounting out = Convert(kHead + kFailed + "\r\n" + kPrinted + "\r\n");
    EXPECT_EQ(out.records, 3);
    EXPECT_EQ(out.text,
              "Spool-Date\tSpool-Time\tJob-Size\tCreator\tJob-For\tJob-Title\tStart-Time\tRun-Time\t"
              "Account\tCopies\tPages\tBlack-Pages\tCMYK-Pages\tPaper-Size\tCollate\tSpecial-Media\t"
              "Manual-Feed\tError-String\r\n" +
                  kFailedOut + "\r\n" + kPrintedOut + "\r\n");
    std::size_t tabs = 0;
    for (char c : kFailedOut)
        tabs += c == '\t' ? 1 : 0;
    EXPECT_EQ(tabs, 17u);
}

TEST_F(AccountingConverter, MasksAndDelimiters)
{
    const std::string file = kHead + kFailed + "\r\n" + kPrinted + "\r\n";
    struct Case
    {
        std::uint32_t mask;
        std::int32_t record;
        std::int32_t field;
        std::string expected; // without the title record
    };
    const Case cases[] = {
        // An empty first column still comes with its delimiter.
        {0x100000 | 0x200000, kRecordCrLf, kFieldTab, "\t0\r\nTransparency\t1\r\n"},
        {0x4 | 0x200, kRecordLf, kFieldComma, "1042,\"Budget, Q1\"\n1043,\"Memo\"\n"},
        {0x4 | 0x200, kRecordCr, kFieldPeriod, "1042.\"Budget, Q1\"\r1043.\"Memo\"\r"},
        // Other setting values: CR and comma.
        {0x1 | 0x2, 7, 9, "64,1\r1,1\r"},
        // Spool-Time without Spool-Date is the field's own text.
        {0x10, kRecordCrLf, kFieldTab, "15:04:09\r\n09:00:00\r\n"},
        {0x8, kRecordCrLf, kFieldTab, "2/7/05\r\n0\r\n"},
        {0, kRecordCrLf, kFieldTab, "\r\n\r\n"},
        // Bits beyond the 23 columns select nothing.
        {0xFF800000u | 0x4, kRecordLf, kFieldTab, "1042\n1043\n"},
    };
    for (const Case& c : cases) {
        AccountingConversion how;
        how.fieldMask = c.mask;
        how.recordDelimiter = c.record;
        how.fieldDelimiter = c.field;
        how.skipLines = 2;
        const ConvertedAccounting out = Convert(file, how);
        EXPECT_EQ(out.text, c.expected) << std::hex << c.mask;
        EXPECT_EQ(out.records, 2);
    }
}

TEST_F(AccountingConverter, LineRules)
{
    AccountingConversion how;
    how.fieldMask = 0x4; // JobID
    how.recordDelimiter = kRecordLf;
    how.skipLines = 0;
    const std::string longTitle(600, 'x');
    struct Case
    {
        std::string input;
        std::string expected;
        int records;
    };
    const Case cases[] = {
        {"1,1,10\r1,1,11\n1,1,12\r\n1,1,13\n\r1,1,14\r\n", "10\n11\n12\n13\n14\n", 5},
        // Two CRs are two line ends: the empty line between is a record of empty fields.
        {"1,1,10\r\r1,1,11\n", "10\n\n11\n", 3},
        // A last line without its end is not used.
        {"1,1,10\n1,1,11", "10\n", 1},
        {"1,1,10", "", 0},
        {"", "", 0},
        // A quote that never closes runs to the line end.
        {"1,\"1,10\n1,1,11\n", "\n11\n", 2},
        // More than 23 fields: the rest is dropped; fewer: the missing ones are empty.
        {"1,1,10" + std::string(30, ',') + "x\n1\n", "10\n\n", 2},
        // At most 512 characters of a line are used; the rest up to its end is dropped.
        {"1,1,10,\"" + longTitle + "\",tail\n1,1,11\n", "10\n11\n", 2},
    };
    for (const Case& c : cases) {
        const ConvertedAccounting out = Convert(c.input, how);
        EXPECT_EQ(out.text, c.expected) << c.input.substr(0, 40);
        EXPECT_EQ(out.records, c.records) << c.input.substr(0, 40);
    }

    // The 512-character cut falls inside the last column.
    std::string line = "1,1,10";
    for (int i = 3; i < 22; ++i)
        line += ",";
    line += ",\"" + std::string(600, 'e') + "\"";
    how.fieldMask = 0x400000;
    const ConvertedAccounting cut = Convert(line + "\r\n", how);
    EXPECT_EQ(cut.text, "\"" + std::string(512 - 6 - 20 - 1, 'e') + "\n");
}

TEST_F(AccountingConverter, SkippedLinesAndTheErrorFilter)
{
    AccountingConversion how;
    how.fieldMask = 0x4;
    how.recordDelimiter = kRecordLf;
    how.errorsOnly = true;
    how.skipLines = 2;
    const std::string body = "64,1,1\n65,1,2\n1,1,3\n  80,1,4\n0000000000000064,1,5\n00000000000000064,1,6\n"
                             "\"64\",1,7\n-64,1,8\nx,1,9\n";
    // The second line passes the filter but is skipped all the same.
    const ConvertedAccounting out = Convert("64,1,100\n64,1,200\n" + body, how);
    EXPECT_EQ(out.text, "1\n2\n4\n5\n8\n");
    EXPECT_EQ(out.records, 5);

    // A file of one line (no LF after it) skips to its end.
    how.skipLines = 1;
    how.errorsOnly = false;
    EXPECT_EQ(Convert("64,1,1", how).records, 0);
    EXPECT_EQ(Convert("%%BeginData: accounting\r\n", how).records, 0);
    // Skipping stops at the LF: a CR alone does not end a skipped line.
    EXPECT_EQ(Convert("head\r1,1,2\n1,1,3\n", how).text, "3\n");
}

TEST_F(AccountingConverter, SpoolTimes)
{
    AccountingConversion how;
    how.fieldMask = 0x8 | 0x10;
    how.recordDelimiter = kRecordLf;
    how.fieldDelimiter = kFieldComma;
    how.skipLines = 0;
    struct Case
    {
        const char* spool;
        const char* expected;
    };
    const Case cases[] = {
        {"1107788649", "2/7/05,3:04:09 PM"},
        {"0", "0,09:00:00"},
        {"", ",09:00:00"},
        {"abc", "abc,09:00:00"},
        {" 1107788649xyz", "2/7/05,3:04:09 PM"}, // read as the C library's atol reads it
        {"-5", "-5,09:00:00"},                   // before 1970: not a time the console shows
        {"2147483648", "2147483648,09:00:00"},   // after January 2038
        {"99999999999999999999999", "99999999999999999999999,09:00:00"},
        {"2147483647", "1/19/38,3:14:07 AM"},
        {"\"1107788649\"", "\"1107788649\",09:00:00"},
    };
    for (const Case& c : cases) {
        const std::string line = std::string("1,1,1,") + c.spool + ",09:00:00\n";
        EXPECT_EQ(Convert(line, how).text, std::string(c.expected) + "\n") << c.spool;
    }
    // Repeated and neighbouring seconds, and a new day, in one run.
    const std::string run = "1,1,1,1107788649,x\n1,1,1,1107788649,x\n1,1,1,1107788650,x\n1,1,1,1107820800,x\n"
                            "1,1,1,0,x\n1,1,1,1107788649,x\n";
    EXPECT_EQ(Convert(run, how).text, "2/7/05,3:04:09 PM\n2/7/05,3:04:09 PM\n2/7/05,3:04:10 PM\n"
                                      "2/8/05,12:00:00 AM\n0,x\n2/7/05,3:04:09 PM\n");
}

TEST_F(AccountingConverter, SpreadsheetCellsNeverStartAFormula)
{
    const std::string line = "1,1,1,0,=1+2,+41,\"=HYPERLINK(\"\"x\"\")\",\"@SUM(A1)\",\"-2\",\"plain\",-3,,"
                             "@x,\"'quoted\",\"\",\"=\"\r\n";
    AccountingConversion how;
    how.fieldMask = 0xFFFF; // columns 0 to 15
    how.fieldDelimiter = kFieldTab;
    how.skipLines = 0;
    const std::string plain =
        "1\t1\t1\t0\t=1+2\t+41\t\"=HYPERLINK(\"\"x\"\")\"\t\"@SUM(A1)\"\t\"-2\"\t\"plain\"\t-3\t\t@x\t"
        "\"'quoted\"\t\"\"\t\"=\"\r\n";
    for (std::int32_t type : {kFileTypeText, kFileTypeDatabase}) {
        how.fileType = type;
        EXPECT_EQ(Convert(line, how).text, plain) << "text types are byte for byte";
    }
    how.fileType = kFileTypeSpreadsheet;
    EXPECT_EQ(Convert(line, how).text,
              "1\t1\t1\t0\t'=1+2\t'+41\t\"'=HYPERLINK(\"\"x\"\")\"\t\"'@SUM(A1)\"\t\"'-2\"\t\"plain\"\t"
              "'-3\t\t'@x\t\"'quoted\"\t\"\"\t\"'=\"\r\n");
}

TEST_F(AccountingConverter, OutsideTextsAreCopiedNotInterpreted)
{
    // Conversions, a zero byte and bytes above 127 in a title go out as they came.
    std::string title = "\"%s%n%p %08x \xc3\xa9";
    title += '\0';
    title += "end\"";
    const std::string line = "1,1,1,0,t,0,\"c\",\"o\",\"\"," + title + "\n";
    AccountingConversion how;
    how.fieldMask = 0x200;
    how.skipLines = 0;
    EXPECT_EQ(Convert(line, how).text, title + "\r\n");
}

// The cache gives what the library gives, across the days the clocks change,
// in zones with whole-hour, half-hour and no daylight saving.
TEST(LocalTimeCache, AgreesWithTheLibrary)
{
    for (const char* zone : {"CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT,M3.2.0,M11.1.0",
                             "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", "UTC0", "<-0330>3:30"}) {
        ZoneScope scope(zone);
        CLocalTimeCache cache;
        long values = 0;
        // Two years in steps that land on every minute and second of the day.
        for (std::time_t t = 1262304000; t < 1325376000; t += 4999) {
            std::tm expected{}, got{};
            ASSERT_TRUE(ToLocalFields(t, expected));
            ASSERT_TRUE(cache.Fields(t, got)) << zone << " " << t;
            ++values;
            ASSERT_EQ(got.tm_year, expected.tm_year) << zone << " " << t;
            ASSERT_EQ(got.tm_yday, expected.tm_yday) << zone << " " << t;
            ASSERT_EQ(got.tm_mon, expected.tm_mon) << zone << " " << t;
            ASSERT_EQ(got.tm_mday, expected.tm_mday) << zone << " " << t;
            ASSERT_EQ(got.tm_wday, expected.tm_wday) << zone << " " << t;
            ASSERT_EQ(got.tm_hour, expected.tm_hour) << zone << " " << t;
            ASSERT_EQ(got.tm_min, expected.tm_min) << zone << " " << t;
            ASSERT_EQ(got.tm_sec, expected.tm_sec) << zone << " " << t;
            ASSERT_EQ(got.tm_isdst, expected.tm_isdst) << zone << " " << t;
        }
        // About 17 values a day; the library is asked about 3 times per day.
        EXPECT_LT(cache.LibraryCalls(), values / 4) << zone;
        std::tm fields{};
        EXPECT_FALSE(cache.Fields(-1, fields));
        EXPECT_FALSE(cache.Fields(kLatestTimeValue + 1, fields));
        EXPECT_TRUE(cache.Fields(kLatestTimeValue, fields));
    }
}

} // namespace
} // namespace kestrel
