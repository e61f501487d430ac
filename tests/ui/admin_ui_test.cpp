// The administration dialogs as built from their templates (controls by
// id, password edits hidden and held to 32 characters, the radio groups of
// Accounting Setup each on their own, the list columns of User Rights and
// the error log), and the "&Administration" menu of the main frame: its
// items, separators and status tips, the enabling refreshed when a popup
// opens, and the choices handed to core.
#include "UiTestApp.h"
#include "admin/AccountingSetupDialog.h"
#include "admin/ErrorLog.h"
#include "admin/UserRightsDialog.h"
#include "app/ViewerApp.h"
#include "base/CatalogEntries.h"
#include "base/ui/DialogUnits.h"
#include "frame/AdminCommands.h"
#include "frame/ui/DialogRunner.h"
#include "frame/ui/MainFrame.h"
#include "frame/ui/QtShell.h"
#include "support/ConsoleDoubles.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace kestrel {
namespace {

// A logic that only names its template.
class Bare final : public IDialogLogic
{
public:
    // The id has to be one that FindDialogTemplate knows; otherwise Build records a failure and
    // returns null.
    explicit Bare(int id) : mId(id) {}
    [[nodiscard]] int TemplateId() const override { return mId; }

private:
    int mId;
};

// One expected control: Build looks it up by id and compares the widget's class with type.
struct ControlKindCase
{
    int id;
    const char* type; // the widget's class
};

// Builds one dialog per test straight from its template, without running it. Each test declares
// its logic before the dialog, so the logic is destroyed after the dialog that was built on it.
// Build returns null only for a missing template; other mismatches are recorded and the dialog is
// still returned.
class AdminTemplatesTest : public ::testing::Test
{
protected:
    void SetUp() override { test::UiApp(); }

    // Builds the template and checks its title and its controls by id.
    std::unique_ptr<CTemplateDialog> Build(IDialogLogic& logic, const char* title,
                                           const std::vector<ControlKindCase>& controls)
    {
        const DialogTemplate* tmpl = FindDialogTemplate(logic.TemplateId());
        // The ASSERT macros need a function returning void, so a missing template is recorded here
        // and null returned by hand. The tests assert on the result before they use it.
        EXPECT_NE(tmpl, nullptr) << logic.TemplateId();
        if (!tmpl)
            return nullptr;
        auto dialog = std::make_unique<CTemplateDialog>(*tmpl, logic);
        EXPECT_EQ(dialog->windowTitle().toStdString(), title);
        EXPECT_EQ(dialog->objectName(), QString::number(logic.TemplateId()));
        for (const ControlKindCase& c : controls) {
            QWidget* w = dialog->Controls().Control(c.id);
            EXPECT_NE(w, nullptr) << c.id;
            // inherits also accepts a class derived from the expected one. A missing control is
            // skipped here, so the loop goes on to report the rest.
            if (w)
                EXPECT_TRUE(w->inherits(c.type)) << c.id << " is " << w->metaObject()->className();
            // The id is also the widget's object name, so the dialog's own lookup and Qt's
            // findChild must give the same widget.
            EXPECT_EQ(dialog->findChild<QWidget*>(QString::number(c.id)), w) << "found by its id " << c.id;
        }
        return dialog;
    }
    // A password edit hides what is typed and takes at most 32 characters.
    static void ExpectPassword(CTemplateDialog& dialog, int id)
    {
        auto* edit = dialog.Controls().ControlAs<QLineEdit>(id);
        // This ASSERT ends only the helper; the calling test goes on with its next check.
        ASSERT_NE(edit, nullptr) << id;
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password) << id;
        EXPECT_EQ(edit->maxLength(), 32) << id;
        // With NoContextMenu the edit does not open its own cut, copy and paste menu.
        EXPECT_EQ(edit->contextMenuPolicy(), Qt::NoContextMenu) << id;
    }
};

