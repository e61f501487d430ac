// The rows of the property list as a table model: one row per
// configuration item, its name in column 0 and the value as shown in
// column 1, so that screen readers read every row, name and value. The
// items belong to the sheet's options; the model only shows them.
#pragma once

#include <QAbstractTableModel>
#include <vector>

namespace kestrel {

class CPropListItem;

class CPropListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int kNameColumn = 0;
    static constexpr int kValueColumn = 1;

    explicit CPropListModel(QObject* parent = nullptr);

    // The items to show (null: none); they must outlive the model or be
    // replaced first.
    void SetItems(std::vector<CPropListItem>* items);
    [[nodiscard]] CPropListItem* Item(int row) const;
    // A row's value changed outside the model (an editor stored it).
    void RowChanged(int row);
    // Every value may have changed (the Simple page edited them).
    void AllChanged();

    // QAbstractTableModel
    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<CPropListItem>* mItems = nullptr;
};

} // namespace kestrel
