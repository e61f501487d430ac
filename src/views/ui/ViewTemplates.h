// The dialog templates of the status and job views: the attention dialogs
// 166, 167 and 177.
#pragma once

#include "base/ui/TemplateDialog.h"

#include <span>

namespace kestrel {

[[nodiscard]] std::span<const DialogTemplate> ViewTemplates();

} // namespace kestrel
