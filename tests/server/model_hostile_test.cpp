// The simulated server against what a hostile or broken client can store:
// configuration files whose passwords look like markers, passwords the
// console could not type, clock settings out of any range.
#include "server/model_fixture.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>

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

// A configured password the console cannot type stops the server at its
// start with the reason, instead of serving one no one can log on with.
TEST_F(ModelTest, ConfiguredPasswordOverThirtyTwoCharactersStopsTheStart)
{
    for (const char* key : {"admin_password", "operator_password"}) {
        WriteSettings(std::string(key) + "=" + std::string(33, 'p') + "\n");
        try {
            Make();
            ADD_FAILURE() << key << " of 33 characters was taken";
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(key), std::string::npos) << what;
            EXPECT_NE(what.find("33 characters"), std::string::npos) << what;
            EXPECT_NE(what.find("at most 32"), std::string::npos) << what;
            EXPECT_EQ(what.find(std::string(33, 'p')), std::string::npos) << "the password is not shown";
        }
    }
    WriteSettings("admin_password=" + std::string(32, 'p') + "\noperator_password=\n");
    Make();
    EXPECT_EQ(ReadPassword(File(model->ConfigPath()), "[0]"), std::string(32, 'p'));
}

// Every file the console fetches stays within its buffer less the 1040
// bytes its session queue wants left, so a console that follows that rule
// reads each whole however the bytes arrive.
TEST_F(ModelTest, ServedFilesLeaveTheConsoleItsRoom)
{
    EXPECT_EQ(kMaxJobListFile, 65280u - 1040u);
    EXPECT_EQ(kMaxTicketFile, 4096u - 1040u);
    EXPECT_EQ(kMaxConfigFile, 10240u - 1040u);
    EXPECT_EQ(kMaxMediaFile, 10240u - 1040u);
    EXPECT_EQ(kMaxAccountingFile, 512000u - 1040u);
    WriteSettings("admin_password=a\noperator_password=o\nstandby_after_ms=0\nstorage_total_kb=4000000000\n");
    Make();

    // The longest list: 100 jobs with every text as long as it can be.
    const std::string longText(300, 'W');
    for (int i = 0; i < 110; ++i)
        model->Spool("%!PS\n%%Title: " + longText + "\n%%For: " + longText + "\n%%Creator: " + longText +
                     "\n%%Pages: 9999\n");
    EXPECT_EQ(model->Jobs().size(), 100u);
    EXPECT_EQ(List().size(), 100u);
    EXPECT_LE(File(model->JobListPath()).size(), kMaxJobListFile);

    // Tickets grown by reprints with long texts: refused past the limit.
    std::string tokens;
    for (char a = 'B'; a <= 'Z'; ++a)
        tokens += std::string(",") + a + "Q=\"" + std::string(100, 't') + "\"";
    Control("%!PS\ndeletealljobs\n");
    for (int i = 0; i < 3; ++i)
        model->Spool(PostScript("Ticket " + std::to_string(i), "", 1));
    for (const SJob& j : model->Jobs())
        Control("%%CAI_CONTROL_TAG:REPRINT-JOB," + std::to_string(j.number) +
                tokens.substr(0, 900 * (j.number % 4 + 1)));
    for (const SJob& j : model->Jobs())
        EXPECT_LE(File(TicketPath(j.number)).size(), kMaxTicketFile) << j.number;

    // The configuration with as many added rights as a client stores.
    std::string rights = "[rights]\r\n";
    for (int i = 0; i < 400; ++i)
        rights += "added_" + std::to_string(i) + std::string(60, 'r') + "=0x1\r\n";
    model->OnStored(model->ConfigPath(), rights);
    EXPECT_LE(File(model->ConfigPath()).size(), kMaxConfigFile);
    EXPECT_GT(File(model->ConfigPath()).size(), kMaxConfigFile - 200); // filled, not emptied

    // The media files of every copier type.
    for (int type = 0; type <= 14; ++type)
        EXPECT_LE(File(model->MediaPath(type)).size(), kMaxMediaFile) << type;

    // An accounting file a client stores is cut to what the console reads,
    // the oldest records first; the head stays.
    std::string accounting = AccountingHead();
    for (int i = 0; accounting.size() < 700000; ++i)
        accounting += "32,1," + std::to_string(i) +
                      ",0,00:00:00,1,\"x\",\"y\",\"\",\"t\",0,,0,\"\",1,1,0,1,A4,1,,0,\"\"\r\n";
    std::ofstream(model->HostPath(model->AccountingPath()), std::ios::binary) << accounting;
    model->OnStored(model->AccountingPath(), accounting);
    const std::string kept = File(model->AccountingPath());
    EXPECT_LE(kept.size(), kMaxAccountingFile);
    EXPECT_TRUE(kept.starts_with(AccountingHead()));
    EXPECT_TRUE(accounting.ends_with(kept.substr(AccountingHead().size())));
}

// Links a local user plants in the root lead the model nowhere outside it:
// deleting the fonts empties no folder elsewhere, the log and the state are
// not written through links, and the server starts again afterwards.
TEST_F(ModelTest, PlantedLinksLeadNowhereOutsideTheRoot)
{
    namespace fs = std::filesystem;
    const fs::path outside = fs::path(dir.Path()) / "outside";
    const fs::path root = fs::path(dir.Path()) / "root";
    fs::create_directories(outside / "fonts");
    std::ofstream(outside / "fonts" / "keep.pfb") << "font outside";
    std::ofstream(outside / "state") << "state outside";
    std::ofstream(outside / "log") << "log outside";
    fs::create_directories(root / "orvellia" / "log");
    fs::create_directories(root / "orvellia" / "state");
    fs::create_directory_symlink("../outside/fonts", root / "usrfonts");
    fs::create_symlink("../../../outside/log", root / "orvellia" / "log" / "server.log");
    fs::create_symlink(outside / "state", root / "orvellia" / "state" / "server.state");
    options.root = root.string();

    const std::string deleteFonts = "%!PS\n/ControlFile (/meridia/bin/control.bat) (w) file def\n";
    Make();
    Control(deleteFonts);
    model->Spool(PostScript("After the links", "", 1));
    model->Advance(20000);
    Make(); // and it starts again over the same root
    model->Spool(PostScript("After the restart", "", 1));
    model->Advance(20000);

    // A link in the place of the fonts folder is not emptied, even when it
    // points within the root.
    fs::remove(root / "usrfonts");
    fs::create_directory_symlink("orvellia", root / "usrfonts");
    Make();
    Control(deleteFonts);
    EXPECT_TRUE(fs::exists(root / "orvellia" / "spool"));
    EXPECT_FALSE(File(model->ConfigPath()).empty());

    std::ifstream font(outside / "fonts" / "keep.pfb");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(font), {}), "font outside");
    std::ifstream state(outside / "state");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(state), {}), "state outside");
    std::ifstream log(outside / "log");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(log), {}), "log outside");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::recursive_directory_iterator(outside))
        ++entries;
    EXPECT_EQ(entries, 4u); // fonts, fonts/keep.pfb, state, log
    // The state written over its link is the server's own now.
    EXPECT_FALSE(fs::is_symlink(root / "orvellia" / "state" / "server.state"));
}

} // namespace
} // namespace tq80::test
