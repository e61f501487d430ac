// The windowless controls of a page (see CliControls.h).
#include "cli/CliControls.h"

#include <algorithm>

namespace kestrel::cli {

// Holds texts, enabled states and report rows in plain containers, so that what a page sets
// through the view interfaces can be read back by id or position. The lookups create no entries
// and answer an unknown id or row with a default. Rows are addressed by position, so inserting or
// deleting one shifts those after it and the selection index has to follow.
std::string CCliControls::Text(int id) const
{
    const auto it = mTexts.find(id);
    return it == mTexts.end() ? std::string() : it->second;
}

bool CCliControls::IsEnabled(int id) const
{
    // A control nobody has set is enabled, as a dialog's controls start.
    const auto it = mEnabled.find(id);
    return it == mEnabled.end() || it->second;
}

int CCliReportList::InsertColumn(int index, const ReportColumn& column)
{
    // A negative index becomes 0 and one past the end appends; the caller gets back the position
    // really used.
    const std::size_t at = std::min(static_cast<std::size_t>(std::max(index, 0)), mColumns.size());
    mColumns.insert(mColumns.begin() + static_cast<std::ptrdiff_t>(at), column);
    return static_cast<int>(at);
}

int CCliReportList::InsertRow(int index, std::int64_t itemData)
{
    const std::size_t at = std::min(static_cast<std::size_t>(std::max(index, 0)), mRows.size());
    mRows.insert(mRows.begin() + static_cast<std::ptrdiff_t>(at), Row{itemData, {}});
    // The selection stays on its row.
    if (mSelected >= static_cast<int>(at))
        ++mSelected;
    return static_cast<int>(at);
}

bool CCliReportList::DeleteRow(int index)
{
    if (index < 0 || index >= RowCount())
        return false;
    mRows.erase(mRows.begin() + index);
    // With row 3 selected, deleting row 1 leaves 2, still the same row; deleting row 3 itself
    // clears the selection.
    if (mSelected == index)
        mSelected = -1;
    else if (mSelected > index)
        --mSelected;
    return true;
}

void CCliReportList::DeleteAllRows()
{
    mRows.clear();
    mSelected = -1;
}

std::int64_t CCliReportList::ItemData(int row) const
{
    return row >= 0 && row < RowCount() ? mRows[static_cast<std::size_t>(row)].itemData : 0;
}

// The view points into the stored cell, so use it before that cell or the rows change.
std::string_view CCliReportList::CellText(int row, int column) const
{
    if (row < 0 || row >= RowCount() || column < 0)
        return {};
    const auto& cells = mRows[static_cast<std::size_t>(row)].cells;
    return static_cast<std::size_t>(column) < cells.size()
               ? std::string_view(cells[static_cast<std::size_t>(column)])
               : std::string_view();
}

void CCliReportList::SetCellText(int row, int column, std::string_view text)
{
    if (row < 0 || row >= RowCount() || column < 0)
        return;
    auto& cells = mRows[static_cast<std::size_t>(row)].cells;
    // A new row has no cells; setting column 2 first creates columns 0 and 1 as empty texts.
    if (static_cast<std::size_t>(column) >= cells.size())
        cells.resize(static_cast<std::size_t>(column) + 1);
    cells[static_cast<std::size_t>(column)] = std::string(text);
}

int CCliReportList::FindRow(std::int64_t itemData) const
{
    // If two rows carry the same item data, the upper one is found.
    for (std::size_t i = 0; i < mRows.size(); ++i)
        if (mRows[i].itemData == itemData)
            return static_cast<int>(i);
    return -1;
}

} // namespace kestrel::cli
