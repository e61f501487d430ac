// The main sheet's tab control: draws its labels itself (button-text
// colour; a disabled tab embossed in grey), keeps an enabled flag per tab,
// and changes pages only through SetActiveTab, which first asks the sheet
// (a negative answer cancels). Disabled tabs cannot be reached by mouse or
// keyboard; Left and Right move without wrapping.
#pragma once

#include "base/TabRules.h"

#include <QTabBar>
#include <functional>

namespace kestrel {

class CVTabCtrl : public QTabBar
{
    Q_OBJECT
public:
    explicit CVTabCtrl(QWidget* parent = nullptr);

    void SetTabEnabledFlag(int index, bool enabled);
    [[nodiscard]] bool IsTabEnabled(int index) const { return mEnables.IsTabEnabled(index); }
    [[nodiscard]] const CTabEnables& Enables() const { return mEnables; }

    // The selection-changing question (a negative answer cancels the change)
    // and the selection-changed notification.
    void SetSelectionChanging(std::function<int(int newIndex)> changing) { mChanging = std::move(changing); }
    void SetSelectionChanged(std::function<void(int index)> changed) { mChanged = std::move(changed); }

    // The page change every path uses: asks, selects, notifies.
    void SetActiveTab(int index);
    // The sheet's keyboard shortcuts (Ctrl+Tab and the rest); true when the
    // key was used.
    bool TranslatePropSheetKey(int key, Qt::KeyboardModifiers modifiers);
    // Whether the mouse cursor is over no tab or over an enabled one.
    [[nodiscard]] bool IsClickAllowed(const QPoint& pos) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void DrawLabel(QPainter& painter, const QRect& rect, const QString& text, bool disabled) const;

    CTabEnables mEnables;
    std::function<int(int)> mChanging;
    std::function<void(int)> mChanged;
};

} // namespace kestrel
