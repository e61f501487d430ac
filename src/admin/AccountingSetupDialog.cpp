// The Accounting Setup dialog's logic (see AccountingSetupDialog.h).
#include "admin/AccountingSetupDialog.h"

namespace kestrel {

namespace {
// Each radio group is three buttons with consecutive control ids, so a button's offset from the
// group's first id is the setting's value: the second record delimiter button is offset 1,
// kRecordCr.
constexpr std::int32_t kGroupSize = 3;
}

CAccountingSetupDialog::CAccountingSetupDialog(AccountingSettings& settings) : mSettings(settings) {}

// A value outside 0 to 2 leaves the whole group unchecked. CheckedRadio then returns its fallback,
// so OK keeps such a value unless the user picks a button.
void CAccountingSetupDialog::CheckRadio(IDialogView& view, int first, std::int32_t value)
{
    for (std::int32_t i = 0; i < kGroupSize; ++i)
        view.SetChecked(first + i, i == value);
}

std::int32_t CAccountingSetupDialog::CheckedRadio(const IDialogView& view, int first, std::int32_t fallback)
{
    for (std::int32_t i = 0; i < kGroupSize; ++i)
        if (view.IsChecked(first + i))
            return i;
    return fallback;
}

void CAccountingSetupDialog::OnInitDialog(IDialogView& view)
{
    for (std::size_t i = 0; i < kAccountingColumnCount; ++i) {
        const AccountingColumn& column = kAccountingColumns[i];
        view.SetChecked(column.checkBoxId, !column.hidden && mSettings.include[i] != 0);
        if (column.hidden)
            view.Show(column.checkBoxId, false);
    }
    // The stored values are shown as they are, without the file type's own delimiters: the default
    // settings open on text with tab, although clicking text checks comma.
    CheckRadio(view, kIdAcctRecordFirst, mSettings.recordDelimiter);
    CheckRadio(view, kIdAcctFieldFirst, mSettings.fieldDelimiter);
    CheckRadio(view, kIdAcctTypeFirst, mSettings.fileType);
}

void CAccountingSetupDialog::OnCommand(IDialogView& view, int id, ControlEvent event)
{
    if (event != ControlEvent::Clicked)
        return;
    // A radio button pressed is checked and its neighbours cleared, as the
    // group does on its own in the dialog.
    for (const int first : {kIdAcctRecordFirst, kIdAcctFieldFirst, kIdAcctTypeFirst})
        if (id >= first && id < first + kGroupSize)
            CheckRadio(view, first, id - first);
    // SelectFileType runs on a scratch object, so mSettings stays untouched until OK and Cancel
    // has nothing to undo. The user can still pick other delimiters afterwards.
    if (id >= kIdAcctTypeFirst && id < kIdAcctTypeFirst + kGroupSize) {
        AccountingSettings chosen;
        chosen.SelectFileType(id - kIdAcctTypeFirst);
        CheckRadio(view, kIdAcctRecordFirst, chosen.recordDelimiter);
        CheckRadio(view, kIdAcctFieldFirst, chosen.fieldDelimiter);
    }
}

void CAccountingSetupDialog::OnOk(IDialogView& view)
{
    for (std::size_t i = 0; i < kAccountingColumnCount; ++i) {
        const AccountingColumn& column = kAccountingColumns[i];
        // A hidden column is stored as 0 even if its flag was on when the dialog opened.
        mSettings.include[i] = !column.hidden && view.IsChecked(column.checkBoxId) ? 1 : 0;
    }
    mSettings.recordDelimiter = CheckedRadio(view, kIdAcctRecordFirst, mSettings.recordDelimiter);
    mSettings.fieldDelimiter = CheckedRadio(view, kIdAcctFieldFirst, mSettings.fieldDelimiter);
    mSettings.fileType = CheckedRadio(view, kIdAcctTypeFirst, mSettings.fileType);
    view.EndDialog(kIdOk);
}

} // namespace kestrel
