// What a send transfer shows the user, behind a small interface so that the
// link stays free of any window system: the modeless "! Please Wait !" window,
// the wait cursor and the modal error dialog. The shell implements it; tests
// record the calls.
#pragma once

#include <string_view>

namespace kestrel {

// Dialog templates the transfers ask for.
inline constexpr int kIdWaitRetrievingDialog = 162; // "Please wait while the data is being retrieved!"
inline constexpr int kIdWaitSendingDialog = 163;    // "Please wait while the data is being sent!"
inline constexpr int kIdErrorDialog = 164;          // "! Attention !", "An Error Has Occured"

class ITransferUi
{
public:
    // Opaque to the link; null means "no window".
    using WaitWindowHandle = void*;

    virtual ~ITransferUi() = default;

    // Shows the modeless wait window built from templateId (162 or 163). Its
    // Cancel button closes the window only; the transfer goes on.
    virtual WaitWindowHandle ShowWaitWindow(int templateId) = 0;
    // Destroys a window that ShowWaitWindow returned. It may already have been
    // closed by the user's Cancel; the implementation must cope with that.
    virtual void CloseWaitWindow(WaitWindowHandle handle) = 0;
    // Shows (true) or restores (false) the wait cursor. Calls are balanced:
    // every true is followed by exactly one false.
    virtual void SetWaitCursor(bool on) = 0;
    // The error dialog 164 with text as its message line, run modally.
    virtual void ShowError(std::string_view text) = 0;
};

} // namespace kestrel
