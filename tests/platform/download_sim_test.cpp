// End to end: the download of files for printing through a real CUPS
// scheduler to tq80-sim. A private cupsd has a raw queue whose device is
// tq80-sim's raw print port; the console's download engine sends two
// PostScript files through the CUPS raw spooler, and tq80-sim lists two jobs
// named and owned as the job header says, each holding the header and then
// the file byte for byte.
#include "admin/FileDownload.h"
#include "base/Clock.h"
#include "base/MessageCatalog.h"
#include "platform/CupsRawSpooler.h"
#include "server/model_readers.h"
#include "support/PrivateCupsd.h"
#include "support/ProtoClient.h"
#include "support/SimProcess.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace kestrel {
namespace {

using SteadyClock = std::chrono::steady_clock;

TEST(DownloadToSim, TwoFilesBecomeTwoJobsWithTheHeadersNameAndOwner)
{
    if (auto why = test::PrivateCupsd::Unavailable())
        GTEST_SKIP() << *why;
    CMessageCatalog catalog;
    ASSERT_TRUE(catalog.LoadFile(KESTREL_CATALOG_PATH));
    test::TempDir tmp;
    const std::string settings = tmp.Path() + "/settings.txt";
    std::ofstream(settings) << "admin_password=a\noperator_password=o\nstandby_after_ms=0\n";
    // A crawling clock: the jobs wait in the list to be looked at.
    test::SimProcess sim(tmp.Path() + "/root", {"--speed", "0.0001", "--settings", settings});
    ASSERT_TRUE(sim.Ready()) << sim.Output();
    const int raw = sim.Port("raw"), stream = sim.Port("stream");

    test::PrivateCupsd cups;
    std::string why;
    ASSERT_TRUE(cups.Start(why)) << why;
    ASSERT_TRUE(cups.AddQueue("tq80hall", "socket://127.0.0.1:" + std::to_string(raw),
                              CatalogText(catalog, kSecMiscellaneous, 23), why))
        << why;

    // One file with comments of its own (the header's come first and
    // count), one without any; the second is larger than a block.
    const std::string report = tmp.Path() + "/report.ps", poster = tmp.Path() + "/poster.ps";
    const std::string reportBytes = "%!PS-Adobe-3.0\n%%Title: Inner title\n%%For: someone else\n%%Pages: 2\n"
                                    "%%EndComments\n%%Page: 1 1\nshowpage\n%%Page: 2 2\nshowpage\n%%EOF\n";
    std::string posterBytes = "%!PS\n";
    while (posterBytes.size() < 30000)
        posterBytes += "0 0 moveto 612 792 lineto stroke\n";
    posterBytes += "showpage\n";
    std::ofstream(report, std::ios::binary) << reportBytes;
    std::ofstream(poster, std::ios::binary) << posterBytes;

    LocaleDateTimeInfo locale;
    locale.shortDatePattern = "yyyy-MM-dd";
    locale.timePattern = "HH:mm:ss";
    const ConsoleDateTimeFormats formats = BuildDateTimeFormats(locale);
    SystemClock clock;
    CCupsRawSpooler spooler(CupsServer{"127.0.0.1", cups.Port(), 5000});
    CFileDownload download(spooler, catalog, formats, clock, "Ines Quill");
    download.SetPrinter("tq80hall");
    EXPECT_EQ(download.AddFiles({report, poster}), std::nullopt);
    ASSERT_EQ(download.Start(), DownloadStartResult::Started);
    std::vector<DownloadNotice> notices;
    for (int i = 0; i < 100000 && download.GetListState() != CFileDownload::ListState::Idle; ++i) {
        auto n = download.Step(false);
        notices.insert(notices.end(), n.begin(), n.end());
    }
    EXPECT_TRUE(notices.empty()) << notices.front().text << cups.Log();
    ASSERT_EQ(download.GetListState(), CFileDownload::ListState::Idle);

    const std::string listPath = CatalogText(catalog, kSecMiscellaneous, 4);
    auto fetch = [&](const std::string& path) {
        test::FetchResult r = test::Fetch(stream, path, 65280);
        return r.gotHeader && r.header.FileFollows() ? r.body : std::string();
    };
    std::vector<tq80::test::ListedJob> jobs;
    for (auto end = SteadyClock::now() + std::chrono::seconds(15); SteadyClock::now() < end;) {
        jobs = tq80::test::ReadJobList(fetch(listPath));
        if (jobs.size() >= 2)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(jobs.size(), 2u) << cups.Log() << sim.Output();
    // The newest row goes first: the poster, then the report.
    const std::string date = FormatConsoleDate(formats, clock.WallTime());
    const struct
    {
        const char* name;
        const std::string& bytes;
    } expected[] = {{"poster.ps", posterBytes}, {"report.ps", reportBytes}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(jobs[i].name, expected[i].name);
        EXPECT_EQ(jobs[i].owner, "Ines Quill");
        char six[16];
        std::snprintf(six, sizeof six, "%06u", jobs[i].number);
        const std::string data = fetch(std::string("/orvellia/queue/") + six + ".dat");
        const std::string header = std::string("%!PS-Adobe-3.0\n%%Title: ") + expected[i].name +
                                   "\n%%CreationDate: " + date + "\n%%For: Ines Quill\n%%EndComments\n";
        EXPECT_EQ(data, header + expected[i].bytes);
    }
    cups.Stop();
    EXPECT_EQ(sim.Stop(), 0);
}

} // namespace
} // namespace kestrel
