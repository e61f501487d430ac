// What the console shows before its --screenshot picture is taken: a page
// of the main sheet, a menu of the menu bar held open, or the reprint sheet
// of a job, each reached as a user would reach it (the tab, the menu
// title, a click on the job's row and on Reprint Job). The picture is the
// main window with every open menu and dialog painted over it where it
// shows on the screen.
#pragma once

#include <functional>
#include <optional>

#include <QCommandLineOption>
#include <QImage>
#include <QString>

class QCommandLineParser;
class QWidget;

namespace kestrel {

class CMainFrame;

// A window's picture below a caption strip captionHeight high that carries
// its title, as a window manager would draw it (a grab has no frame, and
// under a bare X server there is none); the picture itself for a height of
// 0 or less.
[[nodiscard]] QImage WithCaptionStrip(const QWidget& window, const QImage& body, int captionHeight);

class CScreenshotScene
{
public:
    CScreenshotScene();

    // The options --page, --menu and --reprint.
    void AddOptions(QCommandLineParser& parser) const;
    // Reads them; false with the reason when one is wrong or given without
    // --screenshot.
    [[nodiscard]] bool ReadOptions(const QCommandLineParser& parser, bool screenshot, QString& error);

    // Sets the scene up on the frame and calls done once it shows: true when
    // everything asked for is on the screen, false when something could not
    // be reached (the job is not listed, no sheet opened).
    void Stage(CMainFrame& frame, std::function<void(bool staged)> done);
    // The frame's picture (with whatever strip main drew above the window:
    // the picture's extra height) with the open menus and dialogs over it.
    [[nodiscard]] QImage Compose(const QImage& framePicture, const CMainFrame& frame) const;
    // Closes the menus and dialogs the scene opened, so the console can end.
    void TearDown();

private:
    void OpenMenu(CMainFrame& frame);
    [[nodiscard]] bool PressReprint(CMainFrame& frame);
    void AwaitSheet(CMainFrame& frame, int waitedMs, std::function<void(bool)> done);

    QCommandLineOption mPageOption;
    QCommandLineOption mMenuOption;
    QCommandLineOption mReprintOption;
    std::optional<int> mPage;
    QString mMenu;
    QString mReprintJob;
};

} // namespace kestrel
