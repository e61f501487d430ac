// The templates of the administration dialogs, in dialog units.
#include "admin/ui/AdminTemplates.h"

#include "admin/AccountingSettings.h"
#include "admin/AccountingSetupDialog.h"
#include "admin/ChangePasswordDialog.h"
#include "admin/ErrorLogDialog.h"
#include "admin/LogonDialog.h"
#include "admin/Passwords.h"
#include "admin/SetTimeDialog.h"
#include "admin/UserRightsDialog.h"
#include "base/DialogIds.h"

#include <array>

namespace kestrel {

namespace {

// A password edit takes no more characters than the configuration file
// keeps of a password.
constexpr int kPasswordLimit = static_cast<int>(kMaxPassword);

// The buttons end at 138 + 44 = 182, which leaves 8 of the 190 units that kTemplates gives this
// dialog; widening a control here means checking that size too. The captions have id 0, so only
// the fields and buttons can be told apart by id.
constexpr std::array kLogon = {
    ControlSpec{0, ControlKind::Static, 7, 9, 40, 8, "User ID:"},
    ControlSpec{kIdUserIdList, ControlKind::ComboEdit, 50, 7, 80, 12, "", kSorted},
    ControlSpec{0, ControlKind::Static, 7, 27, 40, 8, "Password:"},
    ControlSpec{kIdLogonPassword, ControlKind::Edit, 50, 25, 80, 12, "", kPassword, kPasswordLimit},
    ControlSpec{kIdOk, ControlKind::Button, 138, 7, 44, 14, "OK", kDefault},
    ControlSpec{kIdCancel, ControlKind::Button, 138, 25, 44, 14, "Cancel"},
};

// The rights list: the label, then at 200 dialog units whether the level
// holds the right (the logic gives it its two columns).
constexpr std::array kUserRights = {
    ControlSpec{0, ControlKind::Static, 7, 9, 30, 8, "User Id:"},
    ControlSpec{kIdUserIdList, ControlKind::ComboList, 40, 7, 80, 12},
    ControlSpec{kIdRightsList, ControlKind::ListControl, 7, 25, 266, 150, "", kNoHeader},
    ControlSpec{kIdOk, ControlKind::Button, 280, 7, 50, 14, "OK", kDefault},
    ControlSpec{kIdCancel, ControlKind::Button, 280, 25, 50, 14, "Cancel"},
};

// All three password edits take the same kPasswordLimit, so an old password of full length can be
// typed as well as a new one. The rows end at 57 + 12 = 69 and the buttons at 160 + 50 = 210,
// inside the 218 by 78 set in kTemplates.
constexpr std::array kChangePassword = {
    ControlSpec{0, ControlKind::Static, 7, 9, 52, 8, "User ID:"},
    ControlSpec{kIdUserIdList, ControlKind::ComboList, 62, 7, 90, 12, "", kSorted},
    ControlSpec{0, ControlKind::Static, 7, 27, 52, 8, "Old Password:"},
    ControlSpec{kIdOldPassword, ControlKind::Edit, 62, 25, 90, 12, "", kPassword, kPasswordLimit},
    ControlSpec{0, ControlKind::Static, 7, 43, 52, 8, "New Password:"},
    ControlSpec{kIdNewPassword, ControlKind::Edit, 62, 41, 90, 12, "", kPassword, kPasswordLimit},
    ControlSpec{0, ControlKind::Static, 7, 59, 52, 8, "Verify:"},
    ControlSpec{kIdVerifyPassword, ControlKind::Edit, 62, 57, 90, 12, "", kPassword, kPasswordLimit},
    ControlSpec{kIdOk, ControlKind::Button, 160, 7, 50, 14, "OK", kDefault},
    ControlSpec{kIdCancel, ControlKind::Button, 160, 25, 50, 14, "Cancel"},
};

// Neither edit has a character limit or a style, so the template itself restricts nothing that is
// typed as a date or time.
constexpr std::array kSetTime = {
    ControlSpec{0, ControlKind::Static, 7, 9, 30, 8, "Date:"},
    ControlSpec{kIdSetTimeDate, ControlKind::Edit, 40, 7, 70, 12},
    ControlSpec{0, ControlKind::Static, 7, 27, 30, 8, "Time:"},
    ControlSpec{kIdSetTimeTime, ControlKind::Edit, 40, 25, 70, 12},
    ControlSpec{kIdOk, ControlKind::Button, 118, 7, 50, 14, "OK", kDefault},
    ControlSpec{kIdCancel, ControlKind::Button, 118, 25, 50, 14, "Cancel"},
};

// Accounting Setup: the 23 column boxes (the visible ones in two columns
// of ten, in file order), then the three radio groups, each after its
// group box so that its buttons form one group.
constexpr int kBoxesPerColumn = 10;

// Entry i of the result belongs to entry i of kAccountingColumns, hidden columns included, so the
// two tables keep the same order and length.
constexpr std::array<ControlSpec, kAccountingColumnCount> AccountingBoxes()
{
    std::array<ControlSpec, kAccountingColumnCount> boxes{};
    // Counts visible boxes only, so a hidden column between two visible ones leaves no gap in the
    // layout.
    int shown = 0;
    for (std::size_t i = 0; i < kAccountingColumnCount; ++i) {
        const AccountingColumn& column = kAccountingColumns[i];
        // A hidden box keeps the starting place 15, 20, which is also that of the first visible
        // box; kHidden is what keeps them from showing on top of each other.
        ControlSpec box{column.checkBoxId,
                        ControlKind::CheckBox,
                        15,
                        20,
                        100,
                        10,
                        column.name,
                        column.hidden ? unsigned{kHidden} : unsigned{kStyleNone}};
        // Boxes fill downwards, then to the right: box 0 lands at 15, 20, box 9 at 15, 146, box 10
        // at 130, 20 and box 19 at 130, 146. A 21st visible box would start a third column at x
        // 245, past the useful width of the group box, which ends at 247.
        if (!column.hidden) {
            box.x = 15 + (shown / kBoxesPerColumn) * 115;
            box.y = 20 + (shown % kBoxesPerColumn) * 14;
            ++shown;
        }
        boxes[i] = box;
    }
    return boxes;
}

// Entry 0 must stay the group box round the column boxes, because AccountingSetup places it apart
// from the others. The buttons of a radio group have consecutive ids from its first one, and the
// doubled ampersand shows as a single one.
constexpr std::array kAccountingRest = {
    ControlSpec{0, ControlKind::GroupBox, 7, 7, 240, 162, "Included Accounting Fields"},
    ControlSpec{0, ControlKind::GroupBox, 255, 7, 120, 50, "Record Delimiter(s)"},
    ControlSpec{kIdAcctRecordFirst, ControlKind::RadioButton, 263, 18, 100, 10, "CR && LF"},
    ControlSpec{kIdAcctRecordFirst + 1, ControlKind::RadioButton, 263, 30, 100, 10, "CR Only"},
    ControlSpec{kIdAcctRecordFirst + 2, ControlKind::RadioButton, 263, 42, 100, 10, "LF Only"},
    ControlSpec{0, ControlKind::GroupBox, 255, 61, 120, 50, "Field Delimiter(s)"},
    ControlSpec{kIdAcctFieldFirst, ControlKind::RadioButton, 263, 72, 100, 10, "Tab  \"    \""},
    ControlSpec{kIdAcctFieldFirst + 1, ControlKind::RadioButton, 263, 84, 100, 10, "Comma  \",\""},
    ControlSpec{kIdAcctFieldFirst + 2, ControlKind::RadioButton, 263, 96, 100, 10, "Period  \".\""},
    ControlSpec{0, ControlKind::GroupBox, 255, 115, 120, 54, "File Type Selection"},
    ControlSpec{kIdAcctTypeFirst, ControlKind::RadioButton, 263, 126, 108, 10, "Text File Type"},
    ControlSpec{kIdAcctTypeFirst + 1, ControlKind::RadioButton, 263, 139, 108, 10, "Database File Type"},
    ControlSpec{kIdAcctTypeFirst + 2, ControlKind::RadioButton, 263, 152, 108, 10, "Spreadsheet File Type"},
    ControlSpec{kIdOk, ControlKind::Button, 267, 177, 50, 14, "OK", kDefault},
    ControlSpec{kIdCancel, ControlKind::Button, 325, 177, 50, 14, "Cancel"},
};

// The group boxes come first, so the boxes and buttons lie above them.
constexpr auto AccountingSetup()
{
    constexpr auto boxes = AccountingBoxes();
    // Room for 23 column boxes and the 15 entries of kAccountingRest, 38 in all. Since this is
    // evaluated at compile time, an index past the end would stop the build.
    std::array<ControlSpec, boxes.size() + kAccountingRest.size()> all{};
    std::size_t at = 0;
    all[at++] = kAccountingRest[0];
    for (const ControlSpec& box : boxes)
        all[at++] = box;
    // Starts at 1 because entry 0 already stands in front of the column boxes.
    for (std::size_t i = 1; i < kAccountingRest.size(); ++i)
        all[at++] = kAccountingRest[i];
    return all;
}
constexpr auto kAccountingSetup = AccountingSetup();

// There is no OK here: Close carries the cancel id and is also the default button.
constexpr std::array kErrorLog = {
    ControlSpec{kIdErrorLogList, ControlKind::ListControl, 7, 7, 370, 160},
    ControlSpec{kIdErrorLogSave, ControlKind::Button, 7, 174, 60, 14, "&Save Errors"},
    ControlSpec{kIdCancel, ControlKind::Button, 317, 174, 60, 14, "Close", kDefault},
};

// Each size has to contain the furthest control of its list. For Accounting Setup the Cancel
// button ends at 325 + 50 = 375 and 177 + 14 = 191, inside 383 by 198.
constexpr std::array kTemplates = {
    DialogTemplate{kIdLogonDialog, kLogonTitle, 190, 46, kLogon},
    DialogTemplate{kIdUserRightsDialog, kUserRightsTitle, 338, 182, kUserRights},
    DialogTemplate{kIdChangePasswordDialog, kChangePasswordTitle, 218, 78, kChangePassword},
    DialogTemplate{kIdSetTimeDialog, kSetTimeTitle, 176, 46, kSetTime},
    DialogTemplate{kIdAccountingSetupDialog, kAccountingSetupTitle, 383, 198, kAccountingSetup},
    DialogTemplate{kIdErrorLogDialog, kErrorLogTitle, 384, 195, kErrorLog},
};

} // namespace

std::span<const DialogTemplate> AdminTemplates()
{
    // The span points at a table with static lifetime, so a caller may keep it for the whole run.
    return kTemplates;
}

} // namespace kestrel
