// The accounting file as tq80-sim writes it, read by the console's
// converter: the export, the error log and the job list's error lookup agree
// with the file's records, titles with commas and all.
#include "admin/AccountingExport.h"
#include "admin/ErrorLog.h"
#include "admin/JobErrorLookup.h"
#include "base/CatalogEntries.h"
#include "base/MessageCatalog.h"
#include "server/model_readers.h"
#include "support/ProtoClient.h"
#include "support/SimProcess.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

using namespace kestrel::test;
using namespace tq80::test;

namespace kestrel {
namespace {

// Fixed patterns, so that dates and times in the export and the log do not depend on the locale of
// the machine running the test.
ConsoleDateTimeFormats IsoFormats()
{
    LocaleDateTimeInfo info;
    info.shortDatePattern = "yyyy-MM-dd";
    info.timePattern = "HH:mm:ss";
    return BuildDateTimeFormats(info);
}

class AccountingFromSim : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(catalog.LoadFile(KESTREL_CATALOG_PATH));
        // At this speed the server's time practically stands still, so jobs finish only when the
        // test sends "advance".
        sim = StartSim(tmp, kSimSettings, {"--speed", "0.0001", "--seed", "3"});
        ASSERT_TRUE(sim->Ready()) << sim->Output();
    }

    std::string Cmd(const std::string& line) { return Command(sim->Port("control"), line); }
    std::uint32_t AddJob(const std::string& args)
    {
        // The prefix "ok job " has 7 characters, so for "ok job 3" the conversion starts at the 3.
        // The check is an EXPECT because an ASSERT cannot be used in a function that returns a
        // value.
        const std::string a = Cmd("add-job " + args);
        EXPECT_TRUE(a.starts_with("ok job ")) << a;
        return static_cast<std::uint32_t>(std::strtoul(a.c_str() + 7, nullptr, 10));
    }
    std::string AccountingFile()
    {
        // The path comes from the message catalog, so SetUp has to load it first. When no file
        // follows the header the result is an empty string.
        const std::string path = CatalogText(catalog, kMiscAccountingPath.section, kMiscAccountingPath.entry);
        FetchResult r = Fetch(sim->Port("stream"), path, 512000);
        return r.gotHeader && r.header.FileFollows() ? r.body : std::string();
    }

    // Declared before sim and so destroyed after it: the process is gone before its folder's
    // object.
    TempDir tmp;
    CMessageCatalog catalog;
    std::unique_ptr<SimProcess> sim;
};

TEST_F(AccountingFromSim, ExportErrorLogAndLookupReadTheServersRecords)
{
    const std::uint32_t good = AddJob("name=\"Budget, Q1\" owner=ann creator=Writer pages=2");
    const std::uint32_t bad = AddJob("name=\"Poster, A3\" owner=bob fail=\"Limitcheck, in image\"");
    std::string file;
    // Moves time on in steps of 250, at most 400 times, and stops as soon as both jobs have their
    // record.
    for (int step = 0; step < 400; ++step) {
        file = AccountingFile();
        if (ReadAccounting(file).size() >= 2)
            break;
        ASSERT_TRUE(Cmd("advance 250").starts_with("ok"));
    }
    const auto records = ReadAccounting(file);
    ASSERT_EQ(records.size(), 2u) << file;

    const ConsoleDateTimeFormats formats = IsoFormats();
    // The export: the title line and every record, 18 columns each.
    const ConvertedAccounting exported = BuildAccountingExport(file, AccountingSettings{}, formats);
    EXPECT_EQ(exported.records, static_cast<std::int32_t>(ReadAccounting(file, 1).size()));
    std::size_t lines = 0;
    // Cuts the text at each "\r\n" and steps over those two characters. 17 tabs separate 18
    // columns; a record without its line end fails the test. Two records and the title line make
    // the 3 lines expected.
    for (std::size_t p = 0; p < exported.text.size();) {
        const std::size_t e = exported.text.find("\r\n", p);
        ASSERT_NE(e, std::string::npos);
        const std::string record = exported.text.substr(p, e - p);
        EXPECT_EQ(std::count(record.begin(), record.end(), '\t'), 17) << record;
        p = e + 2;
        ++lines;
    }
    EXPECT_EQ(lines, 3u);
    EXPECT_NE(exported.text.find("\"Budget, Q1\""), std::string::npos) << exported.text;

    // The error log lists the failed job only.
    CErrorLog log;
    log.Build(file, formats);
    ASSERT_EQ(log.Rows().size(), 1u);
    EXPECT_EQ(log.Rows()[0].cells[0], "Poster, A3");
    EXPECT_EQ(log.Rows()[0].cells[4], "bob");
    // Picks the failed job's record by the job number in column 2, so the test does not depend on
    // which job was recorded first.
    const auto& failed = records[0][2] == std::to_string(bad) ? records[0] : records[1];
    // The file holds the error text in quotes, the log shows it without them; they are taken off
    // before comparing.
    EXPECT_EQ(log.Rows()[0].cells[1], WithoutQuotes(failed[22]));
    EXPECT_NE(log.Rows()[0].cells[1].find("Limitcheck, in image"), std::string::npos);

    // The lookup finds the failed job's record; the printed one has none.
    const std::string none = CatalogText(catalog, kJobErrorUnknown.section, kJobErrorUnknown.entry);
    const JobErrorRecord found = FinishJobErrorLookup(file, bad, formats, none);
    EXPECT_EQ(found.name, "Poster, A3");
    EXPECT_EQ(found.owner, "bob");
    EXPECT_EQ(found.error, log.Rows()[0].cells[1]);
    EXPECT_EQ(found.date, log.Rows()[0].cells[2]);
    EXPECT_EQ(found.time, log.Rows()[0].cells[3]);
    // For a job that printed, the error is the catalog text passed in as the last argument.
    EXPECT_EQ(FinishJobErrorLookup(file, good, formats, none).error, none);
}

} // namespace
} // namespace kestrel
