// The console's status record against a real tq80-sim process: status
// datagrams as they arrive on the loopback, measured by their length word
// and parsed by CCopierStatus, through power-on, idle, a jam scripted on the
// command channel and its clearing, for the copier type given on the
// command line. The server runs at a crawl and its time moves by "advance",
// so each reply is the state the test set up.
#include "base/MessageCatalog.h"
#include "link/Protocol.h"
#include "support/ProtoClient.h"
#include "support/SimProcess.h"
#include "support/StatusReplies.h"
#include "views/CopierStatus.h"
#include "views/StatusPageModel.h"

#include <gtest/gtest.h>
#include <memory>

namespace kestrel {
namespace {

using test::Command;
using test::SimProcess;
using test::StatusExchange;

class StatusConsoleProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(catalog.LoadFile(KESTREL_CATALOG_PATH));
        sim = test::StartSim(dir, test::kSimSettings, {"--speed", "0.0001", "--copier-type", "11"});
        ASSERT_TRUE(sim->Ready()) << sim->Output();
    }

    // One exchange, parsed as the console parses it.
    bool Poll()
    {
        std::optional<std::string> reply = StatusExchange(sim->Port("status"));
        if (!reply)
            return false;
        const auto* bytes = reinterpret_cast<const unsigned char*>(reply->data());
        return status.Parse(bytes, proto::StatusReplyLength(bytes, reply->size()), jobs, {});
    }
    std::string Cmd(const std::string& line) { return Command(sim->Port("control"), line); }

    test::TempDir dir;
    std::unique_ptr<SimProcess> sim;
    CMessageCatalog catalog;
    test::StubJobLookup jobs;
    CCopierStatus status{catalog};
    CStatusPageModel page{catalog};
};

TEST_F(StatusConsoleProcess, TheLiveRepliesReadAsTheServerMeansThem)
{
    ASSERT_TRUE(Poll());
    EXPECT_EQ(status.copierType(), 11u);
    EXPECT_EQ(status.Text(kSlotModel), "Brisa CL-80 (AFS)");
    EXPECT_EQ(status.stateWord(), 0x2200u) << "warming up";
    EXPECT_EQ(status.trayCount(), 5u);
    EXPECT_EQ(status.Text(kSlotStorage), "0 / 4,000,000");
    page.Refresh(status);
    EXPECT_EQ(page.PictureId(), kBmpBrisaCL80);
    EXPECT_EQ(page.SignalImage(), kSignalWarning);

    ASSERT_TRUE(Cmd("advance 5000").starts_with("ok"));
    ASSERT_TRUE(Poll());
    EXPECT_EQ(status.stateWord(), 0u);
    EXPECT_EQ(status.Text(kSlotState), "Idle");
    page.Refresh(status);
    EXPECT_EQ(page.SignalImage(), kSignalNone);
    EXPECT_EQ(page.Text(kIdStatusStateLine), "Ready, Idle");

    ASSERT_EQ(Cmd("jam"), "ok jam");
    ASSERT_TRUE(Poll());
    EXPECT_EQ(status.stateWord(), 0x3300u);
    page.Refresh(status);
    EXPECT_EQ(page.Text(kIdStatusStateLine), "Ready, Paper jam");
    EXPECT_EQ(page.SignalImage(), kSignalWarning);
    EXPECT_TRUE(page.RedrawPicture());

    ASSERT_EQ(Cmd("clear"), "ok clear");
    ASSERT_TRUE(Poll());
    EXPECT_EQ(status.stateWord(), 0u);
}

} // namespace
} // namespace kestrel
