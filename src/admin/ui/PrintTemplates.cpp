// The templates of the download dialog and the calibration wizard, in
// dialog units.
#include "admin/ui/PrintTemplates.h"

#include "admin/ui/WizardPicture.h"
#include "base/DialogIds.h"

#include <array>

namespace kestrel {

namespace {

// The file list is wide enough for its two columns (455 and 120 pixels).
constexpr std::array kDownload = {
    ControlSpec{kIdDownloadList, ControlKind::ListControl, 7, 7, 346, 120},
    ControlSpec{kIdDownloadSelect, ControlKind::Button, 7, 133, 70, 14, "Select File(s)", kDefault},
    ControlSpec{kIdDownloadStart, ControlKind::Button, 82, 133, 70, 14, "Download File(s)"},
    ControlSpec{kIdCancel, ControlKind::Button, 283, 133, 70, 14, "Close"},
    ControlSpec{0, ControlKind::Static, 7, 156, 52, 8, "Spooling File:"},
    ControlSpec{kIdDownloadSpooling, ControlKind::Static, 62, 155, 291, 10, "", kSunken},
    ControlSpec{0, ControlKind::Static, 7, 171, 52, 8, "File Progress"},
    ControlSpec{kIdDownloadProgress, ControlKind::Progress, 62, 170, 291, 10},
};

// The wizard: the picture fills the dialog, and the pages lay their
// controls out over it (the places here are only where they start).
constexpr std::array kWizard = {
    ControlSpec{kIdWizardPicture, ControlKind::Custom, 0, 0, 400, 260},
    ControlSpec{kIdWizardPageText, ControlKind::Static, 66, 130, 159, 52, "", kCentre | kWordWrap | kHidden},
    ControlSpec{kIdWizardPaperLabel, ControlKind::Static, 66, 130, 159, 26, "", kHidden},
    ControlSpec{kIdWizardPaperList, ControlKind::ComboList, 66, 165, 159, 52, "", kHidden},
    ControlSpec{kIdWizardMediaList, ControlKind::ComboList, 66, 190, 159, 52, "", kHidden},
    ControlSpec{kIdWizardBack, ControlKind::Button, 66, 215, 35, 16, "< &Back", kHidden},
    ControlSpec{kIdWizardNext, ControlKind::Button, 110, 215, 35, 16, "&Next >", kHidden},
    ControlSpec{kIdOk, ControlKind::Button, 154, 215, 35, 16, "OK", kDefault},
    ControlSpec{kIdCancel, ControlKind::Button, 198, 215, 35, 16, "Cancel"},
};

constexpr std::array kTemplates = {
    DialogTemplate{kIdDownloadDialog, "Download Files for Printing", 360, 188, kDownload},
    DialogTemplate{kIdCalibrationWizard, "Tintwise", 400, 260, kWizard},
};

} // namespace

std::span<const DialogTemplate> PrintTemplates()
{
    return kTemplates;
}

CustomControlFactory WizardControls()
{
    return [](const ControlSpec& spec, QWidget* parent) -> QWidget* {
        if (spec.id != kIdWizardPicture)
            return nullptr;
        return new CWizardPicture(parent);
    };
}

} // namespace kestrel
