// The property list's editor of a choice item: a list of its labels opened
// over the row's value, at most six rows high, opening upward when it would
// pass the bottom of the property list. A double click takes the label.
#pragma once

#include <QListWidget>

namespace kestrel {

class CPropListItem;

class CPropChoiceList : public QListWidget
{
    Q_OBJECT
public:
    // The most rows the list shows at once.
    static constexpr int kVisibleRows = 6;

    CPropChoiceList(CPropListItem& item, QWidget* parent);

    // The selected label becomes the value; without a selection it stays.
    bool Store();
    [[nodiscard]] CPropListItem& Item() const { return mItem; }
    // The height of one row, and the list's height for its labels:
    // min(6, labels) rows and its 1-pixel border.
    [[nodiscard]] int RowHeight() const;
    [[nodiscard]] int WantedHeight() const;
    // Where the list goes for the value's place: from the place's top down,
    // or, when that would pass bottom, from the place's bottom up.
    [[nodiscard]] QRect PlaceFor(const QRect& place, int bottom) const;

private:
    CPropListItem& mItem;
};

} // namespace kestrel
