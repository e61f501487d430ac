// The report list's delegate (see ReportListDelegate.h).
#include "views/ui/ReportListDelegate.h"

#include <QPainter>

namespace kestrel {

// Turns a style option and a model index into one painted cell: the option's state picks the look,
// the index's roles give text and alignment, and the row painter measures and draws. Only the
// painter's address is kept, so it must stay alive until SetPainter replaces it.
CReportListDelegate::CReportListDelegate(const CReportRowPainter& painter, QObject* parent)
    : QStyledItemDelegate(parent), mPainter(&painter)
{
}

ReportRowLook CReportListDelegate::LookOf(const QStyleOptionViewItem& option)
{
    // Selection is tested first, so a selected row in a disabled list still looks selected.
    if (option.state & QStyle::State_Selected)
        return ReportRowLook::kSelected;
    return (option.state & QStyle::State_Enabled) ? ReportRowLook::kNormal : ReportRowLook::kDisabled;
}

ReportCellLayout CReportListDelegate::Layout(const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const
{
    const QVariant align = index.data(Qt::TextAlignmentRole);
    // The mask drops vertical flags that the role may carry as well.
    const Qt::Alignment columnAlign =
        align.isValid() ? Qt::Alignment(align.toInt()) & Qt::AlignHorizontal_Mask : Qt::AlignLeft;
    return mPainter->LayoutCell(option.rect, index.data(Qt::DisplayRole).toString(), columnAlign,
                                index.column() == 0);
}

void CReportListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    const ReportRowLook look = LookOf(option);
    mPainter->FillRow(*painter, option.rect, look);
    mPainter->DrawCell(*painter, Layout(option, index), look);
}

} // namespace kestrel
