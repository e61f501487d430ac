// The Qt console's side of the application object: the dialogs, the
// start-up progress window, the main frame with its timer, and what the
// transfers show (wait windows, wait cursor, error dialog). Modal messages
// go through Prompts, so a test can answer them.
#pragma once

#include "app/Shell.h"
#include "link/TransferUi.h"

#include <QPointer>
#include <memory>
#include <vector>

namespace kestrel {

class CMainFrame;
class CProgressWindow;
class CViewerApp;
class CWaitWindow;
class Prompts;

class CQtShell final : public IShell, public ITransferUi
{
public:
    explicit CQtShell(Prompts& prompts);
    ~CQtShell() override;
    CQtShell(const CQtShell&) = delete;
    CQtShell& operator=(const CQtShell&) = delete;

    // The application object this shell serves; set before StartUp. Also
    // registers this shell as the link's transfer UI.
    void Attach(CViewerApp& app);

    [[nodiscard]] CMainFrame* Frame() const { return mFrame.get(); }
    // Destroys the main frame, which closes the server's sockets through the
    // application object: call it while that object lives, before
    // CViewerApp::ShutDown. The shell must outlive the application object's
    // use of it as transfer UI.
    void DestroyFrame();
    [[nodiscard]] CProgressWindow* ProgressWindow() const { return mProgress.get(); }

    // IShell
    void ShowMessage(std::string_view text) override;
    void SetWaitCursor(bool on) override; // also ITransferUi's
    void CreateProgressWindow() override;
    void ShowProgressLine(std::string_view text) override;
    void DestroyProgressWindow() override;
    [[nodiscard]] bool CreateFrame() override;
    [[nodiscard]] bool IsFrameMinimised() const override;
    [[nodiscard]] bool StartTimer() override;
    [[nodiscard]] std::optional<int> ActiveSheetPage() const override;
    void ReconnectLastServer(const LastChosenServer& server) override;
    void OnceASecond(int activePage, bool minimised) override;
    void RunFrameStep() override;

    // ITransferUi
    WaitWindowHandle ShowWaitWindow(int templateId) override;
    void CloseWaitWindow(WaitWindowHandle handle) override;
    void ShowError(std::string_view text) override;

    // Wait windows shown and not yet closed by their owner.
    [[nodiscard]] std::size_t OpenWaitWindows() const { return mWaitWindows.size(); }

private:
    Prompts& mPrompts;
    CViewerApp* mApp = nullptr;
    std::unique_ptr<CProgressWindow> mProgress;
    std::unique_ptr<CMainFrame> mFrame;
    std::vector<QPointer<CWaitWindow>> mWaitWindows;
    int mWaitCursorDepth = 0;
};

} // namespace kestrel
