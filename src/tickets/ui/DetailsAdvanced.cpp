// The "Advanced" page (see DetailsAdvanced.h).
#include "tickets/ui/DetailsAdvanced.h"

#include "base/DialogIds.h"
#include "base/ui/DialogUnits.h"
#include "tickets/ReprintOptions.h"
#include "tickets/ui/PropListBox.h"
#include "tickets/ui/TicketTemplates.h"

namespace kestrel {

namespace {

QWidget* MakePropList(const ControlSpec& spec, QWidget* parent)
{
    if (spec.id != kIdPropertyList)
        return nullptr;
    return new CPropListBox(parent);
}

} // namespace

CDetailsAdvanced::CDetailsAdvanced(QWidget* parent)
    : CTemplateForm(TicketTemplate(kIdDetailsAdvancedDialog), parent, MakePropList)
{
    mList = Controls().ControlAs<CPropListBox>(kIdPropertyList);
    // Every row is 12 dialog units of this page high.
    mList->SetRowHeight(DialogUnitsToPixels(BaseUnitsOf(font()), 0, 12).height());
}

void CDetailsAdvanced::Load(CReprintOptions& options)
{
    mList->SetItems(&options.Items());
}

void CDetailsAdvanced::OnSetActive()
{
    // The Simple page may have changed values.
    mList->Refresh();
}

void CDetailsAdvanced::OnKillActive()
{
    mList->CloseEditor();
}

} // namespace kestrel
