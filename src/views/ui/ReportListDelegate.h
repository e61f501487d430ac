// The report list's delegate: paints one cell (its fill and its text) with
// the row painter, by the look the option carries (State_Selected for a
// row drawn selected, no State_Enabled for a disabled list). Which rows are
// drawn selected is the view's rule; the delegate only paints.
#pragma once

#include "views/ui/ReportRowPainter.h"

#include <QStyledItemDelegate>

namespace kestrel {

class CReportListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    CReportListDelegate(const CReportRowPainter& painter, QObject* parent = nullptr);

    // The painter is the view's; a new one replaces it (new colours or font).
    void SetPainter(const CReportRowPainter& painter) { mPainter = &painter; }

    [[nodiscard]] static ReportRowLook LookOf(const QStyleOptionViewItem& option);
    // How the cell's text lies: the first column of the view is column 0.
    [[nodiscard]] ReportCellLayout Layout(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    const CReportRowPainter* mPainter;
};

} // namespace kestrel
