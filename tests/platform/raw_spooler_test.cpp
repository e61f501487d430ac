// The CUPS raw spooler against a private scheduler whose queue prints to a
// raw device on loopback: the bytes arrive as written, failures are told
// apart, and a scheduler that stops answering ends the call instead of
// holding it.
#include "platform/CupsRawSpooler.h"
#include "support/PrivateCupsd.h"
#include "support/RawSink.h"

#include <cups/ipp.h>
#include <gtest/gtest.h>

namespace kestrel {
namespace {

class RawSpoolerCups : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (auto why = test::PrivateCupsd::Unavailable())
            GTEST_SKIP() << *why;
        std::string why;
        ASSERT_TRUE(mCups.Start(why)) << why;
        ASSERT_NE(mSink.Port(), 0);
        ASSERT_TRUE(mCups.AddQueue("tq80raw", mSink.Uri(), "Tq80 Colour Server", why)) << why;
    }

    CupsServer Server(int timeoutMs = 5000) const { return {"127.0.0.1", mCups.Port(), timeoutMs}; }

    test::PrivateCupsd mCups;
    test::RawSink mSink;
};

TEST_F(RawSpoolerCups, BlocksArriveAsWritten)
{
    CCupsRawSpooler spooler(Server());
    std::string expected = "%!PS-Adobe-3.0\n%%Title: two blocks\n%%EndComments\n";
    ASSERT_EQ(spooler.StartJob("tq80raw", "two blocks.ps"), SpoolStartResult::Started)
        << spooler.LastError().text << mCups.Log();
    EXPECT_GT(spooler.JobId(), 0);
    ASSERT_TRUE(spooler.WriteData(expected.data(), expected.size()));
    std::string block(8192, '\0');
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(i * 7 + 3); // every byte value, zeros included
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(spooler.ReadyForData());
        ASSERT_TRUE(spooler.WriteData(block.data(), block.size())) << spooler.LastError().text;
        expected += block;
    }
    ASSERT_TRUE(spooler.FinishJob()) << spooler.LastError().text;
    ASSERT_TRUE(mSink.WaitForJobs(1, 10000)) << mCups.Log();
    EXPECT_EQ(mSink.Jobs()[0], expected);

    // The scheduler keeps the job's title as given.
    test::RunResult list = mCups.Tool("lpstat", {"-W", "all", "-l", "-o", "tq80raw"});
    EXPECT_NE(list.output.find("tq80raw-" + std::to_string(spooler.JobId())), std::string::npos)
        << list.output;
}

TEST_F(RawSpoolerCups, FailuresSayWhy)
{
    CCupsRawSpooler spooler(Server());
    EXPECT_EQ(spooler.StartJob("no-such-queue", "x"), SpoolStartResult::PrinterUnavailable);
    EXPECT_EQ(spooler.LastError().code, IPP_STATUS_ERROR_NOT_FOUND);
    EXPECT_FALSE(spooler.LastError().text.empty());
    // Without an open job, nothing is taken.
    EXPECT_FALSE(spooler.WriteData("x", 1));
    EXPECT_FALSE(spooler.FinishJob());

    // A queue that refuses jobs.
    ASSERT_EQ(mCups.Tool("cupsreject", {"tq80raw"}).status, 0);
    EXPECT_EQ(spooler.StartJob("tq80raw", "x"), SpoolStartResult::JobRefused);
    EXPECT_EQ(spooler.LastError().code, IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS);
    ASSERT_EQ(mCups.Tool("cupsaccept", {"tq80raw"}).status, 0);

    // No scheduler at all.
    CCupsRawSpooler nowhere(CupsServer{"127.0.0.1", test::FreeTcpPort(), 500});
    EXPECT_EQ(nowhere.StartJob("tq80raw", "x"), SpoolStartResult::PrinterUnavailable);
    EXPECT_NE(nowhere.LastError().code, 0);
    EXPECT_FALSE(nowhere.LastError().text.empty());
}

TEST_F(RawSpoolerCups, CancelledJobPrintsNothing)
{
    CCupsRawSpooler spooler(Server());
    ASSERT_EQ(spooler.StartJob("tq80raw", "cancelled"), SpoolStartResult::Started);
    ASSERT_TRUE(spooler.WriteData("%!PS\n", 5));
    const int id = spooler.JobId();
    spooler.CancelJob();
    // Not waiting to print; the only job the device sees is the next one.
    test::RunResult open = mCups.Tool("lpstat", {"-o", "tq80raw"});
    EXPECT_EQ(open.output.find("tq80raw-" + std::to_string(id)), std::string::npos) << open.output;

    // The next job goes through on its own.
    ASSERT_EQ(spooler.StartJob("tq80raw", "after"), SpoolStartResult::Started);
    ASSERT_TRUE(spooler.WriteData("after", 5));
    ASSERT_TRUE(spooler.FinishJob());
    ASSERT_TRUE(mSink.WaitForJobs(1, 10000));
    EXPECT_EQ(mSink.Jobs(), std::vector<std::string>{"after"});
}

TEST_F(RawSpoolerCups, StoppedSchedulerEndsEveryCall)
{
    // Stopped before the job: the start gives up.
    mCups.Freeze();
    CCupsRawSpooler early(Server(300));
    EXPECT_NE(early.StartJob("tq80raw", "frozen"), SpoolStartResult::Started);
    mCups.Thaw();

    // Stopped while the data flows: once the connection's buffers fill up
    // the spooler says it is not ready, and writes made anyway fail in
    // time instead of waiting for ever.
    CCupsRawSpooler spooler(Server(300));
    ASSERT_EQ(spooler.StartJob("tq80raw", "stalls"), SpoolStartResult::Started) << spooler.LastError().text;
    mCups.Freeze();
    std::string block(1 << 16, 'x');
    bool notReady = false, failed = false;
    for (int i = 0; i < 4096 && !failed; ++i) { // at most 256 MB
        notReady = notReady || !spooler.ReadyForData();
        failed = !spooler.WriteData(block.data(), block.size());
    }
    EXPECT_TRUE(notReady);
    EXPECT_TRUE(failed);
    spooler.CancelJob();
    mCups.Thaw();
}

} // namespace
} // namespace kestrel
