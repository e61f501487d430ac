// The Logon dialog: the user picks Administrator or Operator and types that
// level's password, which is compared with the password table the engine
// has just loaded from the server's configuration file. A wrong password
// keeps the dialog open (no limit on attempts); a level without a stored
// password cannot log on. The typed password lives only in the password
// edit and, for the comparison, in a text that is wiped at once.
#pragma once

#include "base/DialogView.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel {

class CPasswordTable;
class Prompts;

inline constexpr std::string_view kLogonTitle = "Logon";
// The fixed items of the level list (sorted, so Administrator comes first).
inline constexpr std::string_view kLogonAdministrator = "Administrator";
inline constexpr std::string_view kLogonOperator = "Operator";

class CLogonDialog final : public IDialogLogic
{
public:
    // wrongPassword: the message for a password that does not match
    // ([UserRights] 5). level: the level selected on opening (0 selects
    // Administrator, 100 Operator).
    CLogonDialog(const CPasswordTable& passwords, Prompts& prompts, std::string wrongPassword,
                 std::int32_t level = 0);

    [[nodiscard]] int TemplateId() const override { return kIdLogonDialog; }
    void OnInitDialog(IDialogView& view) override;
    void OnCommand(IDialogView& view, int id, ControlEvent event) override;
    void OnOk(IDialogView& view) override;

    // The chosen level after OK: 0, 100, or -1 when no item was selected.
    [[nodiscard]] std::int32_t Level() const { return mLevel; }

private:
    const CPasswordTable& mPasswords;
    Prompts& mPrompts;
    std::string mWrongPassword;
    std::int32_t mLevel;
    // The user typed into the list's edit: no item is selected any more.
    bool mTyped = false;
};

} // namespace kestrel
