// The Accounting Setup dialog: which columns of the server's accounting
// file the export writes, the record and field delimiters and the file
// type. It opens on the settings in force and stores all of them on OK;
// Cancel leaves them as they were. Choosing a file type sets both delimiter
// groups to that type's choice (the column marks stay); the four columns
// whose boxes are hidden are never written.
#pragma once

#include "admin/AccountingSettings.h"
#include "base/DialogView.h"

#include <string_view>

namespace kestrel {

inline constexpr std::string_view kAccountingSetupTitle = "Accounting Setup";

class CAccountingSetupDialog final : public IDialogLogic
{
public:
    // settings: the settings in force (must outlive the dialog).
    explicit CAccountingSetupDialog(AccountingSettings& settings);

    [[nodiscard]] int TemplateId() const override { return kIdAccountingSetupDialog; }
    void OnInitDialog(IDialogView& view) override;
    void OnCommand(IDialogView& view, int id, ControlEvent event) override;
    void OnOk(IDialogView& view) override;

private:
    // Checks exactly the radio button of value in the group of three.
    static void CheckRadio(IDialogView& view, int first, std::int32_t value);
    // The value of the checked radio button of a group; fallback when none is.
    [[nodiscard]] static std::int32_t CheckedRadio(const IDialogView& view, int first, std::int32_t fallback);

    AccountingSettings& mSettings;
};

} // namespace kestrel
