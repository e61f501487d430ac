// The in-memory dialog view (see FakeDialogView.h).
#include "support/FakeDialogView.h"

#include <algorithm>
#include <cctype>

namespace kestrel {

namespace {

// Keeps a dialog's controls as in-memory records keyed by id and plays the user's part against the
// dialog's logic. User actions change the record first and then call the logic, which writes back
// through the same view, so a test reads the outcome straight after the call returns. Writers
// create a missing control with its default values; the const readers go through Find, which
// creates nothing and leaves them to answer with a default.
int CompareNoCase(const std::string& a, const std::string& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // tolower is undefined for negative values, so a plain char above 127 has to pass through
        // unsigned char first.
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // With a common prefix the shorter text sorts first: "Tray" against "tray 2" gives -1.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

void FakeDialogView::Open()
{
    if (!mLogic)
        return;
    // Attached before OnInitDialog, so the logic already holds its view while it fills the
    // controls.
    mLogic->AttachView(this);
    mLogic->OnInitDialog(*this);
}

// The text is replaced as a whole, giving one TextChanged per call and not one per character.
void FakeDialogView::Type(int id, std::string_view text)
{
    mControls[id].text = std::string(text);
    if (mLogic)
        mLogic->OnCommand(*this, id, ControlEvent::TextChanged);
}

// The enabled and visible flags are not consulted, so a click on a disabled control still reaches
// the logic.
void FakeDialogView::Click(int id)
{
    if (!mLogic)
        return;
    if (id == kIdOk)
        mLogic->OnOk(*this);
    else if (id == kIdCancel)
        mLogic->OnCancel(*this);
    else
        mLogic->OnCommand(*this, id, ControlEvent::Clicked);
}

// The index is stored unchecked, unlike in SetCurrentIndex, and the logic is notified even if the
// item was already current.
void FakeDialogView::Select(int id, int index)
{
    mControls[id].current = index;
    if (mLogic)
        mLogic->OnCommand(*this, id, ControlEvent::SelectionChanged);
}

void FakeDialogView::DoubleClick(int id, int index)
{
    mControls[id].current = index;
    if (mLogic)
        mLogic->OnCommand(*this, id, ControlEvent::DoubleClicked);
}

void FakeDialogView::PressEscape()
{
    if (mLogic)
        mLogic->OnCancel(*this);
}

const FakeDialogView::Control* FakeDialogView::Find(int id) const
{
    const auto it = mControls.find(id);
    return it == mControls.end() ? nullptr : &it->second;
}

std::string FakeDialogView::Text(int id) const
{
    const Control* c = Find(id);
    if (!c)
        return {};
    // A drop-down list reads as its current item.
    if (c->text.empty() && c->current >= 0 && c->current < static_cast<int>(c->items.size()))
        return c->items[static_cast<std::size_t>(c->current)].text;
    return c->text;
}

// A control never touched reads as enabled, matching the default of a new record.
bool FakeDialogView::IsEnabled(int id) const
{
    const Control* c = Find(id);
    return !c || c->enabled;
}

bool FakeDialogView::IsVisible(int id) const
{
    const Control* c = Find(id);
    return !c || c->visible;
}

bool FakeDialogView::IsChecked(int id) const
{
    const Control* c = Find(id);
    return c && c->checked;
}

// Text, columns and the sorted flag survive; only the items and the selection go.
void FakeDialogView::ClearItems(int id)
{
    mControls[id].items.clear();
    mControls[id].current = -1;
}

int FakeDialogView::AddItem(int id, std::string_view text, std::int64_t data)
{
    Control& c = mControls[id];
    Item item{std::string(text), data};
    std::size_t at = c.items.size();
    if (c.sorted) {
        at = 0;
        // Equal texts are passed over, so a duplicate lands after its equals: "b" added to "A",
        // "B", "c" gets index 2.
        while (at < c.items.size() && CompareNoCase(c.items[at].text, item.text) <= 0)
            ++at;
    }
    c.items.insert(c.items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    // In a sorted list this can differ from the last index, so callers need the returned value to
    // address the new item.
    return static_cast<int>(at);
}

void FakeDialogView::SetItemText(int id, int index, std::string_view text)
{
    Control& c = mControls[id];
    if (index >= 0 && index < static_cast<int>(c.items.size()))
        c.items[static_cast<std::size_t>(index)].text = std::string(text);
}

int FakeDialogView::ItemCount(int id) const
{
    const Control* c = Find(id);
    return c ? static_cast<int>(c->items.size()) : 0;
}

std::string FakeDialogView::ItemText(int id, int index) const
{
    const Control* c = Find(id);
    if (!c || index < 0 || index >= static_cast<int>(c->items.size()))
        return {};
    return c->items[static_cast<std::size_t>(index)].text;
}

std::int64_t FakeDialogView::ItemData(int id, int index) const
{
    const Control* c = Find(id);
    if (!c || index < 0 || index >= static_cast<int>(c->items.size()))
        return 0;
    return c->items[static_cast<std::size_t>(index)].data;
}

int FakeDialogView::CurrentIndex(int id) const
{
    const Control* c = Find(id);
    return c ? c->current : -1;
}

// Sends no SelectionChanged, unlike Select; an index outside the items clears the selection to -1.
void FakeDialogView::SetCurrentIndex(int id, int index)
{
    Control& c = mControls[id];
    c.current = index >= 0 && index < static_cast<int>(c.items.size()) ? index : -1;
}

void FakeDialogView::SetRedraw(int id, bool redraw)
{
    // Calls are counted, so the value returns to 0 only when each false is matched by a true:
    // false, false, true leaves 1.
    mControls[id].redrawOffs += redraw ? -1 : 1;
}

void FakeDialogView::SetRange(int id, int lower, int upper)
{
    mControls[id].lower = lower;
    mControls[id].upper = upper;
}

int FakeDialogView::Position(int id) const
{
    const Control* c = Find(id);
    return c ? c->position : 0;
}

ControlRect FakeDialogView::Geometry(int id) const
{
    const Control* c = Find(id);
    return c ? c->rect : ControlRect{};
}

} // namespace kestrel
