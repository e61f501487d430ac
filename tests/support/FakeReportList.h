// An IReportList over plain records, for testing a page's logic in core:
// columns, rows with their texts and item data, one selection with its
// focus, and counts of what the logic did (rows inserted and deleted, texts
// set, redraw switched off and on), so a test can tell an update from a
// rebuild.
#pragma once

#include "views/ReportList.h"

#include <string>
#include <vector>

namespace kestrel::test {

// Keeps columns and rows in plain vectors, where each row holds one cell text per column as long
// as changes go through the methods: InsertColumn widens the existing rows and InsertRow sizes a
// new one. Reads outside the list give an empty text, 0 or -1, and writes outside it are dropped
// uncounted. A test drives the logic through the interface and then reads the public fields, with
// ResetCounts between two steps to count the second alone.
class FakeReportList final : public IReportList
{
public:
    struct Row
    {
        std::vector<std::string> cells;
        std::int64_t data = 0;
        bool selected = false;
        bool focused = false;
    };

    int InsertColumn(int index, const ReportColumn& column) override
    {
        const int at = Clamp(index, static_cast<int>(columns.size()));
        columns.insert(columns.begin() + at, column);
        // Existing rows get an empty cell at the same place. CellText and SetCellText check a
        // column only against ColumnCount, so a row left shorter would be indexed past its end.
        for (Row& r : rows)
            r.cells.insert(r.cells.begin() + at, std::string());
        return at;
    }
    [[nodiscard]] int ColumnCount() const override { return static_cast<int>(columns.size()); }

    int InsertRow(int index, std::int64_t itemData) override
    {
        const int at = Clamp(index, RowCount());
        rows.insert(rows.begin() + at, Row{std::vector<std::string>(columns.size()), itemData});
        ++inserts;
        return at;
    }
    bool DeleteRow(int index) override
    {
        if (index < 0 || index >= RowCount())
            return false;
        rows.erase(rows.begin() + index);
        ++deletes;
        return true;
    }
    void DeleteAllRows() override
    {
        // Counts rows, not calls, so it must come before clear: emptying a list of 3 adds 3, an
        // empty list adds 0.
        deletes += RowCount();
        rows.clear();
    }
    [[nodiscard]] int RowCount() const override { return static_cast<int>(rows.size()); }
    [[nodiscard]] std::int64_t ItemData(int row) const override { return Valid(row) ? At(row).data : 0; }
    [[nodiscard]] std::string_view CellText(int row, int column) const override
    {
        if (!Valid(row) || column < 0 || column >= ColumnCount())
            return {};
        // The view points into the row's own string, so it lasts only until that cell is set or
        // rows or columns change.
        return At(row).cells[static_cast<std::size_t>(column)];
    }
    void SetCellText(int row, int column, std::string_view text) override
    {
        if (!Valid(row) || column < 0 || column >= ColumnCount())
            return;
        rows[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)] = std::string(text);
        // Counts a write even when the new text equals the old one.
        ++textSets;
    }

    [[nodiscard]] int SelectedRow() const override
    {
        for (int r = 0; r < RowCount(); ++r)
            if (At(r).selected)
                return r;
        return -1;
    }
    [[nodiscard]] int FocusedRow() const override
    {
        for (int r = 0; r < RowCount(); ++r)
            if (At(r).focused)
                return r;
        return -1;
    }
    // Rewrites both flags on every row, so one row at most ends up selected and focused; -1 or
    // another index outside the list clears both.
    void SelectRow(int row) override
    {
        for (int r = 0; r < RowCount(); ++r) {
            rows[static_cast<std::size_t>(r)].selected = r == row;
            rows[static_cast<std::size_t>(r)].focused = r == row;
        }
    }
    void SetShowSelectionAlways(bool always) override { showSelectionAlways = always; }
    void SetRedraw(bool redraw) override
    {
        // A balance, not a total: off, off, on leaves 1, and an on without an earlier off gives
        // -1.
        redrawOffs += redraw ? -1 : 1;
        if (redraw)
            ++repaints;
    }

    // The job numbers of the rows, in order.
    [[nodiscard]] std::vector<std::int64_t> Data() const
    {
        std::vector<std::int64_t> d;
        for (const Row& r : rows)
            d.push_back(r.data);
        return d;
    }
    // Leaves redrawOffs alone, because clearing it between an off and its on would end at -1.
    void ResetCounts() { inserts = deletes = textSets = repaints = 0; }

    std::vector<ReportColumn> columns;
    std::vector<Row> rows;
    bool showSelectionAlways = false;
    int inserts = 0;
    int deletes = 0;
    int textSets = 0;
    int redrawOffs = 0; // SetRedraw(false) not yet undone
    int repaints = 0;

private:
    // An index out of range means append: with size 3, both -1 and 7 give 3, while 0 to 3 stay as
    // they are.
    static int Clamp(int index, int size) { return index < 0 || index > size ? size : index; }
    [[nodiscard]] bool Valid(int row) const { return row >= 0 && row < RowCount(); }
    [[nodiscard]] const Row& At(int row) const { return rows[static_cast<std::size_t>(row)]; }
};

} // namespace kestrel::test
