// The simulated server's administration: the PostScript command texts of
// the catalog, the configuration file with passwords, rights and option
// description, the status text, the calibration media files, and what a
// restart keeps.
#include "StatusService.h"
#include "base/CheckedFormat.h"
#include "base/MessageCatalog.h"
#include "server/model_fixture.h"
#include "tickets/TicketOptionString.h"

#include <filesystem>
#include <sys/stat.h>

using namespace tq80;
using namespace tq80::test;
using kestrel::kSecAdministration;
using kestrel::kSecTintwise;
using kestrel::kSecUserRights;

namespace {

// The built-in delete-fonts text of the console, 293 bytes.
const char kDeleteFonts[] = "%% PS code to clear all fonts \n"
                            "/ControlFile (/meridia/bin/control.bat) (w) file def \n"
                            "ControlFile (delete /usrfonts/fontfile\\r\\n) writestring \n"
                            "ControlFile (delete /usrfonts/fontfile/fnt*.fil\\r\\n) writestring \n"
                            "ControlFile (echo. > /usrfonts/fontfile\\r\\n) writestring \n"
                            "ControlFile closefile \n"
                            "%EOF";

unsigned Mode(const std::string& path)
{
    struct stat st
    {
    };
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

} // namespace

TEST_F(ModelTest, StatusTextFitsTheReplyForEveryCopierType)
{
    for (int type = 0; type <= 14; ++type) {
        SCOPED_TRACE(type);
        options.copierType = type;
        Make();
        std::string text = model->StatusText();
        bool cut = true;
        (void)FrameStatusReply(text, &cut);
        EXPECT_FALSE(cut);
        StatusView s = Status();
        EXPECT_EQ(s.version(), 5u);
        EXPECT_EQ(s.copierType(), static_cast<std::uint32_t>(type));
        ASSERT_GE(s.trayCount(), 1u);
        ASSERT_LE(s.trayCount(), 8u);
        // The tray values, then the end marker (read as one more token).
        EXPECT_EQ(s.v.size(), 21 + 3 * s.trayCount() + 1);
        EXPECT_GT(s.storageTotal(), 0u);

        std::string media = File(model->MediaPath(type));
        EXPECT_TRUE(media.starts_with("%%BeginData:"));
        EXPECT_NE(media.find("<tintwise-papersizes>"), std::string::npos);
        EXPECT_NE(media.find("<tintwise-mediatypes>"), std::string::npos);
    }
    EXPECT_NE(File(model->MediaPath(2)), File(model->MediaPath(14)));
}

TEST_F(ModelTest, AdministrationTextsOfTheCatalog)
{
    Make();
    model->Advance(5000);
    auto text = [&](int s, int e) { return Word(s, e); };
    // The console's generic sender stores a trailing zero byte.
    auto send = [&](const std::string& t) { Control(t + std::string(1, '\0')); };

    // Set clock: [Administration] 0, seconds, 1.
    std::int64_t target = 1500000000;
    send(text(kSecAdministration, 0) + std::to_string(target) + text(kSecAdministration, 1));
    EXPECT_NEAR(static_cast<double>(model->ServerNow()), static_cast<double>(target), 5);
    EXPECT_TRUE(List().empty());

    // Test page, diagnostics, accounting report: jobs named by their title.
    send(text(kSecAdministration, 16) + "(/orvellia/ps/colortst.ps)run\n");
    send(text(kSecAdministration, 18) + text(kSecAdministration, 19));
    send(text(kSecAdministration, 14) + "(/orvellia/ps/account.ps)run\n");
    auto list = List();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, "Color Test Page");
    EXPECT_EQ(list[0].count, 1);
    EXPECT_EQ(list[1].name, "Diagnostics");
    EXPECT_EQ(list[1].count, 2);
    EXPECT_EQ(list[2].name, "Accounting Report");
    EXPECT_NEAR(list[0].timestamp, target, 5);
    ASSERT_TRUE(AdvanceUntil([&] { return List().empty(); }));
    EXPECT_EQ(Accounting().size(), 3u);

