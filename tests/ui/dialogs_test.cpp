// The message, error, wait and About windows: texts cut to their fields,
// controls found by id, the results of their buttons, and the queued prompts
// double the other tests rely on.
#include "UiTestApp.h"
#include "frame/ui/DialogPrompts.h"
#include "admin/ui/ErrorDialog.h"
#include "admin/ui/JobErrorDialog.h"
#include "admin/ui/MessageDialog.h"
#include "base/Prompts.h"
#include "frame/ui/AboutDialog.h"
#include "frame/ui/DialogRunner.h"
#include "support/QueuedPrompts.h"
#include "views/AttentionDialogs.h"
#include "views/ui/WaitWindow.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

namespace kestrel {
namespace {

// Runs action on the next modal dialog once it is open.
void OnNextModal(std::function<void(QWidget*)> action)
{
    // The zero timer fires only when an event loop runs, which here is the dialog's own modal
    // loop. So this must be called before the call that opens the dialog, and whatever the action
    // captures by reference must live until that call returns.
    QTimer::singleShot(0, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        action(modal);
    });
}

TEST(MessageDialog, TextIsCutTo255AndStaysOnTop)
{
    test::UiApp();
    struct Case
    {
        std::size_t length;
        qsizetype shown;
    };
    // The cases sit on both sides of the limit: 255 characters are shown whole, 256 lose one, and
    // 600 are cut to the same 255.
    for (const Case c : {Case{0, 0}, Case{254, 254}, Case{255, 255}, Case{256, 255}, Case{600, 255}}) {
        CMessageDialog dialog(std::string(c.length, 'm'));
        // Controls have their decimal resource id as object name, which is how the tests here find
        // them.
        auto* text = dialog.findChild<QLabel*>(QStringLiteral("1115"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text().size(), c.shown) << c.length;
        EXPECT_EQ(dialog.Text(), text->text());
    }
    CMessageDialog dialog("Hello");
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("! Attention !"));
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("1"));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    // An alignment combines horizontal and vertical flags, so the horizontal one is masked out
    // before comparing.
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("1115"))->alignment() & Qt::AlignHCenter,
              Qt::AlignHCenter);
}

TEST(MessageDialog, NonAsciiCatalogTextsKeepTheirCharacters)
{
    test::UiApp();
    EXPECT_EQ(CMessageDialog("Bac \xC3\xA0 papier").Text(), QStringLiteral("Bac \u00E0 papier")); // UTF-8
    // A lone E0 byte followed by a space is not valid UTF-8, so the text has to be read as
    // Latin-1, where E0 is the same letter as the UTF-8 pair C3 A0 above.
    EXPECT_EQ(CMessageDialog("Bac \xE0 papier").Text(), QStringLiteral("Bac \u00E0 papier"));     // Latin-1
}

TEST(DialogPrompts, ButtonsGiveTheirResults)
{
    test::UiApp();
    CQtDialogRunner runner;
    CDialogPrompts prompts(runner);
    struct Case
    {
        const char* button;
        int result;
    };
    for (const Case c : {Case{"1", kAnswerOk}, Case{"2", kAnswerCancel}}) {
        QString heading;
        QString text;
        // The action runs inside ShowError below, which returns only after the click; heading and
        // text are therefore filled by the time they are checked.
        OnNextModal([&](QWidget* modal) {
            EXPECT_EQ(modal->objectName(), QStringLiteral("164"));
            EXPECT_EQ(modal->windowTitle(), QStringLiteral("! Attention !"));
            // The heading label has no id, so it is recognised by its empty object name.
            for (const QLabel* l : modal->findChildren<QLabel*>())
                if (l->objectName().isEmpty())
                    heading = l->text();
            text = modal->findChild<QLabel*>(QStringLiteral("1108"))->text();
            modal->findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
        });
        EXPECT_EQ(prompts.ShowError(std::string(300, 'e')), c.result) << c.button;
        EXPECT_EQ(heading, QStringLiteral("An Error Has Occured"));
        EXPECT_EQ(text.size(), 255);
    }

    // ShowMessage is called for no result, so this flag is the proof that a dialog opened and was
    // the message window.
    bool seen = false;
    OnNextModal([&](QWidget* modal) {
        seen = modal->objectName() == QStringLiteral("168");
        modal->findChild<QPushButton*>(QStringLiteral("1"))->click();
    });
    prompts.ShowMessage("Done");
    EXPECT_TRUE(seen);
}

