// The Change Password dialog's logic (see ChangePasswordDialog.h).
#include "admin/ChangePasswordDialog.h"

#include "admin/Passwords.h"
#include "admin/Rights.h"
#include "base/CatalogEntries.h"
#include "base/MessageCatalog.h"
#include "base/Prompts.h"

#include <array>

namespace kestrel {

namespace {

// Changes a stored password after checking three typed texts against the password table.
// OnInitDialog fills the user list according to mLevel, and OnOk maps the selected name back to an
// access level, runs the checks and stores the new text. Each outcome of the checks picks one
// catalog message, which Tell shows once the typed copies are wiped.
constexpr std::array kPasswordEdits = {kIdOldPassword, kIdNewPassword, kIdVerifyPassword};

} // namespace

CChangePasswordDialog::CChangePasswordDialog(CPasswordTable& passwords, std::int32_t level,
                                             const CMessageCatalog& catalog, Prompts& prompts)
    : mPasswords(passwords), mLevel(level), mCatalog(catalog), mPrompts(prompts),
      mOperatorName(CatalogText(catalog, kRightsOperatorName)),
      mAdministratorName(CatalogText(catalog, kRightsAdministratorName))
{
}

void CChangePasswordDialog::OnInitDialog(IDialogView& view)
{
    // An Administrator changes either password; anyone else holding the
    // right only the Operator's.
    view.ClearItems(kIdUserIdList);
    if (mLevel == kAccessAdministrator)
        (void)view.AddItem(kIdUserIdList, mAdministratorName);
    (void)view.AddItem(kIdUserIdList, mOperatorName);
    // Row 0 is the Administrator for an Administrator and the Operator for anyone else.
    view.SetCurrentIndex(kIdUserIdList, 0);
    view.SetFocus(kIdOldPassword);
}

void CChangePasswordDialog::Tell(std::string_view text)
{
    (void)mPrompts.ShowMessageBox(CatalogText(mCatalog, kMiscTitle), text, MessageButtons::Ok, MessageIcon::None);
}

void CChangePasswordDialog::OnOk(IDialogView& view)
{
    const int index = view.CurrentIndex(kIdUserIdList);
    const std::string chosenName = index < 0 ? std::string() : view.ItemText(kIdUserIdList, index);
    // Matched by name because row numbers shift with the level: the Operator is row 1 for an
    // Administrator but row 0 otherwise. No selection gives an empty name.
    const std::int32_t chosen = chosenName == mOperatorName        ? kAccessOperator
                                : chosenName == mAdministratorName ? kAccessAdministrator
                                                                   : kAccessUser;
    // Returns before the edits are read, so they keep their text.
    if (mLevel != kAccessAdministrator && chosen == kAccessAdministrator)
        return;

    std::string oldText = view.Text(kIdOldPassword);
    std::string newText = view.Text(kIdNewPassword);
    std::string verify = view.Text(kIdVerifyPassword);
    std::optional<CatalogEntry> message;
    bool close = false;
    // With no stored entry for the chosen level, no message is set: the edits are emptied and the
    // dialog stays open.
    if (const std::optional<std::string_view> stored = LookupPassword(mPasswords, chosen)) {
        if (oldText != *stored) {
            message = kErrOldPasswordWrong;
        } else if (newText != verify) {
            message = kErrVerifyMismatch;
        } else if (newText == oldText) {
            message = kErrPasswordUnchanged;
        } else if (!StorePassword(mPasswords, chosen, newText)) {
            message = kErrPasswordNotStorable;
        } else {
            message = kErrPasswordChanged;
            mChanged = true;
            close = true;
        }
    }
    // Wiped before Tell, so these copies are gone while the message is shown.
    WipeText(oldText);
    WipeText(newText);
    WipeText(verify);
    if (message)
        Tell(CatalogText(mCatalog, *message));
    for (int id : kPasswordEdits)
        view.SetText(id, "");
    // Comes last, after the edits have been emptied through view.
    if (close)
        view.EndDialog(kIdOk);
}

} // namespace kestrel
