// The administration dialogs' logic on the fake view: Logon (the level
// chosen, the password compared, the wrong-password message), User Rights
// (the lines of the chosen level, the double-click), Change Password (each
// check and its message, the Operator's list, a password the file cannot
// hold), Set Time and Date and Accounting Setup.
#include "admin/AccountingSetupDialog.h"
#include "admin/ChangePasswordDialog.h"
#include "admin/LogonDialog.h"
#include "admin/Passwords.h"
#include "admin/Rights.h"
#include "admin/SetTimeDialog.h"
#include "admin/UserRightsDialog.h"
#include "base/CatalogEntries.h"
#include "base/MessageCatalog.h"
#include "support/FakeDialogView.h"
#include "support/QueuedPrompts.h"
#include "zone_scope.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

// Drives the administration dialogs through a fake view: a test types, selects and clicks by
// control id, then reads back the view's texts, the dialog's result and the messages collected by
// the prompts. The base fixture loads the catalog and its Text gives the expected wording, so
// derived fixtures run the base SetUp before they add passwords or rights. The dialogs work
// directly on the tables and settings handed to them, which is why the tests look there for the
// outcome. The Accounting Setup tests need neither catalog nor prompts and do without the fixture.
class AdminDialogs : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test compares against texts
    // of a catalog that did not load.
    void SetUp() override { ASSERT_TRUE(catalog.LoadFile(KESTREL_CATALOG_PATH)); }
    // Expected texts are looked up by section and entry, so rewording the catalog does not break
    // the tests.
    std::string Text(const CatalogEntry& e) const { return CatalogText(catalog, e.section, e.entry); }

    // Catalog and prompts sit in the base class and so outlive the dialogs that derived fixtures
    // hold as members.
    CMessageCatalog catalog;
    QueuedPrompts prompts;
};

// ---- Logon

class Logon : public AdminDialogs
{
protected:
    void SetUp() override
    {
        AdminDialogs::SetUp();
        ASSERT_TRUE(StorePassword(passwords, kAccessAdministrator, "Adm1n"));
        ASSERT_TRUE(StorePassword(passwords, kAccessOperator, "op"));
        // Set before Open fills the list, so the rows come out by name: row 0 is Administrator and
        // row 1 is Operator, as the tests below count on.
        view.SetSorted(kIdUserIdList);
    }
    // Declared ahead of the dialog, which takes it at construction. SetUp stores the passwords
    // only afterwards, so the dialog must see the table itself and not a copy.
    CPasswordTable passwords;
    CLogonDialog dialog{passwords, prompts, "The password is not correct."};
    FakeDialogView view{&dialog};
};

TEST_F(Logon, OpensOnAdministratorWithTheFocusInThePassword)
{
    view.Open();
    ASSERT_EQ(view.ItemCount(kIdUserIdList), 2);
    EXPECT_EQ(view.ItemText(kIdUserIdList, 0), "Administrator");
    EXPECT_EQ(view.ItemText(kIdUserIdList, 1), "Operator");
    EXPECT_EQ(view.CurrentIndex(kIdUserIdList), 0);
    EXPECT_EQ(view.FocusedControl(), kIdLogonPassword);

    // The optional last argument picks the level selected on opening; without it the dialog starts
    // on the Administrator.
    CLogonDialog operatorFirst(passwords, prompts, "", kAccessOperator);
    FakeDialogView other(&operatorFirst);
    other.SetSorted(kIdUserIdList);
    other.Open();
    EXPECT_EQ(other.Text(kIdUserIdList), "Operator");
}

