// The Qt implementation of the shell the application object starts up with.
#include "frame/ui/QtShell.h"

#include "base/CatalogEntries.h"
#include "frame/AdminCommands.h"
#include "frame/FrameHost.h"
#include "frame/ServerChooser.h"
#include "frame/ui/MainFrame.h"
#include "frame/ui/ProgressWindow.h"
#include "views/JobListPage.h"
#include "views/SheetPage.h"
#include "views/StatusPage.h"
#include "views/ui/MainSheet.h"

namespace kestrel {

CQtShell::CQtShell() = default;

CQtShell::~CQtShell()
{
    // The frame normally went already (DestroyFrame, while the application
    // object was still there).
    DestroyFrame();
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

IFrameView* CQtShell::CreateFrame()
{
    if (!mApp)
        return nullptr;
    mFrame = std::make_unique<CMainFrame>(*mApp);
    // The job list page's widget and its logic meet here, once both exist.
    mFrame->View()->Sheet()->JobListPage().Bind(&mApp->JobListPage());
    mFrame->View()->Sheet()->StatusPage().Bind(mApp->StatusPage());
    mFrame->show();
    return mFrame.get();
}

void CQtShell::DestroyFrame()
{
    // Unbound first: the pages outlive their widgets.
    if (mFrame) {
        mFrame->View()->Sheet()->JobListPage().Bind(nullptr);
        mFrame->View()->Sheet()->StatusPage().Bind(nullptr);
    }
    mFrame.reset();
}

bool CQtShell::StartTimer()
{
    return mFrame && mFrame->StartTimer();
}

} // namespace kestrel
