// The report list's cells (see ReportListModel.h).
#include "views/ui/ReportListModel.h"

#include "base/ui/DialogUnits.h"

namespace kestrel {

// Keeps a grid of texts in step with its columns and reports changes to attached views through the
// Qt model signals. Inserting a column widens the existing rows and inserting a row sizes it to
// the current columns, so each row holds one cell per column; the bounds check behind the text
// lookups relies on that. Texts enter through SetText, which stores the raw and the display form
// together, and views read them back through data.
CReportListModel::CReportListModel(QObject* parent) : QAbstractTableModel(parent) {}

Qt::Alignment CReportListModel::ColumnAlignment(int column) const
{
    if (column < 0 || column >= Columns())
        return Qt::AlignLeft;
    switch (mColumns[Index(column)].align) {
    case ColumnAlign::kRight:
        return Qt::AlignRight;
    case ColumnAlign::kCentre:
        return Qt::AlignHCenter;
    case ColumnAlign::kLeft:
        break;
    }
    return Qt::AlignLeft;
}

int CReportListModel::InsertColumn(int index, const ReportColumn& column)
{
    // A negative or too large index appends: with 3 columns, both -1 and 7 insert at 3. The caller
    // learns the real position from the return value.
    const int at = index < 0 || index > Columns() ? Columns() : index;
    beginInsertColumns(QModelIndex(), at, at);
    mColumns.insert(mColumns.begin() + at, column);
    mHeadings.insert(mHeadings.begin() + at, FromCatalogText(column.heading));
    // Existing rows get an empty cell at the same position, so their later texts move along with
    // their columns.
    for (Row& r : mRows)
        r.cells.insert(r.cells.begin() + at, Cell{});
    endInsertColumns();
    return at;
}

int CReportListModel::InsertRow(int index, std::int64_t itemData)
{
    const int at = index < 0 || index > Rows() ? Rows() : index;
    beginInsertRows(QModelIndex(), at, at);
    mRows.insert(mRows.begin() + at, Row{std::vector<Cell>(mColumns.size()), itemData});
    endInsertRows();
    return at;
}

bool CReportListModel::RemoveRow(int index)
{
    if (index < 0 || index >= Rows())
        return false;
    beginRemoveRows(QModelIndex(), index, index);
    mRows.erase(mRows.begin() + index);
    endRemoveRows();
    return true;
}

void CReportListModel::RemoveAllRows()
{
    // An empty list skips the reset, which would make attached views drop their state for nothing.
    if (mRows.empty())
        return;
    beginResetModel();
    mRows.clear();
    endResetModel();
}

std::int64_t CReportListModel::ItemData(int row) const
{
    // A row out of range gives 0, which a caller cannot tell from a stored 0.
    return row >= 0 && row < Rows() ? mRows[Index(row)].data : 0;
}

// The view points into the cell's own string, so it must not be kept across a SetText on that cell
// or a change of rows or columns.
std::string_view CReportListModel::Text(int row, int column) const
{
    return Valid(row, column) ? std::string_view(mRows[Index(row)].cells[Index(column)].text)
                              : std::string_view();
}

QString CReportListModel::DisplayText(int row, int column) const
{
    return Valid(row, column) ? mRows[Index(row)].cells[Index(column)].display : QString();
}

void CReportListModel::SetText(int row, int column, std::string_view text)
{
    if (!Valid(row, column))
        return;
    Cell& cell = mRows[Index(row)].cells[Index(column)];
    // Compared in the raw form, before any conversion, so setting the same text again causes no
    // repaint.
    if (cell.text == text)
        return;
    cell.text.assign(text);
    cell.display = FromCatalogText(text);
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at, {Qt::DisplayRole, Qt::AccessibleTextRole});
}

int CReportListModel::rowCount(const QModelIndex& parent) const
{
    // Cells have no children in a table, so a valid parent has no rows.
    return parent.isValid() ? 0 : Rows();
}

int CReportListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Columns();
}

QVariant CReportListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !Valid(index.row(), index.column()))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: // the whole text, also where the list shows it shortened
        return DisplayText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(ColumnAlignment(index.column()) | Qt::AlignVCenter);
    case kReportItemDataRole:
        return QVariant::fromValue<qlonglong>(mRows[Index(index.row())].data);
    default:
        return {};
    }
}

QVariant CReportListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and sections out of range are left to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= Columns())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return mHeadings[Index(section)];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(ColumnAlignment(section) | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags CReportListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace kestrel
