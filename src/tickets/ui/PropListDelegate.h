// Paints the property list's rows and makes their in-place editors.
//
// A row: its name right-aligned in the left half, its value left-aligned in
// the right half; a value that differs from its default in dark red (on a
// selected row in the complement of the highlight colour), an unchanged one
// in the row's text colour. The editor of a row opens exactly over its
// value: a choice list (CPropChoiceList) for a choice item, an edit field
// (CPropEdit) for the others.
//
// Keys in an editor: Escape closes it and keeps the old value; Tab and
// Enter store the typed value (when it passes the item's checks) and close
// it. Losing the focus does nothing; a double click in a choice list takes
// the label under it.
#pragma once

#include <QStyledItemDelegate>

namespace kestrel {

class CPropListBox;

class CPropListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CPropListDelegate(CPropListBox& list);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // The colour a value is painted in: changed values in the change colour,
    // on a selected row in the complement of the highlight colour; unchanged
    // ones in the row's text colour.
    [[nodiscard]] static QColor ValueColour(bool changed, bool selected, const QPalette& palette);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    CPropListBox& mList;
};

} // namespace kestrel
