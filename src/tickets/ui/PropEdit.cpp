// The edit field editor (see PropEdit.h).
#include "tickets/ui/PropEdit.h"

#include "base/DialogIds.h"
#include "base/ui/DialogUnits.h"
#include "tickets/PropListItem.h"

namespace kestrel {

// Edits an item's value as text, starting with all of it selected so that typing replaces it. The
// item changes only when Store is called, which returns the item's own verdict.
CPropEdit::CPropEdit(CPropListItem& item, bool inList, QWidget* parent)
    : QLineEdit(parent), mItem(item), mInList(inList)
{
    setObjectName(QString::number(kIdPropEditEditor));
    if (item.IsText())
        setMaxLength(static_cast<int>(CPropListItem::kTextEditLimit));
    setText(FromCatalogText(item.CurrentValue()));
    selectAll();
}

bool CPropEdit::Store()
{
    return mItem.SetTypedValue(text().toStdString());
}

} // namespace kestrel
