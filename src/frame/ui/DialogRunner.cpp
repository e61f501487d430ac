// The modal dialog runner (see DialogRunner.h).
#include "frame/ui/DialogRunner.h"

#include "admin/ui/AdminTemplates.h"
#include "admin/ui/PrintTemplates.h"
#include "tickets/ui/DetailsSheet.h"
#include "tickets/ui/TicketTemplates.h"
#include "views/ui/ViewTemplates.h"

namespace kestrel {

// Runs a dialog logic by the id of its template. FindDialogTemplate searches the four subsystem
// tables in order and returns the first match, so an id used twice would hide the later template.
// RunModal joins that template, the logic and a factory for custom controls in a CTemplateDialog
// and returns what its Run gives.
const DialogTemplate* FindDialogTemplate(int id)
{
    for (std::span<const DialogTemplate> templates :
         {ViewTemplates(), AdminTemplates(), TicketTemplates(), PrintTemplates()})
        for (const DialogTemplate& t : templates)
            if (t.id == id)
                return &t;
    return nullptr;
}

CustomControlFactory TemplateCustomControls(int id)
{
    if (id == kIdCalibrationWizard)
        return WizardControls();
    // The reprint sheet's pages are its template's custom control.
    if (id == kIdDetailsSheetDialog)
        return DetailsSheetFactory();
    return {};
}

void CQtDialogRunner::SetCustomFactory(int templateId, CustomControlFactory factory)
{
    // A second call for the same id replaces the earlier factory; a dialog already running keeps
    // the one it was built with.
    mFactories[templateId] = std::move(factory);
}

int CQtDialogRunner::RunModal(IDialogLogic& logic)
{
    const DialogTemplate* tmpl = FindDialogTemplate(logic.TemplateId());
    if (!tmpl)
        return kIdCancel;
    // A registered factory wins over the template's own, even if the registered one is empty.
    const auto factory = mFactories.find(tmpl->id);
    CTemplateDialog dialog(*tmpl, logic, mParent.data(),
                           factory == mFactories.end() ? TemplateCustomControls(tmpl->id) : factory->second);
    return dialog.Run();
}

} // namespace kestrel
