// The Reprint Options sheet in its widgets against a real tq80-sim, run by
// the console's dialog runner and stepped as the job list page steps it:
// OK waits for the ticket; the Simple page shows the job lines, the options
// changed from their defaults and the first five simple editors stacked
// from the hidden frame; copies and paper size changed there, Gamma and the
// job note typed into the Advanced page's list (the changes painted dark
// red); OK, the sheet closes once the store has ended, and the new job's
// ticket carries every change. Escape while the ticket fetch runs closes
// the sheet and gives back the busy count.
//
// KESTREL_SHEET_SCREENSHOT=FILE saves a picture of each page (FILE-simple.png,
// FILE-advanced.png) as the operator sees it before pressing OK.
#include "UiTestApp.h"
#include "base/CatalogEntries.h"
#include "base/CheckedFormat.h"
#include "base/Clock.h"
#include "base/DiagnosticLog.h"
#include "base/MessageCatalog.h"
#include "frame/ui/DialogRunner.h"
#include "link/LinkContext.h"
#include "link/Transfers.h"
#include "server/model_readers.h"
#include "support/ProtoClient.h"
#include "support/QueuedPrompts.h"
#include "support/LinkToSim.h"
#include "support/SimProcess.h"
#include "tickets/ControlFileNamer.h"
#include "tickets/DetailsSheetLogic.h"
#include "tickets/ReprintSheetOpener.h"
#include "tickets/TicketExchange.h"
#include "tickets/ui/DetailsAdvanced.h"
#include "tickets/ui/DetailsLineList.h"
#include "tickets/ui/DetailsSheet.h"
#include "tickets/ui/DetailsSimple.h"
#include "tickets/ui/PropCombo.h"
#include "tickets/ui/PropEdit.h"
#include "tickets/ui/PropListBox.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace kestrel {
namespace {

using test::SimProcess;
using test::TempDir;

class ReprintSheetUi : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::UiApp();
        ASSERT_TRUE(catalog.LoadFile(KESTREL_CATALOG_PATH));
        sim = test::StartSim(dir, test::kSimSettings, {"--speed", "0.0001"});
        ASSERT_TRUE(sim->Ready()) << sim->Output();
        ASSERT_TRUE(test::ConnectLink(link, *sim));
    }

    std::string Text(const CatalogEntry& e) const { return CatalogText(catalog, e.section, e.entry); }

    // The console's tick as far as the sheet needs it, with the events of
    // the modal sheet, until pred holds; at most 10 s.
    bool Pump(const std::function<bool()>& pred)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            opener.Step();
            link.PollTransfers();
            link.StepLink();
        }
        return true;
    }
    std::string Configuration()
    {
        CFetchTransfer fetch(link, 10240);
        fetch.Fetch(10000, FormatChecked(Text(kMiscConfigPathFormat), {"cfg"}));
        EXPECT_TRUE(Pump([&] { return fetch.Done(); }));
        return std::string(reinterpret_cast<const char*>(fetch.Buffer()), fetch.ReceivedCount());
    }
    std::vector<tq80::test::ListedJob> JobList()
    {
        return tq80::test::ReadJobList(test::Fetch(sim->Port("stream"), Text(kMiscJobListPath)).body);
    }
    std::uint32_t HeldJob()
    {
        EXPECT_TRUE(test::SendRaw(sim->Port("raw"), test::kHeldBrochureJob));
        std::uint32_t job = 0;
        EXPECT_TRUE(Pump([&] {
            const auto list = JobList();
            job = list.empty() ? 0 : list[0].number;
            return job != 0;
        }));
        return job;
    }
    CReprintOptions TicketOf(std::uint32_t job, const std::string& configuration)
    {
        char path[64];
        std::snprintf(path, sizeof path, "/orvellia/queue/%06u.jtk", job);
        CReprintOptions options;
        EXPECT_TRUE(
            options.Load(configuration, tq80::test::TicketBody(test::Fetch(sim->Port("stream"), path).body)));
        return options;
    }
    static int RowOf(const CReprintOptions& options, const std::string& name)
    {
        for (std::size_t i = 0; i < options.Items().size(); ++i)
            if (options.Items()[i].Name() == name)
                return static_cast<int>(i);
        ADD_FAILURE() << "no item " << name;
        return -1;
    }
    // Runs the sheet for job; script plays the operator once it is open.
    void RunSheet(std::uint32_t job, const std::string& configuration,
                  std::function<void(QDialog&, CDetailsSheet&)> script)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* sheet = dialog->findChild<CDetailsSheet*>(QStringLiteral("12320"));
            ASSERT_NE(sheet, nullptr);
            ran = true;
            script(*dialog, *sheet);
            // Whatever happened, the sheet must close for the test to go on.
            if (dialog->isVisible() && Pump([&] { return !dialog->isVisible(); }) == false)
                dialog->reject();
        });
        const int result = opener.Run(SheetJob{job, "Brochure", "dora", 1}, configuration, catalog);
        EXPECT_TRUE(ran);
        EXPECT_EQ(result, kIdCancel);
    }

    TempDir dir;
    CMessageCatalog catalog;
    std::unique_ptr<SimProcess> sim;
    ManualClock clock;
    DiagnosticLog log{clock, ""};
    CLinkContext link{clock, log};
    CControlFileNamer names;
    CTicketExchange exchange{link.Queue(), names};
    CQtDialogRunner runner;
    QueuedPrompts prompts;
    CReprintSheetOpener opener{link, exchange, runner, prompts};
};

