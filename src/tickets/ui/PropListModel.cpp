// The property list's table model (see PropListModel.h).
#include "tickets/ui/PropListModel.h"

#include "base/ui/DialogUnits.h"
#include "tickets/DetailsLines.h"
#include "tickets/PropListItem.h"

#include <QColor>

namespace kestrel {

// Presents a vector of items that it does not own as a flat table of names and values. Item does
// the range check for RowChanged, data and flags, and its null stands for a missing row. Values
// change outside the model, so whoever changes them must call RowChanged or AllChanged for the
// views to follow.
CPropListModel::CPropListModel(QObject* parent) : QAbstractTableModel(parent) {}

void CPropListModel::SetItems(std::vector<CPropListItem>* items)
{
    // The pointer changes between the two reset calls, so that views drop their old indexes and
    // read the new row count.
    beginResetModel();
    mItems = items;
    endResetModel();
}

CPropListItem* CPropListModel::Item(int row) const
{
    if (!mItems || row < 0 || row >= static_cast<int>(mItems->size()))
        return nullptr;
    // Points into the vector itself, so it holds only until the vector reallocates or is replaced.
    return &(*mItems)[static_cast<std::size_t>(row)];
}

void CPropListModel::RowChanged(int row)
{
    if (Item(row))
        emit dataChanged(index(row, kNameColumn), index(row, kValueColumn));
}

void CPropListModel::AllChanged()
{
    // An empty table has no last row to name; three rows announce 0 to 2.
    if (rowCount() > 0)
        emit dataChanged(index(0, kNameColumn), index(rowCount() - 1, kValueColumn));
}

int CPropListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !mItems ? 0 : static_cast<int>(mItems->size());
}

int CPropListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant CPropListModel::data(const QModelIndex& index, int role) const
{
    const CPropListItem* item = Item(index.row());
    if (!item)
        return {};
    const bool value = index.column() == kValueColumn;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return FromCatalogText(value ? item->DisplayText() : item->Name());
    case Qt::ForegroundRole:
        // What the delegate paints; read by whatever else shows the model.
        return value && item->Changed() ? QVariant(QColor::fromRgb(kChangeColour)) : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags CPropListModel::flags(const QModelIndex& index) const
{
    const CPropListItem* item = Item(index.row());
    if (!item)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The view refuses to edit an index without this flag; createEditor applies the same test.
    if (index.column() == kValueColumn && item->Editable())
        f |= Qt::ItemIsEditable;
    return f;
}

} // namespace kestrel
