// The property list's painting and editors (see PropListDelegate.h).
#include "tickets/ui/PropListDelegate.h"

#include "base/ui/DialogUnits.h"
#include "tickets/DetailsLines.h"
#include "tickets/PropListItem.h"
#include "tickets/ui/PropChoiceList.h"
#include "tickets/ui/PropEdit.h"
#include "tickets/ui/PropListBox.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>

namespace kestrel {

namespace {

// Paints each row in two halves and supplies the editor for its value. The view asks createEditor
// for the widget, which is announced to the list through EditorOpened and placed over the
// rectangle from ValuePlace. A closing key other than Escape, or a double click in a choice list,
// emits commitData and then closeEditor; the view answers the first by calling setModelData, where
// the editor stores into its item. While a row is being edited, paint leaves its value out.
bool IsClosingKey(int key)
{
    return key == Qt::Key_Escape || key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return ||
           key == Qt::Key_Enter;
}

} // namespace

CPropListDelegate::CPropListDelegate(CPropListBox& list) : QStyledItemDelegate(&list), mList(list) {}

QColor CPropListDelegate::ValueColour(bool changed, bool selected, const QPalette& palette)
{
    if (!changed)
        return palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    // The inverted bits keep the text distinct from the highlight behind it: a highlight of
    // 0x0078D7 gives 0xFF8728. The mask drops the inverted alpha, and fromRgb makes the colour
    // opaque.
    if (selected)
        return QColor::fromRgb(~palette.color(QPalette::Highlight).rgb() & 0xFFFFFFu);
    return QColor::fromRgb(kChangeColour);
}

void CPropListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    const CPropListItem* item = mList.Model().Item(index.row());
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QPalette& palette = option.palette;
    painter->save();
    painter->fillRect(option.rect, palette.color(selected ? QPalette::Highlight : QPalette::Base));
    // A row without an item gets its background only. The restore stands outside this block so
    // that it matches the save in either case.
    if (item) {
        const int flags = Qt::AlignVCenter | Qt::TextSingleLine;
        painter->setFont(option.font);
        if (index.column() == CPropListModel::kNameColumn) {
            // Inside the row's outer pixel, 2 pixels in, ending 4 pixels
            // before the middle.
            painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
            painter->drawText(option.rect.adjusted(3, 1, -4, -1), Qt::AlignRight | flags,
                              FromCatalogText(item->Name()));
        } else if (mList.EditorRow() != index.row()) {
            // An open editor paints over the value itself.
            painter->setPen(ValueColour(item->Changed(), selected, palette));
            painter->drawText(option.rect.adjusted(2, 1, -3, -1), Qt::AlignLeft | flags,
                              FromCatalogText(item->DisplayText()));
        }
    }
    painter->restore();
}

// The width comes from the base class, but the height is the list's own, so that sizing rows by
// their contents agrees with SetRowHeight.
QSize CPropListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(mList.RowHeight());
    return size;
}

QWidget* CPropListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                                         const QModelIndex& index) const
{
    CPropListItem* item = mList.Model().Item(index.row());
    // Null tells the view that there is no editor; EditorOpened is then not reached, and the
    // list's OpenEditor returns false.
    if (!item || index.column() != CPropListModel::kValueColumn || !item->Editable())
        return nullptr;
    // This method is const, but the signals emitted from the double click below are not. As the
    // context of the connection, the delegate also ends it when destroyed.
    auto* self = const_cast<CPropListDelegate*>(this);
    QWidget* editor = nullptr;
    if (item->IsChoice()) {
        auto* list = new CPropChoiceList(*item, parent);
        // A double click takes the label under it.
        connect(list, &QListWidget::itemDoubleClicked, self, [self, list] {
            emit self->commitData(list);
            emit self->closeEditor(list, QAbstractItemDelegate::NoHint);
        });
        editor = list;
    } else {
        editor = new CPropEdit(*item, true, parent);
    }
    editor->setFont(mList.font());
    // The list must know the editor before its edit call returns, since OpenEditor judges success
    // by mEditor, and paint skips the value by the row given here.
    mList.EditorOpened(editor, index.row());
    return editor;
}

void CPropListDelegate::setEditorData(QWidget* /*editor*/, const QModelIndex& /*index*/) const
{
    // The editors take the value when they are made; what the user has
    // typed since is not overwritten when the rows repaint.
}

void CPropListDelegate::setModelData(QWidget* editor, QAbstractItemModel* /*model*/,
                                     const QModelIndex& index) const
{
    if (auto* edit = qobject_cast<CPropEdit*>(editor))
        (void)edit->Store();
    else if (auto* list = qobject_cast<CPropChoiceList*>(editor))
        (void)list->Store();
    // Announced whether or not the value was accepted, so the row is shown again with what the
    // item now holds. The editors write to the item directly, so the model would not notice by
    // itself.
    mList.Model().RowChanged(index.row());
}

void CPropListDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& /*option*/,
                                             const QModelIndex& index) const
{
    // An edit field takes exactly this rectangle; a choice list works out its own from it and the
    // viewport's height.
    const QRect place = mList.ValuePlace(index.row());
    if (auto* list = qobject_cast<CPropChoiceList*>(editor))
        list->setGeometry(list->PlaceFor(place, mList.viewport()->height()));
    else
        editor->setGeometry(place);
}

bool CPropListDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QWidget*>(object);
    if (!editor)
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // These keys belong to the editor, not to a shortcut of the sheet.
        if (IsClosingKey(static_cast<QKeyEvent*>(event)->key())) {
            // Accepting the override makes Qt deliver the key to the editor as an ordinary press,
            // which the KeyPress case then handles.
            event->accept();
            return true;
        }
        return false;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Tested before IsClosingKey, which also holds for Escape: in the other order Escape would
        // store the value.
        if (key == Qt::Key_Escape) {
            // The typed value is abandoned.
            emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
            return true;
        }
        if (IsClosingKey(key)) {
            // The commit has to come first, because after closeEditor the view no longer links the
            // editor to a row.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            return true;
        }
        return false;
    }
    case QEvent::KeyRelease:
        return IsClosingKey(static_cast<QKeyEvent*>(event)->key());
    // The base class's filter is deliberately not called, as it commits and closes an editor that
    // loses the focus.
    default:
        // Losing the focus does nothing: the editor stays open until the
        // list or the page closes it.
        return false;
    }
}

} // namespace kestrel
