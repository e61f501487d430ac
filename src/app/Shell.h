// What the application object needs from the world around it, as two small
// interfaces, so that CViewerApp stays free of any window system and of the
// settings files' location rules: IShell is the user interface (dialogs, the
// progress window, the main frame, its timer and the per-tick hooks),
// IAppSettings the registry and profile values read at start-up. The Qt
// console implements both; the unit tests use doubles.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

class CMessageCatalog;

// The server remembered in the profile ("LastChosenOV"). Every field is empty
// when nothing was remembered.
struct LastChosenServer
{
    std::string name;   // printer name of the server's queue
    std::string port;   // its port name, \\host\share
    std::string driver; // its driver name
};

class IShell
{
public:
    virtual ~IShell() = default;

    // The message dialog (template 168), run modally.
    virtual void ShowMessage(std::string_view text) = 0;
    // The wait cursor over the whole program (true) or the normal one.
    virtual void SetWaitCursor(bool on) = 0;

    // The start-up progress window (template 179): created once, its
    // progress line replaced and repainted at once by each ShowProgressLine,
    // destroyed at the end of start-up.
    virtual void CreateProgressWindow() = 0;
    virtual void ShowProgressLine(std::string_view text) = 0;
    virtual void DestroyProgressWindow() = 0;

    // Creates the main frame, the view and the main sheet (as far as they
    // exist) and makes the frame the program's main window; false when the
    // frame could not be created, which ends the start-up.
    [[nodiscard]] virtual bool CreateFrame() = 0;
    [[nodiscard]] virtual bool IsFrameMinimised() const = 0;
    // Starts the 5 ms timer on the main frame; false when it cannot.
    [[nodiscard]] virtual bool StartTimer() = 0;
    // The active page index of the main sheet; none while the frame, the
    // view or the sheet does not exist.
    [[nodiscard]] virtual std::optional<int> ActiveSheetPage() const = 0;

    // The start-up's reconnect step: connect to the server remembered in the
    // profile when there is one. Connecting is the server chooser's work;
    // until a chooser is there the console starts unconnected.
    virtual void ReconnectLastServer(const LastChosenServer& server) = 0;

    // The once-a-second step, run only while a sheet exists: the active
    // page's refresh from the copier status record (not while minimised),
    // its error beep (also while minimised), then the two polls (not while
    // minimised).
    virtual void OnceASecond(int activePage, bool minimised) = 0;
    // The frame step of one tick (page step, transfer polling, window title,
    // administration engine, status bar); never run while minimised.
    virtual void RunFrameStep() = 0;
};

class IAppSettings
{
public:
    virtual ~IAppSettings() = default;

    // The registry root under which machine values are read; false (root
    // unchanged) when the text is too long for it.
    virtual bool SetRegistryRoot(std::string_view root) = 0;
    [[nodiscard]] virtual std::string RegistryRoot() const = 0;
    // A machine value under the current root; none when missing.
    [[nodiscard]] virtual std::optional<std::string> MachineValue(std::string_view name) const = 0;
    // Loads the catalog from the folder "ViewerPath" names; false when the
    // value is missing or the file is not loaded.
    [[nodiscard]] virtual bool LoadCatalog(CMessageCatalog& catalog) const = 0;

    // The profile: its key, and values by section and name. A missing value
    // reads as the empty text or 0.
    virtual void SetProfileKey(std::string_view key) = 0;
    [[nodiscard]] virtual std::string ProfileText(std::string_view section, std::string_view name) const = 0;
    [[nodiscard]] virtual int ProfileInt(std::string_view section, std::string_view name) const = 0;
};

} // namespace kestrel
