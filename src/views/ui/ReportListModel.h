// The cells of a report list as a Qt table model: columns with heading,
// width and alignment, rows with one text per column and the logic's item
// data. The texts are kept as core hands them (so a comparison costs no
// conversion) beside their display form; screen readers read rows, cells
// and headings through the model.
#pragma once

#include "views/ReportList.h"

#include <QAbstractTableModel>
#include <QString>
#include <string>
#include <vector>

namespace kestrel {

// The item data of a row, as a qlonglong.
inline constexpr int kReportItemDataRole = Qt::UserRole;

class CReportListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit CReportListModel(QObject* parent = nullptr);

    int InsertColumn(int index, const ReportColumn& column);
    [[nodiscard]] const ReportColumn& Column(int column) const { return mColumns[Index(column)]; }
    [[nodiscard]] int Columns() const { return static_cast<int>(mColumns.size()); }
    [[nodiscard]] Qt::Alignment ColumnAlignment(int column) const;

    int InsertRow(int index, std::int64_t itemData);
    bool RemoveRow(int index);
    void RemoveAllRows();
    [[nodiscard]] int Rows() const { return static_cast<int>(mRows.size()); }
    [[nodiscard]] std::int64_t ItemData(int row) const;
    [[nodiscard]] std::string_view Text(int row, int column) const;
    [[nodiscard]] QString DisplayText(int row, int column) const;
    // Sets the text (and tells the view) only when it differs.
    void SetText(int row, int column, std::string_view text);

    // QAbstractTableModel
    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Cell
    {
        std::string text;
        QString display;
    };
    struct Row
    {
        std::vector<Cell> cells;
        std::int64_t data = 0;
    };

    static std::size_t Index(int i) { return static_cast<std::size_t>(i); }
    [[nodiscard]] bool Valid(int row, int column) const
    {
        return row >= 0 && row < Rows() && column >= 0 && column < Columns();
    }

    std::vector<ReportColumn> mColumns;
    std::vector<QString> mHeadings;
    std::vector<Row> mRows;
};

} // namespace kestrel
