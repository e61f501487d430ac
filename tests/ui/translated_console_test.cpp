// The console in German: the Qt console against a real tq80-sim, both run
// on the German catalog (de/strings.txt), with a job printing, one ripping,
// one failed, one held and a stored form. What the screen shows comes from
// the catalog, from the server, or from the dialog templates and menus the
// console is built from, whose labels and titles stand as they are in every
// language. So nothing on the screen, in the messages or in the title may
// hold a text of the English catalog that the German one translates: such a
// text would be written into the program instead of read from the catalog.
#include "UiTestApp.h"
#include "frame/ui/DialogPrompts.h"
#include "app/ViewerApp.h"
#include "base/CatalogEntries.h"
#include "base/DialogIds.h"
#include "base/MessageCatalog.h"
#include "base/ui/DialogUnits.h"
#include "base/ui/TemplateDialog.h"
#include "frame/ui/DialogRunner.h"
#include "frame/ui/MainFrame.h"
#include "frame/ui/QtShell.h"
#include "support/ConsoleDoubles.h"
#include "support/ProtoClient.h"
#include "support/QueuedPrompts.h"
#include "support/SimProcess.h"
#include "views/ui/MainSheet.h"
#include "views/ui/VListCtrl.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QTimer>

namespace kestrel {
namespace {

constexpr const char* kGermanCatalogPath = KESTREL_SOURCE_DIR "/src/res/de/strings.txt";
constexpr int kEntryScan = 400;

// One text on the screen and where it was.
struct ShownText
{
    QString where;
    QString text;
};

// Every text a user can read in a window: labels, buttons, group boxes,
// tabs, edit and choice fields, list headings and cells, the title.
std::vector<ShownText> TextsOf(QWidget& window)
{
    std::vector<ShownText> out;
    auto add = [&](const QWidget* w, const QString& what, const QString& text) {
        if (!text.trimmed().isEmpty())
            out.push_back({window.objectName() + "/" + w->metaObject()->className() + "#" + w->objectName() +
                               " " + what,
                           text});
    };
    add(&window, QStringLiteral("title"), window.windowTitle());
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window))
            continue;
        if (auto* l = qobject_cast<QLabel*>(w))
            add(w, QStringLiteral("text"), l->text());
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            add(w, QStringLiteral("text"), b->text());
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            add(w, QStringLiteral("title"), g->title());
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            add(w, QStringLiteral("text"), e->text());
        if (auto* t = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < t->count(); ++i)
                add(w, QStringLiteral("tab %1").arg(i), t->tabText(i));
        if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i)
                add(w, QStringLiteral("item %1").arg(i), c->itemText(i));
        // A list's header view shows the list's own model: read once, with the list.
        if (auto* v = qobject_cast<QAbstractItemView*>(w);
            v && v->model() && !qobject_cast<QHeaderView*>(w)) {
            const QAbstractItemModel* m = v->model();
            for (int c = 0; c < m->columnCount(); ++c)
                add(w, QStringLiteral("heading %1").arg(c), m->headerData(c, Qt::Horizontal).toString());
            for (int r = 0; r < m->rowCount(); ++r)
                for (int c = 0; c < m->columnCount(); ++c)
                    add(w, QStringLiteral("cell %1,%2").arg(r).arg(c), m->index(r, c).data().toString());
        }
    }
    return out;
}

// The texts the console is built from and shows as they stand: every
// dialog template's title and control texts, the menus.
std::set<QString> FixedTexts(const CMainFrame& frame)
{
    std::set<QString> fixed;
    for (int id = 0; id < 30000; ++id) {
        const DialogTemplate* t = FindDialogTemplate(id);
        if (!t)
            continue;
        fixed.insert(FromCatalogText(t->title));
        for (const ControlSpec& c : t->controls)
            fixed.insert(FromCatalogText(c.text));
    }
    for (const QAction* a : frame.findChildren<QAction*>())
        fixed.insert(a->text());
    return fixed;
}

