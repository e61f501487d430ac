// The modal dialog runner (see DialogRunner.h).
#include "frame/ui/DialogRunner.h"

#include "admin/ui/AdminTemplates.h"
#include "views/ui/ViewTemplates.h"

namespace kestrel {

const DialogTemplate* FindDialogTemplate(int id)
{
    for (std::span<const DialogTemplate> templates : {ViewTemplates(), AdminTemplates()})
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
    CTemplateDialog dialog(*tmpl, logic, mParent.data(),
                           factory == mFactories.end() ? CustomControlFactory{} : factory->second);
    return dialog.Run();
}

} // namespace kestrel
