// tq80-sim as a process, driven only through its ports: a job from the raw
// print port through the job list, its ticket, ripping and printing into the
// accounting file; the effect of every control file the console sends; the
// configuration round trip; the command channel; and a restart. The server
// runs at a crawl (--speed 0.0001) and the tests move its time with the
// "advance" command, so every step is deterministic and fast.
#include "base/CheckedFormat.h"
#include "base/MessageCatalog.h"
#include "server/model_readers.h"
#include "support/ProtoClient.h"
#include "support/SimProcess.h"

#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace kestrel::test;
using namespace tq80::test;
using kestrel::kSecAdministration;
using kestrel::kSecJobDetails;
using kestrel::kSecMiscellaneous;

namespace {

std::string Six(std::uint32_t n)
{
    char b[16];
    std::snprintf(b, sizeof b, "%06u", n);
    return b;
}

class SimModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(catalog.LoadFile(KESTREL_CATALOG_PATH));
        settings = WriteSimSettings(
            tmp, "admin_password=secret-a\noperator_password=secret-o\nstandby_after_ms=0\n");
        StartSim();
    }

    void StartSim()
    {
        sim.reset();
        sim = std::make_unique<SimProcess>(
            tmp.Path() + "/root",
            std::vector<std::string>{"--speed", "0.0001", "--seed", "7", "--settings", settings});
        ASSERT_TRUE(sim->Ready()) << sim->Output();
        ASSERT_NE(sim->Port("raw"), 0);
        ASSERT_NE(sim->Port("control"), 0);
    }

    std::string Cmd(const std::string& line) { return Command(sim->Port("control"), line); }
    void Advance(int ms) { ASSERT_TRUE(Cmd("advance " + std::to_string(ms)).starts_with("ok")); }

    std::string Get(const std::string& path, std::uint32_t capacity = 65280)
    {
        FetchResult r = Fetch(sim->Port("stream"), path, capacity);
        return r.gotHeader && r.header.FileFollows() ? r.body : std::string();
    }
    std::string Text(int section, int entry) { return kestrel::CatalogText(catalog, section, entry); }
    std::vector<ListedJob> List() { return ReadJobList(Get(Text(kSecMiscellaneous, 4))); }
    std::vector<std::vector<std::string>> Accounting()
    {
        return ReadAccounting(Get(Text(kSecMiscellaneous, 10), 512000));
    }
    StatusView Status()
    {
        auto reply = StatusExchange(sim->Port("status"));
        return StatusView(reply ? ReadStatusValues(*reply) : std::vector<std::uint32_t>{});
    }
    // Stores a control file under the console's naming rule.
    void Control(const std::string& content)
    {
        char name[40];
        std::snprintf(name, sizeof name, "/inq/control/%08u.prt", 10000 + ++controls);
        ASSERT_TRUE(Store(sim->Port("stream"), name, content));
    }
    // Polls the "state" line until it holds text (bounded: 5 s).
    bool WaitState(const std::string& text)
    {
        for (int i = 0; i < 250; ++i) {
            if (Cmd("state").find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // Advances in steps until pred holds (at most maxMs of simulated time).
    template <class Pred> bool AdvanceUntil(Pred pred, int maxMs = 120000, int stepMs = 250)
    {
        for (int t = 0; t <= maxMs; t += stepMs) {
            if (pred())
                return true;
            Advance(stepMs);
        }
        return pred();
    }
    static const ListedJob* Find(const std::vector<ListedJob>& list, std::uint32_t n)
    {
        for (const auto& j : list)
            if (j.number == n)
                return &j;
        return nullptr;
    }
    std::uint32_t AddJob(const std::string& args)
    {
        std::string a = Cmd("add-job " + args);
        EXPECT_TRUE(a.starts_with("ok job ")) << a;
        return static_cast<std::uint32_t>(std::strtoul(a.c_str() + 7, nullptr, 10));
    }

    TempDir tmp;
    std::string settings;
    kestrel::CMessageCatalog catalog;
    std::unique_ptr<SimProcess> sim;
    int controls = 0;
};

} // namespace

TEST_F(SimModel, AJobFromTheRawPortToTheAccountingFile)
{
    Advance(5000); // warm-up
    EXPECT_EQ(Status().stateWord(), 0u);
    std::uint32_t gen = Status().generation();
    std::string data = Text(kestrel::kSecFiles, 13);
    // The console's download header with its three marks filled in.
    for (const char* fill : {"report.ps", "1/2/25", "frank"})
        data.replace(data.find('^'), 1, fill);
    data += "%%Page: 1 1\nshowpage\n%%Page: 2 2\nshowpage\n%%EOF\n";
    ASSERT_TRUE(SendRaw(sim->Port("raw"), data));
    ASSERT_TRUE(WaitState("jobs=1"));

    auto list = List();
    ASSERT_EQ(list.size(), 1u);
    const std::uint32_t n = list[0].number;
    EXPECT_EQ(list[0].name, "report.ps");
    EXPECT_EQ(list[0].owner, "frank");
    EXPECT_EQ(list[0].count, 2);
    EXPECT_EQ(list[0].flags, 0x01u);
    EXPECT_NE(Status().generation(), gen);
    std::string ticket = TicketBody(Get("/orvellia/queue/" + Six(n) + ".jtk", 4096));
    EXPECT_TRUE(ticket.starts_with("=CP=1,")) << ticket;

    bool sawRipping = false, sawPrinting = false;
    ASSERT_TRUE(AdvanceUntil(
        [&] {
            StatusView s = Status();
            if (s.rippingJob() == n) {
                sawRipping = true;
                EXPECT_LE(s.rippingDone(), 2u);
            }
            if (s.printFigure(2) != 0) {
                sawPrinting = true;
                auto l = List();
                // Printing, or finishing after the last side.
                EXPECT_TRUE(!l.empty() && l[0].number == n && (l[0].flags == 0x08 || l[0].flags == 0x10));
            }
            return List().empty();
        },
        60000, 150));
    EXPECT_TRUE(sawRipping);
    EXPECT_TRUE(sawPrinting);

    auto acc = Accounting();
    ASSERT_EQ(acc.size(), 1u);
    ASSERT_EQ(acc[0].size(), 23u);
    EXPECT_EQ(acc[0][0], "32");
    EXPECT_EQ(acc[0][2], std::to_string(n));
    EXPECT_EQ(acc[0][5], std::to_string(data.size()));
    EXPECT_EQ(acc[0][7], "\"frank\"");
    EXPECT_EQ(acc[0][8], "\"1/2/25\"");
    EXPECT_EQ(acc[0][9], "\"report.ps\"");
    EXPECT_EQ(acc[0][15], "2");
    EXPECT_EQ(Get("/orvellia/queue/" + Six(n) + ".jtk", 4096), ""); // gone with the job
}

TEST_F(SimModel, EveryControlFileHasItsEffect)
{
    Advance(5000);
    std::uint32_t big = AddJob("name=Big pages=40");
    Advance(1000);
    std::uint32_t held = AddJob("name=Held queue=hold owner=gina");
    std::uint32_t next = AddJob("name=Next");
    ASSERT_TRUE(AdvanceUntil([&] { return Status().printFigure(2) != 0; }));

    // Pause: pending while the side under way finishes, then paused.
    Control(Text(kSecJobDetails, 31));
    EXPECT_EQ(Status().pauseBits(), 4u);
    ASSERT_TRUE(AdvanceUntil([&] { return Status().pauseBits() == 8; }, 5000, 100));
    // Stop the printing job: listed with its error, recorded.
    Control(Text(kSecJobDetails, 33) + std::to_string(big));
    ASSERT_NE(Find(List(), big), nullptr);
    EXPECT_EQ(Find(List(), big)->flags, 0x48u);
    EXPECT_EQ(Accounting().back()[22], "\"Stopped by operator\"");
    // Delete it.
    Control(Text(kSecJobDetails, 34) + std::to_string(big));
    EXPECT_EQ(Find(List(), big), nullptr);
    // Move both ways while paused.
    Control(Text(kSecJobDetails, 35) + std::to_string(next) + ",5,1");
    Control(Text(kSecJobDetails, 35) + std::to_string(held) + ",3,1");
    EXPECT_EQ(Find(List(), next)->queue, 5u);
    EXPECT_EQ(Find(List(), held)->queue, 1u);
    // Resume: the held job prints, the moved one waits.
    Control(Text(kSecJobDetails, 32));
    EXPECT_EQ(Status().pauseBits(), 0u);
    ASSERT_TRUE(AdvanceUntil([&] { return Find(List(), held) == nullptr; }));
    ASSERT_NE(Find(List(), next), nullptr);

    // Reprint with new options: a new job with the merged ticket.
    Control("%%CAI_CONTROL_TAG:REPRINT-JOB," + std::to_string(next) + ",CP-2,CM-1");
    auto list = List();
    ASSERT_EQ(list.size(), 2u);
    std::uint32_t copy = list[0].number == next ? list[1].number : list[0].number;
    std::string ticket = TicketBody(Get("/orvellia/queue/" + Six(copy) + ".jtk", 4096));
    EXPECT_NE(ticket.find("CP-2"), std::string::npos) << ticket;
    EXPECT_NE(ticket.find("CM-1"), std::string::npos) << ticket;
    EXPECT_NE(ticket.find("PS=4"), std::string::npos) << ticket;
    ASSERT_TRUE(AdvanceUntil([&] { return Find(List(), copy) == nullptr; }));
    EXPECT_EQ(Accounting().back()[14], "2");
    EXPECT_EQ(Accounting().back()[16], "2"); // black pages

    // Set the clock.
    Control(Text(kSecAdministration, 0) + "1700000000" + Text(kSecAdministration, 1) + std::string(1, '\0'));
    std::string state = Cmd("state");
    long long clock = std::atoll(state.c_str() + state.find("clock=") + 6);
    EXPECT_NEAR(static_cast<double>(clock), 1700000000.0, 10);

    // Test page, diagnostics and accounting report print as jobs.
    Control(Text(kSecAdministration, 16) + "(/orvellia/ps/colortst.ps)run\n" + std::string(1, '\0'));
    Control(Text(kSecAdministration, 18) + Text(kSecAdministration, 19) + std::string(1, '\0'));
    Control(Text(kSecAdministration, 14) + "(/orvellia/ps/account.ps)run\n" + std::string(1, '\0'));
    list = List();
    std::vector<std::string> names;
    for (const auto& j : list)
        names.push_back(j.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"Color Test Page", "Diagnostics", "Accounting Report", "Next"}));

    // Delete jobs and forms: the queues empty.
    AddJob("name=Form queue=form");
    Control(Text(kSecAdministration, 10) + std::string(1, '\0'));
    EXPECT_TRUE(List().empty());
    EXPECT_TRUE(WaitState("jobs=0"));

    // Delete accounting and errors: only the two leading lines stay.
    ASSERT_FALSE(Accounting().empty());
    Control(Text(kSecAdministration, 11) + std::string(1, '\0'));
    EXPECT_TRUE(Accounting().empty());
    EXPECT_TRUE(Get(Text(kSecMiscellaneous, 10), 512000).starts_with("%%BeginData"));

    // Delete fonts: a downloaded font goes.
    ASSERT_TRUE(Store(sim->Port("stream"), "/usrfonts/fontfile/fnt0001.fil", "font data"));
    ASSERT_EQ(Get("/usrfonts/fontfile/fnt0001.fil"), "font data");
    Control("%% PS code to clear all fonts \n/ControlFile (/meridia/bin/control.bat) (w) file def \n"
            "ControlFile (delete /usrfonts/fontfile\\r\\n) writestring \n"
            "ControlFile (delete /usrfonts/fontfile/fnt*.fil\\r\\n) writestring \n"
            "ControlFile (echo. > /usrfonts/fontfile\\r\\n) writestring \nControlFile closefile \n%EOF");
    EXPECT_EQ(Get("/usrfonts/fontfile/fnt0001.fil"), "");
    EXPECT_TRUE(List().empty());
}

