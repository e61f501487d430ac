// The dialog templates of the administration dialogs: Logon (195), User
// Rights (197), Change Password (200), Set Time and Date (202), Accounting
// Setup (116) and View and Save Error Log (107).
#pragma once

#include "base/ui/TemplateDialog.h"

#include <span>

namespace kestrel {

[[nodiscard]] std::span<const DialogTemplate> AdminTemplates();

} // namespace kestrel
