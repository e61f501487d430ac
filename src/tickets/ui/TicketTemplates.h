// The dialog templates of the reprint sheet: the sheet itself (its tab
// control, a custom control holding both pages, and its buttons), the
// "Advanced" page 205 and the "Simple" page 206.
#pragma once

#include "base/ui/TemplateDialog.h"

#include <span>

namespace kestrel {

[[nodiscard]] std::span<const DialogTemplate> TicketTemplates();
// The template of id among them (the pages build themselves from it).
[[nodiscard]] const DialogTemplate& TicketTemplate(int id);

} // namespace kestrel