TEST_F(Logon, TheRightPasswordClosesWithTheChosenLevel)
{
    struct Case
    {
        // Row in the sorted list, not a level.
        int item;
        std::string password;
        std::int32_t level;
    };
    for (const Case& c : {Case{0, "Adm1n", kAccessAdministrator}, Case{1, "op", kAccessOperator}}) {
        // A right password ends the dialog, so each case needs a fresh dialog and view.
        CLogonDialog logon(passwords, prompts, "");
        FakeDialogView v(&logon);
        v.SetSorted(kIdUserIdList);
        v.Open();
        v.Select(kIdUserIdList, c.item);
        v.Type(kIdLogonPassword, c.password);
        v.Click(kIdOk);
        EXPECT_EQ(v.Result(), kIdOk) << c.password;
        EXPECT_EQ(logon.Level(), c.level);
    }
    // A successful logon closes without any message.
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(Logon, AWrongPasswordIsToldAndEmptiedAndTheDialogStays)
{
    view.Open();
    // With the Administrator selected, the four texts fail by letter case, by a trailing blank, by
    // being empty and by being the Operator's password. The comparison is exact and looks only at
    // the chosen level.
    for (const std::string wrong : {"adm1n", "Adm1n ", "", "op"}) {
        view.Type(kIdLogonPassword, wrong);
        view.Click(kIdOk);
        EXPECT_FALSE(view.Ended()) << wrong;
        EXPECT_EQ(view.Text(kIdLogonPassword), "") << wrong;
    }
    // One message for each refused OK.
    ASSERT_EQ(prompts.shown().size(), 4U);
    const QueuedPrompts::Shown& shown = prompts.shown().back();
    EXPECT_EQ(shown.kind, QueuedPrompts::Kind::MessageBox);
    EXPECT_EQ(shown.caption, "Logon");
    EXPECT_EQ(shown.text, "The password is not correct.");
    EXPECT_EQ(shown.buttons, MessageButtons::OkCancel);
    EXPECT_EQ(shown.icon, MessageIcon::Stop);
    // No limit on attempts.
    view.Type(kIdLogonPassword, "Adm1n");
    view.Click(kIdOk);
    EXPECT_EQ(view.Result(), kIdOk);
}

// Typing into the list leaves no item selected; a level without a stored
// password cannot log on. Both keep the dialog open without a word.
TEST_F(Logon, NoLevelOrNoStoredPasswordDoesNothing)
{
    view.Open();
    view.Type(kIdUserIdList, "Administrator");
    view.Type(kIdLogonPassword, "Adm1n");
    view.Click(kIdOk);
    EXPECT_FALSE(view.Ended());
    // A refused OK grants nothing: the level still reads as the plain user.
    EXPECT_EQ(dialog.Level(), kAccessUser);

    CPasswordTable onlyAdmin;
    ASSERT_TRUE(StorePassword(onlyAdmin, kAccessAdministrator, "x"));
    CLogonDialog logon(onlyAdmin, prompts, "");
    FakeDialogView v(&logon);
    v.SetSorted(kIdUserIdList);
    v.Open();
    // Row 1 is the Operator, who has no entry in this table. The empty text typed next must not
    // match, since a missing password is not the same as an empty one.
    v.Select(kIdUserIdList, 1);
    v.Type(kIdLogonPassword, "");
    v.Click(kIdOk);
    EXPECT_FALSE(v.Ended());
    EXPECT_TRUE(prompts.shown().empty());
}

// Counterpart of the missing entry above: an empty password that is stored does count, and the
// untouched field matches it.
TEST_F(Logon, AnEmptyStoredPasswordTakesAnEmptyField)
{
    ASSERT_TRUE(StorePassword(passwords, kAccessOperator, ""));
    view.Open();
    view.Select(kIdUserIdList, 1);
    view.Click(kIdOk);
    EXPECT_EQ(view.Result(), kIdOk);
    EXPECT_EQ(dialog.Level(), kAccessOperator);
}

// ---- User Rights

class UserRights : public AdminDialogs
{
protected:
    void SetUp() override
    {
        AdminDialogs::SetUp();
        rights = CatalogRights(catalog);
        // The tests use rows 0, 1 and 2 and the last row as four different cases, so at least four
        // rights are needed.
        ASSERT_GT(rights.size(), 3U);
        // The server's file names all but the last catalog right.
        for (std::size_t i = 0; i + 1 < rights.size(); ++i)
            working.Set(rights[i].name, 0x1);
        // Masks add up the level bits 0x1 Administrator, 0x2 Operator and 0x4 User. Row 2 keeps
        // the plain 0x1, so neither Operator nor User holds it.
        working.Set(rights[0].name, 0x3); // Operator only
        working.Set(rights[1].name, 0x7); // Operator and User
    }
    // Builds the expected row: the label, a tab that leads to the second column, and the catalog's
    // text for held or not held.
    [[nodiscard]] std::string Line(std::size_t i, bool held) const
    {
        return rights[i].label + "\t" + Text(held ? kRightsHeld : kRightsNotHeld);
    }

    // In catalog order, so an index here is also the row number in the dialog's list.
    std::vector<CatalogRight> rights;
    // The table the dialog edits in place; the tests read the changed masks from it.
    CRightsTable working;
};

TEST_F(UserRights, OpensOnOperatorWithOneLinePerCatalogRight)
{
    CUserRightsDialog dialog(working, catalog);
    FakeDialogView view(&dialog);
    view.Open();
    EXPECT_EQ(view.Text(kIdUserIdList), "Operator");
    // The row count follows the catalog and not the table, so the right that the table lacks has a
    // row too.
    ASSERT_EQ(view.ItemCount(kIdRightsList), static_cast<int>(rights.size()));
    EXPECT_EQ(view.ItemText(kIdRightsList, 0), Line(0, true));
    EXPECT_EQ(view.ItemText(kIdRightsList, 1), Line(1, true));
    // Mask 0x1 has no Operator bit: 0x1 & 0x2 is 0.
    EXPECT_EQ(view.ItemText(kIdRightsList, 2), Line(2, false));
    // A right the server's file lacks shows its label alone.
    EXPECT_EQ(view.ItemText(kIdRightsList, static_cast<int>(rights.size()) - 1), rights.back().label);
    // The held column starts 200 dialog units in.
    const auto& columns = view.At(kIdRightsList).columns;
    ASSERT_EQ(columns.size(), 2U);
    EXPECT_EQ(columns[0].width, 200);
    EXPECT_TRUE(columns[0].inDialogUnits);
}

TEST_F(UserRights, SwitchingTheLevelRedrawsEveryLineForItsColumn)
{
    CUserRightsDialog dialog(working, catalog);
    FakeDialogView view(&dialog);
    view.Open();
    // A row other than the first is selected before the switch, so a selection that falls back to
    // row 0 would show.
    view.Select(kIdRightsList, 2);
    // For the User the bit is 0x4: row 0 with 0x3 turns to not held, while row 1 with 0x7 stays
    // held.
    view.Select(kIdUserIdList, 1); // User
    EXPECT_EQ(view.ItemText(kIdRightsList, 0), Line(0, false));
    EXPECT_EQ(view.ItemText(kIdRightsList, 1), Line(1, true));
    EXPECT_EQ(view.At(kIdRightsList).redrawOffs, 0) << "redrawing is resumed";
    EXPECT_EQ(view.CurrentIndex(kIdRightsList), 2) << "the selected line stays selected";
}

TEST_F(UserRights, DoubleClickTurnsTheChosenLevelsBitOver)
{
    CUserRightsDialog dialog(working, catalog);
    FakeDialogView view(&dialog);
    view.Open();
    view.Select(kIdUserIdList, 1); // User
    // Flips the User's bit alone: 0x3 ^ 0x4 gives 0x7, and the second double-click gives 0x3
    // again. The Administrator and Operator bits stay.
    view.DoubleClick(kIdRightsList, 0);
    EXPECT_EQ(working.Find(rights[0].name), 0x7U);
    EXPECT_EQ(view.ItemText(kIdRightsList, 0), Line(0, true));
    EXPECT_EQ(view.CurrentIndex(kIdRightsList), 0);
    view.DoubleClick(kIdRightsList, 0);
    EXPECT_EQ(working.Find(rights[0].name), 0x3U) << "twice restores the mask";

    // A right the table lacks does not react.
    const int last = static_cast<int>(rights.size()) - 1;
    view.DoubleClick(kIdRightsList, last);
    // The double-click must not create an entry either, as it would then be written out with the
    // other rights.
    EXPECT_FALSE(working.Find(rights.back().name).has_value());
    EXPECT_EQ(view.ItemText(kIdRightsList, last), rights.back().label);
    view.Click(kIdOk);
    EXPECT_EQ(view.Result(), kIdOk);
}

// ---- Change Password

class ChangePassword : public AdminDialogs
{
protected:
    void SetUp() override
    {
        AdminDialogs::SetUp();
        // The two levels get different passwords, so a check against the wrong level's entry would
        // fail a test.
        ASSERT_TRUE(StorePassword(passwords, kAccessAdministrator, "admin-pw"));
        ASSERT_TRUE(StorePassword(passwords, kAccessOperator, "op-pw"));
    }
    // Opens the dialog at a level, picks the list item named name and
    // presses OK with the three texts.
    struct Run
    {
        // Whether OK closed the dialog.
        bool ended;
        // The dialog's own report that a password was replaced.
        bool changed;
        // Texts of the message boxes in the order shown.
        std::vector<std::string> told;
    };
    // Plays one whole use of the dialog. The prompts are cleared first, so the result holds this
    // run's messages only, while the password table carries over from one call to the next within
    // a test.
    Run Try(std::int32_t level, const std::string& name, const std::string& oldText,
            const std::string& newText, const std::string& verify)
    {
        prompts.clear();
        CChangePasswordDialog dialog(passwords, level, catalog, prompts);
        FakeDialogView view(&dialog);
        view.SetSorted(kIdUserIdList);
        view.Open();
        // The row is found by name because it depends on the level: the Operator's name is row 1
        // for the Administrator but row 0 for the Operator. A name that is not listed leaves the
        // opening selection.
        for (int i = 0; i < view.ItemCount(kIdUserIdList); ++i)
            if (view.ItemText(kIdUserIdList, i) == name)
                view.Select(kIdUserIdList, i);
        view.Type(kIdOldPassword, oldText);
        view.Type(kIdNewPassword, newText);
        view.Type(kIdVerifyPassword, verify);
        view.Click(kIdOk);
        // Holds for refused and accepted changes alike, so no password text stays behind in the
        // view.
        for (int id : {kIdOldPassword, kIdNewPassword, kIdVerifyPassword})
            EXPECT_EQ(view.Text(id), "") << "every OK empties the edits";
        Run run{view.Ended(), dialog.Changed(), {}};
        for (const auto& shown : prompts.shown()) {
            EXPECT_EQ(shown.kind, QueuedPrompts::Kind::MessageBox);
            EXPECT_EQ(shown.caption, Text(kMiscTitle));
            run.told.push_back(shown.text);
        }
        return run;
    }
    // Returns "(none)" for a missing entry, which keeps it apart from a stored empty password.
    [[nodiscard]] std::string Stored(std::int32_t level) const
    {
        return std::string(LookupPassword(passwords, level).value_or("(none)"));
    }

    CPasswordTable passwords;
};

TEST_F(ChangePassword, OnlyTheAdministratorSeesBothNames)
{
    for (const std::int32_t level : {kAccessAdministrator, kAccessOperator, kAccessUser}) {
        CChangePasswordDialog dialog(passwords, level, catalog, prompts);
        FakeDialogView view(&dialog);
        view.SetSorted(kIdUserIdList);
        view.Open();
        std::vector<std::string> items;
        for (int i = 0; i < view.ItemCount(kIdUserIdList); ++i)
            items.push_back(view.ItemText(kIdUserIdList, i));
        // Levels other than the Administrator, the plain user included, are offered the Operator's
        // name alone.
        const std::vector<std::string> expected =
            level == kAccessAdministrator
                ? std::vector<std::string>{Text(kRightsAdministratorName), Text(kRightsOperatorName)}
                : std::vector<std::string>{Text(kRightsOperatorName)};
        EXPECT_EQ(items, expected) << level;
        EXPECT_EQ(view.CurrentIndex(kIdUserIdList), 0);
    }
}

TEST_F(ChangePassword, EachCheckHasItsMessage)
{
    const std::string op = Text(kRightsOperatorName);
    struct Case
    {
        std::string oldText, newText, verify;
        CatalogEntry message;
    };
    // Each case trips one check and passes the others: a wrong old password, "n" verified as "m",
    // a new password equal to the old one, and "a[b", whose bracket PasswordStorable refuses.
    for (const Case& c :
         {Case{"wrong", "n", "n", kErrOldPasswordWrong}, Case{"op-pw", "n", "m", kErrVerifyMismatch},
          Case{"op-pw", "op-pw", "op-pw", kErrPasswordUnchanged},
          Case{"op-pw", "a[b", "a[b", kErrPasswordNotStorable}}) {
        const Run run = Try(kAccessOperator, op, c.oldText, c.newText, c.verify);
        EXPECT_FALSE(run.ended) << c.newText;
        EXPECT_FALSE(run.changed);
        EXPECT_EQ(run.told, std::vector<std::string>{Text(c.message)}) << c.newText;
        // A refused change leaves the table alone, so the next case again starts from "op-pw".
        EXPECT_EQ(Stored(kAccessOperator), "op-pw");
    }
}

TEST_F(ChangePassword, AChangeIsStoredAtOnceAndCloses)
{
    const Run run = Try(kAccessAdministrator, Text(kRightsAdministratorName), "admin-pw", "new", "new");
    EXPECT_TRUE(run.ended);
    EXPECT_TRUE(run.changed);
    // Success is told as well, with exactly one message.
    EXPECT_EQ(run.told, std::vector<std::string>{Text(kErrPasswordChanged)});
    EXPECT_EQ(Stored(kAccessAdministrator), "new");
    // Changing one level's password leaves the other level's entry untouched.
    EXPECT_EQ(Stored(kAccessOperator), "op-pw");

    // An empty new password is a password.
    const Run empty = Try(kAccessOperator, Text(kRightsOperatorName), "op-pw", "", "");
    EXPECT_TRUE(empty.changed);
    EXPECT_EQ(Stored(kAccessOperator), "");
}

TEST_F(ChangePassword, ALevelWithoutAStoredPasswordOnlyEmptiesTheEdits)
{
    // The fixture's table holds both levels, so this case needs an empty one of its own.
    CPasswordTable none;
    CChangePasswordDialog dialog(none, kAccessOperator, catalog, prompts);
    FakeDialogView view(&dialog);
    view.Open();
    view.Type(kIdOldPassword, "x");
    view.Click(kIdOk);
    // With no stored password to compare against, OK neither closes the dialog nor tells anything.
    EXPECT_FALSE(view.Ended());
    EXPECT_EQ(view.Text(kIdOldPassword), "");
    EXPECT_TRUE(prompts.shown().empty());
}

// ---- Set Time and Date

TEST_F(AdminDialogs, SetTimeOpensOnNowAndTellsWhichTextCannotBeRead)
{
    // Pins the zone to UTC. The opening texts and the final number of seconds depend on it;
    // elsewhere the same instant reads as another hour or even another day.
    test::ZoneScope zone("UTC0");
    const ConsoleDateTimeFormats formats = BuildDateTimeFormats(EnglishUsLocale());
    const std::time_t now = 1700000000; // 14 November 2023, 22:13:20 UTC
    CSetTimeDialog dialog(formats, now, catalog, prompts);
    FakeDialogView view(&dialog);
    view.Open();
    EXPECT_EQ(view.Text(kIdSetTimeDate), "11/14/23");
    EXPECT_EQ(view.Text(kIdSetTimeTime), "10:13:20 PM");

    // Day first with dots does not fit the month/day/year format of the English locale.
    view.Type(kIdSetTimeDate, "14.11.23");
    view.Click(kIdOk);
    // A valid date, as 2000 was a leap year, so the next OK can only stumble over the time.
    view.Type(kIdSetTimeDate, "2/29/00");
    view.Type(kIdSetTimeTime, "25 o'clock");
    view.Click(kIdOk);
    EXPECT_FALSE(view.Ended());
    // One message for each OK: first the date, then the time.
    ASSERT_EQ(prompts.shown().size(), 2U);
    EXPECT_EQ(prompts.shown()[0].text, Text(kErrDateUnreadable));
    EXPECT_EQ(prompts.shown()[1].text, Text(kErrTimeUnreadable));
    EXPECT_EQ(prompts.shown()[1].caption, Text(kMiscTitle));

    // Only the time is typed again. The date from the refused attempt is still in its field and
    // goes into the result.
    view.Type(kIdSetTimeTime, "12:30:00 AM");
    view.Click(kIdOk);
    EXPECT_EQ(view.Result(), kIdOk);
    // Midnight of that day is 951782400; 12:30 AM adds 1800 seconds.
    EXPECT_EQ(dialog.Value(), 951784200); // 29 February 2000, 00:30:00 UTC
}

// ---- Accounting Setup

TEST(AccountingSetup, OpensOnTheSettingsAndStoresThemOnOk)
{
    AccountingSettings settings;
    // The one column switched off, so the loop below meets both ticked and unticked boxes.
    settings.include[kAccountingColumns.size() - 1] = 0; // Error-String off
    settings.recordDelimiter = kRecordLf;
    CAccountingSetupDialog dialog(settings);
    FakeDialogView view(&dialog);
    view.Open();
    for (std::size_t i = 0; i < kAccountingColumnCount; ++i) {
        const AccountingColumn& column = kAccountingColumns[i];
        // Hidden columns still have a box that carries their setting; they are merely not shown.
        EXPECT_EQ(view.IsChecked(column.checkBoxId), settings.include[i] != 0) << column.name;
        EXPECT_EQ(view.IsVisible(column.checkBoxId), !column.hidden) << column.name;
    }
    // Within a group the button's id is the group's first id plus the setting's value.
    EXPECT_TRUE(view.IsChecked(kIdAcctRecordFirst + kRecordLf));
    EXPECT_FALSE(view.IsChecked(kIdAcctRecordFirst));
    // Field delimiter and file type were not set above, so tab and text are the defaults.
    EXPECT_TRUE(view.IsChecked(kIdAcctFieldFirst + kFieldTab));
    EXPECT_TRUE(view.IsChecked(kIdAcctTypeFirst + kFileTypeText));

    // The spreadsheet type with a comma, Job-Title off, JobID ticked by
    // hand (its box is hidden: it stays out).
    view.Click(kIdAcctTypeFirst + kFileTypeSpreadsheet);
    // Has to follow the click on the type, which sets both delimiters itself and would replace the
    // comma with a tab.
    view.Click(kIdAcctFieldFirst + kFieldComma);
    view.SetChecked(1016, false);
    view.SetChecked(1094, true);
    view.Click(kIdOk);
    EXPECT_EQ(view.Result(), kIdOk);
    EXPECT_EQ(settings.fileType, kFileTypeSpreadsheet);
    // No record button was clicked: the file type changed LF to CR LF.
    EXPECT_EQ(settings.recordDelimiter, kRecordCrLf);
    EXPECT_EQ(settings.fieldDelimiter, kFieldComma);
    // Error-String is missing since it was off from the start and Job-Title since it was unticked.
    // JobID adds nothing to the default mask although its box was ticked.
    EXPECT_EQ(settings.FieldMask(), kDefaultAccountingMask & ~(kAcctJobTitle | kAcctErrorString));
}

TEST(AccountingSetup, AFileTypeSetsBothDelimitersAndKeepsTheMarks)
{
    struct Case
    {
        std::int32_t type;
        // The field delimiter that a click on this type must select.
        std::int32_t field;
    };
    // Text is already the chosen type on opening, so its case shows that the click itself sets the
    // delimiters, even without a change of type.
    for (const Case& c : {Case{kFileTypeText, kFieldComma}, Case{kFileTypeDatabase, kFieldTab},
                          Case{kFileTypeSpreadsheet, kFieldTab}}) {
        AccountingSettings settings;
        // CR and period are not the outcome of any case, so a delimiter left unchanged would be
        // noticed.
        settings.recordDelimiter = kRecordCr;
        settings.fieldDelimiter = kFieldPeriod;
        CAccountingSetupDialog dialog(settings);
        FakeDialogView view(&dialog);
        view.Open();
        view.SetChecked(1095, false); // Spool-Date unticked
        view.Click(kIdAcctTypeFirst + c.type);
        // Looks at three buttons in each group, so a second tick left among them fails as well as
        // a missing one.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(view.IsChecked(kIdAcctRecordFirst + i), i == kRecordCrLf) << c.type;
            EXPECT_EQ(view.IsChecked(kIdAcctFieldFirst + i), i == c.field) << c.type;
            EXPECT_EQ(view.IsChecked(kIdAcctTypeFirst + i), i == c.type) << c.type;
        }
        // Choosing a type changes the delimiters but not the column boxes.
        EXPECT_FALSE(view.IsChecked(1095));
        // Cancel leaves the settings as they were.
        view.Click(kIdCancel);
        // The clicks so far changed the view alone; settings are written on OK.
        EXPECT_EQ(settings.fieldDelimiter, kFieldPeriod);
        EXPECT_EQ(settings.fileType, kFileTypeText);
    }
}

} // namespace
} // namespace kestrel
