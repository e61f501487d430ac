// An IDialogView over plain records, for testing a dialog's logic in core:
// every control the logic touches exists on first use; a test plays the
// user with Type, Click, Select and DoubleClick, which call the logic as the
// real dialog would, and reads back what the logic left in the controls.
#pragma once

#include "base/DialogView.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kestrel {

class FakeDialogView final : public IDialogView
{
public:
    struct Item
    {
        std::string text;
        std::int64_t data = 0;
    };
    struct Control
    {
        std::string text;
        bool enabled = true;
        bool visible = true;
        bool checked = false;
        bool sorted = false;
        std::vector<Item> items;
        int current = -1;
        int lower = 0, upper = 100, position = 0;
        int redrawOffs = 0; // SetRedraw(false) calls not yet undone
        std::vector<ListColumn> columns;
        ControlRect rect;
        int raisedAt = 0; // the order of the last Raise (0: never raised)
    };

    // The logic that the user's actions go to (may be null).
    explicit FakeDialogView(IDialogLogic* logic = nullptr) : mLogic(logic) {}
    void SetLogic(IDialogLogic* logic) { mLogic = logic; }

    // Runs the dialog as the runner would: attach, OnInitDialog.
    void Open();
    // Marks a list or combo as sorted (as its template would).
    void SetSorted(int id) { mControls[id].sorted = true; }

    // The user's actions.
    void Type(int id, std::string_view text); // the text, then TextChanged
    void Click(int id);                       // OK and Cancel go to OnOk / OnCancel
    void Select(int id, int index);           // the current item, then SelectionChanged
    void DoubleClick(int id, int index);      // select, then DoubleClicked
    void PressEscape();                       // OnCancel

    [[nodiscard]] const Control& At(int id) { return mControls[id]; }
    [[nodiscard]] bool Ended() const { return mResult.has_value(); }
    [[nodiscard]] std::optional<int> Result() const { return mResult; }

    // IDialogView
    void SetText(int id, std::string_view text) override { mControls[id].text = std::string(text); }
    [[nodiscard]] std::string Text(int id) const override;
    void Enable(int id, bool enabled) override { mControls[id].enabled = enabled; }
    [[nodiscard]] bool IsEnabled(int id) const override;
    void Show(int id, bool visible) override { mControls[id].visible = visible; }
    [[nodiscard]] bool IsVisible(int id) const override;
    void SetFocus(int id) override { mFocus = id; }
    [[nodiscard]] int FocusedControl() const override { return mFocus; }
    void SetChecked(int id, bool checked) override { mControls[id].checked = checked; }
    [[nodiscard]] bool IsChecked(int id) const override;
    void ClearItems(int id) override;
    int AddItem(int id, std::string_view text, std::int64_t data = 0) override;
    void SetItemText(int id, int index, std::string_view text) override;
    [[nodiscard]] int ItemCount(int id) const override;
    [[nodiscard]] std::string ItemText(int id, int index) const override;
    [[nodiscard]] std::int64_t ItemData(int id, int index) const override;
    [[nodiscard]] int CurrentIndex(int id) const override;
    void SetCurrentIndex(int id, int index) override;
    void SetRedraw(int id, bool redraw) override;
    void SetColumns(int id, const std::vector<ListColumn>& columns) override
    {
        mControls[id].columns = columns;
    }
    void SetRange(int id, int lower, int upper) override;
    void SetPosition(int id, int position) override { mControls[id].position = position; }
    [[nodiscard]] int Position(int id) const override;
    [[nodiscard]] ControlRect Geometry(int id) const override;
    void SetGeometry(int id, const ControlRect& rect) override { mControls[id].rect = rect; }
    void Raise(int id) override { mControls[id].raisedAt = ++mRaises; }
    void EndDialog(int result) override { mResult = result; }

private:
    [[nodiscard]] const Control* Find(int id) const;

    IDialogLogic* mLogic = nullptr;
    std::map<int, Control> mControls;
    int mFocus = 0;
    int mRaises = 0;
    std::optional<int> mResult;
};

} // namespace kestrel
