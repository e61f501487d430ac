// The controls of a page without its window: what the job list page sets
// (which buttons are enabled, the rows of its report list, the selected
// row) is kept in plain records, so the command line reads the page's own
// decisions (a disabled button is an action the console does not offer)
// and selects a job as a click on its row would.
#pragma once

#include "base/DialogView.h"
#include "views/ReportList.h"

#include <map>
#include <string>
#include <vector>

namespace kestrel::cli {

// The page's buttons and texts: enabled and visible states and texts by id.
class CCliControls final : public IDialogView
{
public:
    void SetText(int id, std::string_view text) override { mTexts[id] = std::string(text); }
    [[nodiscard]] std::string Text(int id) const override;
    void Enable(int id, bool enabled) override { mEnabled[id] = enabled; }
    [[nodiscard]] bool IsEnabled(int id) const override;
    void Show(int, bool) override {}
    [[nodiscard]] bool IsVisible(int) const override { return true; }
    void SetFocus(int) override {}
    [[nodiscard]] int FocusedControl() const override { return 0; }
    void SetChecked(int, bool) override {}
    [[nodiscard]] bool IsChecked(int) const override { return false; }
    void ClearItems(int) override {}
    int AddItem(int, std::string_view, std::int64_t = 0) override { return 0; }
    void SetItemText(int, int, std::string_view) override {}
    [[nodiscard]] int ItemCount(int) const override { return 0; }
    [[nodiscard]] std::string ItemText(int, int) const override { return {}; }
    [[nodiscard]] std::int64_t ItemData(int, int) const override { return 0; }
    [[nodiscard]] int CurrentIndex(int) const override { return -1; }
    void SetCurrentIndex(int, int) override {}
    void SetRedraw(int, bool) override {}
    void SetRange(int, int, int) override {}
    void SetPosition(int, int) override {}
    [[nodiscard]] int Position(int) const override { return 0; }
    void EndDialog(int) override {}

private:
    std::map<int, std::string> mTexts;
    std::map<int, bool> mEnabled;
};

// The report list: columns and rows held as they are set.
class CCliReportList final : public IReportList
{
public:
    int InsertColumn(int index, const ReportColumn& column) override;
    [[nodiscard]] int ColumnCount() const override { return static_cast<int>(mColumns.size()); }
    int InsertRow(int index, std::int64_t itemData) override;
    bool DeleteRow(int index) override;
    void DeleteAllRows() override;
    [[nodiscard]] int RowCount() const override { return static_cast<int>(mRows.size()); }
    [[nodiscard]] std::int64_t ItemData(int row) const override;
    [[nodiscard]] std::string_view CellText(int row, int column) const override;
    void SetCellText(int row, int column, std::string_view text) override;
    [[nodiscard]] int SelectedRow() const override { return mSelected; }
    [[nodiscard]] int FocusedRow() const override { return mSelected; }
    void SelectRow(int row) override { mSelected = row >= 0 && row < RowCount() ? row : -1; }
    void SetShowSelectionAlways(bool) override {}
    void SetRedraw(bool) override {}

    [[nodiscard]] const ReportColumn& Column(int index) const
    {
        return mColumns.at(static_cast<std::size_t>(index));
    }
    // The row showing a job number, -1 for none.
    [[nodiscard]] int FindRow(std::int64_t itemData) const;

private:
    struct Row
    {
        std::int64_t itemData = 0;
        std::vector<std::string> cells;
    };
    std::vector<ReportColumn> mColumns;
    std::vector<Row> mRows;
    int mSelected = -1;
};

} // namespace kestrel::cli
