// The console's only top-level window: a fixed-size frame (caption, system
// menu and minimise box; it can be neither resized nor maximised) holding
// the form view with the main sheet, menu 128 and a five-pane status bar.
// Core decides what it shows (IFrameView); the frame forwards the menu
// commands. A light timer object delivers the 5 ms tick to the
// application object, whatever its id.
#pragma once

#include "base/DialogIds.h"
#include "frame/FrameView.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include <QMainWindow>
#include <QObject>

class QLabel;
class QMenu;
class QStatusBar;

namespace kestrel {

class COvView;
class CMyPropertySheet;
class IFrameHost;

// Pixel widths of the five panes.
inline constexpr int kPaneCount = 5;
inline constexpr std::array<int, kPaneCount> kPaneWidths = {250, 90, 80, 80, 80};
// The frame's first size in dialog units (the view then fits it to the sheet).
inline constexpr int kFrameWidthDu = 318;
inline constexpr int kFrameHeightDu = 240;
// The frame is the sheet's size plus this much.
inline constexpr int kFrameExtraWidth = 15;
inline constexpr int kFrameExtraHeight = 75;
inline constexpr int kTimerPeriodMs = 5;

// Delivers every timer event it gets to the tick, whatever the timer's id.
class CTickTimer : public QObject
{
public:
    explicit CTickTimer(IFrameHost& app, QObject* parent = nullptr) : QObject(parent), mApp(app) {}
    // Starts the 5 ms timer; false when the system refuses it.
    bool Start();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    IFrameHost& mApp;
    int mId = 0;
};

class CMainFrame : public QMainWindow, public IFrameView
{
    Q_OBJECT
public:
    explicit CMainFrame(IFrameHost& app, QWidget* parent = nullptr);
    // Closes the server's sockets.
    ~CMainFrame() override;

    // Starts the 5 ms timer; false when the system refuses it.
    [[nodiscard]] bool StartTimer();

    // IFrameView
    [[nodiscard]] bool IsMinimised() const override { return isMinimized(); }
    [[nodiscard]] std::optional<int> ActiveSheetPage() const override;
    void SetActiveSheetPage(int index) override;
    void SetTitle(std::string_view title) override;
    void SetPaneText(int pane, std::string_view text) override;

    [[nodiscard]] QString PaneText(int pane) const;
    [[nodiscard]] COvView* View() const { return mView; }
    [[nodiscard]] QMenu* PrintersMenu() const { return mPrinters; }
    [[nodiscard]] QMenu* AdministrationMenu() const { return mAdministration; }
    // Sets every Administration command's enabling and check mark from core
    // (done whenever one of its popups opens).
    void UpdateAdministrationMenu();
    [[nodiscard]] CTickTimer& Timer() { return mTimer; }

private:
    void BuildMenu();
    void BuildAdministrationMenu();
    QAction* AddAdministrationCommand(QMenu* menu, int id, const QString& text);
    void BuildStatusBar();
    void BuildServerList();
    void ShowAbout();

    IFrameHost& mApp;
    CTickTimer mTimer;
    COvView* mView = nullptr;
    CMyPropertySheet* mSheet = nullptr; // the view's sheet, asked on every tick
    QMenu* mPrinters = nullptr;
    QMenu* mAdministration = nullptr;
    QAction* mExit = nullptr;
    // The Administration commands by id (the delete-fonts command has no
    // menu item, only its action).
    std::vector<std::pair<int, QAction*>> mAdminActions;
    std::array<QLabel*, kPaneCount> mPanes{};
};

} // namespace kestrel
