// The Simple page's combo box editor (see PropCombo.h).
#include "tickets/ui/PropCombo.h"

#include "base/DialogIds.h"
#include "base/ui/DialogUnits.h"
#include "tickets/PropListItem.h"

#include <QLineEdit>

namespace kestrel {

// Edits one item either as a fixed list of labels or as a free text field, depending on IsChoice.
// Store asks the same question again to decide between the selected index and the typed text.
CPropCombo::CPropCombo(CPropListItem& item, QWidget* parent) : QComboBox(parent), mItem(item)
{
    setObjectName(QString::number(kIdPropListEditor));
    if (item.IsChoice()) {
        for (const std::string& label : item.ChoiceLabels())
            addItem(FromCatalogText(label));
        const std::optional<std::size_t> current = item.CurrentChoiceIndex();
        // Qt selects the first entry added to an empty combo box; -1 undoes that when no label
        // matches.
        setCurrentIndex(current ? static_cast<int>(*current) : -1);
    } else {
        setEditable(true);
        setInsertPolicy(QComboBox::NoInsert);
        setEditText(FromCatalogText(item.CurrentValue()));
    }
}

bool CPropCombo::Store()
{
    if (mItem.IsChoice())
        return currentIndex() >= 0 && mItem.SelectChoice(static_cast<std::size_t>(currentIndex()));
    return mItem.SetTypedValue(currentText().toStdString());
}

} // namespace kestrel
