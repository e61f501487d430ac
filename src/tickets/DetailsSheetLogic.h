// The Reprint Options sheet's dialog logic: what the sheet does on its
// buttons and on every tick, over the step machine (DetailsSheetSteps.h)
// and the options it loads. The sheet's window is built from template
// kIdDetailsSheetDialog: the tab control with the "Simple" and "Advanced"
// pages, OK, Cancel, and the Help and Apply buttons the sheet hides.
//
// OK stays disabled until the ticket has loaded, and is disabled again the
// moment it is pressed; the sheet then closes once the reprint store has
// ended. A ticket that is missing or unreadable closes the sheet by itself.
// Options too long for a control file, and a store that did not reach the
// server, are told to the user.
#pragma once

#include "base/DialogView.h"
#include "tickets/DetailsLines.h"
#include "tickets/DetailsSheetSteps.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrel {

class CMessageCatalog;
class Prompts;

// The sheet's pages as the logic drives them.
class IDetailsPages
{
public:
    virtual ~IDetailsPages() = default;
    // Activates every page once, the last one first: leaving a page closes
    // its open editors (each stores what it holds when that passes the
    // checks), and the Simple page, current again, is rebuilt from the
    // options.
    virtual void ActivateEveryPage() = 0;
};

class CDetailsSheetLogic final : public IDialogLogic
{
public:
    // configuration: the server's configuration text as fetched at connect
    // (copied); job: the selected job, none when there is none.
    CDetailsSheetLogic(CLinkContext& link, CTicketExchange& exchange, Prompts& prompts,
                       const CMessageCatalog& catalog, std::string configuration,
                       std::optional<SheetJob> job);

    // The pages of the sheet's window, while it exists (null: none).
    void AttachPages(IDetailsPages* pages) { mPages = pages; }

    // IDialogLogic
    [[nodiscard]] int TemplateId() const override { return kIdDetailsSheetDialog; }
    void OnInitDialog(IDialogView& view) override;
    void OnOk(IDialogView& view) override;
    void OnCancel(IDialogView& view) override;
    void OnTick(IDialogView& view) override;

    // What the pages show and edit.
    [[nodiscard]] CReprintOptions& Options() { return mSteps.Options(); }
    [[nodiscard]] const CDetailsSheetSteps& Steps() const { return mSteps; }
    // The Simple page's job lines; none until the options have loaded.
    [[nodiscard]] std::vector<DetailsLine> Lines() const;
    [[nodiscard]] const CMessageCatalog& Catalog() const { return mCatalog; }

private:
    void Finish(IDialogView& view);

    CDetailsSheetSteps mSteps;
    Prompts& mPrompts;
    const CMessageCatalog& mCatalog;
    std::optional<SheetJob> mJob;
    IDetailsPages* mPages = nullptr;
};

} // namespace kestrel
