// The Advanced page's property list: one row per configuration item, its
// name in the left half and its value in the right half (painted by
// CPropListDelegate, read by screen readers through CPropListModel).
//
// Clicking the value half of a row selects it and opens its editor over
// the value; clicking the name half only selects it; clicking the value
// half of the selected row again opens its editor again. Moving the
// selection, scrolling, or the list taking the focus back closes the open
// editor, storing its value when that passes the item's checks. F2 opens
// the selected row's editor from the keyboard.
#pragma once

#include "tickets/ui/PropListModel.h"

#include <QPointer>
#include <QTableView>
#include <vector>

namespace kestrel {

class CPropListDelegate;
class CPropListItem;

class CPropListBox : public QTableView
{
    Q_OBJECT
public:
    explicit CPropListBox(QWidget* parent = nullptr);
    ~CPropListBox() override;

    // The rows (null: none). An open editor is closed first, without storing.
    void SetItems(std::vector<CPropListItem>* items);
    [[nodiscard]] CPropListModel& Model() const { return *mModel; }

    // Every row has this height in pixels.
    void SetRowHeight(int pixels);
    [[nodiscard]] int RowHeight() const { return mRowHeight; }

    // The selected row, -1 for none.
    [[nodiscard]] int SelectedRow() const;
    void SelectRow(int row);
    // Opens the editor of a row's value (as a click on it does); false
    // when the row has no editor.
    bool OpenEditor(int row);
    // The editor open in the list, null for none, and its row.
    [[nodiscard]] QWidget* CurrentEditor() const { return mEditor.data(); }
    [[nodiscard]] int EditorRow() const { return mEditor ? mEditorRow : -1; }
    // Closes the open editor, storing its value when it passes the checks.
    void CloseEditor();
    // The values may have changed elsewhere (the Simple page): repaint.
    void Refresh();
    // The value half of a row (where its editor opens), in the viewport's
    // coordinates.
    [[nodiscard]] QRect ValuePlace(int row) const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class CPropListDelegate;
    void EditorOpened(QWidget* editor, int row);
    void FitColumns();

    CPropListModel* mModel = nullptr;
    CPropListDelegate* mDelegate = nullptr;
    QPointer<QWidget> mEditor;
    int mEditorRow = -1;
    int mRowHeight = 16;
};

} // namespace kestrel
