// The templates of the attention dialogs, in dialog units.
#include "views/ui/ViewTemplates.h"

#include "base/DialogIds.h"

#include <array>

namespace kestrel {

namespace {

// Holds the layouts of five dialogs as constant tables and hands them out as one read-only span.
// Each layout is an array of control entries with an id, a kind, a place and size in dialog units,
// a text and style flags. kTemplates joins each array to its dialog id, title and size. The tables
// are compile-time constants with static storage, so nothing has to be set up before ViewTemplates
// is called.
constexpr std::string_view kAttention = "! Attention !";
// Shared by the two pages, whose controls have to fit inside: the job list ends at 6 + 387 = 393
// of 400 across, and the button row at 194 + 17 = 211 of 215 down.
constexpr int kPageWidthDu = 400;
constexpr int kPageHeightDu = 215;

// Yes and No carry the ids of OK and Cancel. kDefault is on No here, while the two tables below
// put it on the kIdOk button.
constexpr std::array kYesNo = {
    ControlSpec{kIdYesNoQuestion, ControlKind::Static, 7, 7, 171, 54, "", kCentre | kSunken | kWordWrap},
    ControlSpec{kIdOk, ControlKind::Button, 35, 70, 50, 14, "Yes"},
    ControlSpec{kIdCancel, ControlKind::Button, 100, 70, 50, 14, "No", kDefault},
};

// Id 0 is used for a label with fixed text, while the heading has an empty text and an id of its
// own. In the edit's entry kStyleNone is written out because the fields are filled by position,
// and the value after it could not be reached otherwise.
constexpr std::array kPrinterChoice = {
    ControlSpec{kIdPrinterChoiceHeading, ControlKind::Static, 7, 7, 179, 16, "", kWordWrap},
    ControlSpec{0, ControlKind::Static, 7, 26, 120, 8, "Currently Created Windows Printers"},
    ControlSpec{kIdPrinterChoiceList, ControlKind::ListControl, 7, 36, 120, 60, "", kSorted | kNoHeader},
    ControlSpec{kIdPrinterChoiceName, ControlKind::Edit, 7, 100, 120, 12, "", kStyleNone, 32},
    ControlSpec{kIdOk, ControlKind::Button, 136, 36, 50, 14, "OK", kDefault},
    ControlSpec{kIdCancel, ControlKind::Button, 136, 54, 50, 14, "Cancel"},
};

// Both buttons stand for an action: kIdCancel is Reprint Job here, so code that takes it for a
// plain dismissal would miss the user's choice.
constexpr std::array kErrorChoice = {
    ControlSpec{kIdErrorChoiceText, ControlKind::Static, 7, 7, 169, 54, "", kCentre | kSunken | kWordWrap},
    ControlSpec{kIdOk, ControlKind::Button, 30, 70, 55, 14, "Show Error", kDefault},
    ControlSpec{kIdCancel, ControlKind::Button, 98, 70, 55, 14, "Reprint Job"},
};

// The copier status page: group boxes first, so the texts lie above them.
constexpr std::array kStatusPage = {
    ControlSpec{0, ControlKind::GroupBox, 13, 1, 210, 60, "Currently Printing Job"},
    ControlSpec{0, ControlKind::GroupBox, 13, 62, 210, 60, "Currently Ripping Job"},
    ControlSpec{0, ControlKind::GroupBox, 13, 127, 210, 63, "Job storage"},
    ControlSpec{0, ControlKind::GroupBox, 228, 1, 165, 189, ""},
    ControlSpec{kIdStatusPause, ControlKind::Button, 6, 194, 45, 17, "Pause", kDefault},
    ControlSpec{kIdStatusResume, ControlKind::Button, 54, 194, 45, 17, "Resume"},
    ControlSpec{kIdStatusPrintingText, ControlKind::Static, 18, 14, 200, 42, "", kWordWrap},
    ControlSpec{kIdStatusRippingName, ControlKind::Static, 18, 77, 200, 18, "", kWordWrap},
    ControlSpec{0, ControlKind::Static, 17, 96, 76, 8, "% Ripping Completed"},
    ControlSpec{kIdStatusRippingPage, ControlKind::Static, 88, 96, 37, 8, "", kCentre},
    ControlSpec{kIdStatusRippingText, ControlKind::Static, 128, 96, 89, 8, "", kRight},
    ControlSpec{kIdStatusRippingBar, ControlKind::Progress, 18, 107, 200, 10},
    ControlSpec{kIdStatusStorageLine, ControlKind::Static, 19, 141, 197, 12, ""},
    ControlSpec{0, ControlKind::Static, 18, 156, 70, 8, "% Storage used"},
    ControlSpec{kIdStatusStorageText, ControlKind::Static, 108, 156, 109, 8, "", kRight},
    ControlSpec{kIdStatusStorageBar, ControlKind::Progress, 18, 168, 200, 10},
    ControlSpec{0, ControlKind::Static, 249, 34, 70, 8, "% Storage used", kHidden},
    ControlSpec{kIdStatusSecondStorageText, ControlKind::Static, 249, 57, 110, 8, "xxxxx", kRight | kHidden},
    ControlSpec{kIdStatusSecondStorageBar, ControlKind::Progress, 249, 45, 71, 10, "", kHidden},
    ControlSpec{kIdStatusStateLine, ControlKind::Static, 231, 8, 158, 31, "", kCentre | kWordWrap},
    ControlSpec{kIdStatusPictureFrame, ControlKind::Frame, 232, 39, 158, 85, "", kSunken | kHidden},
    ControlSpec{kIdStatusModelText, ControlKind::Static, 231, 124, 158, 62, "", kCentre | kWordWrap},
};

// The job list page. The list is the owner-drawn report list, which the
// page widget builds (a custom control).
constexpr std::array kJobListPage = {
    ControlSpec{kIdJobList, ControlKind::Custom, 6, 7, 387, 184},
    ControlSpec{kIdJobPause, ControlKind::Button, 6, 194, 45, 17, "Pause"},
    ControlSpec{kIdJobResume, ControlKind::Button, 54, 194, 45, 17, "Resume"},
    ControlSpec{kIdJobReprint, ControlKind::Button, 202, 194, 45, 17, "Reprint Job", kDefault},
    ControlSpec{kIdJobMove, ControlKind::Button, 251, 194, 45, 17, "Move"},
    ControlSpec{kIdJobStop, ControlKind::Button, 299, 194, 45, 17, "Stop Job"},
    ControlSpec{kIdJobDelete, ControlKind::Button, 348, 194, 45, 17, "Delete Job"},
};

// An array above is reached only through its entry here, so a new dialog needs both. The size in
// the entry must leave room for the controls: in kErrorChoice the right button ends at 98 + 55 =
// 153 of 183 and at 70 + 14 = 84 of 92.
constexpr std::array kTemplates = {
    DialogTemplate{kIdStatusPageDialog, "Copier Status", kPageWidthDu, kPageHeightDu, kStatusPage},
    DialogTemplate{kIdJobListPageDialog, "Job Details", kPageWidthDu, kPageHeightDu, kJobListPage},
    DialogTemplate{kIdYesNoDialog, kAttention, 185, 92, kYesNo},
    DialogTemplate{kIdPrinterChoiceDialog, kAttention, 193, 120, kPrinterChoice},
    DialogTemplate{kIdErrorChoiceDialog, kAttention, 183, 92, kErrorChoice},
};

} // namespace

// The span refers to kTemplates itself and copies nothing, so it stays valid as long as the
// program runs.
std::span<const DialogTemplate> ViewTemplates()
{
    return kTemplates;
}

} // namespace kestrel
