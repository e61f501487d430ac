// Opening the Reprint Options sheet (see ReprintSheetOpener.h).
#include "tickets/ReprintSheetOpener.h"

#include "base/DialogView.h"
#include "tickets/DetailsSheetLogic.h"

#include <string>

namespace kestrel {

// Runs one modal sheet at a time, with mOpen as the link through which Step reaches it while Run
// is still waiting.
CReprintSheetOpener::CReprintSheetOpener(CLinkContext& link, CTicketExchange& exchange,
                                         IDialogRunner& dialogs, Prompts& prompts)
    : mLink(link), mExchange(exchange), mDialogs(dialogs), mPrompts(prompts)
{
}

int CReprintSheetOpener::Run(const SheetJob& job, std::string_view configuration,
                             const CMessageCatalog& catalog)
{
    if (mOpen)
        return kIdCancel;
    CDetailsSheetLogic sheet(mLink, mExchange, mPrompts, catalog, std::string(configuration), job);
    // Set before RunModal so that ticks arriving during it find the sheet, and cleared before the
    // local sheet is destroyed, or Step would follow a dangling pointer.
    mOpen = &sheet;
    const int result = mDialogs.RunModal(sheet);
    mOpen = nullptr;
    return result;
}

void CReprintSheetOpener::Step()
{
    if (mOpen)
        mOpen->DeliverTick();
}

} // namespace kestrel
