// Opens the Reprint Options sheet for a job and hands it the tick while it
// runs: the job list page's Reprint Job comes here, and the page's request
// machine forwards each tick to Step() (the sheet's tick notification). The
// sheet runs modally through the console's dialog runner, on this object's
// stack frame; at most one runs at a time.
#pragma once

#include "tickets/DetailsSheetSteps.h"

#include <string_view>

namespace kestrel {

class CDetailsSheetLogic;
class CLinkContext;
class CMessageCatalog;
class CTicketExchange;
class IDialogRunner;
class Prompts;

class CReprintSheetOpener
{
public:
    CReprintSheetOpener(CLinkContext& link, CTicketExchange& exchange, IDialogRunner& dialogs,
                        Prompts& prompts);

    // Runs the sheet for job with the server's configuration text and
    // returns when it has closed; the sheet's result (always Cancel: the
    // sheet closes itself once the reprint has gone out). Nothing happens
    // while a sheet is already open.
    int Run(const SheetJob& job, std::string_view configuration, const CMessageCatalog& catalog);
    // One step of the open sheet; nothing while none is open.
    void Step();
    [[nodiscard]] bool IsOpen() const { return mOpen != nullptr; }
    // The open sheet's logic (for inspection), null while none is open.
    [[nodiscard]] CDetailsSheetLogic* OpenSheet() const { return mOpen; }

private:
    CLinkContext& mLink;
    CTicketExchange& mExchange;
    IDialogRunner& mDialogs;
    Prompts& mPrompts;
    CDetailsSheetLogic* mOpen = nullptr;
};

} // namespace kestrel
