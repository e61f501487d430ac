// The Tintwise calibration wizard's dialog (template 204, "Tintwise"): the
// wizard picture fills the frame 1236 and each page's controls are laid out
// inside it, at the places CCalibrationWizard gives as percentages of the
// frame. The pages, lists, option codes and commands are
// CCalibrationWizard's; this logic shows them, forwards the user's choices
// and hands a command to the PostScript send slot on the tick.
//
// While a command is pending the wizard holds one busy count, so the polls
// start nothing new: raised on OK, given back when the command has ended or
// the wizard closes. A command already handed over is finished by the slot
// even when the wizard closes first, so "Finish" right after "Print" still
// prints the target.
#pragma once

#include "admin/CalibrationWizard.h"
#include "base/DialogView.h"

#include <cstdint>
#include <vector>

namespace kestrel {

class CLinkContext;
class ICommandSlot;

class CCalibrationDialog final : public IDialogLogic
{
public:
    // mode: the shared calibration mode; the wizard starts from it and
    // writes every change of page back to it. Everything passed by
    // reference must outlive the dialog.
    CCalibrationDialog(const CMessageCatalog& catalog, DiagnosticLog& log, CLinkContext& link,
                       ICommandSlot& commands, std::int32_t& mode, const CMediaLists& media,
                       const std::vector<PaperSource>& sources);
    ~CCalibrationDialog() override;
    CCalibrationDialog(const CCalibrationDialog&) = delete;
    CCalibrationDialog& operator=(const CCalibrationDialog&) = delete;

    [[nodiscard]] int TemplateId() const override { return kIdCalibrationWizard; }
    void OnInitDialog(IDialogView& view) override;
    void OnCommand(IDialogView& view, int id, ControlEvent event) override;
    void OnOk(IDialogView& view) override;
    void OnCancel(IDialogView& view) override;
    void OnTick(IDialogView& view) override;

    [[nodiscard]] const CCalibrationWizard& Wizard() const { return mWizard; }
    // Whether the pending command has been handed to the send slot.
    [[nodiscard]] bool HandedOver() const { return mHandedOver; }

private:
    void ShowPage(IDialogView& view);
    void ShowControl(IDialogView& view, int id, const WizardControl& control,
                     CCalibrationWizard::ControlKind kind, bool captioned);
    void HandOver();
    void End(IDialogView& view, int result);
    void ReleaseBusy();

    CLinkContext& mLink;
    ICommandSlot& mCommands;
    std::int32_t& mMode;
    CCalibrationWizard mWizard;
    WizardRect mFrame;
    bool mHoldsBusy = false;
    bool mHandedOver = false;
};

} // namespace kestrel
