// The server chooser and the configuration fetch slot, in core: the host
// in a port name, the list's filter and limits, choosing while the page
// refuses to be left, the busy count of fetches that replace each other,
// and a configuration reply that brings nothing.
#include "base/CatalogEntries.h"
#include "frame/AdminEngine.h"
#include "frame/ServerChooser.h"
#include "link_test_peer.h"
#include "support/ConsoleDoubles.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

using namespace test;
using linktest::LoopbackPeer;
using linktest::ReplyHeaderBytes;

TEST(ServerChooser, HostFromPort)
{
    struct Case
    {
        const char* port;
        std::optional<std::string> host;
    };
    const Case cases[] = {
        {"\\\\tq80\\ORVELLIAN", "tq80"}, {"\\\\10.1.2.3\\raw", "10.1.2.3"},
        {"\\\\host\\a\\b", "host"},      {"\\\\host", std::nullopt}, // no backslash after the host
        {"\\\\\\share", std::nullopt},                               // an empty host
        {"LPT1:", std::nullopt},         {"", std::nullopt},
        {"x\\yhost\\q", "host"}, // after the first backslash and one more character
    };
    for (const Case& c : cases)
        EXPECT_EQ(CServerChooser::HostFromPort(c.port), c.host) << c.port;
}

class Chooser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(console.app.StartUp());
        driver = console.app.PrinterDriverName();
    }
    ManualClock clock{1000};
    Console console{clock};
    std::string driver;
};

// Only the servers' own driver, exactly; texts cut to 255; at most the 65
// entries the menu can choose; the list is built once.
TEST_F(Chooser, ListKeepsTheServersDriverOnly)
{
    auto& printers = console.printers.printers;
    printers.push_back({std::string(300, 'n'), "\\\\a\\q", driver});
    std::string upper = driver;
    for (char& ch : upper)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    printers.push_back({"Upper", "\\\\a\\q", upper});
    printers.push_back({"Prefix", "\\\\a\\q", driver + " "});
    for (int i = 0; i < 80; ++i)
        printers.push_back({"P" + std::to_string(i), "\\\\h" + std::to_string(i) + "\\q", driver});
    const auto& entries = console.app.Chooser().BuildServerList(driver);
    ASSERT_EQ(entries.size(), CServerChooser::kMaxEntries);
    EXPECT_EQ(entries[0].name.size(), 255U);
    EXPECT_EQ(entries[1].name, "P0");
    printers.clear();
    EXPECT_EQ(console.app.Chooser().BuildServerList(driver).size(), CServerChooser::kMaxEntries);
}

// Choosing always forgets the remembered server first, resets the rights
// and ends at the user's level; a page that refuses to be left stops the
// connect.
TEST_F(Chooser, ChoosingWhileThePageRefusesChangesNothingButTheRememberedServer)
{
    console.printers.printers = {{"Hall", "\\\\127.0.0.1\\q", driver}};
    (void)console.app.Chooser().BuildServerList(driver);
    console.settings.profile["LastChosenOV/name"] = "Old";
    console.app.Rights().Set("pause_copier", 0x7);
    console.app.SetAccessLevel(kAccessOperator);
    console.status.mayLeave = false;

    console.app.Chooser().ChooseServer(0);
    EXPECT_FALSE(console.app.IsConnected());
    EXPECT_EQ(console.settings.ProfileText("LastChosenOV", "name"), "");
    EXPECT_EQ(console.app.AccessLevel(), kAccessUser);
    EXPECT_EQ(console.app.Rights().Find("pause_copier"), std::optional<std::uint32_t>(0x1));
    EXPECT_TRUE(console.prompts.messages.empty());
    EXPECT_EQ(console.status.activations, 0);
    EXPECT_EQ(console.prompts.queued.waitCursorDepth(), 0);

    // An entry beyond the list: the same, without a connect.
    console.status.mayLeave = true;
    console.app.Chooser().ChooseServer(5);
    EXPECT_FALSE(console.app.IsConnected());
    EXPECT_EQ(console.status.activations, 0);
}

class ConfigFetch : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(console.app.StartUp()); }
    ManualClock clock{1000};
    Console console{clock};
    LoopbackPeer peer;
};

// A fetch that replaces one still in the slot gives back the busy count
// the first took, so exactly one count is held while one fetch is pending.
TEST_F(ConfigFetch, ReplacedFetchGivesBackItsBusyCount)
{
    ASSERT_TRUE(peer.Connect(console.app.Link()));
    CAdminEngine& admin = console.app.Admin();
    admin.StartConfigFetch(kConfigLoad, "/a.cfg");
    admin.StartConfigFetch(kConfigLogon, "/b.cfg");
    EXPECT_EQ(console.app.BusyCount(), 1);
    EXPECT_EQ(admin.ConfigFetchOption(), kConfigLogon);
    EXPECT_EQ(console.prompts.queued.openWaitWindows(), 1U);
    EXPECT_EQ(console.prompts.queued.waitCursorDepth(), 1);
}

// A refused or empty reply changes nothing: the diagnostic line, the slot
// emptied, the busy count and the wait window given back.
TEST_F(ConfigFetch, ReplyWithoutDataIsNoValidConfigData)
{
    // The first session reuses the connection ConnectServer opened.
    peer.Then([](int fd, LoopbackPeer&) {
        (void)linktest::ReadExact(fd, proto::kRequestHeaderSize);
        linktest::SendAll(fd, ReplyHeaderBytes(proto::kReplyRefused, 0));
    });
    ASSERT_TRUE(peer.Connect(console.app.Link()));
    console.app.Log().KeepLastLine(true);
    CAdminEngine& admin = console.app.Admin();
    admin.StartConfigFetch(kConfigLoad, admin.ConfigurationPath());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (admin.ConfigFetchPending() && std::chrono::steady_clock::now() < deadline)
        console.app.Tick();
    ASSERT_FALSE(admin.ConfigFetchPending());
    EXPECT_EQ(console.app.Log().LastLine().substr(11), "No valid config data\r\n");
    EXPECT_FALSE(admin.ConfigurationLoaded());
    EXPECT_EQ(console.app.BusyCount(), 0);
    EXPECT_EQ(console.prompts.queued.openWaitWindows(), 0U);
    EXPECT_EQ(console.prompts.queued.waitCursorDepth(), 0);
    EXPECT_EQ(console.app.Passwords().Size(), 0U);
    peer.Release();
}

} // namespace
} // namespace kestrel
