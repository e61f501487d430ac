// The modal dialog runner (see DialogRunner.h).
#include "frame/ui/DialogRunner.h"

#include "admin/ui/AdminTemplates.h"
#include "tickets/ui/DetailsSheet.h"
#include "tickets/ui/TicketTemplates.h"
#include "views/ui/ViewTemplates.h"

namespace kestrel {

const DialogTemplate* FindDialogTemplate(int id)
{
    for (std::span<const DialogTemplate> templates : {ViewTemplates(), AdminTemplates(), TicketTemplates()})
        for (const DialogTemplate& t : templates)
            if (t.id == id)
                return &t;
    return nullptr;
}

void CQtDialogRunner::SetCustomFactory(int templateId, CustomControlFactory factory)
{
    mFactories[templateId] = std::move(factory);
}

int CQtDialogRunner::RunModal(IDialogLogic& logic)
{
    const DialogTemplate* tmpl = FindDialogTemplate(logic.TemplateId());
    if (!tmpl)
        return kIdCancel;
    const auto factory = mFactories.find(tmpl->id);
    CustomControlFactory custom = factory == mFactories.end() ? CustomControlFactory{} : factory->second;
    // The reprint sheet's pages are its template's custom control.
    if (!custom && tmpl->id == kIdDetailsSheetDialog)
        custom = DetailsSheetFactory();
    CTemplateDialog dialog(*tmpl, logic, mParent.data(), custom);
    return dialog.Run();
}

} // namespace kestrel
