// The main sheet's tab control (see VTabCtrl.h).
#include "base/ui/VTabCtrl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>

namespace kestrel {

namespace {

// Runs a tab bar whose page changes go through one gate. Keys are reduced to a TabKey, and
// TranslateTabKey works out the new tab from the enabled flags; a left press finds its tab by
// position. Either way SetActiveTab then asks, selects and notifies, in that order. The mouse and
// wheel handlers do not call QTabBar's own, which could change the page without asking.
TabKey ToTabKey(int key)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return TabKey::Tab;
    case Qt::Key_PageDown:
        return TabKey::PageDown;
    case Qt::Key_PageUp:
        return TabKey::PageUp;
    case Qt::Key_Left:
        return TabKey::Left;
    case Qt::Key_Right:
        return TabKey::Right;
    default:
        return TabKey::Other;
    }
}

} // namespace

CVTabCtrl::CVTabCtrl(QWidget* parent) : QTabBar(parent)
{
    setDrawBase(true);
    setExpanding(false);
    setUsesScrollButtons(false);
}

void CVTabCtrl::SetTabEnabledFlag(int index, bool enabled)
{
    // This flag is kept apart from QTabBar's own enabled state, so Qt does not know of it: the
    // mouse, key and paint code here must consult it, and the repaint must be requested.
    mEnables.SetEnabled(index, enabled);
    update();
}

// Checks the range but not the enabled flag, which callers test first. Without a question set, the
// change goes ahead. Asking for the current tab still asks and notifies.
void CVTabCtrl::SetActiveTab(int index)
{
    if (index < 0 || index >= count())
        return;
    // Only a negative answer cancels, not any other one.
    if (mChanging && mChanging(index) < 0)
        return;
    setCurrentIndex(index);
    if (mChanged)
        mChanged(index);
}

bool CVTabCtrl::TranslatePropSheetKey(int key, Qt::KeyboardModifiers modifiers)
{
    const bool control = modifiers & Qt::ControlModifier;
    if (!control)
        return false;
    // Qt can report Shift+Tab as Key_Backtab, which ToTabKey folds into Tab, so the direction has
    // to be recovered from the key itself.
    const bool shift = (modifiers & Qt::ShiftModifier) || key == Qt::Key_Backtab;
    const TabKeyResult r =
        TranslateTabKey(mEnables, currentIndex(), count(), ToTabKey(key), true, shift, false);
    if (r.newActive)
        SetActiveTab(*r.newActive);
    // Tells whether the key was consumed, not whether the page changed: the question may have
    // cancelled the change.
    return r.used;
}

bool CVTabCtrl::IsClickAllowed(const QPoint& pos) const
{
    // tabAt gives -1 where there is no tab, and such a spot counts as allowed.
    const int over = tabAt(pos);
    return over < 0 || IsTabEnabled(over);
}

void CVTabCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const int over = tabAt(event->position().toPoint());
    // A press over a disabled tab changes nothing.
    if (over >= 0 && IsClickAllowed(event->position().toPoint()) && over != currentIndex())
        SetActiveTab(over);
    setFocus(Qt::MouseFocusReason);
    event->accept();
}

void CVTabCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void CVTabCtrl::keyPressEvent(QKeyEvent* event)
{
    const TabKey key = ToTabKey(event->key());
    if (key == TabKey::Left || key == TabKey::Right) {
        const TabKeyResult r = TranslateTabKey(mEnables, currentIndex(), count(), key, false, false, true);
        if (r.newActive)
            SetActiveTab(*r.newActive);
        // Used either way: the key never reaches the default handling.
        event->accept();
        return;
    }
    // Other keys keep QTabBar's own handling.
    QTabBar::keyPressEvent(event);
}

void CVTabCtrl::wheelEvent(QWheelEvent* event)
{
    // Pages change only by the rules above.
    event->ignore();
}

void CVTabCtrl::DrawLabel(QPainter& painter, const QRect& rect, const QString& text, bool disabled) const
{
    const QPalette& pal = palette();
    painter.setPen(disabled ? pal.color(QPalette::Light) : pal.color(QPalette::ButtonText));
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
    // The order matters: the light text goes down first and the grey one covers it, leaving a
    // light edge below and to the right.
    if (disabled) {
        // The embossed look: the text again, one pixel up and left, in grey.
        painter.setPen(pal.color(QPalette::Disabled, QPalette::WindowText));
        painter.drawText(rect.translated(-1, -1), Qt::AlignCenter | Qt::TextSingleLine, text);
    }
}

void CVTabCtrl::paintEvent(QPaintEvent* /*event*/)
{
    QStylePainter painter(this);
    for (int i = 0; i < count(); ++i) {
        QStyleOptionTab option;
        initStyleOption(&option, i);
        // The shape is the style's; the label is ours.
        const QString label = option.text;
        // The label was saved above, so the style gets no text to draw and DrawLabel is the only
        // one to paint it.
        option.text.clear();
        painter.drawControl(QStyle::CE_TabBarTabShape, option);
        DrawLabel(painter, tabRect(i).translated(1, 4), label, !IsTabEnabled(i));
    }
}

} // namespace kestrel
