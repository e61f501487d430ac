// The property list's choice editor (see PropChoiceList.h).
#include "tickets/ui/PropChoiceList.h"

#include "base/DialogIds.h"
#include "base/ui/DialogUnits.h"
#include "tickets/PropListItem.h"

#include <algorithm>

namespace kestrel {

// Lists a choice item's labels with the current one selected, and works out its own height and
// place. Row numbers are the item's choice indexes, so labels must stay in the item's order for
// Store to pick the right one.
CPropChoiceList::CPropChoiceList(CPropListItem& item, QWidget* parent) : QListWidget(parent), mItem(item)
{
    setObjectName(QString::number(kIdPropListEditor));
    // A plain one-pixel border, so the height is exactly the rows plus 2.
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    for (const std::string& label : item.ChoiceLabels())
        addItem(FromCatalogText(label));
    if (const std::optional<std::size_t> current = item.CurrentChoiceIndex())
        setCurrentRow(static_cast<int>(*current));
}

bool CPropChoiceList::Store()
{
    // A row can be current without being selected, so both are checked.
    const int row = currentRow();
    if (row < 0 || !item(row) || !item(row)->isSelected())
        return false;
    return mItem.SelectChoice(static_cast<std::size_t>(row));
}

int CPropChoiceList::RowHeight() const
{
    // An empty list has no row to measure and falls back to the font's height.
    const int h = count() > 0 ? sizeHintForRow(0) : 0;
    return h > 0 ? h : fontMetrics().height();
}

int CPropChoiceList::WantedHeight() const
{
    // With rows of 16 pixels, ten labels give 6 * 16 + 2 = 98 and three give 50.
    return std::min(kVisibleRows, count()) * RowHeight() + 2 * frameWidth();
}

QRect CPropChoiceList::PlaceFor(const QRect& place, int bottom) const
{
    const int height = WantedHeight();
    QRect r(place.left(), place.top(), place.width(), height);
    if (place.top() + height > bottom)
        r.moveBottom(place.bottom());
    return r;
}

} // namespace kestrel
