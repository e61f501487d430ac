// CVListCtrl: the owner-drawn report list (single selection, whole rows).
// A tree view over CReportListModel whose rows are painted by
// CReportRowPainter through CReportListDelegate, by the list's rules:
//  - a selected row is highlighted across every column and, while
//    extendToClientWidth holds, out to the right edge of the client area
//    even when the columns end before it;
//  - a selected row is drawn selected while the list has the focus, or
//    always when the list shows its selection always;
//  - unselected rows are filled with the text background, or with the
//    button face while the list is disabled;
//  - a text wider than its column ends in "..." and is then drawn
//    left-aligned; the focused row carries a focus rectangle while the list
//    has the focus.
// The logic of a page fills it through IReportList; what the user does
// (click, double-click, a selection moved by the keyboard) goes to the
// notification set with SetNotify. Rows and cells reach screen readers
// through the model.
#pragma once

#include "base/DialogView.h"
#include "views/ReportList.h"
#include "views/ui/ReportListDelegate.h"
#include "views/ui/ReportListModel.h"
#include "views/ui/ReportRowPainter.h"

#include <QTreeView>
#include <functional>
#include <memory>
#include <optional>

namespace kestrel {

class CVListCtrl : public QTreeView, public IReportList
{
    Q_OBJECT
public:
    using Notify = std::function<void(ControlEvent event)>;

    explicit CVListCtrl(QWidget* parent = nullptr);
    ~CVListCtrl() override;

    // What the user did: Clicked (a click anywhere in the list, also beside
    // the rows), DoubleClicked (on a row), SelectionChanged (the keyboard
    // moved the selection). Changes the logic makes are not notified.
    void SetNotify(Notify notify) { mNotify = std::move(notify); }

    // The colours (each replaces the one from the palette).
    void SetTextColour(const QColor& c);
    void SetTextBackColour(const QColor& c);
    void SetBackColour(const QColor& c);
    [[nodiscard]] const ReportColours& Colours() const { return mColours; }
    // Whether a selected row's highlight reaches the client area's right edge.
    void SetExtendToClientWidth(bool extend);
    [[nodiscard]] bool ShowsSelectionAlways() const { return mShowSelectionAlways; }

    [[nodiscard]] CReportListModel& Model() { return *mModel; }
    // How a cell's text is drawn now (its cut, its place, its alignment).
    [[nodiscard]] ReportCellLayout CellLayout(int row, int column) const;
    // The rectangle a row is filled in: from column 0's left edge to the
    // last column's right edge, or to the client area's right edge.
    [[nodiscard]] QRect RowRect(int row) const;

    // IReportList
    int InsertColumn(int index, const ReportColumn& column) override;
    [[nodiscard]] int ColumnCount() const override { return mModel->Columns(); }
    int InsertRow(int index, std::int64_t itemData) override;
    bool DeleteRow(int index) override;
    void DeleteAllRows() override;
    [[nodiscard]] int RowCount() const override { return mModel->Rows(); }
    [[nodiscard]] std::int64_t ItemData(int row) const override { return mModel->ItemData(row); }
    [[nodiscard]] std::string_view CellText(int row, int column) const override
    {
        return mModel->Text(row, column);
    }
    void SetCellText(int row, int column, std::string_view text) override
    {
        mModel->SetText(row, column, text);
    }
    [[nodiscard]] int SelectedRow() const override;
    [[nodiscard]] int FocusedRow() const override;
    void SelectRow(int row) override;
    void SetShowSelectionAlways(bool always) override;
    void SetRedraw(bool redraw) override;

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    [[nodiscard]] ReportRowLook LookOfRow(int row) const;
    void RebuildPainter();
    // Repaints a row across the whole client width.
    void UpdateRow(int row);
    void Tell(ControlEvent event);

    CReportListModel* mModel;
    ReportColours mColours;
    std::unique_ptr<CReportRowPainter> mPainter;
    CReportListDelegate* mDelegate;
    Notify mNotify;
    bool mExtendToClientWidth = true;
    bool mShowSelectionAlways = false;
    // Colours set by the owner; the others follow the palette.
    std::optional<QColor> mTextColour, mTextBackColour, mBackColour;
};

} // namespace kestrel
