// The keyboard and mouse rules of the main sheet's tab control, apart from
// any widget: which tab a key leads to, given which tabs are enabled.
#pragma once

#include <optional>
#include <vector>

namespace kestrel {

// Per-tab enabled flags: false for a negative index, the flag for an index
// inside the array, true for any index beyond it (so an empty array enables
// every tab).
class CTabEnables
{
public:
    void SetEnabled(int index, bool enabled);
    [[nodiscard]] bool IsTabEnabled(int index) const;

private:
    std::vector<bool> mFlags;
};

// The next (forward) or previous enabled tab from current among count tabs;
// with wrap the search goes round from the last to the first (or back).
// None when no other enabled tab is found (coming back to current without
// one counts as none).
[[nodiscard]] std::optional<int> FindEnabledTab(const CTabEnables& enables, int current, int count,
                                                bool forward, bool wrap);

// What a key does on the sheet. Ctrl+Tab and Ctrl+Page Down: the next
// enabled tab, wrapping; Ctrl+Shift+Tab, Ctrl+Shift+Page Down and
// Ctrl+Page Up: the previous one, wrapping. Left and Right on the tab
// control itself: the previous or next one without wrapping.
enum class TabKey
{
    Tab,
    PageDown,
    PageUp,
    Left,
    Right,
    Other
};

struct TabKeyResult
{
    bool used = false;            // the key is consumed
    std::optional<int> newActive; // the tab to make active, if any
};

// With control: the Control key is held (the sheet's shortcuts); without it
// only Left and Right count, and only on the tab control itself.
[[nodiscard]] TabKeyResult TranslateTabKey(const CTabEnables& enables, int current, int count, TabKey key,
                                           bool control, bool shift, bool onTabControl);

} // namespace kestrel
