// The Logon dialog's logic (see LogonDialog.h).
#include "admin/LogonDialog.h"

#include "admin/Passwords.h"
#include "admin/Rights.h"
#include "base/Prompts.h"

namespace kestrel {

// The password table and the prompts are kept as references and must outlive the dialog; the
// message text is the dialog's own.
CLogonDialog::CLogonDialog(const CPasswordTable& passwords, Prompts& prompts, std::string wrongPassword,
                           std::int32_t level)
    : mPasswords(passwords), mPrompts(prompts), mWrongPassword(std::move(wrongPassword)), mLevel(level)
{
}

void CLogonDialog::OnInitDialog(IDialogView& view)
{
    view.ClearItems(kIdUserIdList);
    (void)view.AddItem(kIdUserIdList, kLogonAdministrator, kAccessAdministrator);
    (void)view.AddItem(kIdUserIdList, kLogonOperator, kAccessOperator);
    // The item is found by its data, not its position, so the order of the list does not matter. A
    // level that neither item carries selects nothing here.
    for (int i = 0; i < view.ItemCount(kIdUserIdList); ++i)
        if (view.ItemData(kIdUserIdList, i) == mLevel)
            view.SetCurrentIndex(kIdUserIdList, i);
    mTyped = false;
    view.SetFocus(kIdLogonPassword);
}

void CLogonDialog::OnCommand(IDialogView& view, int id, ControlEvent event)
{
    if (id != kIdUserIdList)
        return;
    // Typed text cancels the selection for OnOk, whatever index the view still reports; picking an
    // item makes the index count again.
    if (event == ControlEvent::TextChanged)
        mTyped = true;
    else if (event == ControlEvent::SelectionChanged)
        mTyped = false;
}

void CLogonDialog::OnOk(IDialogView& view)
{
    const int index = mTyped ? -1 : view.CurrentIndex(kIdUserIdList);
    // The level is stored before the password is compared, so Level() alone does not tell that the
    // logon succeeded; EndDialog with kIdOk does.
    mLevel = index < 0 ? kAccessUser : static_cast<std::int32_t>(view.ItemData(kIdUserIdList, index));
    if (mLevel != kAccessAdministrator && mLevel != kAccessOperator)
        return;
    const std::optional<std::string_view> stored = LookupPassword(mPasswords, mLevel);
    if (!stored)
        return;
    std::string typed = view.Text(kIdLogonPassword);
    const bool same = typed == *stored;
    // Wiped before the result is acted on, so no copy stays in this text while the message box is
    // open.
    WipeText(typed);
    if (same) {
        view.EndDialog(kIdOk);
        return;
    }
    (void)mPrompts.ShowMessageBox(kLogonTitle, mWrongPassword, MessageButtons::OkCancel, MessageIcon::Stop);
    // The box's answer is ignored: OK and Cancel both lead back to the dialog with an emptied
    // password edit.
    view.SetText(kIdLogonPassword, "");
    view.SetFocus(kIdLogonPassword);
}

} // namespace kestrel
