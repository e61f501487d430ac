// The Advanced page's property list (see PropListBox.h).
#include "tickets/ui/PropListBox.h"

#include "base/DialogIds.h"
#include "tickets/PropListItem.h"
#include "tickets/ui/PropListDelegate.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace kestrel {

// Shows the items as a two-column table and tracks one open editor in mEditor and mEditorRow.
// OpenEditor goes through the view's edit to the delegate, which makes the editor and reports it
// back through EditorOpened. CloseEditor commits the value and then closes; a move to another row,
// a vertical scroll and regained focus lead there. The columns are fitted again to two halves when
// the items, the size or the geometry change.
CPropListBox::CPropListBox(QWidget* parent) : QTableView(parent)
{
    setObjectName(QString::number(kIdPropertyList));
    mModel = new CPropListModel(this);
    mDelegate = new CPropListDelegate(*this);
    setModel(mModel);
    setItemDelegate(mDelegate);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Editors open only by a click on the value, or by F2.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setTabKeyNavigation(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setStretchLastSection(true);
    SetRowHeight(mRowHeight);
}

CPropListBox::~CPropListBox() = default;

void CPropListBox::SetItems(std::vector<CPropListItem>* items)
{
    // An edit field holds a reference to its item, so it must go before the items are replaced.
    // Without a commit the typed value is lost.
    if (mEditor)
        closeEditor(mEditor, QAbstractItemDelegate::RevertModelCache);
    mModel->SetItems(items);
    FitColumns();
}

void CPropListBox::SetRowHeight(int pixels)
{
    mRowHeight = pixels > 0 ? pixels : 1;
    verticalHeader()->setDefaultSectionSize(mRowHeight);
}

int CPropListBox::SelectedRow() const
{
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void CPropListBox::SelectRow(int row)
{
    if (row < 0 || row >= mModel->rowCount()) {
        clearSelection();
        return;
    }
    setCurrentIndex(mModel->index(row, CPropListModel::kNameColumn));
}

bool CPropListBox::OpenEditor(int row)
{
    const CPropListItem* item = mModel->Item(row);
    if (!item || !item->Editable())
        return false;
    // Selecting another row runs currentChanged, which stores and closes the editor open
    // elsewhere. With row 2 being edited, OpenEditor(5) so finds mEditor null below and can open
    // its own.
    if (SelectedRow() != row)
        SelectRow(row);
    if (mEditor)
        return mEditorRow == row;
    edit(mModel->index(row, CPropListModel::kValueColumn));
    return mEditor != nullptr;
}

void CPropListBox::CloseEditor()
{
    if (QWidget* editor = mEditor.data()) {
        // The view commits only an editor it still knows, so this comes before the close. The
        // value reaches the item through the delegate's setModelData.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void CPropListBox::Refresh()
{
    mModel->AllChanged();
    viewport()->update();
}

// A value cell at x 112, y 32 of 113 by 16 pixels gives a place at 112, 33 of 112 by 14.
QRect CPropListBox::ValuePlace(int row) const
{
    // The row without its outer pixel, from the middle to the right edge.
    return visualRect(mModel->index(row, CPropListModel::kValueColumn)).adjusted(0, 1, -1, -1);
}

void CPropListBox::EditorOpened(QWidget* editor, int row)
{
    mEditor = editor;
    mEditorRow = row;
}

void CPropListBox::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Forgotten before the base class runs: it can hand the focus back to the list, and
    // focusInEvent would commit and close the same editor again if mEditor were still set.
    if (editor == mEditor) {
        mEditor = nullptr;
        mEditorRow = -1;
    }
    // The editor goes now, not at the next turn of the event loop: the list
    // and the item must not see it again.
    QTableView::closeEditor(editor, hint);
    if (editor)
        editor->hide();
    // The delegate left this row's value unpainted while the editor was open.
    viewport()->update();
}

void CPropListBox::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const bool valueHalf = event->button() == Qt::LeftButton && at.x() > viewport()->width() / 2;
    QTableView::mouseReleaseEvent(event);
    if (!valueHalf)
        return;
    const QModelIndex over = indexAt(at);
    // Only the row the press selected opens (a release elsewhere does not).
    if (over.isValid() && over.row() == SelectedRow() && !mEditor)
        (void)OpenEditor(over.row());
}

void CPropListBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier && SelectedRow() >= 0) {
        (void)OpenEditor(SelectedRow());
        return;
    }
    QTableView::keyPressEvent(event);
}

void CPropListBox::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    if (mEditor)
        CloseEditor();
}

void CPropListBox::scrollContentsBy(int dx, int dy)
{
    if (dy != 0 && mEditor)
        CloseEditor();
    QTableView::scrollContentsBy(dx, dy);
}

void CPropListBox::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Rows are compared, not indexes: a change of column within the row keeps the editor, while an
    // invalid index has row -1 and closes it.
    if (mEditor && current.row() != mEditorRow)
        CloseEditor();
    QTableView::currentChanged(current, previous);
}

void CPropListBox::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    FitColumns();
}

void CPropListBox::updateGeometries()
{
    QTableView::updateGeometries();
    FitColumns();
}

void CPropListBox::FitColumns()
{
    // The name half and the value half: the middle is half the width, truncated.
    const int half = viewport()->width() / 2;
    // Resizing a section makes the table lay itself out again, which returns here through
    // updateGeometries; at the right width nothing is done and the round ends. A viewport 225 wide
    // gives 112 to the name, and the stretched last column takes 113.
    if (horizontalHeader()->sectionSize(CPropListModel::kNameColumn) != half)
        horizontalHeader()->resizeSection(CPropListModel::kNameColumn, half);
}

} // namespace kestrel
