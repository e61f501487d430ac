// The simulated server against what a hostile or broken client can store:
// configuration files whose passwords look like markers, passwords the
// console could not type, clock settings out of any range.
#include "server/model_fixture.h"

#include <cstdint>

namespace tq80::test {
namespace {

using kestrel::kSecAdministration;

// Block keys and the rights marker count only at the start of a line: a
// password holding them is a password.
TEST_F(ModelTest, PasswordsThatLookLikeMarkersStayPasswords)
{
    Make();
    struct Case
    {
        const char* admin;
        const char* oper;
    } const cases[] = {
        {"ad[rights]min", "op"},
        {"a [100]pwd=stolen", "op2"},
        {"x\t[0]pwd=y", "[rights]"},
    };
    for (const Case& c : cases) {
        std::string stored = std::string("[0]\r\npwd=") + c.admin + "\r\n\r\n[100]\r\npwd=" + c.oper +
                             "\r\n\r\n[rights]\r\npause_copier=0x00000005\r\n";
        model->OnStored(model->ConfigPath(), stored);
        const std::string cfg = File(model->ConfigPath());
        EXPECT_NE(cfg.find(std::string("[0]\r\npwd=") + c.admin + "\r\n"), std::string::npos) << c.admin;
        EXPECT_NE(cfg.find(std::string("[100]\r\npwd=") + c.oper + "\r\n"), std::string::npos) << c.oper;
        // The server's own reading of its file (a console's reader that
        // looks for "[rights]" anywhere would start inside the password).
        const StoredConfig back = ReadStoredConfig(cfg);
        EXPECT_EQ(back.adminPassword, c.admin);
        EXPECT_EQ(back.operatorPassword, c.oper);
        bool found = false;
        for (const RightEntry& r : back.rights)
            if (r.name == "pause_copier")
                found = r.mask == 0x5;
        EXPECT_TRUE(found) << c.admin;
    }
    // And the state file keeps them for a restart.
    Make();
    EXPECT_NE(File(model->ConfigPath()).find("[0]\r\npwd=x\t[0]pwd=y\r\n"), std::string::npos);
}

// The console types at most 32 characters: a longer stored password would
// lock that level out, so the level keeps the one it had.
TEST_F(ModelTest, StoredPasswordLongerThanTheConsoleTypesIsRefused)
{
    Make();
    const std::string ok(32, 'k');
    const std::string tooLong(33, 'l');
    model->OnStored(model->ConfigPath(), "[0]\r\npwd=" + ok + "\r\n\r\n[100]\r\npwd=" + tooLong + "\r\n");
    const std::string cfg = File(model->ConfigPath());
    EXPECT_EQ(ReadPassword(cfg, "[0]"), ok);
    EXPECT_EQ(ReadPassword(cfg, "[100]"), "op");
}

// The time before settimeofday is a number from the client: only a time
// the server can show sets the clock; anything else leaves it alone.
TEST_F(ModelTest, ClockSettingsOutOfRangeAreRefused)
{
    Make();
    auto setClock = [&](const std::string& seconds) {
        Control(Word(kSecAdministration, 0) + seconds + Word(kSecAdministration, 1));
    };
    setClock("1600000000");
    ASSERT_NEAR(static_cast<double>(model->ServerNow()), 1600000000.0, 60);
    for (const char* bad :
         {"99999999999999999999999", "9223372036854775807", "-9223372036854775808", "253402300800", "-1"}) {
        setClock(bad);
        EXPECT_NEAR(static_cast<double>(model->ServerNow()), 1600000000.0, 60) << bad;
    }
    setClock("253402300799"); // the last second of the year 9999 is still a time
    EXPECT_NEAR(static_cast<double>(model->ServerNow()), 253402300799.0, 60);
    const std::string state = model->StateLine();
    EXPECT_NE(state.find(" clock=2534023"), std::string::npos) << state;
    EXPECT_NE(File("/orvellia/log/server.log").find("settimeofday with a time out of range ignored"),
              std::string::npos);
}

} // namespace
} // namespace tq80::test
