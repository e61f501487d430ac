// A whole console in core (the application object with doubles of its
// windows) against a real tq80-sim: the server chooser lists and connects,
// the remembered server is reconnected at start-up, the configuration is
// fetched first and loads the server's rights and passwords, the status
// poll finds the server answering, and the calibration media file follows.
#include "base/CatalogEntries.h"
#include "support/ConsoleDoubles.h"
#include "support/SimProcess.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

using namespace test;

class ConsoleConnect : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sim = StartSim(tmp, "admin_password=secret-a\noperator_password=secret-o\n", {"--verbose"});
        ASSERT_TRUE(sim->Ready()) << sim->Output();
    }

    // A console whose machine.ini points at the server's ports and whose
    // printer list holds the server's queue (and one of another driver).
    std::unique_ptr<Console> MakeConsole()
    {
        auto c = std::make_unique<Console>(clock);
        c->settings.UseServer(*sim);
        CMessageCatalog catalog;
        catalog.LoadFile(KESTREL_CATALOG_PATH);
        const std::string driver = CatalogText(catalog, kMiscDriverName.section, kMiscDriverName.entry);
        c->printers.printers = {{"Other", "\\\\10.9.9.9\\q", "Generic"},
                                {"Tq80 Training", "\\\\127.0.0.1\\tq80", driver}};
        return c;
    }

    // Ticks the console, a second at a time on its clock, until done().
    template <typename Pred> bool TickUntil(Console& c, Pred done, int wallMs = 15000)
    {
        return test::TickUntil(
            clock, [&] { c.app.Tick(); }, done, wallMs);
    }

    TempDir tmp;
    std::unique_ptr<SimProcess> sim;
    ManualClock clock{1000};
};

TEST_F(ConsoleConnect, ChoosingTheServerConnectsAndLoadsItsConfiguration)
{
    auto c = MakeConsole();
    ASSERT_TRUE(c->app.StartUp());
    const auto& entries = c->app.Chooser().BuildServerList(c->app.PrinterDriverName());
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0].name, "Tq80 Training");

    c->app.Chooser().ChooseServer(0);
    ASSERT_TRUE(c->app.IsConnected()) << c->prompts.messages.size();
    EXPECT_EQ(c->settings.ProfileText("LastChosenOV", "name"), "Tq80 Training");
    EXPECT_EQ(c->settings.ProfileText("LastChosenOV", "port"), "\\\\127.0.0.1\\tq80");
    EXPECT_TRUE(c->app.Admin().ConfigFetchPending()) << "connecting fetches the configuration first";
    EXPECT_EQ(c->app.BusyCount(), 1);
    EXPECT_EQ(c->prompts.queued.openWaitWindows(), 1U);

    ASSERT_TRUE(TickUntil(*c, [&] { return !c->app.Admin().ConfigFetchPending(); }));
    EXPECT_EQ(c->app.BusyCount(), 0);
    EXPECT_EQ(c->prompts.queued.openWaitWindows(), 0U);
    EXPECT_NE(sim->Output().find("fetch " + c->app.ConfigurationPath() + ":"), std::string::npos)
        << sim->Output();
    // The server's passwords and rights are the console's now.
    ASSERT_TRUE(LookupPassword(c->app.Passwords(), kAccessOperator).has_value());
    EXPECT_EQ(*LookupPassword(c->app.Passwords(), kAccessOperator), "secret-o");
    EXPECT_EQ(*LookupPassword(c->app.Passwords(), kAccessAdministrator), "secret-a");
    EXPECT_TRUE(c->app.Rights().Find("pause_copier").has_value());

    // The status poll finds the server answering; the title names it.
    ASSERT_TRUE(TickUntil(*c, [&] { return c->app.ServerAnswering(); }));
    c->app.Tick();
    EXPECT_EQ(c->shell.frame.title, "Tq80 Training   \\\\127.0.0.1\\tq80" + std::string(10, ' '));
    // Once answering, the calibration media file of the copier's type follows.
    ASSERT_TRUE(TickUntil(*c, [&] { return !c->app.Admin().MediaFile().empty(); }));
    EXPECT_FALSE(c->app.Admin().ConfigurationLoaded());
    EXPECT_TRUE(c->prompts.messages.empty());
    EXPECT_EQ(c->app.AccessLevel(), kAccessUser);
}

TEST_F(ConsoleConnect, TheRememberedServerIsReconnectedBeforeTheFirstTick)
{
    auto c = MakeConsole();
    c->settings.profile["LastChosenOV/name"] = "Tq80 Training";
    c->settings.profile["LastChosenOV/port"] = "\\\\127.0.0.1\\tq80";
    c->settings.profile["LastChosenOV/driver"] = c->app.PrinterDriverName().empty() ? "x" : "Tq80";
    ASSERT_TRUE(c->app.StartUp());
    EXPECT_TRUE(c->app.IsConnected());
    EXPECT_TRUE(c->app.Admin().ConfigFetchPending());
    ASSERT_TRUE(TickUntil(*c, [&] { return c->app.ServerAnswering(); }));
    EXPECT_EQ(*LookupPassword(c->app.Passwords(), kAccessAdministrator), "secret-a");
}

// A server that stopped answering: the remembered server cannot be opened
// (nothing listens), the user is told, and the console starts unconnected.
TEST_F(ConsoleConnect, AServerThatIsGoneIsTold)
{
    auto c = MakeConsole();
    sim->Stop();
    c->settings.RememberServer();
    ASSERT_TRUE(c->app.StartUp());
    EXPECT_FALSE(c->app.IsConnected());
    ASSERT_EQ(c->prompts.messages.size(), 1U);
    EXPECT_EQ(c->prompts.messages[0], c->app.Text(kAppMsgNoServer));
}

} // namespace
} // namespace kestrel
