// The queued-answer double of Prompts: answers come from queues (a default
// when a queue is empty: OK, No, Reprint Job, Cancel for choices), and every
// prompt is recorded in order, so a modal flow never blocks a test. Wait
// windows and the wait cursor are counted.
#pragma once

#include "base/Prompts.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {

class QueuedPrompts final : public Prompts
{
public:
    enum class Kind
    {
        Message,
        Error,
        JobError,
        MessageBox,
        YesNo,
        PrinterChoice,
        ErrorOrReprint,
        SaveFile,
        OpenFiles
    };
    struct Shown
    {
        Kind kind;
        std::string text; // the message or question, the job's error text, or a file dialog's title
        // Message boxes only: the caption, buttons and icon.
        std::string caption = {};
        MessageButtons buttons = MessageButtons::Ok;
        MessageIcon icon = MessageIcon::None;
    };

    void ShowMessage(std::string_view text) override;
    int ShowError(std::string_view text) override;
    void ShowJobError(const JobErrorTexts& texts) override;
    int ShowMessageBox(std::string_view caption, std::string_view text, MessageButtons buttons,
                       MessageIcon icon) override;
    int AskYesNo(std::string_view question) override;
    [[nodiscard]] std::optional<std::string> ChoosePrinter(std::string_view heading,
                                                           const std::vector<std::string>& printers) override;
    int AskErrorOrReprint(std::string_view text) override;
    WaitWindowHandle ShowWaitWindow(int templateId) override;
    void CloseWaitWindow(WaitWindowHandle handle) override;
    void SetWaitCursor(bool on) override;
    [[nodiscard]] std::optional<std::string> ChooseSaveFile(const SaveFileChoice& choice) override;
    [[nodiscard]] std::vector<std::string> ChooseOpenFiles(const OpenFilesChoice& choice) override;

    // The next answer of ShowError, ShowMessageBox, AskYesNo or
    // AskErrorOrReprint (one queue for all of them, in order).
    void setNextAnswer(int answer) { mAnswers.push_back(answer); }
    // The next ChooseSaveFile or ChoosePrinter result; none stands for Cancel.
    void setNextFileName(std::optional<std::string> name) { mFileNames.push_back(std::move(name)); }
    void setNextPrinter(std::optional<std::string> name) { mFileNames.push_back(std::move(name)); }
    // The next ChooseOpenFiles result.
    void setNextOpenFiles(std::vector<std::string> files) { mOpenFiles.push_back(std::move(files)); }

    [[nodiscard]] const std::vector<Shown>& shown() const { return mShown; }
    [[nodiscard]] std::vector<std::string> messages() const;
    [[nodiscard]] const JobErrorTexts& lastJobError() const { return mLastJobError; }
    // What the last save-file choice offered.
    [[nodiscard]] const SaveFileChoice& lastSaveChoice() const { return mLastSaveChoice; }
    // The printers the last printer choice offered.
    [[nodiscard]] const std::vector<std::string>& lastPrinters() const { return mLastPrinters; }
    // What the last multi-file open choice offered.
    [[nodiscard]] const OpenFilesChoice& lastOpenChoice() const { return mLastOpenChoice; }
    void clear() { mShown.clear(); }

    // Wait windows shown and not closed, with the template of each.
    [[nodiscard]] std::size_t openWaitWindows() const { return mOpenWindows.size(); }
    [[nodiscard]] const std::vector<int>& waitWindowTemplates() const { return mWindowTemplates; }
    [[nodiscard]] int waitCursorDepth() const { return mCursorDepth; }

private:
    int NextAnswer(int fallback);
    // The next save-file or printer result; none (Cancel) when none is queued.
    std::optional<std::string> NextFileName();

    std::deque<int> mAnswers;
    std::deque<std::optional<std::string>> mFileNames;
    std::deque<std::vector<std::string>> mOpenFiles;
    std::vector<Shown> mShown;
    JobErrorTexts mLastJobError;
    std::vector<std::string> mLastPrinters;
    OpenFilesChoice mLastOpenChoice;
    SaveFileChoice mLastSaveChoice;
    std::vector<int> mWindowTemplates;
    std::vector<std::size_t> mOpenWindows;
    std::size_t mNextWindow = 1;
    int mCursorDepth = 0;
};

} // namespace kestrel