// The user list is editable here, so a name can be typed as well as picked, while Change Password
// offers a fixed list. OK is the default button, so Enter presses it.
TEST_F(AdminTemplatesTest, Logon)
{
    Bare logic(kIdLogonDialog);
    auto dialog = Build(logic, "Logon",
                        {{kIdUserIdList, "QComboBox"},
                         {kIdLogonPassword, "QLineEdit"},
                         {kIdOk, "QPushButton"},
                         {kIdCancel, "QPushButton"}});
    ASSERT_TRUE(dialog);
    ExpectPassword(*dialog, kIdLogonPassword);
    EXPECT_TRUE(dialog->Controls().ControlAs<QComboBox>(kIdUserIdList)->isEditable());
    EXPECT_TRUE(dialog->Controls().ControlAs<QPushButton>(kIdOk)->isDefault());
}

// The old, new and repeated password edits all have to pass the same helper as the one in Logon.
TEST_F(AdminTemplatesTest, ChangePassword)
{
    Bare logic(kIdChangePasswordDialog);
    auto dialog = Build(logic, "Change Password",
                        {{kIdUserIdList, "QComboBox"},
                         {kIdOldPassword, "QLineEdit"},
                         {kIdNewPassword, "QLineEdit"},
                         {kIdVerifyPassword, "QLineEdit"},
                         {kIdOk, "QPushButton"},
                         {kIdCancel, "QPushButton"}});
    ASSERT_TRUE(dialog);
    for (int id : {kIdOldPassword, kIdNewPassword, kIdVerifyPassword})
        ExpectPassword(*dialog, id);
    EXPECT_FALSE(dialog->Controls().ControlAs<QComboBox>(kIdUserIdList)->isEditable());
}

TEST_F(AdminTemplatesTest, SetTimeAndDate)
{
    Bare logic(kIdSetTimeDialog);
    auto dialog =
        Build(logic, "Set Time and Date",
              {{kIdSetTimeDate, "QLineEdit"}, {kIdSetTimeTime, "QLineEdit"}, {kIdOk, "QPushButton"}});
    ASSERT_TRUE(dialog);
    // The counterpart to ExpectPassword: a date is shown as typed.
    EXPECT_EQ(dialog->Controls().ControlAs<QLineEdit>(kIdSetTimeDate)->echoMode(), QLineEdit::Normal);
}

// The rights list shows the held column 200 dialog units in, and a line's
// two cells in their columns.
TEST_F(AdminTemplatesTest, UserRights)
{
    CMessageCatalog catalog;
    // The rights texts come from this catalog, so the test stops here if the file cannot be
    // loaded.
    ASSERT_TRUE(catalog.LoadFile(KESTREL_CATALOG_PATH));
    CRightsTable working;
    // Gives the table one known entry; further down the first line of the list is expected to show
    // the held text.
    working.Set("admin", 0x3);
    CUserRightsDialog logic(working, catalog);
    auto dialog =
        Build(logic, "User Rights",
              {{kIdUserIdList, "QComboBox"}, {kIdRightsList, "QTreeWidget"}, {kIdOk, "QPushButton"}});
    ASSERT_TRUE(dialog);
    // Build only constructs the dialog, so the test calls OnInitDialog itself to have the list
    // filled.
    logic.OnInitDialog(dialog->Controls());
    auto* list = dialog->Controls().ControlAs<QTreeWidget>(kIdRightsList);
    EXPECT_EQ(list->columnCount(), 2);
    EXPECT_TRUE(list->isHeaderHidden());
    // A dialog unit depends on the font, so the expected width is worked out from the list's own
    // font. A fixed pixel count would fail wherever the font differs.
    const DialogBaseUnits units = BaseUnitsOf(list->font());
    EXPECT_EQ(list->columnWidth(0), DialogUnitsToPixels(units, 200, 0).width());
    // topLevelItem(0) is null for an empty list, and the lines below use it unchecked.
    ASSERT_GT(list->topLevelItemCount(), 0);
    EXPECT_EQ(list->topLevelItem(0)->text(1).toStdString(),
              CatalogText(catalog, kRightsHeld.section, kRightsHeld.entry));
    // ItemText gives a line as one string with a tab between the cells, the form in which AddItem
    // takes it.
    EXPECT_EQ(dialog->Controls().ItemText(kIdRightsList, 0),
              list->topLevelItem(0)->text(0).toStdString() + "\t" +
                  list->topLevelItem(0)->text(1).toStdString());
}

