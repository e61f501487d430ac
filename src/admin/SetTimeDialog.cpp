// The Set Time and Date dialog's logic (see SetTimeDialog.h).
#include "admin/SetTimeDialog.h"

#include "base/MessageCatalog.h"
#include "base/Prompts.h"

namespace kestrel {

// The entry keeps a reference to formats, so formats, catalog and prompts must all outlive the
// dialog.
CSetTimeDialog::CSetTimeDialog(const ConsoleDateTimeFormats& formats, std::time_t now,
                               const CMessageCatalog& catalog, Prompts& prompts)
    : mEntry(formats, now), mCatalog(catalog), mPrompts(prompts)
{
}

void CSetTimeDialog::OnInitDialog(IDialogView& view)
{
    // These texts were made at construction; the clock is not read again here.
    view.SetText(kIdSetTimeDate, mEntry.DateText());
    view.SetText(kIdSetTimeTime, mEntry.TimeText());
}

void CSetTimeDialog::OnOk(IDialogView& view)
{
    const std::optional<CatalogEntry> failed =
        mEntry.Ok(view.Text(kIdSetTimeDate), view.Text(kIdSetTimeTime));
    // Only a full success closes the dialog. On failure the fields are not rewritten, so the user
    // can correct what was typed.
    if (!failed) {
        view.EndDialog(kIdOk);
        return;
    }
    (void)mPrompts.ShowMessageBox(CatalogText(mCatalog, kMiscTitle),
                                  CatalogText(mCatalog, failed->section, failed->entry), MessageButtons::Ok,
                                  MessageIcon::None);
}

} // namespace kestrel
