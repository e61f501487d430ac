// The simulated server and the console's calibration wizard together: the
// media file the server serves is the one the console asks for and reads,
// the targets the wizard builds print as jobs with their page-device codes
// in the ticket (and on the paper they name), and a calibration holds the
// copier in "adjusting quality" for a while, printing nothing meanwhile.
#include "admin/CalibrationWizard.h"
#include "admin/MediaLists.h"
#include "base/Clock.h"
#include "base/DiagnosticLog.h"
#include "server/model_fixture.h"

using namespace tq80;
using namespace tq80::test;
using kestrel::CCalibrationWizard;
using kestrel::CMediaLists;

namespace {

class CalibrationModel : public ModelTest
{
protected:
    // The console's view of what the server reports and serves.
    CMediaLists Media()
    {
        CMediaLists lists;
        EXPECT_TRUE(lists.LoadFetched(File(CMediaLists::FilePath(catalog, options.copierType))));
        return lists;
    }
    std::vector<kestrel::PaperSource> Sources()
    {
        StatusView s = Status();
        std::vector<kestrel::PaperSource> sources;
        for (std::uint32_t i = 0; i < s.trayCount(); ++i)
            sources.push_back({s.At(21 + 3 * i), s.At(22 + 3 * i), s.At(23 + 3 * i) != 0,
                               "tray " + std::to_string(s.At(21 + 3 * i)), "paper"});
        return sources;
    }
    static int Find(const CCalibrationWizard& w, const std::string& name)
    {
        for (std::size_t i = 0; i < w.PaperList().size(); ++i)
            if (w.PaperList()[i].name == name)
                return static_cast<int>(i);
        return -1;
    }
    // Sends the wizard's command as the console would and reports it delivered.
    void Send(CCalibrationWizard& w)
    {
        ASSERT_EQ(w.Ok(), CCalibrationWizard::OkResult::Send);
        Control(w.PendingCommand());
        (void)w.CommandDone(0);
    }

    kestrel::ManualClock clock;
    kestrel::DiagnosticLog log{clock, ""};
};

TEST_F(CalibrationModel, ConsoleFindsAndReadsTheMediaFileOfEveryCopierType)
{
    for (int type = 0; type <= 14; ++type) {
        SCOPED_TRACE(type);
        options.copierType = type;
        Make();
        EXPECT_EQ(CMediaLists::FilePath(catalog, type), model->MediaPath(type));
        CMediaLists lists = Media();
        // The server's own lists, not the built-in text.
        ASSERT_FALSE(lists.PaperSizes().empty());
        EXPECT_EQ(lists.PaperSizes()[0].name, "Manual Feed: Letter");
        EXPECT_EQ(lists.MediaTypes()[0].name, "Normal Paper");
    }
}

TEST_F(CalibrationModel, TargetsPrintWithTheChosenPaper)
{
    Make(); // copier type 2: manual feed A4, tray 1 Letter, tray 2 A4, tray 3 A3, tray 4 Tabloid (empty)
    ASSERT_TRUE(AdvanceUntil([&] { return Status().stateWord() == 0; }));
    const struct
    {
        int mode;
        const char* paper;
        const char* media; // nullptr: the first
        const char* title;
        std::vector<std::pair<const char*, const char*>> ticket;
        const char* paperLabel;
        const char* mediaLabel;
        const char* manualFeed;
    } cases[] = {
        {CCalibrationWizard::kScannerTarget,
         "tray 3: paper",
         nullptr,
         "Tintwise Scanner Target",
         {{"OU", "=33"}, {"PS", "-9"}, {"IT", "-5"}},
         "A3",
         "",
         "0"},
        {CCalibrationWizard::kPrinterTarget,
         "Manual Feed: SEF A4",
         "Coated Paper",
         "Tintwise Printer Target",
         {{"OU", "=33"}, {"PS", "-4"}, {"RF", "-1"}, {"IT", "-1"}, {"MT", "-5"}},
         "A4",
         "Coated",
         "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        CCalibrationWizard w(catalog, log, c.mode, Media(), Sources());
        ASSERT_EQ(w.CopierSourceCount(), 3u); // the tray without paper is not offered
        int paper = Find(w, c.paper);
        ASSERT_GE(paper, 0);
        w.SelectPaper(paper);
        if (c.media)
            for (std::size_t m = 0; m < w.MediaList().size(); ++m)
                if (w.MediaList()[m].name == c.media)
                    w.SelectMedia(static_cast<int>(m));
        const std::size_t before = Accounting().size();
        Send(w);
        auto list = List();
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].name, c.title);
        EXPECT_EQ(list[0].count, 1);
        auto t = CTicketOptions::ParseTicket(TicketBody(File(TicketPath(list[0].number))));
        ASSERT_TRUE(t);
        for (const auto& [key, value] : c.ticket)
            EXPECT_EQ(t->Get(key), value) << key;
        ASSERT_TRUE(AdvanceUntil([&] { return List().empty(); }));
        auto records = Accounting();
        ASSERT_EQ(records.size(), before + 1);
        EXPECT_EQ(records.back()[0], "32"); // printed, no error
        EXPECT_EQ(records.back()[18], c.paperLabel);
        EXPECT_EQ(records.back()[20], c.mediaLabel);
        EXPECT_EQ(records.back()[21], c.manualFeed);
    }
}

TEST_F(CalibrationModel, CalibratingHoldsThePrinterForAWhile)
{
    WriteSettings("admin_password=a\noperator_password=o\nstandby_after_ms=0\ncalibrate_ms=4000\n");
    Make();
    ASSERT_TRUE(AdvanceUntil([&] { return Status().stateWord() == 0; }));
    model->Spool(PostScript("Long report", "ines", 6));
    ASSERT_TRUE(AdvanceUntil([&] { return Status().printFigure(0) >= 2; }, 60000, 10));

    CCalibrationWizard w(catalog, log, CCalibrationWizard::kCalibratePrinter, Media(), Sources());
    ASSERT_EQ(w.Ok(), CCalibrationWizard::OkResult::Send);
    Control(w.PendingCommand());
    EXPECT_TRUE(w.CommandDone(0)); // delivered: the wizard closes
    EXPECT_EQ(Status().stateWord(), 0x1700u);
    const std::uint32_t page = Status().printFigure(0);
    model->Advance(3900);
    EXPECT_EQ(Status().stateWord(), 0x1700u);
    EXPECT_EQ(Status().printFigure(0), page); // nothing printed while adjusting
    EXPECT_EQ(List().size(), 1u);
    model->Advance(200);
    EXPECT_NE(Status().stateWord(), 0x1700u);
    ASSERT_TRUE(AdvanceUntil([&] { return List().empty(); }));
    EXPECT_EQ(Accounting().back()[0], "32");
    const std::string serverLog = File("/orvellia/log/server.log");
    EXPECT_NE(serverLog.find("calibrating the printer"), std::string::npos);
    EXPECT_NE(serverLog.find("calibration finished"), std::string::npos);
}

} // namespace