TEST_F(ReprintSheetUi, AReprintWithOptionsChangedOnBothPages)
{
    const std::uint32_t held = HeldJob();
    ASSERT_NE(held, 0u);
    const std::string configuration = Configuration();
    const char* shot = std::getenv("KESTREL_SHEET_SCREENSHOT");

    RunSheet(held, configuration, [&](QDialog& dialog, CDetailsSheet& sheet) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Reprint Options"));
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("1"));
        ASSERT_NE(ok, nullptr);
        EXPECT_FALSE(ok->isEnabled()) << "nothing to send before the ticket";
        for (const char* id : {"9", "12321"})
            EXPECT_TRUE(dialog.findChild<QPushButton*>(QString::fromLatin1(id))->isHidden()) << id;
        ASSERT_TRUE(Pump([&] { return ok->isEnabled(); }));

        // The Simple page, shown first.
        EXPECT_EQ(sheet.ActiveIndex(), kDetailsPageSimple);
        CDetailsSimple& simple = sheet.SimplePage();
        const CDetailsLineList& lines = simple.LineList();
        ASSERT_GE(lines.count(), 6);
        EXPECT_EQ(lines.LineText(0), QStringLiteral("Job name: Brochure"));
        EXPECT_EQ(lines.LineText(1), QStringLiteral("Owner: dora"));
        EXPECT_EQ(lines.LineText(4).toStdString(), Text(kJobChangedHeading));
        EXPECT_EQ(lines.LineText(5), QStringLiteral("    Face Up Output   On")); // OU=33 has bit 32
        EXPECT_EQ(lines.LineColour(0), QColor(Qt::black));
        EXPECT_EQ(lines.LineColour(5), QColor::fromRgb(kChangeColour));

        // Six sections are simple: the first five get a label and an editor,
        // stacked downward from the hidden frame.
        ASSERT_EQ(simple.Labels().size(), 5u);
        ASSERT_EQ(simple.Editors().size(), 5u);
        const QRect first = simple.Controls().Control(kIdSimpleEditorPlace)->geometry();
        const char* names[] = {"Copies", "Paper Size", "Paper Source", "Duplex", "Colour Mode"};
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(names[i]);
            QLabel* label = simple.Labels()[static_cast<std::size_t>(i)];
            QWidget* editor = simple.Editors()[static_cast<std::size_t>(i)];
            EXPECT_EQ(label->text(), QString::fromLatin1(names[i]));
            EXPECT_EQ(label->geometry().top(), first.top() + i * (first.height() + 4));
            EXPECT_EQ(label->geometry().left(), first.left());
            EXPECT_EQ(label->geometry().right(), first.left() + first.width() / 2 - 8);
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->geometry().left(), first.left() + first.width() / 2);
            EXPECT_EQ(editor->geometry().top(), label->geometry().top() - 2);
            EXPECT_TRUE(editor->isVisible());
        }
        // Copies is an edit field, Paper Size a drop-down of its labels.
        auto* copies = qobject_cast<CPropCombo*>(simple.Editors()[0]);
        auto* paper = qobject_cast<CPropCombo*>(simple.Editors()[1]);
        ASSERT_TRUE(copies && copies->isEditable());
        ASSERT_TRUE(paper && !paper->isEditable());
        EXPECT_EQ(paper->currentText(), QStringLiteral("A4"));
        copies->lineEdit()->selectAll();
        QTest::keyClicks(copies->lineEdit(), QStringLiteral("3"));
        paper->setCurrentIndex(paper->findText(QStringLiteral("A3")));

        // The Advanced page: leaving the Simple page stored both.
        sheet.SetActivePage(kDetailsPageAdvanced);
        CPropListBox& list = sheet.AdvancedPage().PropList();
        CReprintOptions& options = opener.OpenSheet()->Options();
        EXPECT_EQ(options.Items()[static_cast<std::size_t>(RowOf(options, "Copies"))].CurrentValue(), "3");
        EXPECT_EQ(options.Items()[static_cast<std::size_t>(RowOf(options, "Paper Size"))].CurrentValue(),
                  "A3");
        for (const auto& [name, typed, key] :
             {std::tuple{"Gamma", "2.5", Qt::Key_Return}, std::tuple{"Job Note", "rush", Qt::Key_Tab}}) {
            const int row = RowOf(options, name);
            list.scrollTo(list.Model().index(row, 1));
            QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.ValuePlace(row).center());
            auto* edit = qobject_cast<CPropEdit*>(list.CurrentEditor());
            ASSERT_NE(edit, nullptr) << name;
            EXPECT_EQ(edit->geometry(), list.ValuePlace(row));
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromLatin1(typed));
            QTest::keyClick(edit, key);
            EXPECT_EQ(list.CurrentEditor(), nullptr);
        }
        // Copies, changed and not selected, is painted dark red.
        const int copiesRow = RowOf(options, "Copies");
        list.scrollTo(list.Model().index(copiesRow, 1));
        const QImage image = list.viewport()->grab().toImage();
        const QRect value = list.ValuePlace(copiesRow);
        int red = 0;
        for (int y = value.top(); y <= value.bottom(); ++y)
            for (int x = value.left(); x <= value.right(); ++x) {
                // Glyph edges blend into the background; their cores are the colour itself.
                const QColor p = image.pixelColor(x, y);
                red += p.red() > 150 && p.red() < 230 && p.green() < 40 && p.blue() < 40;
            }
        EXPECT_GT(red, 0);
        if (shot)
            dialog.grab().save(QString::fromLocal8Bit(shot) + QStringLiteral("-advanced.png"));

        // Back on the Simple page the changes are listed.
        sheet.SetActivePage(kDetailsPageSimple);
        QStringList shown;
        for (int r = 5; r < lines.count(); ++r)
            shown << lines.LineText(r);
        for (const char* line :
             {"    Copies   3", "    Paper Size   A3", "    Gamma   2.5", "    Job Note   rush"})
            EXPECT_TRUE(shown.contains(QString::fromLatin1(line))) << line;
        if (shot)
            dialog.grab().save(QString::fromLocal8Bit(shot) + QStringLiteral("-simple.png"));

        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_FALSE(ok->isEnabled()) << "disabled at once";
        ASSERT_TRUE(Pump([&] { return !dialog.isVisible(); })) << "closed once the store ended";
    });
    EXPECT_TRUE(prompts.shown().empty());
    EXPECT_EQ(link.BusyCount(), 0);

    std::uint32_t copy = 0;
    ASSERT_TRUE(Pump([&] {
        for (const auto& j : JobList())
            if (j.number != held)
                copy = j.number;
        return copy != 0;
    }));
    CReprintOptions again = TicketOf(copy, configuration);
    EXPECT_EQ(again.Map().at("CP"), "-3");
    EXPECT_EQ(again.Map().at("PS"), "-9");
    EXPECT_EQ(again.Map().at("GM"), "-0.400000");
    EXPECT_EQ(again.Map().at("A1"), "-\"rush\"");
    EXPECT_EQ(again.Map().at("OU"), "-33");
    EXPECT_EQ(again.Map().at("ZZ"), "=7");
}

TEST_F(ReprintSheetUi, EscapeWhileTheTicketIsFetchedClosesTheSheetAndGivesBackTheBusyCount)
{
    const std::uint32_t held = HeldJob();
    ASSERT_NE(held, 0u);
    const std::string configuration = Configuration();
    RunSheet(held, configuration, [&](QDialog& dialog, CDetailsSheet&) {
        ASSERT_TRUE(Pump([&] {
            return opener.OpenSheet()->Steps().CurrentState() == CDetailsSheetSteps::State::kAwaitTicket;
        }));
        EXPECT_EQ(link.BusyCount(), 1);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_EQ(link.BusyCount(), 0);
        ASSERT_TRUE(Pump([&] { return !dialog.isVisible(); }));
    });
    EXPECT_EQ(link.BusyCount(), 0);
    ASSERT_TRUE(Pump([&] { return exchange.FetchDone(); }));
    EXPECT_EQ(link.BusyCount(), 0);
    EXPECT_TRUE(prompts.shown().empty());
}

} // namespace
} // namespace kestrel