// Checks that the three radio groups are independent, that a file type resets the delimiters, and
// that OK carries the choices into settings.
TEST_F(AdminTemplatesTest, AccountingSetupGroupsItsRadioButtons)
{
    AccountingSettings settings;
    CAccountingSetupDialog logic(settings);
    std::vector<ControlKindCase> controls;
    // The check boxes come from the column table, so a column added there is checked here without
    // a change to the test.
    for (const AccountingColumn& column : kAccountingColumns)
        controls.push_back({column.checkBoxId, "QCheckBox"});
    // Each group has three buttons with consecutive ids, from first to first + 2.
    for (int first : {kIdAcctRecordFirst, kIdAcctFieldFirst, kIdAcctTypeFirst})
        for (int i = 0; i < 3; ++i)
            controls.push_back({first + i, "QRadioButton"});
    auto dialog = Build(logic, "Accounting Setup", controls);
    ASSERT_TRUE(dialog);
    logic.OnInitDialog(dialog->Controls());
    for (const AccountingColumn& column : kAccountingColumns) {
        auto* box = dialog->Controls().ControlAs<QCheckBox>(column.checkBoxId);
        // The dialog is never shown, so isVisible would be false for every box; isHidden tells
        // whether the box itself was hidden.
        EXPECT_EQ(box->isHidden(), column.hidden) << column.name;
        EXPECT_EQ(box->text().toStdString(), column.name);
    }
    // Qt reads a single & as a mnemonic, so the doubled one appears to the user as "CR & LF".
    EXPECT_EQ(dialog->Controls().ControlAs<QRadioButton>(kIdAcctRecordFirst)->text(),
              QStringLiteral("CR && LF"));

    // An id is the group's first id plus the value of the choice, so kRecordLf and the like have
    // to match the order of the buttons in the template.
    const auto radio = [&](int id) { return dialog->Controls().ControlAs<QRadioButton>(id); };
    // Pressing a button of one group leaves the other groups' choices alone.
    radio(kIdAcctRecordFirst + kRecordLf)->click();
    EXPECT_TRUE(radio(kIdAcctRecordFirst + kRecordLf)->isChecked());
    EXPECT_FALSE(radio(kIdAcctRecordFirst + kRecordCrLf)->isChecked());
    // These two were already chosen after OnInitDialog. With all nine buttons in one exclusive
    // group, the click on LF would have cleared them.
    EXPECT_TRUE(radio(kIdAcctFieldFirst + kFieldTab)->isChecked());
    EXPECT_TRUE(radio(kIdAcctTypeFirst + kFileTypeText)->isChecked());
    // A file type sets both delimiter groups.
    radio(kIdAcctTypeFirst + kFileTypeText)->click();
    // The text type was checked already, but a click on a checked radio button still emits
    // clicked. The delimiters therefore go from LF and tab to CR LF and comma.
    EXPECT_TRUE(radio(kIdAcctRecordFirst + kRecordCrLf)->isChecked());
    EXPECT_TRUE(radio(kIdAcctFieldFirst + kFieldComma)->isChecked());
    // settings was handed to the logic at the start; after OK it holds the two delimiters the file
    // type chose.
    dialog->Controls().ControlAs<QPushButton>(kIdOk)->click();
    EXPECT_EQ(settings.fieldDelimiter, kFieldComma);
    EXPECT_EQ(settings.recordDelimiter, kRecordCrLf);
}

