// The windows of one `kestrel` session: there are none. The frame exists
// so that the application object runs its tick as the console's does
// (never minimised, a main sheet with the page the command needs active);
// the title and the panes go nowhere. The timer is the program's own loop.
#pragma once

#include "frame/FrameView.h"
#include "base/DialogView.h"
#include "views/SheetPage.h"

namespace kestrel::cli {

class CCliShell final : public IShell, public IFrameView
{
public:
    // IShell
    void CreateProgressWindow() override {}
    void ShowProgressLine(std::string_view) override {}
    void DestroyProgressWindow() override {}
    [[nodiscard]] IFrameView* CreateFrame() override { return this; }
    [[nodiscard]] bool StartTimer() override { return true; }

    // IFrameView
    [[nodiscard]] bool IsMinimised() const override { return false; }
    [[nodiscard]] std::optional<int> ActiveSheetPage() const override { return mActivePage; }
    void SetActiveSheetPage(int index) override { mActivePage = index; }
    void SetTitle(std::string_view) override {}
    void SetPaneText(int, std::string_view) override {}

private:
    int mActivePage = kPageCopierStatus;
};

// Dialogs cannot run without a user: each one ends at once with Cancel, so
// nothing a dialog would decide happens.
class CCliDialogRunner final : public IDialogRunner
{
public:
    int RunModal(IDialogLogic&) override { return kIdCancel; }
};

} // namespace kestrel::cli