// The pieces of English a hard-coded text would carry: the literal parts
// (between conversions and line breaks) of every English catalog text the
// German catalog translates, of four characters or more, that are neither
// German catalog text nor fixed text themselves.
std::vector<QString> EnglishOnlyPieces(const CMessageCatalog& english, const CMessageCatalog& german,
                                       const std::set<QString>& fixed)
{
    QString allGerman;
    for (int s = 0; s <= CMessageCatalog::kLastEntrySection; ++s)
        for (int n = 0; n < kEntryScan; ++n)
            if (const char* t = german.GetText(s, n))
                allGerman += FromCatalogText(t) + QLatin1Char('\n');
    QString allFixed;
    for (const QString& f : fixed)
        allFixed += QString(f).remove(QLatin1Char('&')) + QLatin1Char('\n');

    const QRegularExpression split(QStringLiteral("%[-+ #0]*[0-9]*(\\.[0-9]+)?[a-zA-Z]|\\n|\\t"));
    std::set<QString> pieces;
    for (int s = 0; s <= CMessageCatalog::kLastEntrySection; ++s) {
        for (int n = 0; n < kEntryScan; ++n) {
            const char* en = english.GetText(s, n);
            const char* de = german.GetText(s, n);
            if (!en || !de || std::string(en) == de)
                continue;
            for (QString piece : FromCatalogText(en).split(split)) {
                piece = piece.trimmed();
                if (piece.size() < 4 || !piece.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3}"))))
                    continue;
                if (allGerman.contains(piece) || allFixed.contains(piece))
                    continue;
                pieces.insert(piece);
            }
        }
    }
    return {pieces.begin(), pieces.end()};
}

