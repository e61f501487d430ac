// The dialog templates of printing and calibration: the Download Files for
// Printing dialog (106) and the calibration wizard (204), with the factory
// of the wizard's picture frame (a custom control).
#pragma once

#include "base/ui/TemplateDialog.h"

#include <span>

namespace kestrel {

[[nodiscard]] std::span<const DialogTemplate> PrintTemplates();
// Builds the picture frame 1236 of template 204.
[[nodiscard]] CustomControlFactory WizardControls();

} // namespace kestrel
