// The owner-drawn report list (see VListCtrl.h).
#include "views/ui/VListCtrl.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace kestrel {

// Builds a single-selection row list on a tree view and draws the rows itself. For each row,
// drawRow takes the look from LookOfRow and the extent from RowRect, has the painter fill the row,
// then has the delegate paint the visible cells over it. RebuildPainter makes a new painter
// whenever an owner colour, the palette or the font changes. The input handlers report through
// Tell once the tree view has handled the event, while the IReportList calls change the model or
// the selection without telling anyone.
CVListCtrl::CVListCtrl(QWidget* parent) : QTreeView(parent), mModel(new CReportListModel(this))
{
    setModel(mModel);
    mColours = ReportColours::FromPalette(palette());
    // The order matters: the painter is built from the colours, and the delegate is handed the
    // finished painter.
    mPainter = std::make_unique<CReportRowPainter>(mColours, font());
    mDelegate = new CReportListDelegate(*mPainter, this);
    setItemDelegate(mDelegate);

    // A report list: whole rows, one selection, no tree, no editing.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(0);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
}

CVListCtrl::~CVListCtrl()
{
    // The delegate goes with the view; it must not outlive the painter.
    setItemDelegate(nullptr);
    // Left to the view's own child cleanup, the delegate would go in the QObject destructor, which
    // runs after the mPainter member is destroyed.
    delete mDelegate;
}

// ---- Colours and painting

void CVListCtrl::RebuildPainter()
{
    // Starts from the palette each time, so a colour the owner has not set follows a palette
    // change, while a set one replaces it.
    ReportColours c = ReportColours::FromPalette(palette());
    if (mTextColour)
        c.text = *mTextColour;
    if (mTextBackColour)
        c.textBack = *mTextBackColour;
    if (mBackColour)
        c.back = *mBackColour;
    mColours = c;
    auto painter = std::make_unique<CReportRowPainter>(mColours, font());
    // The delegate is switched over while both painters exist; the move below destroys the old
    // one. Moving the unique_ptr does not move the painter, so the reference given here stays
    // good.
    mDelegate->SetPainter(*painter);
    mPainter = std::move(painter);
    // Set on the viewport, not the view, so that palette(), from which the colours are read above,
    // keeps its own Base.
    QPalette p = viewport()->palette();
    if (p.color(QPalette::Base) != mColours.back) {
        p.setColor(QPalette::Base, mColours.back);
        viewport()->setPalette(p);
    }
    viewport()->update();
}

void CVListCtrl::SetTextColour(const QColor& c)
{
    mTextColour = c;
    RebuildPainter();
}

void CVListCtrl::SetTextBackColour(const QColor& c)
{
    mTextBackColour = c;
    RebuildPainter();
}

void CVListCtrl::SetBackColour(const QColor& c)
{
    mBackColour = c;
    RebuildPainter();
}

void CVListCtrl::SetExtendToClientWidth(bool extend)
{
    mExtendToClientWidth = extend;
    viewport()->update();
}

ReportRowLook CVListCtrl::LookOfRow(int row) const
{
    // Column 0 stands for the row, since selection is by whole rows. Selection is tested before
    // the enabled state, so a disabled list that shows its selection always still draws the row as
    // selected.
    const bool selected = selectionModel() && selectionModel()->isSelected(mModel->index(row, 0));
    // Without the focus a selection shows only where the list shows it always.
    if (selected && (hasFocus() || mShowSelectionAlways))
        return ReportRowLook::kSelected;
    return isEnabled() ? ReportRowLook::kNormal : ReportRowLook::kDisabled;
}

QRect CVListCtrl::RowRect(int row) const
{
    const QRect cell = visualRect(mModel->index(row, 0));
    const QHeaderView* h = header();
    const int left = h->count() > 0 ? h->sectionViewportPosition(h->logicalIndex(0)) : 0;
    int right = left + h->length();
    if (mExtendToClientWidth && right < viewport()->width())
        right = viewport()->width();
    // QRect takes inclusive corners, hence the - 1. With left = 0, columns 300 wide in total and a
    // viewport of 400, right becomes 400 and the last filled pixel is 399; without the extension
    // it is 299.
    return QRect(QPoint(left, cell.top()), QPoint(right - 1, cell.bottom()));
}

ReportCellLayout CVListCtrl::CellLayout(int row, int column) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // The same cell rectangle as in drawRow, so the layout given here fits what is painted.
    const QRect rowRect = RowRect(row);
    option.rect = QRect(header()->sectionViewportPosition(column), rowRect.top(),
                        header()->sectionSize(column), rowRect.height());
    return mDelegate->Layout(option, mModel->index(row, column));
}

void CVListCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const
{
    const int row = index.row();
    const ReportRowLook look = LookOfRow(row);
    const QRect rowRect = RowRect(row);
    // The fill comes first because the cells are drawn over it, and because no cell covers the
    // strip beyond the last column.
    mPainter->FillRow(*painter, rowRect, look);

    QStyleOptionViewItem cell = option;
    // The view's own flags are dropped and the selected state is set again from look. Otherwise a
    // selection that the list is not showing would still reach the delegate.
    cell.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    if (look == ReportRowLook::kSelected)
        cell.state |= QStyle::State_Selected;
    if (isEnabled())
        cell.state |= QStyle::State_Enabled;
    else
        cell.state &= ~QStyle::State_Enabled;
    // Each column from the previous one's right edge, as wide as the column.
    const QHeaderView* h = header();
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (h->isSectionHidden(logical))
            continue;
        cell.rect = QRect(h->sectionViewportPosition(logical), rowRect.top(), h->sectionSize(logical),
                          rowRect.height());
        mDelegate->paint(painter, cell, mModel->index(row, logical));
    }
    // Drawn last, so that the cells cannot paint over it, and around the whole row instead of one
    // cell.
    if (hasFocus() && currentIndex().isValid() && currentIndex().row() == row)
        mPainter->DrawFocus(*painter, rowRect, look);
}

void CVListCtrl::UpdateRow(int row)
{
    // currentChanged passes -1 here when there is no previous or no current row, as an invalid
    // index has row -1.
    if (row < 0 || row >= mModel->Rows())
        return;
    const QRect r = RowRect(row);
    viewport()->update(QRect(0, r.top(), viewport()->width(), r.height()));
}

void CVListCtrl::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    // The view repaints the cells; the strip beyond the last column too.
    for (const QItemSelection* s : {&selected, &deselected})
        for (const QItemSelectionRange& range : *s)
            for (int row = range.top(); row <= range.bottom(); ++row)
                UpdateRow(row);
}

void CVListCtrl::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    UpdateRow(previous.row());
    UpdateRow(current.row());
}

void CVListCtrl::focusInEvent(QFocusEvent* event)
{
    QTreeView::focusInEvent(event);
    // Focus decides both whether a selected row looks selected and whether the focus rectangle is
    // drawn.
    viewport()->update();
}

void CVListCtrl::focusOutEvent(QFocusEvent* event)
{
    QTreeView::focusOutEvent(event);
    viewport()->update();
}

void CVListCtrl::changeEvent(QEvent* event)
{
    QTreeView::changeEvent(event);
    // The painter is built with the palette's colours and the font, so a change of either needs a
    // new one. The enabled state is read at each draw, so a repaint is enough.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        RebuildPainter();
    else if (event->type() == QEvent::EnabledChange)
        viewport()->update();
}

// ---- What the user does

void CVListCtrl::Tell(ControlEvent event)
{
    if (mNotify)
        mNotify(event);
}

// Only the selection is cleared, not the current index: after a click beside the rows SelectedRow
// gives -1 while FocusedRow can still name a row.
void CVListCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    // A click beside the rows leaves nothing selected, as in a report list.
    if (event->button() == Qt::LeftButton && !indexAt(event->position().toPoint()).isValid())
        selectionModel()->clearSelection();
    QTreeView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        Tell(ControlEvent::Clicked);
}

void CVListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        Tell(ControlEvent::DoubleClicked);
}

void CVListCtrl::keyPressEvent(QKeyEvent* event)
{
    // Comparing the row before and after means a key that moves nothing, such as Up on the first
    // row, tells nothing.
    const int before = SelectedRow();
    QTreeView::keyPressEvent(event);
    if (SelectedRow() != before)
        Tell(ControlEvent::SelectionChanged);
}

// ---- IReportList

int CVListCtrl::InsertColumn(int index, const ReportColumn& column)
{
    const int at = mModel->InsertColumn(index, column);
    header()->resizeSection(at, column.width);
    return at;
}

int CVListCtrl::InsertRow(int index, std::int64_t itemData)
{
    return mModel->InsertRow(index, itemData);
}

// The current row is tested as well as the selected one, since a row can stay current after its
// selection was cleared. An index out of range skips the clearing and goes to the model as it is.
bool CVListCtrl::DeleteRow(int index)
{
    // A deleted row takes its selection with it: the view would otherwise
    // hand the selection to the next row, and the next Delete Job would
    // act on a job the user never chose.
    if (selectionModel() && index >= 0 && index < mModel->Rows() &&
        (selectionModel()->isSelected(mModel->index(index, 0)) || currentIndex().row() == index))
        selectionModel()->clear();
    return mModel->RemoveRow(index);
}

void CVListCtrl::DeleteAllRows()
{
    mModel->RemoveAllRows();
}

int CVListCtrl::SelectedRow() const
{
    if (!selectionModel())
        return -1;
    // At most one row can be selected, so the first one found is the answer.
    for (int row = 0; row < mModel->Rows(); ++row)
        if (selectionModel()->isSelected(mModel->index(row, 0)))
            return row;
    return -1;
}

int CVListCtrl::FocusedRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void CVListCtrl::SelectRow(int row)
{
    if (!selectionModel())
        return;
    // A row out of range, such as -1, means no selection. clear() also resets the current index,
    // so FocusedRow gives -1 too.
    if (row < 0 || row >= mModel->Rows()) {
        selectionModel()->clear();
        return;
    }
    // Moves the current index and the selection in one call, so SelectedRow and FocusedRow agree
    // afterwards.
    selectionModel()->setCurrentIndex(mModel->index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void CVListCtrl::SetShowSelectionAlways(bool always)
{
    if (mShowSelectionAlways == always)
        return;
    mShowSelectionAlways = always;
    viewport()->update();
}

void CVListCtrl::SetRedraw(bool redraw)
{
    setUpdatesEnabled(redraw);
    if (redraw)
        viewport()->update();
}

} // namespace kestrel
