// The edit field editor of a real, integer or text item: inside the
// property list over the row's value, or on the Simple page. A text item
// takes at most 20 characters.
#pragma once

#include <QLineEdit>

namespace kestrel {

class CPropListItem;

class CPropEdit : public QLineEdit
{
    Q_OBJECT
public:
    CPropEdit(CPropListItem& item, bool inList, QWidget* parent);

    // Stores the typed value into the item when it passes the item's
    // checks; a value that fails is dropped and the item keeps its value.
    bool Store();
    [[nodiscard]] CPropListItem& Item() const { return mItem; }
    [[nodiscard]] bool InList() const { return mInList; }

private:
    CPropListItem& mItem;
    bool mInList;
};

} // namespace kestrel
