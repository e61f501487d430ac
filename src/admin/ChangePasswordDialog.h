// The Change Password dialog: the old password, the new one and its
// verification for the Operator's level (and, for the Administrator, also
// the Administrator's). A change that passes the checks goes into the
// password table at once and the dialog reports it; the caller then merges
// the table into a freshly fetched configuration file and sends it.
//
// The three typed texts are read only on OK, compared, and wiped; the edits
// are emptied after every OK that is not ignored. A new password the
// configuration file could not hold as it stands (PasswordStorable) is
// refused with a message of its own.
#pragma once

#include "base/DialogView.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel {

class CMessageCatalog;
class CPasswordTable;
class Prompts;

inline constexpr std::string_view kChangePasswordTitle = "Change Password";

class CChangePasswordDialog final : public IDialogLogic
{
public:
    // level: the console's access level. The messages are message boxes
    // captioned with the application's title.
    CChangePasswordDialog(CPasswordTable& passwords, std::int32_t level, const CMessageCatalog& catalog,
                          Prompts& prompts);

    [[nodiscard]] int TemplateId() const override { return kIdChangePasswordDialog; }
    void OnInitDialog(IDialogView& view) override;
    void OnOk(IDialogView& view) override;

    // Whether OK stored a new password.
    [[nodiscard]] bool Changed() const { return mChanged; }

private:
    void Tell(std::string_view text);

    CPasswordTable& mPasswords;
    std::int32_t mLevel;
    const CMessageCatalog& mCatalog;
    Prompts& mPrompts;
    std::string mOperatorName;      // [UserRights] 0
    std::string mAdministratorName; // [UserRights] 2
    bool mChanged = false;
};

} // namespace kestrel