    // Tintwise targets print with their page-device codes applied.
    std::string setup;
    for (const char* code : {"OU=33", "PS-9", "IT-1", "MT-3"})
        setup += std::string("systemdict begin currentpagedevice /CAI1 known\r\n{<< /CAI1 (") + code +
                 ") >> setpagedevice} if end\r\n";
    send(kestrel::FormatChecked(text(kSecTintwise, 0), {setup}));
    list = List();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "Tintwise Printer Target");
    auto t = CTicketOptions::ParseTicket(TicketBody(File(TicketPath(list[0].number))));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Get("OU"), "=33");
    EXPECT_EQ(t->Get("PS"), "-9");
    EXPECT_EQ(t->Get("IT"), "-1");
    EXPECT_EQ(t->Get("MT"), "-3");
    ASSERT_TRUE(AdvanceUntil([&] { return List().empty(); }));
    auto rec = Accounting().back();
    EXPECT_EQ(rec[18], "A3");
    EXPECT_EQ(rec[19], "1");
    EXPECT_EQ(rec[20], "Heavy Weight");
    EXPECT_EQ(rec[21], "1");

    // Calibrate: a while in "adjusting quality", logged, no job.
    send(text(kSecTintwise, 3));
    EXPECT_EQ(Status().stateWord(), 0x1700u);
    EXPECT_TRUE(List().empty());
    ASSERT_TRUE(AdvanceUntil([&] { return Status().stateWord() == 0; }, 20000));
    send(text(kSecTintwise, 4));
    EXPECT_EQ(Status().stateWord(), 0x1700u);
    EXPECT_NE(File("/orvellia/log/server.log").find("calibrating the scanner"), std::string::npos);

    // Delete accounting and errors: the two leading lines stay.
    std::string before = File(model->AccountingPath());
    send(text(kSecAdministration, 11));
    std::string after = File(model->AccountingPath());
    EXPECT_TRUE(Accounting().empty());
    EXPECT_EQ(after, AccountingHead());
    EXPECT_TRUE(before.starts_with(after));

    // Delete jobs and forms: every queue emptied, files gone.
    for (const char* c :
         {"add-job name=Form1 queue=form", "add-job name=Held queue=hold", "add-job name=Printing pages=30"})
        EXPECT_TRUE(model->Command(c).starts_with("ok job ")) << c;
    ASSERT_EQ(List().size(), 3u);
    EXPECT_EQ(List().back().text6, "Stored form");
    send(text(kSecAdministration, 10));
    EXPECT_TRUE(List().empty());
    EXPECT_TRUE(model->Jobs().empty());
    std::size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(model->HostPath("/orvellia/queue")))
        files += e.is_regular_file();
    EXPECT_EQ(files, 0u);

    // Delete fonts: the font files under /usrfonts go.
    std::filesystem::create_directories(model->HostPath("/usrfonts/fontfile"));
    std::ofstream(model->HostPath("/usrfonts/fontfile/fnt001.fil")) << "font";
    std::ofstream(model->HostPath("/usrfonts/Courier.pfa")) << "font";
    ASSERT_EQ(std::string(kDeleteFonts).size(), 293u);
    send(kDeleteFonts);
    EXPECT_TRUE(std::filesystem::is_empty(model->HostPath("/usrfonts")));
    EXPECT_NE(File("/orvellia/log/server.log").find("fonts deleted: 2 files"), std::string::npos);
    EXPECT_TRUE(List().empty());
}

