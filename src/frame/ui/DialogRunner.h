// Runs the console's dialogs modally: finds a dialog logic's template among
// the templates of every subsystem and builds it with the toolkit.
#pragma once

#include "base/DialogView.h"
#include "base/ui/TemplateDialog.h"

#include <map>

#include <QPointer>
#include <QWidget>

namespace kestrel {

// The template with this id among every subsystem's templates; none when
// there is no such template.
[[nodiscard]] const DialogTemplate* FindDialogTemplate(int id);
// The custom controls a template's own subsystem builds (the calibration
// wizard's picture); empty when it has none.
[[nodiscard]] CustomControlFactory TemplateCustomControls(int id);

class CQtDialogRunner final : public IDialogRunner
{
public:
    explicit CQtDialogRunner(QWidget* parent = nullptr) : mParent(parent) {}

    // The owner of the dialogs (the main frame once it exists).
    void SetParent(QWidget* parent) { mParent = parent; }
    // Controls of kind Custom in the template with this id are built by
    // this factory (instead of the template's own).
    void SetCustomFactory(int templateId, CustomControlFactory factory);

    // Runs the dialog; kIdCancel when its template is unknown.
    int RunModal(IDialogLogic& logic) override;

private:
    QPointer<QWidget> mParent;
    std::map<int, CustomControlFactory> mFactories;
};

} // namespace kestrel
