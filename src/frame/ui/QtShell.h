// The Qt console's side of the application object at start-up: the
// progress window and the main frame with its view, sheet and timer.
#pragma once

#include "frame/FrameView.h"

#include <memory>

namespace kestrel {

class CMainFrame;
class CProgressWindow;
class IFrameHost;

class CQtShell final : public IShell
{
public:
    CQtShell();
    ~CQtShell() override;
    CQtShell(const CQtShell&) = delete;
    CQtShell& operator=(const CQtShell&) = delete;

    // The application object this shell serves; set before StartUp.
    void Attach(IFrameHost& app) { mApp = &app; }

    [[nodiscard]] CMainFrame* Frame() const { return mFrame.get(); }
    // Destroys the main frame, which closes the server's sockets through the
    // application object: call it while that object lives, before
    // CViewerApp::ShutDown.
    void DestroyFrame();
    [[nodiscard]] CProgressWindow* ProgressWindow() const { return mProgress.get(); }

    // IShell
    void CreateProgressWindow() override;
    void ShowProgressLine(std::string_view text) override;
    void DestroyProgressWindow() override;
    [[nodiscard]] IFrameView* CreateFrame() override;
    [[nodiscard]] bool StartTimer() override;

private:
    IFrameHost* mApp = nullptr;
    std::unique_ptr<CProgressWindow> mProgress;
    std::unique_ptr<CMainFrame> mFrame;
};

} // namespace kestrel