TEST_F(ModelTest, ConfigurationFileRoundTrip)
{
    Make();
    std::string cfg = File(model->ConfigPath());
    EXPECT_EQ(model->ConfigPath(), "/orvellia/config/server.cfg");
    EXPECT_TRUE(
        cfg.starts_with("%%BeginData:\r\n[0]\r\npwd=ad min\r\n\r\n[100]\r\npwd=op\r\n\r\n[rights]\r\n"));
    EXPECT_LT(cfg.size(), 10240u); // the console fetches it into 10240 bytes
    EXPECT_EQ(ReadPassword(cfg, "[0]"), "ad min");
    EXPECT_EQ(ReadPassword(cfg, "[100]"), "op");
    auto rights = ReadRights(cfg);
    int count = std::atoi(Word(kSecUserRights, 10).c_str());
    ASSERT_EQ(rights.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::string entry = Word(kSecUserRights, 11 + i);
        EXPECT_TRUE(rights.count(entry.substr(0, entry.find(',')))) << entry;
    }
    EXPECT_EQ(rights["admin"], 0x1u);
    EXPECT_EQ(rights["pause_copier"], 0x3u);
    for (const char* section :
         {"[Copies]\r\ntype=i\r\ndetect=CP\r\ndefault=1\r\nmin=1\r\nmax=999\r\nsimple=1\r\n",
          "[Paper Size]\r\ntype=c\r\ndetect=PS\r\n", "scaling=-1", "scaling=2", "type=f", "type=n", "type=r"})
        EXPECT_NE(cfg.find(section), std::string::npos) << section;
    std::size_t simple = 0;
    for (std::size_t p = cfg.find("simple=1"); p != std::string::npos; p = cfg.find("simple=1", p + 1))
        ++simple;
    EXPECT_GE(simple, 5u);
    // The default ticket's keys are those of the description.
    const CTicketOptions ticket = DefaultTicket();
    for (const auto& [key, value] : ticket.Entries())
        EXPECT_NE(cfg.find("detect=" + key), std::string::npos) << key;

    // The console stores back passwords and rights only (the user rights
    // command: the generic sender's trailing zero, blocks, rights).
    std::string stored = "[0]\r\npwd=n3w admin\r\n\r\n[100]\r\npwd=\r\n\r\n[rights]\r\n"
                         "; a comment\r\npause_copier=0x00000007\r\ndel_logs=6\r\nextra_right=0x2\r\n";
    stored += '\0';
    std::ofstream(model->HostPath(model->ConfigPath()), std::ios::binary) << stored;
    model->OnStored(model->ConfigPath(), stored);
    cfg = File(model->ConfigPath());
    EXPECT_TRUE(cfg.starts_with("%%BeginData:\r\n"));
    EXPECT_EQ(ReadPassword(cfg, "[0]"), "n3w admin");
    EXPECT_EQ(ReadPassword(cfg, "[100]"), "");
    rights = ReadRights(cfg);
    EXPECT_EQ(rights["pause_copier"], 0x7u);
    EXPECT_EQ(rights["del_logs"], 0x6u);
    EXPECT_EQ(rights["extra_right"], 0x2u);
    EXPECT_EQ(rights["admin"], 0x1u); // not in the stored file: kept
    EXPECT_NE(cfg.find("[Copies]\r\ntype=i"), std::string::npos);

    // A password change alone: blocks, then the rights as fetched.
    stored = "[0]\r\npwd=third\r\n\r\n[100]\r\npwd=op2\r\n\r\n";
    model->OnStored(model->ConfigPath(), stored);
    cfg = File(model->ConfigPath());
    EXPECT_EQ(ReadPassword(cfg, "[0]"), "third");
    EXPECT_EQ(ReadRights(cfg)["pause_copier"], 0x7u);

    // It holds passwords: the owner alone may read the host files.
    EXPECT_EQ(Mode(model->HostPath(model->ConfigPath())), 0600u);
    EXPECT_EQ(Mode(model->HostPath("/orvellia/state/server.state")), 0600u);
    EXPECT_EQ(File("/orvellia/log/server.log").find("third"), std::string::npos);
}

// Stored files the console itself would not write must still leave a file
// the console can read whole: it reads the text only up to a zero byte and
// fetches it into 10240 bytes.
TEST_F(ModelTest, StoredConfigurationStaysReadable)
{
    Make();
    const std::size_t catalogRights = ReadRights(File(model->ConfigPath())).size();
    std::string stored = "[0]\r\npwd=nul";
    stored += '\0';
    stored += "hidden\r\n\r\n[rights]\r\npause_copier=0x7\r\n";
    model->OnStored(model->ConfigPath(), stored);
    std::string cfg = File(model->ConfigPath());
    EXPECT_EQ(cfg.find('\0'), std::string::npos);
    EXPECT_EQ(ReadPassword(cfg, "[0]"), "nul");
    EXPECT_EQ(ReadRights(cfg)["pause_copier"], 0x3u); // after the zero byte: not taken
    EXPECT_NE(cfg.find("[Copies]"), std::string::npos);

    stored = "[rights]\r\npause_copier=0x5\r\n";
    for (int i = 0; i < 400; ++i)
        stored += "added_" + std::to_string(i) + std::string(100, 'r') + "=0x1\r\n";
    model->OnStored(model->ConfigPath(), stored);
    cfg = File(model->ConfigPath());
    EXPECT_LE(cfg.size(), kMaxConfigFile);
    auto rights = ReadRights(cfg);
    EXPECT_GT(rights.size(), catalogRights); // as many added ones as fit
    EXPECT_EQ(rights["pause_copier"], 0x5u);
    EXPECT_EQ(rights["admin"], 0x1u);
    EXPECT_NE(cfg.find("[Copies]"), std::string::npos);
}