// piece as a whole word (or words) of text.
bool HoldsWord(const QString& text, const QString& piece)
{
    for (qsizetype at = text.indexOf(piece); at >= 0; at = text.indexOf(piece, at + 1)) {
        const bool startsWord = at == 0 || !text[at - 1].isLetter();
        const qsizetype end = at + piece.size();
        const bool endsWord = end == text.size() || !text[end].isLetter();
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

class TranslatedConsole : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::UiApp();
        ASSERT_TRUE(mEnglish.LoadFile(KESTREL_CATALOG_PATH));
        ASSERT_TRUE(mGerman.LoadFile(kGermanCatalogPath));
        // The server reads its paths and command words from the German
        // catalog too; time stands nearly still, moved on by the test.
        sim = std::make_unique<test::SimProcess>(
            tmp.Path() + "/root",
            std::vector<std::string>{"--catalog", kGermanCatalogPath, "--speed", "0.0001"});
        ASSERT_TRUE(sim->Ready()) << sim->Output();
        // The poster fails while ripping, the brochure then rips and prints,
        // the annual report rips after it.
        for (const char* job : {
                 "add-job name=Plakat owner=anna creator=Satzsystem pages=4 fail=Schrift",
                 "add-job name=Prospekt owner=tom creator=Satzsystem pages=12",
                 "add-job name=Jahresbericht owner=lisa creator=Textsystem pages=40 copies=2",
                 "add-job name=Preisliste owner=anna creator=Textsystem pages=3 queue=hold",
                 "add-job name=Briefbogen pages=1 queue=form",
                 "advance 14000",
             })
            ASSERT_EQ(test::Command(sim->Port("control"), job).rfind("ok", 0), 0u) << job;
        ASSERT_EQ(test::Command(sim->Port("control"), "jobs"), "ok 2:1:8 1:1:68 3:1:4 4:5:2 5:6:32");

        settings.catalogPath = kGermanCatalogPath;
        settings.UseServer(*sim);
        settings.RememberServer("Tq80 Schulung", "\\\\127.0.0.1\\tq80", "Tq80 Colour Server");
        app = std::make_unique<CViewerApp>(clock, AppPorts{settings, shell, prompts, printers, runner});
        shell.Attach(*app);
        ASSERT_TRUE(app->StartUp());
        runner.SetParent(shell.Frame());
        // A dialog no step expects would wait for a user: it is closed and
        // the test fails instead of hanging.
        auto* guard = new QTimer(shell.Frame());
        QObject::connect(guard, &QTimer::timeout, guard, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() == expectedDialog)
                return;
            ADD_FAILURE() << "unexpected dialog " << dialog->objectName().toStdString() << " \""
                          << dialog->windowTitle().toStdString() << "\"";
            dialog->reject();
        });
        guard->start(50);
        fixed = FixedTexts(*shell.Frame());
        pieces = EnglishOnlyPieces(mEnglish, mGerman, fixed);
        ASSERT_FALSE(pieces.empty());
        ASSERT_TRUE(RunUntil([&] { return app->ServerAnswering() && app->JobTable()->UsedCount() == 5; }))
            << "answering " << app->ServerAnswering() << ", the job list shows "
            << JobList().model()->rowCount() << " jobs, the table " << app->JobTable()->UsedCount() << "\n"
            << sim->Output();
    }
    void TearDown() override { shell.DestroyFrame(); }

    CVListCtrl& JobList() { return shell.Frame()->View()->Sheet()->JobListPage().JobList(); }
    QString German(const CatalogEntry& e) const
    {
        return FromCatalogText(mGerman.GetText(e.section, e.entry));
    }

    // Runs the console (its tick and Qt's events) until done().
    template <typename Pred> bool RunUntil(Pred done, int wallMs = 20000)
    {
        const auto tick = [&] {
            app->Tick();
            QCoreApplication::processEvents();
        };
        return test::TickUntil(clock, tick, done, wallMs);
    }
    // A few seconds of the console's time: every page has refreshed.
    void Settle()
    {
        int ticks = 0;
        (void)RunUntil([&] { return ++ticks > 200; });
    }

    // What the server's files say (the job list, the configuration with its
    // option description): texts the console shows as the server gives them.
    QString ServerTexts()
    {
        QString texts;
        const std::vector<std::string> paths = {
            mGerman.GetText(kMiscJobListPath.section, kMiscJobListPath.entry), app->ConfigurationPath()};
        for (const std::string& path : paths) {
            const test::FetchResult r = test::Fetch(sim->Port("stream"), path, 65280);
            EXPECT_TRUE(r.gotHeader && r.header.FileFollows()) << path;
            texts += FromCatalogText(r.body);
        }
        return texts;
    }

    // Every shown text that is neither fixed nor the server's own and holds
    // a piece of English.
    std::vector<std::string> EnglishIn(const std::vector<ShownText>& shown)
    {
        const QString server = ServerTexts();
        std::vector<std::string> found;
        for (const ShownText& s : shown) {
            if (fixed.count(s.text) || server.contains(s.text))
                continue;
            for (const QString& piece : pieces)
                if (HoldsWord(s.text, piece))
                    found.push_back((s.where + ": \"" + s.text + "\" holds \"" + piece + "\"").toStdString());
        }
        return found;
    }
    static bool Shows(const std::vector<ShownText>& shown, const QString& text)
    {
        for (const ShownText& s : shown)
            if (s.text.contains(text))
                return true;
        return false;
    }
    // Clicks the job list's row of the job named name.
    void ClickJob(const QString& name)
    {
        const QAbstractItemModel* m = JobList().model();
        for (int r = 0; r < m->rowCount(); ++r) {
            if (m->index(r, 0).data().toString() == name) {
                QTest::mouseClick(JobList().viewport(), Qt::LeftButton, {},
                                  JobList().visualRect(m->index(r, 0)).center());
                return;
            }
        }
        ADD_FAILURE() << "no row for " << name.toStdString();
    }
    QPushButton* JobButton(int id)
    {
        return shell.Frame()->View()->Sheet()->JobListPage().findChild<QPushButton*>(QString::number(id));
    }

    test::TempDir tmp;
    std::unique_ptr<test::SimProcess> sim;
    CMessageCatalog mEnglish;
    CMessageCatalog mGerman;
    ManualClock clock{1000};
    test::MemorySettings settings;
    test::ListedPrinters printers;
    CQtDialogRunner runner;
    QueuedPrompts prompts;
    CQtShell shell;
    std::unique_ptr<CViewerApp> app;
    std::set<QString> fixed;
    std::vector<QString> pieces;
    QString expectedDialog; // the template id of the one modal dialog a step opens
};

