// The sheet's "Simple" page (template 206): the job's name, owner and count,
// the options changed from their defaults, and editors for up to five items
// the configuration marks as simple, stacked downward from the hidden frame
// 1007, each a label (the item's name) and its editor side by side. The
// page is rebuilt each time it becomes current; leaving it stores what its
// editors hold (when that passes the items' checks) and removes them.
#pragma once

#include "base/ui/TemplateDialog.h"

#include <vector>

class QLabel;

namespace kestrel {

class CDetailsLineList;
class CDetailsSheetLogic;

class CDetailsSimple : public CTemplateForm
{
    Q_OBJECT
public:
    explicit CDetailsSimple(CDetailsSheetLogic& logic, QWidget* parent = nullptr);

    [[nodiscard]] CDetailsLineList& LineList() const { return *mLines; }
    // The labels and editors placed now, in order.
    [[nodiscard]] const std::vector<QLabel*>& Labels() const { return mLabels; }
    [[nodiscard]] const std::vector<QWidget*>& Editors() const { return mEditors; }

    void OnSetActive();
    void OnKillActive();

private:
    void PlaceEditors();
    void RemoveEditors();

    CDetailsSheetLogic& mLogic;
    CDetailsLineList* mLines = nullptr;
    std::vector<QLabel*> mLabels;
    std::vector<QWidget*> mEditors; // null where an item's type has no editor
};

} // namespace kestrel