TEST_F(ModelTest, WithoutSettingsThePasswordsAreMadeUp)
{
    options.settingsPath.clear();
    Make();
    std::string cfg = File(model->ConfigPath());
    auto admin = ReadPassword(cfg, "[0]");
    auto oper = ReadPassword(cfg, "[100]");
    ASSERT_TRUE(admin && oper);
    EXPECT_EQ(admin->size(), 12u);
    EXPECT_NE(*admin, *oper);
    std::string file = File("/orvellia/state/initial-passwords");
    EXPECT_NE(file.find("admin_password=" + *admin + "\n"), std::string::npos);
    EXPECT_EQ(Mode(model->HostPath("/orvellia/state/initial-passwords")), 0600u);
    // A restart keeps them.
    Make();
    EXPECT_EQ(ReadPassword(File(model->ConfigPath()), "[0]"), admin);

    // An unreadable settings file stops the server.
    options.settingsPath = dir.Path() + "/missing.txt";
    model.reset();
    EXPECT_THROW(CTq80Model(loop, options, faults, catalog), std::runtime_error);
}

TEST_F(ModelTest, StateSurvivesARestart)
{
    Make();
    model->Advance(5000);
    std::uint32_t held = model->Spool(PostScript("Held job", "erin", 2, "%%Tq80-Queue: hold\n"));
    std::uint32_t failed = model->Spool(PostScript("Bad", "", 1, "%%Tq80-Fail: ioerror\n"));
    std::uint32_t printing = model->Spool(PostScript("Cut off", "", 40));
    Control("%%CAI_CONTROL_TAG:REPRINT-JOB," + std::to_string(held) + ",CP-2");
    Control(Word(kSecAdministration, 0) + "1600000000" + Word(kSecAdministration, 1));
    model->OnStored(model->ConfigPath(), "[0]\r\npwd=after\r\n\r\n[rights]\r\ndel_jobs=0x7\r\n");
    ASSERT_TRUE(AdvanceUntil([&] { return model->FindJob(printing)->phase == JobPhase::Printing; }));
    std::uint32_t gen = Status().generation();
    std::string accounting = File(model->AccountingPath());
    auto before = List();

    Make(); // the server restarts over the same root
    auto list = List();
    ASSERT_EQ(list.size(), before.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const ListedJob* b = nullptr;
        for (const auto& x : before)
            if (x.number == list[i].number)
                b = &x;
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(list[i].name, b->name);
        EXPECT_EQ(list[i].queue, b->queue);
        EXPECT_EQ(list[i].owner, b->owner);
        EXPECT_EQ(list[i].timestamp, b->timestamp);
    }
    EXPECT_EQ(model->FindJob(failed)->phase, JobPhase::Failed);
    EXPECT_EQ(model->FindJob(printing)->phase, JobPhase::Queued); // starts again
    EXPECT_GT(Status().generation(), gen);
    EXPECT_NEAR(static_cast<double>(model->ServerNow()), 1600000000.0 + 60, 60);
    std::string cfg = File(model->ConfigPath());
    EXPECT_EQ(ReadPassword(cfg, "[0]"), "after");
    EXPECT_EQ(ReadPassword(cfg, "[100]"), "op");
    EXPECT_EQ(ReadRights(cfg)["del_jobs"], 0x7u);
    EXPECT_EQ(File(model->AccountingPath()), accounting);
    auto t = CTicketOptions::ParseTicket(TicketBody(File(TicketPath(list.back().number))));
    ASSERT_TRUE(t);

    // New jobs get new numbers, and the restarted work completes.
    std::uint32_t fresh = model->Spool(PostScript("Fresh", "", 1));
    for (const auto& j : before)
        EXPECT_NE(fresh, j.number);
    ASSERT_TRUE(
        AdvanceUntil([&] { return !model->FindJob(printing) && !model->FindJob(fresh); }, 300000, 500));
}

