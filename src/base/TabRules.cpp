// The tab control's rules (see TabRules.h).
#include "base/TabRules.h"

namespace kestrel {

// Remembers which tabs are switched off and works out which tab a key press leads to.
// TranslateTabKey turns the key and its modifiers into a direction and a wrap mode; FindEnabledTab
// then steps through the indexes and asks IsTabEnabled about each. Gaps in the flag array are
// filled with true, so disabling tab 3 first leaves tabs 0 to 2 enabled.
void CTabEnables::SetEnabled(int index, bool enabled)
{
    if (index < 0)
        return;
    if (static_cast<std::size_t>(index) >= mFlags.size())
        mFlags.resize(static_cast<std::size_t>(index) + 1, true);
    mFlags[static_cast<std::size_t>(index)] = enabled;
}

bool CTabEnables::IsTabEnabled(int index) const
{
    if (index < 0)
        return false;
    if (static_cast<std::size_t>(index) < mFlags.size())
        return mFlags[static_cast<std::size_t>(index)];
    return true;
}

std::optional<int> FindEnabledTab(const CTabEnables& enables, int current, int count, bool forward, bool wrap)
{
    if (count <= 0)
        return std::nullopt;
    int i = current;
    // Bounding the steps by count ends the search even when current lies outside the tabs and is
    // never met again.
    for (int steps = 0; steps < count; ++steps) {
        i += forward ? 1 : -1;
        if (i >= count || i < 0) {
            if (!wrap)
                return std::nullopt;
            // With 3 tabs and current 2, a forward step gives 3, which becomes 0 here.
            i = forward ? 0 : count - 1;
        }
        if (i == current)
            return std::nullopt;
        if (enables.IsTabEnabled(i))
            return i;
    }
    return std::nullopt;
}

TabKeyResult TranslateTabKey(const CTabEnables& enables, int current, int count, TabKey key, bool control,
                             bool shift, bool onTabControl)
{
    TabKeyResult r;
    if (control) {
        bool forward;
        if ((key == TabKey::Tab || key == TabKey::PageDown) && !shift)
            forward = true;
        else if (key == TabKey::Tab || key == TabKey::PageDown || key == TabKey::PageUp)
            forward = false;
        else
            return r;
        // The key is consumed even when the search finds no other tab.
        r.used = true;
        r.newActive = FindEnabledTab(enables, current, count, forward, true);
        return r;
    }
    if (onTabControl && (key == TabKey::Left || key == TabKey::Right)) {
        r.used = true;
        r.newActive = FindEnabledTab(enables, current, count, key == TabKey::Right, false);
    }
    return r;
}

} // namespace kestrel
