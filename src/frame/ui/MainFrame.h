// The console's only top-level window: a fixed-size frame (caption, system
// menu and minimise box; it can be neither resized nor maximised) with menu
// 128 and a five-pane status bar. Its 5 ms timer drives the whole program:
// every timer event, whatever its id, runs CViewerApp::Tick, and the tick
// calls back into RunFrameStep.
#pragma once

#include <QMainWindow>
#include <array>
#include <string>

class QLabel;
class QStatusBar;

namespace kestrel {

class CViewerApp;

// Menu 128 and its commands.
inline constexpr int kIdMainMenu = 128;
inline constexpr int kIdAppAbout = 57664;
inline constexpr int kIdAppExit = 57665;
// The status bar (the framework's standard id) and its panes 10 to 14.
inline constexpr int kIdStatusBar = 59393;
inline constexpr int kIdFirstPane = 10;
inline constexpr int kPaneCount = 5;
// Right edges of the five panes, in pixels.
inline constexpr std::array<int, kPaneCount> kPaneRightEdges = {250, 290, 370, 450, 530};
// The frame's size in dialog units.
inline constexpr int kFrameWidthDu = 318;
inline constexpr int kFrameHeightDu = 240;
inline constexpr int kTimerPeriodMs = 5;

class CMainFrame : public QMainWindow
{
    Q_OBJECT
public:
    explicit CMainFrame(CViewerApp& app, QWidget* parent = nullptr);
    // Closes the server's sockets.
    ~CMainFrame() override;

    // Starts the 5 ms timer; false when the system refuses it.
    [[nodiscard]] bool StartTimer();
    // One frame step: transfer polling, window title, status bar.
    void RunFrameStep();

    [[nodiscard]] QString PaneText(int pane) const;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void BuildMenu();
    void BuildStatusBar();
    void SetPaneText(int pane, const QString& text);
    void UpdatePanes();
    void ShowAbout();

    CViewerApp& mApp;
    std::array<QLabel*, kPaneCount> mPanes{};
    // The labels in front of panes 1 to 4, read from the catalog once: the
    // catalog does not change after start-up, and the panes are set on
    // every tick.
    std::array<QString, kPaneCount - 1> mPaneLabels;
    int mTimerId = 0;
};

} // namespace kestrel
