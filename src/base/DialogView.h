// The dialog toolkit's core half. A dialog's behaviour (what it shows when
// it opens, what its buttons do, what it checks on OK) is written in core as
// an IDialogLogic that talks to its controls only by their numeric ids
// through IDialogView. The UI layer builds the dialog from its template
// (the controls at their dialog-unit places, each carrying its id) and
// implements IDialogView over the widgets; tests implement it over plain
// records (tests/support/FakeDialogView.h). Engines run a dialog modally
// through IDialogRunner.
//
// The control operations follow what the system's dialog controls offer:
// texts, enabling, showing, focus, check state, the items of list boxes,
// combo boxes and simple list controls (item indexes count from 0, -1 is
// "none"), and progress bars.
#pragma once

#include "base/DialogIds.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

// The standard button ids of every dialog.

// What the user did to a control.
enum class ControlEvent
{
    Clicked,          // a button was pressed (also a check box or radio button)
    DoubleClicked,    // an item of a list was double-clicked
    SelectionChanged, // the current item of a list or combo box changed
    TextChanged,      // the text of an edit field (or an editable combo) changed
    FocusLost         // the keyboard focus left the control
};

// A column of a report-style list control: its title, its width and the
// alignment of its cells.
enum class ListAlign
{
    Left,
    Centre,
    Right
};
struct ListColumn
{
    std::string title;
    int width = 0; // pixels, or dialog units when inDialogUnits
    ListAlign align = ListAlign::Left;
    bool inDialogUnits = false;
};

// Where a control sits: a rectangle in pixels of its dialog's client area.
struct ControlRect
{
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ControlRect&) const = default;
};

class IDialogView
{
public:
    virtual ~IDialogView() = default;

    // Texts of statics, edits, buttons, group boxes and editable combos.
    virtual void SetText(int id, std::string_view text) = 0;
    [[nodiscard]] virtual std::string Text(int id) const = 0;

    virtual void Enable(int id, bool enabled) = 0;
    [[nodiscard]] virtual bool IsEnabled(int id) const = 0;
    virtual void Show(int id, bool visible) = 0;
    [[nodiscard]] virtual bool IsVisible(int id) const = 0;
    virtual void SetFocus(int id) = 0;
    // The control with the keyboard focus, 0 for none.
    [[nodiscard]] virtual int FocusedControl() const = 0;

    // Check boxes and radio buttons.
    virtual void SetChecked(int id, bool checked) = 0;
    [[nodiscard]] virtual bool IsChecked(int id) const = 0;

    // List boxes, combo boxes and simple list controls. A sorted control
    // (as its template says) inserts in ascending order; AddItem returns
    // the new item's index. Item data is a number the logic keeps per item.
    virtual void ClearItems(int id) = 0;
    virtual int AddItem(int id, std::string_view text, std::int64_t data = 0) = 0;
    virtual void SetItemText(int id, int index, std::string_view text) = 0;
    [[nodiscard]] virtual int ItemCount(int id) const = 0;
    [[nodiscard]] virtual std::string ItemText(int id, int index) const = 0;
    [[nodiscard]] virtual std::int64_t ItemData(int id, int index) const = 0;
    [[nodiscard]] virtual int CurrentIndex(int id) const = 0;
    virtual void SetCurrentIndex(int id, int index) = 0;
    // Suspends (false) and resumes (true) repainting of a control while many
    // items change.
    virtual void SetRedraw(int id, bool redraw) = 0;
    // Gives a list control its columns (replacing what it had). An item's
    // text then holds its cells, one per column, separated by tabs (a tab
    // stop in a list box becomes a column boundary the same way).
    virtual void SetColumns(int id, const std::vector<ListColumn>& columns) {}

    // Progress bars: the range and the position.
    virtual void SetRange(int id, int lower, int upper) = 0;
    virtual void SetPosition(int id, int position) = 0;
    [[nodiscard]] virtual int Position(int id) const = 0;

    // Placing controls at run time (a dialog that lays its pages out over a
    // picture): a control's rectangle, moving and sizing it, and raising it
    // above the controls it overlaps. A view that cannot place controls
    // reports an empty rectangle and ignores the rest.
    [[nodiscard]] virtual ControlRect Geometry(int id) const { return {}; }
    virtual void SetGeometry(int id, const ControlRect& rect) {}
    virtual void Raise(int id) {}

    // Ends a modal dialog with a result (kIdOk, kIdCancel or another id).
    virtual void EndDialog(int result) = 0;
};

class IDialogLogic
{
public:
    virtual ~IDialogLogic() = default;

    // The dialog's template number (the UI builds the dialog from it).
    [[nodiscard]] virtual int TemplateId() const = 0;
    // The dialog has been built and is about to be shown.
    virtual void OnInitDialog(IDialogView& view) {}
    // The dialog's window has been shown (again).
    virtual void OnShow(IDialogView& view) {}
    // The user acted on a control. OK (id 1) and Cancel (id 2) come to
    // OnOk and OnCancel instead.
    virtual void OnCommand(IDialogView& view, int id, ControlEvent event) {}
    // OK, or Enter on the default OK button: ends the dialog with OK unless
    // the logic keeps it open.
    virtual void OnOk(IDialogView& view) { view.EndDialog(kIdOk); }
    // Cancel, Escape or the close box.
    virtual void OnCancel(IDialogView& view) { view.EndDialog(kIdCancel); }
    // The tick notification (user message 1147) while the dialog is
    // registered for it; dialogs that run transfers advance them here.
    virtual void OnTick(IDialogView& view) {}

    // The runner attaches the dialog's view for the time the dialog runs
    // (null afterwards), so that an owner can hand it the tick.
    void AttachView(IDialogView* view) { mView = view; }
    [[nodiscard]] IDialogView* AttachedView() const { return mView; }
    // The tick notification: OnTick while the dialog runs, nothing otherwise.
    void DeliverTick()
    {
        if (mView)
            OnTick(*mView);
    }

private:
    IDialogView* mView = nullptr;
};

// Runs a dialog modally: builds it from logic.TemplateId(), attaches its
// view to the logic, calls OnInitDialog, delivers the user's actions and
// returns the result given to EndDialog (the view is detached again before
// it returns).
class IDialogRunner
{
public:
    virtual ~IDialogRunner() = default;
    virtual int RunModal(IDialogLogic& logic) = 0;
};

} // namespace kestrel
