// What the application object needs from the world around it, as small
// interfaces, so that CViewerApp stays free of any window system: IShell
// builds the windows at start-up, IFrameView is the main frame once it
// exists (core decides what it shows; the frame only shows it and forwards
// what the user does). The Qt console implements them; the unit tests use
// doubles.
#pragma once

#include "base/AppSettings.h"

#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

// The main frame as core drives it.
class IFrameView
{
public:
    virtual ~IFrameView() = default;

    [[nodiscard]] virtual bool IsMinimised() const = 0;
    // The active page index of the main sheet; none while the view or the
    // sheet does not exist.
    [[nodiscard]] virtual std::optional<int> ActiveSheetPage() const = 0;
    // Makes a page of the main sheet the active one (as a tab change would,
    // with the pages' own leave and enter steps).
    virtual void SetActiveSheetPage(int index) = 0;
    // The window title and the five status bar panes; each is set only when
    // core hands a text that differs from the one shown.
    virtual void SetTitle(std::string_view title) = 0;
    virtual void SetPaneText(int pane, std::string_view text) = 0;
};

class IShell
{
public:
    virtual ~IShell() = default;

    // The start-up progress window (template 179): created once, its
    // progress line replaced and repainted at once by each ShowProgressLine,
    // destroyed at the end of start-up.
    virtual void CreateProgressWindow() = 0;
    virtual void ShowProgressLine(std::string_view text) = 0;
    virtual void DestroyProgressWindow() = 0;

    // Creates the main frame, the view and the main sheet and makes the
    // frame the program's main window; none when the frame could not be
    // created, which ends the start-up. The frame lives until the shell
    // destroys it.
    [[nodiscard]] virtual IFrameView* CreateFrame() = 0;
    // Starts the 5 ms timer that drives the tick; false when it cannot.
    [[nodiscard]] virtual bool StartTimer() = 0;
};

} // namespace kestrel
