// The Simple page's editor of a choice item (a drop-down list of its
// labels) or of a real or integer item (an edit field without entries).
#pragma once

#include <QComboBox>

namespace kestrel {

class CPropListItem;

class CPropCombo : public QComboBox
{
    Q_OBJECT
public:
    CPropCombo(CPropListItem& item, QWidget* parent);

    // A choice: the selected label becomes the value (without a selection
    // the value stays). A number: the typed value when it passes the
    // item's checks.
    bool Store();
    [[nodiscard]] CPropListItem& Item() const { return mItem; }

private:
    CPropListItem& mItem;
};

} // namespace kestrel