TEST(ModelTicketOptions, GrammarMergeAndQuoting)
{
    struct Case
    {
        const char* text;
        bool ok;
        const char* again; // ToString() of the result
    };
    const Case tickets[] = {
        {"-PS=3,CP_1", true, "-PS=3,CP_1"},
        {"=PG='A, B'", true, "=PG='A, B'"},
        {"+GM-1.5", true, "+GM-1.5"},
        {"-A1=2", true, "-A1=2"},
        {"-B1=2", false, ""},
        // An empty number is a value wherever it stands; it is written ahead
        // of the others, since the console refuses one at the end.
        {"-PS=", true, "-PS="},
        {"-PS=,CP=1", true, "-PS=,CP=1"},
        {"=CP=1,PS=", true, "=PS=,CP=1"},
        {"=CP=1,PS=,CP=", true, "=PS=,CP="},
        {"=PS=,CP=1,PS=4", true, "=CP=1,PS=4"},
        {"PS=3", false, ""},
        {"=US=\"it\\\"s\"\r\n", true, "=US=\"it\\\"s\""},
        {"=PS=3,", false, ""},
        {"=PS=3x", false, ""},
        {"=PS='open", false, ""},
        // Dots alone are no number the console can read: a ticket holding
        // one would lose every option on the console's side.
        {"=GM=.", false, ""},
        {"=GM=..,CP=1", false, ""},
        {"=GM=.5,CP=1.", true, "=GM=.5,CP=1."},
    };
    for (const Case& c : tickets) {
        SCOPED_TRACE(c.text);
        auto t = CTicketOptions::ParseTicket(c.text);
        ASSERT_EQ(t.has_value(), c.ok);
        if (t) {
            EXPECT_EQ(t->ToString(), c.again);
        }
    }
    auto t = CTicketOptions::ParseTicket("=CP=1,PS=4,US=\"it\\\"s\"");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Text("US"), "it\"s");
    EXPECT_EQ(t->Int("PS", 0), 4);
    auto r = CTicketOptions::ParseTokens("PS-9,XY-\"a,b\"");
    ASSERT_TRUE(r);
    t->Merge(*r);
    EXPECT_EQ(t->ToString(), "=CP=1,PS-9,US=\"it\\\"s\",XY-\"a,b\"");
    EXPECT_TRUE(CTicketOptions::ParseTokens("")->Entries().empty());
    EXPECT_FALSE(CTicketOptions::ParseTokens("CP-2,GM-...").has_value()); // a reprint is refused whole
    std::string q = CTicketOptions::Quote(std::string(300, 'q') + "\"");
    EXPECT_LE(q.size() + 1, CTicketOptions::kMaxTokenValue);
    EXPECT_TRUE(CTicketOptions::ParseTokens("AC=" + q).has_value());
}

TEST_F(ModelTest, AReprintWithAnEmptyValueKeepsItsOptionsAcrossARestart)
{
    Make();
    std::uint32_t held = model->Spool(PostScript("Kept", "", 1, "%%Tq80-Queue: hold\n"));
    // A key the ticket does not have, with an empty value, last.
    Control("%%CAI_CONTROL_TAG:REPRINT-JOB," + std::to_string(held) + ",CP-4,ZZ=");
    auto list = List();
    ASSERT_EQ(list.size(), 2u);
    const std::uint32_t copy = list[0].number == held ? list[1].number : list[0].number;
    const std::string body = TicketBody(File(TicketPath(copy)));

    // The console reads the ticket the server wrote, every option in it.
    kestrel::TicketOptions console = kestrel::ParseTicket(body);
    ASSERT_FALSE(console.map.empty()) << body;
    EXPECT_EQ(console.map["CP"], "-4");
    EXPECT_EQ(console.map["ZZ"], "=");
    EXPECT_EQ(console.map.size(), DefaultTicket().Entries().size() + 1);

    // After a restart the job still has its options, not the defaults.
    Make();
    const SJob* job = model->FindJob(copy);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->ticket.Get("CP"), "-4");
    EXPECT_EQ(job->ticket.Get("ZZ"), "=");
    EXPECT_EQ(job->Copies(), 4);
}

TEST_F(ModelTest, StoresOverTheServersOwnFilesAreUndone)
{
    Make();
    std::uint32_t n = model->Spool(PostScript("Mine", "", 1, "%%Tq80-Queue: hold\n"));
    std::string list = File(model->JobListPath());
    std::string ticket = File(TicketPath(n));
    std::string media = File(model->MediaPath(3));
    for (const std::string& path : {model->JobListPath(), TicketPath(n), model->MediaPath(3)}) {
        std::ofstream(model->HostPath(path), std::ios::binary) << "garbage";
        model->OnStored(path, "garbage");
    }
    EXPECT_EQ(File(model->JobListPath()), list);
    EXPECT_EQ(File(TicketPath(n)), ticket);
    EXPECT_EQ(File(model->MediaPath(3)), media);
}
