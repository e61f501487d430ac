// The Set Time and Date dialog: the date and the time in the console's
// formats, opened on the current local time; OK reads both into one time
// value (CTimeDateEntry) or says which could not be read and stays open.
#pragma once

#include "admin/TimeDateEntry.h"
#include "base/DialogView.h"

#include <ctime>
#include <string_view>

namespace kestrel {

class CMessageCatalog;
class Prompts;

inline constexpr std::string_view kSetTimeTitle = "Set Time and Date";

class CSetTimeDialog final : public IDialogLogic
{
public:
    CSetTimeDialog(const ConsoleDateTimeFormats& formats, std::time_t now, const CMessageCatalog& catalog,
                   Prompts& prompts);

    [[nodiscard]] int TemplateId() const override { return kIdSetTimeDialog; }
    void OnInitDialog(IDialogView& view) override;
    void OnOk(IDialogView& view) override;

    // The time chosen (seconds since 1 January 1970), after OK.
    [[nodiscard]] std::time_t Value() const { return mEntry.Value(); }

private:
    CTimeDateEntry mEntry;
    const CMessageCatalog& mCatalog;
    Prompts& mPrompts;
};

} // namespace kestrel
