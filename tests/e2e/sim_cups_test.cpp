// tq80-sim behind a real CUPS raw queue: a private cupsd (tests/support/
// PrivateCupsd) with a queue whose device URI is
// socket://127.0.0.1:<raw port of tq80-sim>. A PostScript file printed with
// "lp -o raw" must arrive byte for byte as a job in the server's job list
// and, once the simulated copier has printed it, as a record in the
// accounting file; CUPS must report the job completed. Skipped when cupsd
// is not installed.
#include "base/MessageCatalog.h"
#include "server/model_readers.h"
#include "support/PrivateCupsd.h"
#include "support/ProtoClient.h"
#include "support/SimProcess.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

using namespace kestrel::test;
using namespace tq80::test;

namespace {
using Clock = std::chrono::steady_clock;
} // namespace

TEST(SimCups, RawQueuePrintsIntoTheJobListAndTheAccountingFile)
{
    if (auto why = PrivateCupsd::Unavailable())
        GTEST_SKIP() << *why;

    kestrel::CMessageCatalog catalog;
    ASSERT_TRUE(catalog.LoadFile(KESTREL_CATALOG_PATH));
    TempDir tmp;
    const std::string settings =
        WriteSimSettings(tmp, "admin_password=cups-a\noperator_password=cups-o\nstandby_after_ms=0\n");
    // A crawling clock: the job waits in the list until the test moves time on.
    SimProcess sim(tmp.Path() + "/root", {"--speed", "0.0001", "--settings", settings});
    ASSERT_TRUE(sim.Ready()) << sim.Output();
    const int raw = sim.Port("raw"), control = sim.Port("control"), stream = sim.Port("stream");
    ASSERT_NE(raw, 0);
    ASSERT_NE(control, 0);

    PrivateCupsd cups;
    std::string why;
    ASSERT_TRUE(cups.Start(why)) << why;

    const std::string queue = "tq80cups";
    ASSERT_TRUE(cups.AddQueue(queue, "socket://127.0.0.1:" + std::to_string(raw), "", why)) << why;

    const std::string job = "%!PS-Adobe-3.0\n%%Title: Quarterly figures, final\n%%For: ines\n"
                            "%%Creator: cups test\n%%Pages: 3\n%%EndComments\n"
                            "%%Page: 1 1\nshowpage\n%%Page: 2 2\nshowpage\n%%Page: 3 3\nshowpage\n%%EOF\n";
    const std::string file = cups.Dir() + "/job.ps";
    std::ofstream(file, std::ios::binary) << job;
    RunResult print = cups.Tool("lp", {"-d", queue, "-o", "raw", "-t", "cups end-to-end", file});
    ASSERT_EQ(print.status, 0) << print.output << cups.Log();
    ASSERT_NE(print.output.find("request id is " + queue + "-"), std::string::npos) << print.output;

    const std::string listPath = kestrel::CatalogText(catalog, kestrel::kSecMiscellaneous, 4);
    const std::string accountingPath = kestrel::CatalogText(catalog, kestrel::kSecMiscellaneous, 10);
    auto fetch = [&](const std::string& path, std::uint32_t capacity) {
        FetchResult r = Fetch(stream, path, capacity);
        return r.gotHeader && r.header.FileFollows() ? r.body : std::string();
    };

    // The job arrives through the socket backend (bounded: 8 s).
    std::vector<ListedJob> list;
    for (auto end = Clock::now() + std::chrono::seconds(8); Clock::now() < end;) {
        list = ReadJobList(fetch(listPath, 65280));
        if (!list.empty())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(list.size(), 1u) << cups.Log() << sim.Output();
    const std::uint32_t n = list[0].number;
    EXPECT_EQ(list[0].name, "Quarterly figures, final");
    EXPECT_EQ(list[0].owner, "ines");
    EXPECT_EQ(list[0].count, 3);
    EXPECT_EQ(list[0].queue, 1u);
    char six[16];
    std::snprintf(six, sizeof six, "%06u", n);
    // A raw queue passes the bytes on untouched.
    EXPECT_EQ(fetch(std::string("/orvellia/queue/") + six + ".dat", 65280), job);
    EXPECT_TRUE(TicketBody(fetch(std::string("/orvellia/queue/") + six + ".jtk", 4096)).starts_with("="));

    // CUPS counts the job delivered once the backend has written it all.
    bool completed = false;
    for (auto end = Clock::now() + std::chrono::seconds(5); Clock::now() < end && !completed;) {
        RunResult done = cups.Tool("lpstat", {"-W", "completed", "-o", queue});
        completed = done.output.find(queue + "-") != std::string::npos;
        if (!completed)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(completed) << cups.Log();

    // Simulated time: rip, print, then the job leaves the list for the
    // accounting file.
    for (int step = 0; step < 400 && !ReadJobList(fetch(listPath, 65280)).empty(); ++step)
        ASSERT_TRUE(Command(control, "advance 500").starts_with("ok"));
    EXPECT_TRUE(ReadJobList(fetch(listPath, 65280)).empty());
    auto records = ReadAccounting(fetch(accountingPath, 512000));
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].size(), 23u);
    EXPECT_EQ(records[0][0], "32"); // completed, no error bit
    EXPECT_EQ(records[0][2], std::to_string(n));
    EXPECT_EQ(records[0][5], std::to_string(job.size()));
    EXPECT_EQ(records[0][7], "\"ines\"");
    EXPECT_EQ(records[0][9], "\"Quarterly figures, final\"");
    EXPECT_EQ(records[0][15], "3");

    cups.Stop();
    EXPECT_EQ(sim.Stop(), 0);
}
