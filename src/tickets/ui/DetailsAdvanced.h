// The sheet's "Advanced" page (template 205): every configuration item in
// the property list, edited in place. Leaving the page closes the list's
// open editor, storing its value.
#pragma once

#include "base/ui/TemplateDialog.h"

namespace kestrel {

class CPropListBox;
class CReprintOptions;

class CDetailsAdvanced : public CTemplateForm
{
    Q_OBJECT
public:
    explicit CDetailsAdvanced(QWidget* parent = nullptr);

    [[nodiscard]] CPropListBox& PropList() const { return *mList; }
    // The options have loaded: one row per item.
    void Load(CReprintOptions& options);

    void OnSetActive();
    void OnKillActive();

private:
    CPropListBox* mList = nullptr;
};

} // namespace kestrel
