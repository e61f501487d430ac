// Every modal message, question, choice, wait window and wait cursor of the
// console goes through Prompts, so that engines in core can ask the user
// something and a modal flow never blocks a test. The Qt console implements
// it with its own dialogs (frame/ui/DialogPrompts); tests use the
// queued-answer double of tests/support.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

// Results of the two-button dialogs, as the dialogs return them.
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerCancel = 2;
// The yes/no question (template 166): "Yes" is OK, "No" is Cancel.
inline constexpr int kAnswerYes = kAnswerOk;
inline constexpr int kAnswerNo = kAnswerCancel;
// The choice between showing a job's error and reprinting it (template 177).
inline constexpr int kAnswerShowError = 1;
inline constexpr int kAnswerReprintJob = 2;

// What a save-file choice offers (the system's save dialog).
struct SaveFileChoice
{
    std::string title;
    std::string filter;        // e.g. "Text Files (*.txt)"
    std::string proposedName;  // e.g. "account.txt"
    std::string defaultSuffix; // e.g. "txt", added when the name has none
};

// What a multi-file open choice offers (the system's open dialog).
struct OpenFilesChoice
{
    std::string title;
    std::string filter; // e.g. "All Files (*)"; several separated by ";;"
    std::string folder; // where the dialog opens (empty: where it likes)
};

// The six texts of the Job Error dialog, each shown cut to 255 characters.
struct JobErrorTexts
{
    std::string name;
    std::string owner;
    std::string creator;
    std::string date;
    std::string time;
    std::string error;
};

// A message box of a dialog's own (caption, text, buttons, icon), as the
// logon, password and time dialogs show them.
enum class MessageButtons
{
    Ok,
    OkCancel
};
enum class MessageIcon
{
    None,
    Information,
    Stop
};

class Prompts
{
public:
    // Opaque to the caller; null means "no window".
    using WaitWindowHandle = void*;

    virtual ~Prompts() = default;

    // The message dialog (template 168): the text (cut to 255 characters) and OK.
    virtual void ShowMessage(std::string_view text) = 0;
    // The error dialog (template 164) under its fixed heading; returns
    // kAnswerOk or kAnswerCancel (its callers mostly ignore which).
    virtual int ShowError(std::string_view text) = 0;
    // The Job Error dialog (template 176) with a failed job's texts, and OK.
    virtual void ShowJobError(const JobErrorTexts& texts) = 0;
    // A message box with a caption, buttons and icon; kAnswerOk or kAnswerCancel.
    virtual int ShowMessageBox(std::string_view caption, std::string_view text, MessageButtons buttons,
                               MessageIcon icon) = 0;

    // The yes/no question (template 166); kAnswerYes or kAnswerNo ("No" is
    // the default button, so Enter and Escape answer No).
    virtual int AskYesNo(std::string_view question) = 0;
    // The printer choice (template 167) offering the first 32 names, each
    // cut to 31 characters; the chosen (or typed) name of at most 32
    // characters, or none on Cancel.
    [[nodiscard]] virtual std::optional<std::string>
    ChoosePrinter(std::string_view heading, const std::vector<std::string>& printers) = 0;
    // The choice of template 177: kAnswerShowError or kAnswerReprintJob
    // (Escape and the close box give kAnswerReprintJob).
    virtual int AskErrorOrReprint(std::string_view text) = 0;

    // The modeless "! Please Wait !" window of template 162 (retrieving) or
    // 163 (sending). Its Cancel button closes the window only; the owner
    // still closes the handle when its work ends (a window the user closed
    // is then simply forgotten).
    virtual WaitWindowHandle ShowWaitWindow(int templateId) = 0;
    virtual void CloseWaitWindow(WaitWindowHandle handle) = 0;
    // Shows (true) or restores (false) the wait cursor. Calls are balanced:
    // every true is followed by exactly one false.
    virtual void SetWaitCursor(bool on) = 0;

    // The save-file choice; none when the user cancels.
    [[nodiscard]] virtual std::optional<std::string> ChooseSaveFile(const SaveFileChoice& choice) = 0;
    // The multi-file open choice; empty when the user cancels.
    [[nodiscard]] virtual std::vector<std::string> ChooseOpenFiles(const OpenFilesChoice& choice) = 0;
};

// The prompts of a console nobody is there to answer (the command line, the
// screenshot run): every question gets the answer that changes nothing (No,
// Reprint Job for the error-or-reprint choice, no printer, no file), a
// message box is shown as a message and answered Cancel, and wait windows
// and the wait cursor show nothing. What a message does is the subclass's.
class UnattendedPrompts : public Prompts
{
public:
    int ShowMessageBox(std::string_view, std::string_view text, MessageButtons, MessageIcon) override
    {
        ShowMessage(text);
        return kAnswerCancel;
    }
    int AskYesNo(std::string_view) override { return kAnswerNo; }
    [[nodiscard]] std::optional<std::string> ChoosePrinter(std::string_view,
                                                           const std::vector<std::string>&) override
    {
        return std::nullopt;
    }
    int AskErrorOrReprint(std::string_view) override { return kAnswerReprintJob; }
    WaitWindowHandle ShowWaitWindow(int) override { return nullptr; }
    void CloseWaitWindow(WaitWindowHandle) override {}
    void SetWaitCursor(bool) override {}
    [[nodiscard]] std::optional<std::string> ChooseSaveFile(const SaveFileChoice&) override
    {
        return std::nullopt;
    }
    [[nodiscard]] std::vector<std::string> ChooseOpenFiles(const OpenFilesChoice&) override { return {}; }
};

} // namespace kestrel
