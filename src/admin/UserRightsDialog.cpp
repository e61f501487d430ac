// The User Rights dialog's logic (see UserRightsDialog.h).
#include "admin/UserRightsDialog.h"

#include "base/CatalogEntries.h"
#include "base/MessageCatalog.h"

namespace kestrel {

namespace {

// The list's state column runs to the list's right edge.
constexpr int kStateColumnWidth = 50;

} // namespace

// The table is held by reference and each toggle changes it at once, so the caller must keep it
// alive and passes a copy if edits are to be discardable.
CUserRightsDialog::CUserRightsDialog(CRightsTable& working, const CMessageCatalog& catalog)
    : mWorking(working), mRights(CatalogRights(catalog)), mOperatorName(CatalogText(catalog, kRightsOperatorName)),
      mHeld(CatalogText(catalog, kRightsHeld)), mNotHeld(CatalogText(catalog, kRightsNotHeld))
{
}

void CUserRightsDialog::OnInitDialog(IDialogView& view)
{
    // Each user row carries its level bit as item data, which SelectedBit later reads instead of
    // depending on row order.
    view.ClearItems(kIdUserIdList);
    (void)view.AddItem(kIdUserIdList, kUserRightsOperator, kLevelBitOperator);
    (void)view.AddItem(kIdUserIdList, kUserRightsUser, kLevelBitUser);
    // The Operator row is found by its text. If the catalog's name matches no row, nothing is
    // selected here.
    for (int i = 0; i < view.ItemCount(kIdUserIdList); ++i)
        if (view.ItemText(kIdUserIdList, i) == mOperatorName) {
            view.SetCurrentIndex(kIdUserIdList, i);
            break;
        }

    view.SetColumns(kIdRightsList, {ListColumn{"", kUserRightsTabStop, ListAlign::Left, true},
                                    ListColumn{"", kStateColumnWidth, ListAlign::Left, true}});
    view.ClearItems(kIdRightsList);
    // Item data holds the index into mRights, so a line finds its right wherever the list places
    // it.
    for (std::size_t i = 0; i < mRights.size(); ++i)
        (void)view.AddItem(kIdRightsList, mRights[i].label, static_cast<std::int64_t>(i));
    // Comes last because it needs the selected user and the filled rights list to add the state
    // column.
    Refresh(view);
}

std::uint32_t CUserRightsDialog::SelectedBit(const IDialogView& view) const
{
    const int index = view.CurrentIndex(kIdUserIdList);
    // With no user selected the bit is 0, so lines show the not-held text and a toggle changes no
    // mask.
    return index < 0 ? 0 : static_cast<std::uint32_t>(view.ItemData(kIdUserIdList, index));
}

std::string CUserRightsDialog::LineText(const CatalogRight& right, std::uint32_t bit) const
{
    const std::optional<std::uint32_t> mask = mWorking.Find(right.name);
    // A right without an entry shows its label alone, with no tab and no state.
    if (!mask)
        return right.label;
    return right.label + "\t" + ((*mask & bit) != 0 ? mHeld : mNotHeld);
}

void CUserRightsDialog::Refresh(IDialogView& view)
{
    const std::uint32_t bit = SelectedBit(view);
    // The selection is remembered before the lines are rewritten and set again afterwards.
    const int selected = view.CurrentIndex(kIdRightsList);
    view.SetRedraw(kIdRightsList, false);
    for (int line = 0; line < view.ItemCount(kIdRightsList); ++line) {
        const auto index = static_cast<std::size_t>(view.ItemData(kIdRightsList, line));
        if (index < mRights.size() && mWorking.Find(mRights[index].name))
            view.SetItemText(kIdRightsList, line, LineText(mRights[index], bit));
    }
    view.SetRedraw(kIdRightsList, true);
    if (selected >= 0)
        view.SetCurrentIndex(kIdRightsList, selected);
}

void CUserRightsDialog::Toggle(IDialogView& view, int line)
{
    // Also covers a double click with no current line, where the index is negative.
    if (line < 0 || line >= view.ItemCount(kIdRightsList))
        return;
    // A negative item value turns into a huge index, so the one comparison below rejects it too.
    const auto index = static_cast<std::size_t>(view.ItemData(kIdRightsList, line));
    if (index >= mRights.size())
        return;
    const CatalogRight& right = mRights[index];
    const std::optional<std::uint32_t> mask = mWorking.Find(right.name);
    if (!mask)
        return;
    const std::uint32_t bit = SelectedBit(view);
    // Exclusive or flips only the selected level's bit: mask 0x3 with Operator (0x2) becomes 0x1,
    // and a second toggle restores 0x3.
    mWorking.Set(right.name, *mask ^ bit);
    view.SetItemText(kIdRightsList, line, LineText(right, bit));
    view.SetCurrentIndex(kIdRightsList, line);
}

void CUserRightsDialog::OnCommand(IDialogView& view, int id, ControlEvent event)
{
    // Changing the user alters no mask, only which bit the state column shows.
    if (id == kIdUserIdList && event == ControlEvent::SelectionChanged)
        Refresh(view);
    else if (id == kIdRightsList && event == ControlEvent::DoubleClicked)
        Toggle(view, view.CurrentIndex(kIdRightsList));
}

} // namespace kestrel