TEST(JobErrorDialog, SixReadOnlyTextsBesideTheirLabels)
{
    test::UiApp();
    // Only the error text is over the limit: its 300 characters must appear as 255, while the
    // short texts stay whole.
    const JobErrorTexts texts{"report.ps", "anna", "Writer", "12/03/24", "10:15:00", std::string(300, 'e')};
    CJobErrorDialog dialog(texts);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Job Error"));
    struct Case
    {
        int id;
        const char* label;
        std::string shown;
    };
    // The ids do not follow the order of the texts: the creator is 1157, after the date at 1155
    // and the time at 1156. Each row therefore ties an id to its own label and text, and a swapped
    // pair would fail.
    const Case cases[] = {
        {1153, "Job Name:", "report.ps"}, {1154, "Job Owner:", "anna"},
        {1157, "Job Creator:", "Writer"}, {1155, "Job Date:", "12/03/24"},
        {1156, "Job Time:", "10:15:00"},  {1158, "Job Error:", std::string(255, 'e')},
    };
    for (const Case& c : cases) {
        auto* field = dialog.findChild<QLineEdit*>(QString::number(c.id));
        ASSERT_NE(field, nullptr) << c.id;
        EXPECT_TRUE(field->isReadOnly()) << c.id;
        EXPECT_EQ(field->text().toStdString(), c.shown) << c.id;
        EXPECT_EQ(dialog.Field(c.id), field->text());
        // A screen reader names each field by its label.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(field);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->text(QAccessible::Name).toStdString(), c.label) << c.id;
    }

    // Empty texts must leave the fields empty, with no placeholder in them.
    CJobErrorDialog empty(JobErrorTexts{});
    for (const Case& c : cases)
        EXPECT_TRUE(empty.Field(c.id).isEmpty()) << c.id;

    OnNextModal([](QWidget* modal) { modal->findChild<QPushButton*>(QStringLiteral("1"))->click(); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);

    CQtDialogRunner runner;
    CDialogPrompts prompts(runner);
    bool seen = false;
    OnNextModal([&](QWidget* modal) {
        // The cast checks that ShowJobError opens this very class, which also gives access to
        // Field.
        auto* shown = qobject_cast<CJobErrorDialog*>(modal);
        ASSERT_NE(shown, nullptr);
        seen = shown->Field(kIdJobErrorOwner) == QStringLiteral("anna");
        shown->accept();
    });
    prompts.ShowJobError(texts);
    EXPECT_TRUE(seen);
}

TEST(WaitWindow, CancelOnlyHidesTheWindow)
{
    test::UiApp();
    struct Case
    {
        int templateId;
        const char* text;
    };
    for (const Case c : {Case{kDlgWaitRetrieve, "Please wait while the data is being retrieved!"},
                         Case{kDlgWaitSend, "Please wait while the data is being sent!"}}) {
        auto* window = new CWaitWindow(nullptr, c.templateId);
        // A QPointer becomes null when its object is deleted, so it shows whether the window
        // survived being cancelled or closed.
        QPointer<CWaitWindow> guard(window);
        EXPECT_TRUE(window->isVisible());
        // Not being modal matters because the caller goes on working while the window is up.
        EXPECT_FALSE(window->isModal());
        EXPECT_EQ(window->windowTitle(), QStringLiteral("! Please Wait !"));
        EXPECT_EQ(window->Text(), QString::fromLatin1(c.text));
        window->findChild<QPushButton*>(QStringLiteral("2"))->click();
        EXPECT_FALSE(window->isVisible());
        // Queued events are handled first, so that anything the click posted can run before the
        // pointer is checked.
        QCoreApplication::processEvents();
        EXPECT_FALSE(guard.isNull()); // still there for its owner to delete

        window->show();
        // The event is sent straight to the window and handled before sendEvent returns, so
        // visibility can be checked at once.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &escape);
        EXPECT_FALSE(window->isVisible());
        window->show();
        // Closing must also only hide the window; with delete-on-close set, the guard below would
        // become null.
        window->close();
        EXPECT_FALSE(window->isVisible());
        QCoreApplication::processEvents();
        EXPECT_FALSE(guard.isNull());
        // The window was made without a parent, so the test is its owner and deletes it.
        delete window;
    }
}

TEST(AboutDialog, TextComesFromTheVersionRecord)
{
    test::UiApp();
    const VersionInfo info{"Product", "Notice", {1, 0, 2, 7}, "Comments"};
    EXPECT_EQ(AboutText(info), QStringLiteral("Product\nNotice\n1.0.2.7 Comments\n"));
    EXPECT_TRUE(AboutText(ProgramVersion()).startsWith(QStringLiteral("Kestrel Viewer v1.0\n")));
    EXPECT_TRUE(AboutText(ProgramVersion()).contains(QStringLiteral("\n1.0.0.0 ")));
    CAboutDialog dialog;
    auto* text = dialog.findChild<QLabel*>(QStringLiteral("1001"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), AboutText(ProgramVersion()));
    ASSERT_NE(dialog.findChild<QLabel*>(QStringLiteral("1000")), nullptr);
    EXPECT_FALSE(dialog.findChild<QLabel*>(QStringLiteral("1000"))->pixmap().isNull());
}

TEST(QueuedPrompts, AnswersFromItsQueuesAndRecordsWhatWasShown)
{
    QueuedPrompts prompts;
    // Answers and file names wait in separate queues, so the message and the errors below do not
    // use up the file name.
    prompts.setNextAnswer(kAnswerCancel);
    prompts.setNextFileName(std::string("/tmp/account.txt"));
    prompts.ShowMessage("one");
    EXPECT_EQ(prompts.ShowError("two"), kAnswerCancel);
    EXPECT_EQ(prompts.ShowError("three"), kAnswerOk); // queue empty: OK
    EXPECT_EQ(prompts.ChooseSaveFile({"Save", "*.txt", "account.txt", "txt"}),
              std::string("/tmp/account.txt"));
    EXPECT_EQ(prompts.ChooseSaveFile({"Again", "*.txt", "account.txt", "txt"}), std::nullopt); // Cancel
    // One message, two errors and two file choices make five records in call order: index 2 is the
    // error "three" and index 4 the second file choice, recorded by its title.
    ASSERT_EQ(prompts.shown().size(), 5U);
    EXPECT_EQ(prompts.shown()[2].kind, QueuedPrompts::Kind::Error);
    EXPECT_EQ(prompts.shown()[4].text, "Again");
    // Only ShowMessage texts are returned here; the errors appear in shown() alone.
    EXPECT_EQ(prompts.messages(), std::vector<std::string>{"one"});

    prompts.ShowJobError({"job", "owner", "creator", "date", "time", "Out of paper"});
    ASSERT_EQ(prompts.shown().size(), 6U);
    EXPECT_EQ(prompts.shown()[5].kind, QueuedPrompts::Kind::JobError);
    // A job error is recorded by its error text, and the other five fields are read through
    // lastJobError().
    EXPECT_EQ(prompts.shown()[5].text, "Out of paper");
    EXPECT_EQ(prompts.lastJobError().creator, "creator");
}

void PressKey(QWidget* widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
}

// The yes/no question answers No on Enter (its default button) and on
// Escape; the error choice answers Reprint Job on Escape.
TEST(AttentionDialogs, DefaultAndEscapeAnswers)
{
    test::UiApp();
    CQtDialogRunner runner;
    CDialogPrompts prompts(runner);
    struct Case
    {
        bool errorChoice;
        int key; // 0: click the button below
        const char* button;
        int expected;
    };
    // Enter and Escape both give No in the question, but they differ in the error choice: Enter
    // shows the error, Escape reprints the job.
    const Case cases[] = {
        {false, Qt::Key_Return, nullptr, kAnswerNo},
        {false, Qt::Key_Escape, nullptr, kAnswerNo},
        {false, 0, "1", kAnswerYes},
        {true, Qt::Key_Escape, nullptr, kAnswerReprintJob},
        {true, Qt::Key_Return, nullptr, kAnswerShowError},
        {true, 0, "2", kAnswerReprintJob},
    };
    for (const Case& c : cases) {
        QString text;
        QString title;
        OnNextModal([&](QWidget* modal) {
            title = modal->windowTitle();
            // The two dialogs keep their text under different ids, 1154 for the error choice and
            // 1109 for the question.
            text = modal->findChild<QLabel*>(c.errorChoice ? QStringLiteral("1154") : QStringLiteral("1109"))
                       ->text();
            // The key goes to the focused control, as a typed key would, and Qt passes it on to
            // the parents if that control ignores it. That is how Escape reaches the dialog;
            // without a focused control the dialog gets the key directly.
            if (c.key)
                PressKey(modal->focusWidget() ? modal->focusWidget() : modal, c.key);
            else
                modal->findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
        });
        const int answer =
            c.errorChoice ? prompts.AskErrorOrReprint("Job failed") : prompts.AskYesNo("Stop?");
        EXPECT_EQ(answer, c.expected) << c.errorChoice << " " << c.key;
        EXPECT_EQ(title, QStringLiteral("! Attention !"));
        EXPECT_EQ(text, c.errorChoice ? QStringLiteral("Job failed") : QStringLiteral("Stop?"));
    }
}

// The printer choice offers the first 32 printers, each cut to 31
// characters, in ascending order; a double-click copies a name into the
// field, which takes at most 32 characters, and OK returns the field.
TEST(AttentionDialogs, PrinterChoiceOffersThirtyTwoCutNames)
{
    test::UiApp();
    CQtDialogRunner runner;
    CDialogPrompts prompts(runner);
    std::vector<std::string> printers;
    // The names run downwards from Printer 140 to Printer 101, each 41 characters long (8 + 3 +
    // 30), so that the limit, the cut and the sorting all have an effect.
    for (int i = 40; i > 0; --i)
        printers.push_back("Printer " + std::to_string(100 + i) + std::string(30, 'x'));
    QStringList listed;
    OnNextModal([&](QWidget* modal) {
        EXPECT_EQ(modal->objectName(), QStringLiteral("167"));
        auto* list = modal->findChild<QTreeWidget*>(QStringLiteral("1114"));
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            listed << list->topLevelItem(i)->text(0);
        auto* name = modal->findChild<QLineEdit*>(QStringLiteral("1111"));
        EXPECT_EQ(modal->focusWidget(), name);
        EXPECT_EQ(name->maxLength(), 32);
        list->topLevelItem(0)->setSelected(true);
        // The signal is emitted directly in place of a mouse double-click, with the first row and
        // column 0.
        emit list->itemDoubleClicked(list->topLevelItem(0), 0);
        EXPECT_EQ(name->text(), listed.front());
        modal->findChild<QPushButton*>(QStringLiteral("1"))->click();
    });
    const std::optional<std::string> chosen = prompts.ChoosePrinter("Choose the printer", printers);
    ASSERT_EQ(listed.size(), 32);
    for (const QString& n : listed)
        EXPECT_EQ(n.size(), 31);
    QStringList sorted = listed;
    // The sort here ignores case and works on a copy, so the comparison fails if the dialog listed
    // the names in any other order.
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(listed, sorted);
    // The first 32 names given are 140 down to 109, so 109 leads after sorting. Sorting before
    // taking 32 would have put 101 first.
    EXPECT_TRUE(listed.front().startsWith(QStringLiteral("Printer 109"))) << listed.front().toStdString();
    ASSERT_TRUE(chosen.has_value());
    // The result is the field's text, so the caller gets the name cut to 31 characters and not the
    // 41 it passed in.
    EXPECT_EQ(*chosen, listed.front().toStdString());

    // Cancel gives no value at all, which a caller can tell apart from an empty name.
    OnNextModal([](QWidget* modal) { modal->findChild<QPushButton*>(QStringLiteral("2"))->click(); });
    EXPECT_EQ(prompts.ChoosePrinter("Choose the printer", printers), std::nullopt);
}

} // namespace
} // namespace kestrel
