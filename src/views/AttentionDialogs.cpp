// The attention dialogs' logic (see AttentionDialogs.h).
#include "views/AttentionDialogs.h"

#include <algorithm>

namespace kestrel {

// Fills the dialogs' controls through IDialogView and takes the printer choice from them. The
// printer names pass from the slots to the list, by a double click to the name field, and on OK
// from that field to mChosen.
void CYesNoDialog::OnInitDialog(IDialogView& view)
{
    view.SetText(kIdYesNoQuestion, mQuestion);
}

CPrinterChoiceDialog::CPrinterChoiceDialog(std::string_view heading, const std::vector<std::string>& printers)
    : mHeading(heading)
{
    // Of 40 printers the first 32 are kept; the bound keeps the loop inside mSlots.
    const std::size_t n = std::min(printers.size(), kSlots);
    for (std::size_t i = 0; i < n; ++i)
        mSlots[i] = printers[i].substr(0, kNameChars);
}

void CPrinterChoiceDialog::OnInitDialog(IDialogView& view)
{
    view.SetText(kIdPrinterChoiceHeading, mHeading);
    view.ClearItems(kIdPrinterChoiceList);
    // Unused slots are empty and are left out, as is a printer with an empty name.
    for (const std::string& name : mSlots)
        if (!name.empty())
            (void)view.AddItem(kIdPrinterChoiceList, name);
    view.SetText(kIdPrinterChoiceName, "");
    view.SetFocus(kIdPrinterChoiceName);
}

void CPrinterChoiceDialog::OnCommand(IDialogView& view, int id, ControlEvent event)
{
    if (id != kIdPrinterChoiceList || event != ControlEvent::DoubleClicked)
        return;
    const int selected = view.CurrentIndex(kIdPrinterChoiceList);
    if (selected >= 0)
        view.SetText(kIdPrinterChoiceName, view.ItemText(kIdPrinterChoiceList, selected));
}

void CPrinterChoiceDialog::OnOk(IDialogView& view)
{
    // Read before the dialog ends, and from the field alone: a selection in the list without a
    // double click does not count.
    mChosen = view.Text(kIdPrinterChoiceName).substr(0, kChosenChars);
    view.EndDialog(kIdOk);
}

void CErrorChoiceDialog::OnInitDialog(IDialogView& view)
{
    view.SetText(kIdErrorChoiceText, mText);
}

} // namespace kestrel
