// The Tintwise calibration wizard's dialog (see CalibrationDialog.h).
#include "admin/CalibrationDialog.h"

#include "admin/CommandSlot.h"
#include "link/LinkContext.h"

namespace kestrel {

using Kind = CCalibrationWizard::ControlKind;

CCalibrationDialog::CCalibrationDialog(const CMessageCatalog& catalog, DiagnosticLog& log, CLinkContext& link,
                                       ICommandSlot& commands, std::int32_t& mode, const CMediaLists& media,
                                       const std::vector<PaperSource>& sources)
    : mLink(link), mCommands(commands), mMode(mode), mWizard(catalog, log, mode, media, sources)
{
    // The wizard turns a mode above 986 into 0, so the shared mode is brought into line with the
    // page shown from the start: 990 becomes 0.
    mMode = mWizard.Mode();
}

// Covers a dialog destroyed without End. After End, mHoldsBusy is already false, so the busy count
// is not lowered twice, and only a command the slot refused is offered again.
CCalibrationDialog::~CCalibrationDialog()
{
    HandOver();
    ReleaseBusy();
}

void CCalibrationDialog::OnInitDialog(IDialogView& view)
{
    // ShowControl places every control relative to this rectangle, so it must be read before the
    // first ShowPage.
    const ControlRect frame = view.Geometry(kIdWizardPicture);
    mFrame = {frame.x, frame.y, frame.width, frame.height};

    // Both lists are filled in the wizard's order, because SelectPaper and SelectMedia take the
    // list's current index as an index into the wizard's own vectors.
    view.ClearItems(kIdWizardPaperList);
    for (std::size_t i = 0; i < mWizard.PaperList().size(); ++i)
        view.AddItem(kIdWizardPaperList, mWizard.PaperList()[i].name, static_cast<std::int64_t>(i));
    view.SetCurrentIndex(kIdWizardPaperList, mWizard.PaperSelection());
    view.ClearItems(kIdWizardMediaList);
    for (std::size_t i = 0; i < mWizard.MediaList().size(); ++i)
        view.AddItem(kIdWizardMediaList, mWizard.MediaList()[i].name, static_cast<std::int64_t>(i));
    view.SetCurrentIndex(kIdWizardMediaList, mWizard.MediaSelection());

    // "Next >" belongs to the template but no page uses it.
    view.Show(kIdWizardNext, false);
    view.Enable(kIdWizardNext, false);
    ShowPage(view);
}

void CCalibrationDialog::ShowControl(IDialogView& view, int id, const WizardControl& control, Kind kind,
                                     bool captioned)
{
    if (!control.shown) {
        view.Show(id, false);
        view.Enable(id, false);
        return;
    }
    if (captioned)
        view.SetText(id, control.text);
    const WizardRect r = CCalibrationWizard::Place(mFrame, control, kind);
    view.SetGeometry(id, {r.x, r.y, r.width, r.height});
    // Above the picture and anything else it overlaps.
    view.Raise(id);
    view.Show(id, true);
    view.Enable(id, true);
}

// Lays out the whole page from one View(). It has to follow each change of page or paper, since
// the paper chosen decides whether the media list is shown.
void CCalibrationDialog::ShowPage(IDialogView& view)
{
    const WizardView v = mWizard.View();
    ShowControl(view, kIdWizardPageText, v.pageText, Kind::PageText, true);
    ShowControl(view, kIdWizardPaperLabel, v.paperLabel, Kind::Label, true);
    ShowControl(view, kIdWizardPaperList, v.paperList, Kind::List, false);
    ShowControl(view, kIdWizardMediaList, v.mediaList, Kind::List, false);
    // A hidden media list is back on its first entry.
    view.SetCurrentIndex(kIdWizardMediaList, mWizard.MediaSelection());
    ShowControl(view, kIdWizardBack, v.back, Kind::Button, true);
    ShowControl(view, kIdOk, v.ok, Kind::Button, true);
    ShowControl(view, kIdCancel, v.cancel, Kind::Button, true);
}

void CCalibrationDialog::OnCommand(IDialogView& view, int id, ControlEvent event)
{
    if (id == kIdWizardPaperList && event == ControlEvent::SelectionChanged) {
        mWizard.SelectPaper(view.CurrentIndex(kIdWizardPaperList));
        ShowPage(view);
    } else if (id == kIdWizardMediaList && event == ControlEvent::SelectionChanged) {
        mWizard.SelectMedia(view.CurrentIndex(kIdWizardMediaList));
    } else if (id == kIdWizardBack && event == ControlEvent::Clicked) {
        mWizard.Back();
        mMode = mWizard.Mode();
        ShowPage(view);
    }
}

void CCalibrationDialog::OnOk(IDialogView& view)
{
    switch (mWizard.Ok()) {
    case CCalibrationWizard::OkResult::Send:
        // The flag keeps this dialog to one busy count at a time, which ReleaseBusy gives back
        // once.
        if (!mHoldsBusy)
            (void)mLink.RaiseBusy();
        mHoldsBusy = true;
        // The command is not sent here. Clearing the flag makes OnTick offer it to the slot when
        // the link is free.
        mHandedOver = false;
        mMode = mWizard.Mode();
        ShowPage(view);
        break;
    case CCalibrationWizard::OkResult::Close:
        End(view, kIdOk);
        break;
    case CCalibrationWizard::OkResult::None:
        break;
    }
}

void CCalibrationDialog::OnCancel(IDialogView& view)
{
    End(view, kIdCancel);
}

// Takes a pending command through its stages over several ticks: offer it until the slot accepts
// it, wait while the slot is sending, then report the result. Without a connection nothing
// advances and the command stays pending.
void CCalibrationDialog::OnTick(IDialogView& view)
{
    if (!mWizard.CommandPending() || !mLink.IsConnected())
        return;
    if (!mHandedOver) {
        if (mLink.LinkFree())
            mHandedOver = mCommands.SendCommandText(mWizard.PendingCommand());
        return;
    }
    if (mCommands.CommandSendPending())
        return;
    const bool closes = mWizard.CommandDone(mCommands.LastCommandResult());
    // The flag and the busy count are reset whether or not the wizard closes, because after a
    // target print it stays open and can send another command.
    mHandedOver = false;
    ReleaseBusy();
    if (closes)
        End(view, kIdOk);
}

// Unlike OnTick, this does not wait for LinkFree, as no later tick of this dialog will come to try
// again. The flag prevents a command from being sent twice.
void CCalibrationDialog::HandOver()
{
    // A command the slot has not taken yet goes now if it can; the slot
    // finishes it after the wizard has gone.
    if (mWizard.CommandPending() && !mHandedOver)
        mHandedOver = mCommands.SendCommandText(mWizard.PendingCommand());
}

void CCalibrationDialog::End(IDialogView& view, int result)
{
    // The command goes to the slot before the busy count drops, so the polls are still held back
    // while it is handed over.
    HandOver();
    ReleaseBusy();
    view.EndDialog(result);
}

void CCalibrationDialog::ReleaseBusy()
{
    if (mHoldsBusy)
        mLink.LowerBusy();
    mHoldsBusy = false;
}

} // namespace kestrel
