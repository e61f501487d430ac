// The reprint sheet's templates, in dialog units.
#include "tickets/ui/TicketTemplates.h"

#include "base/DialogIds.h"

#include <array>

namespace kestrel {

namespace {

// Both pages share one size; the sheet is the pages, the tab row above them
// and the row of buttons below.
constexpr int kPageW = 252;
constexpr int kPageH = 196;
constexpr int kTabsH = 16;
constexpr int kSheetW = kPageW + 8;
constexpr int kButtonsY = kTabsH + kPageH + 8;

constexpr std::array kAdvancedPage = {
    ControlSpec{kIdDetailsGroup, ControlKind::GroupBox, 7, 7, 238, 182, "Configuration:"},
    ControlSpec{kIdPropertyList, ControlKind::Custom, 14, 20, 224, 162, ""},
};

// The simple editors stack downward from the hidden frame 1007, each its
// height plus 4 pixels below the one before: five fit inside the group box.
constexpr std::array kSimplePage = {
    ControlSpec{kIdDetailsGroup, ControlKind::GroupBox, 7, 7, 238, 182, "Job Details:"},
    ControlSpec{kIdDetailsLineList, ControlKind::Custom, 14, 20, 224, 84, ""},
    ControlSpec{kIdSimpleEditorPlace, ControlKind::Frame, 14, 110, 224, 12, "", kHidden},
};

constexpr std::array kSheet = {
    ControlSpec{kIdSheetTabControl, ControlKind::Custom, 4, 4, kPageW, kTabsH + kPageH, ""},
    // The sheet hides Apply and Help; OK and Cancel keep the right end.
    ControlSpec{kIdSheetHelp, ControlKind::Button, kSheetW - 4 - 4 * 54, kButtonsY, 50, 14, "Help"},
    ControlSpec{kIdSheetApply, ControlKind::Button, kSheetW - 4 - 3 * 54, kButtonsY, 50, 14, "Apply"},
    ControlSpec{kIdOk, ControlKind::Button, kSheetW - 4 - 2 * 54, kButtonsY, 50, 14, "OK", kDefault},
    ControlSpec{kIdCancel, ControlKind::Button, kSheetW - 4 - 54, kButtonsY, 50, 14, "Cancel"},
};

constexpr std::array kTemplates = {
    DialogTemplate{kIdDetailsSheetDialog, "Reprint Options", kSheetW, kButtonsY + 14 + 6, kSheet},
    DialogTemplate{kIdDetailsAdvancedDialog, "Advanced", kPageW, kPageH, kAdvancedPage},
    DialogTemplate{kIdDetailsSimpleDialog, "Simple", kPageW, kPageH, kSimplePage},
};

} // namespace

std::span<const DialogTemplate> TicketTemplates()
{
    return kTemplates;
}

const DialogTemplate& TicketTemplate(int id)
{
    for (const DialogTemplate& t : kTemplates)
        if (t.id == id)
            return t;
    static const DialogTemplate kNone{};
    return kNone;
}

} // namespace kestrel