TEST_F(TranslatedConsole, BothPagesShowOnlyGermanAndFixedTexts)
{
    CMainFrame& frame = *shell.Frame();
    frame.SetActiveSheetPage(0);
    Settle();
    const std::vector<ShownText> status = TextsOf(frame);
    frame.SetActiveSheetPage(1);
    Settle();
    const std::vector<ShownText> jobs = TextsOf(frame);

    for (const auto& found : EnglishIn(status))
        ADD_FAILURE() << "copier status page: " << found;
    for (const auto& found : EnglishIn(jobs))
        ADD_FAILURE() << "job list page: " << found;

    // And the catalog's German is what shows.
    EXPECT_TRUE(Shows(status, QStringLiteral("Jahresbericht"))) << "the ripping job";
    EXPECT_TRUE(Shows(status, German(kMiscPaneLabels.At(0)))) << "the status bar";
    EXPECT_TRUE(Shows(status, FromCatalogText(mGerman.GetText(kSecCD_TrayNames, 12))));
    for (const CatalogEntry& heading : {kMiscColJobName, kMiscColDate, kMiscColOwner})
        EXPECT_TRUE(Shows(jobs, German(heading))) << heading.entry;
    EXPECT_TRUE(Shows(jobs, German(kJobHoldQueueName)));
    EXPECT_TRUE(Shows(jobs, German(kJobStateNames.At(4)))) << "the printing job's state";
}

TEST_F(TranslatedConsole, MessagesAndTheTitleAreGerman)
{
    // Reprint Job on the failed job asks whether to show its error; the
    // error is shown from the server's accounting record.
    shell.Frame()->SetActiveSheetPage(1);
    Settle();
    ClickJob(QStringLiteral("Plakat"));
    ASSERT_TRUE(JobButton(kIdJobReprint)->isEnabled());
    prompts.setNextAnswer(kAnswerShowError);
    JobButton(kIdJobReprint)->click();
    ASSERT_TRUE(RunUntil([&] { return prompts.shown().size() >= 2; }));
    EXPECT_EQ(prompts.shown()[0].kind, QueuedPrompts::Kind::ErrorOrReprint);
    EXPECT_EQ(FromCatalogText(prompts.shown()[0].text), German(kJobAskErrorOrReprint));
    EXPECT_EQ(prompts.shown()[1].kind, QueuedPrompts::Kind::JobError);
    EXPECT_EQ(prompts.lastJobError().name, "Plakat");
    EXPECT_EQ(prompts.lastJobError().error, "Schrift");

    // A server that stops answering is named so in the title.
    ASSERT_EQ(test::Command(sim->Port("control"), "silent").rfind("ok", 0), 0u);
    ASSERT_TRUE(RunUntil([&] { return !app->ServerAnswering(); }, 60000));
    Settle();
    const QString title = shell.Frame()->windowTitle();
    EXPECT_TRUE(title.contains(German(kMiscNotAnswering))) << title.toStdString();

    std::vector<ShownText> said{{QStringLiteral("title"), title}};
    for (const auto& shown : prompts.shown())
        said.push_back({QStringLiteral("prompt"), FromCatalogText(shown.text)});
    for (const auto& found : EnglishIn(said))
        ADD_FAILURE() << found;
}

TEST_F(TranslatedConsole, TheReprintSheetShowsOnlyGermanFixedAndServerTexts)
{
    shell.Frame()->SetActiveSheetPage(1);
    Settle();
    ClickJob(QStringLiteral("Preisliste"));
    ASSERT_TRUE(JobButton(kIdJobReprint)->isEnabled());

    // Once the sheet has its ticket (OK is offered), its texts are read and
    // the sheet is cancelled.
    expectedDialog = QString::number(kIdDetailsSheetDialog);
    std::vector<ShownText> sheet;
    bool seen = false;
    auto* poll = new QTimer(shell.Frame());
    QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto* ok = dialog->findChild<QPushButton*>(QString::number(kIdOk));
        if (!ok || !ok->isEnabled())
            return;
        poll->stop();
        poll->deleteLater();
        sheet = TextsOf(*dialog);
        seen = true;
        dialog->reject();
    });
    poll->start(20);
    JobButton(kIdJobReprint)->click();
    ASSERT_TRUE(RunUntil([&] { return seen && !QApplication::activeModalWidget(); }));

    EXPECT_TRUE(
        Shows(sheet, FromCatalogText(mGerman.GetText(kSecJobDetails, 36)).replace("%s", "Preisliste")));
    for (const auto& found : EnglishIn(sheet))
        ADD_FAILURE() << "reprint sheet: " << found;
}

} // namespace
} // namespace kestrel
