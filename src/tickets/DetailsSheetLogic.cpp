// The Reprint Options sheet's dialog logic (see DetailsSheetLogic.h).
#include "tickets/DetailsSheetLogic.h"

#include "base/CatalogEntries.h"
#include "base/MessageCatalog.h"
#include "base/Prompts.h"

namespace kestrel {

CDetailsSheetLogic::CDetailsSheetLogic(CLinkContext& link, CTicketExchange& exchange, Prompts& prompts,
                                       const CMessageCatalog& catalog, std::string configuration,
                                       std::optional<SheetJob> job)
    : mSteps(link, exchange, std::move(configuration)), mPrompts(prompts), mCatalog(catalog),
      mJob(std::move(job))
{
}

void CDetailsSheetLogic::OnInitDialog(IDialogView& view)
{
    for (int id : {kIdSheetHelp, kIdSheetApply}) {
        view.Enable(id, false);
        view.Show(id, false);
    }
    // Nothing to send before the ticket has loaded.
    view.Enable(kIdOk, false);
    mSteps.Start(mJob);
    if (mPages)
        mPages->ActivateEveryPage();
}

void CDetailsSheetLogic::OnTick(IDialogView& view)
{
    switch (mSteps.Step()) {
    case CDetailsSheetSteps::StepResult::kNothing:
        return;
    case CDetailsSheetSteps::StepResult::kLoaded:
        if (mPages)
            mPages->ActivateEveryPage();
        view.Enable(kIdOk, true);
        return;
    case CDetailsSheetSteps::StepResult::kNoTicket:
    case CDetailsSheetSteps::StepResult::kSent:
        Finish(view);
        return;
    case CDetailsSheetSteps::StepResult::kSendFailed:
        mPrompts.ShowMessage(CatalogText(mCatalog, kReprintNotSent));
        Finish(view);
        return;
    }
}

void CDetailsSheetLogic::OnOk(IDialogView& view)
{
    // The sheet stays open: it closes once the reprint has been stored.
    if (mPages)
        mPages->ActivateEveryPage();
    view.Enable(kIdOk, false);
    switch (mSteps.Ok()) {
    case CDetailsSheetSteps::OkResult::kSending:
        return;
    case CDetailsSheetSteps::OkResult::kNotReady:
        // Without a job OK only disables itself (before the ticket has
        // loaded it is not offered at all).
        return;
    case CDetailsSheetSteps::OkResult::kTooLong:
        // Nothing went out: the operator may shorten the options and try
        // again.
        mPrompts.ShowMessage(CatalogText(mCatalog, kReprintTooLong));
        view.Enable(kIdOk, true);
        return;
    }
}

void CDetailsSheetLogic::OnCancel(IDialogView& view)
{
    Finish(view);
}

void CDetailsSheetLogic::Finish(IDialogView& view)
{
    // Gives back the busy count of a request still in flight; the request
    // ends by itself in the exchange.
    mSteps.Close();
    view.EndDialog(kIdCancel);
}

std::vector<DetailsLine> CDetailsSheetLogic::Lines() const
{
    if (!mJob || !mSteps.Loaded())
        return {};
    return BuildDetailsLines(*mJob, mSteps.Options(), mCatalog);
}

} // namespace kestrel