TEST_F(SimModel, ConfigurationRoundTripCommandsAndRestart)
{
    const std::string cfgPath = kestrel::FormatChecked(Text(kSecMiscellaneous, 21), {"cfg"});
    std::string cfg = Get(cfgPath, 10240);
    ASSERT_TRUE(cfg.starts_with("%%BeginData:"));
    EXPECT_EQ(ReadPassword(cfg, "[0]"), "secret-a");
    EXPECT_EQ(ReadPassword(cfg, "[100]"), "secret-o");
    EXPECT_EQ(ReadRights(cfg).size(),
              static_cast<std::size_t>(std::atoi(Text(kestrel::kSecUserRights, 10).c_str())));

    // The console sends back passwords and rights (the generic sender adds
    // a zero byte); the server rewrites its file and keeps its options.
    std::string back = "[0]\r\npwd=changed-a\r\n\r\n[100]\r\npwd=changed-o\r\n\r\n[rights]\r\n"
                       "pause_copier=0x00000007\r\nview_pq_noown=0x00000003\r\n";
    back += '\0';
    ASSERT_TRUE(Store(sim->Port("stream"), cfgPath, back));
    cfg = Get(cfgPath, 10240);
    EXPECT_EQ(ReadPassword(cfg, "[0]"), "changed-a");
    EXPECT_EQ(ReadPassword(cfg, "[100]"), "changed-o");
    EXPECT_EQ(ReadRights(cfg)["pause_copier"], 7u);
    EXPECT_EQ(ReadRights(cfg)["view_pq_noown"], 3u);
    EXPECT_NE(cfg.find("[Copies]\r\ntype=i\r\ndetect=CP\r\n"), std::string::npos);

    // The calibration media file of this copier type.
    std::string media =
        Get(kestrel::FormatChecked(Text(kSecMiscellaneous, 22),
                                   {Text(kestrel::kSecCopierTypes, 101 + 2), Text(kSecMiscellaneous, 20)}),
            10240);
    EXPECT_TRUE(media.starts_with("%%BeginData:"));

    // Command channel: silence, faults, conditions.
    EXPECT_EQ(Cmd("silent"), "ok silent");
    EXPECT_FALSE(StatusExchange(sim->Port("status"), "KESTREL", 300).has_value());
    EXPECT_EQ(Cmd("speak"), "ok speak");
    EXPECT_TRUE(StatusExchange(sim->Port("status")).has_value());
    EXPECT_EQ(Cmd("fault refuse-all 1"), "ok fault refuse-all=1");
    EXPECT_FALSE(Fetch(sim->Port("stream"), cfgPath, 10240).header.FileFollows());
    EXPECT_EQ(Cmd("fault refuse-all 0"), "ok fault refuse-all=0");
    EXPECT_EQ(Cmd("tray-missing 2"), "ok tray-missing");
    EXPECT_EQ(Status().stateWord() & 0xFFF0, 0x3820u);
    EXPECT_EQ(Cmd("clear"), "ok clear");
    EXPECT_TRUE(Cmd("nonsense").starts_with("error"));

    // Jobs and state survive a restart.
    Advance(5000);
    std::uint32_t held = AddJob("name=\"Kept over restart\" queue=hold owner=hank");
    std::uint32_t fails = AddJob("name=Fails fail=\"rip failure\"");
    ASSERT_TRUE(AdvanceUntil([&] {
        auto l = List();
        return l.size() == 2 && Find(l, held) && Find(l, held)->flags == 0x02 && Find(l, fails) &&
               Find(l, fails)->flags == 0x44 && Find(l, fails)->text6 == "tq80-sim";
    }));
    auto before = List();
    std::uint32_t gen = Status().generation();
    auto accBefore = Accounting();
    sim->Stop();
    StartSim();
    auto after = List();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].number, before[i].number);
        EXPECT_EQ(after[i].name, before[i].name);
        EXPECT_EQ(after[i].queue, before[i].queue);
        EXPECT_EQ(after[i].flags, before[i].flags);
    }
    EXPECT_EQ(Find(after, held)->owner, "hank");
    EXPECT_GT(Status().generation(), gen);
    EXPECT_EQ(Accounting(), accBefore);
    cfg = Get(cfgPath, 10240);
    EXPECT_EQ(ReadPassword(cfg, "[0]"), "changed-a");
    EXPECT_EQ(ReadRights(cfg)["pause_copier"], 7u);
}