// The logic here is Bare, so the test supplies the columns and a line itself, and with them checks
// how the view maps both onto the tree widget.
TEST_F(AdminTemplatesTest, ErrorLogListHasFiveColumns)
{
    Bare logic(kIdErrorLogDialog);
    auto dialog = Build(
        logic, "View and Save Error Log",
        {{kIdErrorLogList, "QTreeWidget"}, {kIdErrorLogSave, "QPushButton"}, {kIdCancel, "QPushButton"}});
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->Controls().ControlAs<QPushButton>(kIdErrorLogSave)->text(),
              QStringLiteral("&Save Errors"));
    EXPECT_EQ(dialog->Controls().ControlAs<QPushButton>(kIdCancel)->text(), QStringLiteral("Close"));
    IDialogView& view = dialog->Controls();
    // The columns have to be set before the line is added, so that each of its cells has a column
    // to go to.
    view.SetColumns(kIdErrorLogList, {ListColumn{"Name", 100, ListAlign::Left, false},
                                      ListColumn{"Error", 275, ListAlign::Centre, false},
                                      ListColumn{"Date", 80, ListAlign::Centre, false},
                                      ListColumn{"Time", 60, ListAlign::Centre, false},
                                      ListColumn{"Owner", 60, ListAlign::Left, false}});
    (void)view.AddItem(kIdErrorLogList, "Poster\tLimitcheck, in image\t1/2/30\t3:04:05 AM\tbob");
    auto* list = dialog->Controls().ControlAs<QTreeWidget>(kIdErrorLogList);
    // Cells are split at tabs only: the comma in "Limitcheck, in image" stays inside column 1, and
    // "bob" lands in column 4.
    ASSERT_EQ(list->columnCount(), 5);
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("Error"));
    // The 275 given to SetColumns arrives as pixels, whereas the rights list measures its column
    // in dialog units.
    EXPECT_EQ(list->columnWidth(1), 275);
    QTreeWidgetItem* row = list->topLevelItem(0);
    EXPECT_EQ(row->text(1), QStringLiteral("Limitcheck, in image"));
    EXPECT_EQ(row->text(4), QStringLiteral("bob"));
    // The flag is tested by itself because the alignment may also hold a vertical part.
    EXPECT_TRUE(row->textAlignment(1) & Qt::AlignHCenter);
    // Reading the line back gives the very string that was added, tabs included.
    EXPECT_EQ(view.ItemText(kIdErrorLogList, 0), "Poster\tLimitcheck, in image\t1/2/30\t3:04:05 AM\tbob");
}

// ---- The Administration menu

class AdminMenu : public ::testing::Test
{
protected:
    // Uses the real app, shell and frame, with doubles for settings, prompts, printers and
    // dialogs. No server is started, so a test sets the connection and the access level directly.
    void SetUp() override
    {
        test::UiApp();
        app = std::make_unique<CViewerApp>(clock, AppPorts{settings, shell, prompts, printers, dialogs});
        shell.Attach(*app);
        ASSERT_TRUE(app->StartUp());
        // Command and Popup use the frame without checking it, so a missing one must end the test
        // here.
        ASSERT_NE(shell.Frame(), nullptr);
    }
    // The frame is destroyed while the app it is attached to still exists, since the members go
    // only after TearDown.
    void TearDown() override { shell.DestroyFrame(); }

    // An action's object name is its command id in decimal; the result is null when the frame has
    // no such action.
    QAction* Command(int id) { return shell.Frame()->findChild<QAction*>(QString::number(id)); }
    // What the user sees of a popup: texts, "-" for a separator, ">" before a submenu.
    static std::vector<std::string> Items(QMenu* menu)
    {
        std::vector<std::string> items;
        for (QAction* a : menu->actions())
            items.push_back(a->isSeparator() ? "-" : (a->menu() ? ">" : "") + a->text().toStdString());
        return items;
    }
    // Finds a submenu by object name, for example "PrintMenu". Items would dereference the null
    // that an unknown name gives.
    QMenu* Popup(const char* name) { return shell.Frame()->findChild<QMenu*>(QString::fromLatin1(name)); }

    ManualClock clock;
    test::MemorySettings settings;
    QueuedPrompts prompts;
    test::ListedPrinters printers;
    test::ScriptedDialogs dialogs;
    CQtShell shell;
    // Declared last, so it is destroyed before the doubles and the shell passed to it.
    std::unique_ptr<CViewerApp> app;
};

