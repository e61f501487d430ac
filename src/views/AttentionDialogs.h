// The attention dialogs that ask the user something: the yes/no question
// (template 166), the choice of a printer (167) and the choice between
// showing a job's error and reprinting it (177). Each is a small dialog
// logic; the UI builds it from its template and runs it (Prompts).
#pragma once

#include "base/DialogIds.h"
#include "base/DialogView.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

// "Yes" (OK) and "No" (Cancel, the default button, so Enter answers No).
class CYesNoDialog final : public IDialogLogic
{
public:
    explicit CYesNoDialog(std::string_view question) : mQuestion(question) {}
    [[nodiscard]] int TemplateId() const override { return kIdYesNoDialog; }
    void OnInitDialog(IDialogView& view) override;

private:
    std::string mQuestion;
};

// The printer choice: a heading, the names of the first 32 printers (each
// cut to 31 characters) in a sorted list, and a name field of at most 32
// characters that a double-click in the list fills and the user may also
// type into.
class CPrinterChoiceDialog final : public IDialogLogic
{
public:
    static constexpr std::size_t kSlots = 32;
    static constexpr std::size_t kNameChars = 31;
    static constexpr int kChosenChars = 32;

    CPrinterChoiceDialog(std::string_view heading, const std::vector<std::string>& printers);
    [[nodiscard]] int TemplateId() const override { return kIdPrinterChoiceDialog; }
    void OnInitDialog(IDialogView& view) override;
    // Each time the window is shown the focus goes to the name field again.
    void OnShow(IDialogView& view) override { view.SetFocus(kIdPrinterChoiceName); }
    void OnCommand(IDialogView& view, int id, ControlEvent event) override;
    void OnOk(IDialogView& view) override;

    // The name chosen on OK (empty until then).
    [[nodiscard]] const std::string& Chosen() const { return mChosen; }
    [[nodiscard]] const std::array<std::string, kSlots>& Slots() const { return mSlots; }

private:
    std::string mHeading;
    std::array<std::string, kSlots> mSlots;
    std::string mChosen;
};

// "Show Error" (OK, default, 1) and "Reprint Job" (Cancel, 2); Escape and
// the close box answer Reprint Job.
class CErrorChoiceDialog final : public IDialogLogic
{
public:
    explicit CErrorChoiceDialog(std::string_view text) : mText(text) {}
    [[nodiscard]] int TemplateId() const override { return kIdErrorChoiceDialog; }
    void OnInitDialog(IDialogView& view) override;

private:
    std::string mText;
};

} // namespace kestrel
