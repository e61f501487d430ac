// The Qt implementation of the shell and transfer interfaces the application object uses.
#include "frame/ui/QtShell.h"

#include "app/ViewerApp.h"
#include "frame/ui/MainFrame.h"
#include "frame/ui/ProgressWindow.h"
#include "platform/Prompts.h"
#include "views/ui/WaitWindow.h"

#include <QApplication>
#include <QCursor>
#include <algorithm>

namespace kestrel {

CQtShell::CQtShell(Prompts& prompts) : mPrompts(prompts) {}

CQtShell::~CQtShell()
{
    // The frame normally went already (DestroyFrame, while the application
    // object was still there).
    DestroyFrame();
    while (mWaitCursorDepth > 0)
        SetWaitCursor(false);
}

void CQtShell::Attach(CViewerApp& app)
{
    mApp = &app;
    app.Link().SetTransferUi(this);
}

void CQtShell::ShowMessage(std::string_view text)
{
    mPrompts.ShowMessage(text);
}

void CQtShell::SetWaitCursor(bool on)
{
    if (on) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        ++mWaitCursorDepth;
    } else if (mWaitCursorDepth > 0) {
        QApplication::restoreOverrideCursor();
        --mWaitCursorDepth;
    }
}

void CQtShell::CreateProgressWindow()
{
    mProgress = std::make_unique<CProgressWindow>();
    mProgress->show();
}

void CQtShell::ShowProgressLine(std::string_view text)
{
    if (mProgress)
        mProgress->ShowLine(text);
}

void CQtShell::DestroyProgressWindow()
{
    mProgress.reset();
}

bool CQtShell::CreateFrame()
{
    if (!mApp)
        return false;
    mFrame = std::make_unique<CMainFrame>(*mApp);
    mFrame->show();
    // The main view and its sheet come with the status and job pages.
    return true;
}

void CQtShell::DestroyFrame()
{
    for (QPointer<CWaitWindow>& w : mWaitWindows)
        delete w.data();
    mWaitWindows.clear();
    mFrame.reset();
}

bool CQtShell::IsFrameMinimised() const
{
    return mFrame && mFrame->isMinimized();
}

bool CQtShell::StartTimer()
{
    return mFrame && mFrame->StartTimer();
}

std::optional<int> CQtShell::ActiveSheetPage() const
{
    // No main sheet exists yet, so there is no active page.
    return std::nullopt;
}

void CQtShell::ReconnectLastServer(const LastChosenServer& /*server*/)
{
    // Reconnecting is the server chooser's work: it finds the remembered
    // printer among the servers' queues and connects to its host. Until the
    // chooser is part of the console, start-up leaves the console unconnected.
}

void CQtShell::OnceASecond(int /*activePage*/, bool /*minimised*/)
{
    // Runs only while a main sheet exists (see ActiveSheetPage); its pages'
    // refresh, the error beep and the two polls come with that sheet.
}

void CQtShell::RunFrameStep()
{
    if (mFrame)
        mFrame->RunFrameStep();
}

ITransferUi::WaitWindowHandle CQtShell::ShowWaitWindow(int templateId)
{
    // Forget windows that went with their parent.
    mWaitWindows.erase(std::remove_if(mWaitWindows.begin(), mWaitWindows.end(),
                                      [](const QPointer<CWaitWindow>& w) { return w.isNull(); }),
                       mWaitWindows.end());
    auto* window = new CWaitWindow(mFrame.get(), templateId);
    mWaitWindows.emplace_back(window);
    return window;
}

void CQtShell::CloseWaitWindow(WaitWindowHandle handle)
{
    // Only a window this shell made and has not closed yet is deleted; one
    // that went with its parent is simply forgotten.
    const auto it = std::find_if(mWaitWindows.begin(), mWaitWindows.end(),
                                 [handle](const QPointer<CWaitWindow>& w) { return w.data() == handle; });
    if (it == mWaitWindows.end())
        return;
    CWaitWindow* window = it->data();
    mWaitWindows.erase(it);
    delete window;
}

void CQtShell::ShowError(std::string_view text)
{
    (void)mPrompts.ShowError(text);
}

} // namespace kestrel