// Items are compared in order and with their & marks, so a moved entry or a changed mnemonic fails
// as well.
TEST_F(AdminMenu, ItemsSeparatorsAndPrompts)
{
    QMenu* admin = shell.Frame()->AdministrationMenu();
    EXPECT_EQ(Items(admin), (std::vector<std::string>{"&Log on...", "-", "Log &off", "-", ">&Configure",
                                                      ">Ti&ntwise", ">P&rint", ">&Delete", ">&Save"}));
    EXPECT_EQ(Items(Popup("ConfigureMenu")),
              (std::vector<std::string>{"&Passwords...", "&User Rights...", "&Time and Date...",
                                        "&Accounting...", "&Beep on Error"}));
    EXPECT_EQ(Items(Popup("TintwiseMenu")),
              (std::vector<std::string>{"Print &Printer Target...", "&Calibrate Printer...", "-",
                                        "Print &Scanner Target...", "Ca&librate Scanner..."}));
    EXPECT_EQ(Items(Popup("PrintMenu")),
              (std::vector<std::string>{"&Test Page", "D&iagnostics", "&Accounting", "&Files..."}));
    EXPECT_EQ(Items(Popup("DeleteMenu")),
              (std::vector<std::string>{"&Jobs and Forms", "&Accounting and Errors"}));
    EXPECT_EQ(Items(Popup("SaveMenu")), (std::vector<std::string>{"&Accounting...", "&Errors..."}));

    // Every command in the table needs an action in the frame, even one that no menu shows, and
    // its status tip has to be the table's prompt.
    for (const AdminCommand& command : kAdminCommands) {
        QAction* action = Command(command.id);
        ASSERT_NE(action, nullptr) << command.id;
        EXPECT_EQ(action->statusTip().toStdString(), command.prompt) << command.id;
    }
    // Deleting fonts has its command and prompt but no menu item.
    EXPECT_TRUE(Command(kIdCmdDeleteFonts)->associatedObjects().isEmpty());
    // With neither a menu item nor a shortcut, the action is reached only through its id.
    EXPECT_TRUE(Command(kIdCmdDeleteFonts)->shortcut().isEmpty());
    EXPECT_EQ(Command(kIdCmdDeleteFonts)->statusTip(),
              QStringLiteral("Delete all downloaded fonts from the selected Tq80"));
}

// Goes from no connection and no logon to a connected administrator, and expects the new state
// only after a popup's signal.
TEST_F(AdminMenu, EnablingIsRefreshedWhenAPopupOpens)
{
    // The signal is emitted by hand because no menu is opened in the test.
    emit shell.Frame()->AdministrationMenu()->aboutToShow();
    for (const int id : {kIdCmdLogOn, kIdCmdBeepOnError, kIdCmdFiles, kIdCmdSaveErrors})
        EXPECT_TRUE(Command(id)->isEnabled()) << id;
    for (const int id : {kIdCmdLogOff, kIdCmdTestPage, kIdCmdUserRights, kIdCmdDeleteFonts})
        EXPECT_FALSE(Command(id)->isEnabled()) << id;

    app->Link().SetConnected(true);
    app->SetAccessLevel(kAccessAdministrator);
    // Opening the Print popup refreshes all the commands, not just its own, so the whole table is
    // checked after this one signal.
    emit Popup("PrintMenu")->aboutToShow();
    for (const AdminCommand& command : kAdminCommands)
        EXPECT_TRUE(Command(command.id)->isEnabled()) << command.id;
    // Puts the link back to unconnected before TearDown destroys the frame.
    app->Link().SetConnected(false);
}

// Follows two choices through to the core: a checkable item that is also stored, and a command
// that changes the access level.
TEST_F(AdminMenu, ChoicesGoToCore)
{
    QAction* beep = Command(kIdCmdBeepOnError);
    ASSERT_TRUE(beep->isCheckable());
    // One trigger has to reach three places: the check mark, the app's beepOnError and the stored
    // profile text. The second trigger turns the stored "1" into "0".
    beep->trigger();
    EXPECT_TRUE(beep->isChecked());
    EXPECT_EQ(app->beepOnError, 1);
    EXPECT_EQ(settings.ProfileText("Configuration", "beep"), "1");
    beep->trigger();
    EXPECT_FALSE(beep->isChecked());
    EXPECT_EQ(settings.ProfileText("Configuration", "beep"), "0");

    app->SetAccessLevel(kAccessOperator);
    // Qt ignores trigger on a disabled action, and Log off is disabled until this signal refreshes
    // it for the operator level set above.
    emit shell.Frame()->AdministrationMenu()->aboutToShow();
    Command(kIdCmdLogOff)->trigger();
    EXPECT_EQ(app->AccessLevel(), kAccessUser);
    EXPECT_FALSE(Command(kIdCmdLogOff)->isEnabled()) << "refreshed after the command";
}

} // namespace
} // namespace kestrel
