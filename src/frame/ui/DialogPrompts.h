// The production Prompts: the console's own message, error, Job Error and
// attention dialogs run modally over the given parent, the modeless wait
// windows, the wait cursor, message boxes, and the system's file dialogs.
#pragma once

#include "base/Prompts.h"

#include <vector>

#include <QPointer>
#include <QWidget>

namespace kestrel {

class CWaitWindow;
class IDialogRunner;

class CDialogPrompts final : public Prompts
{
public:
    // The attention dialogs (166, 167, 177) run through runner.
    explicit CDialogPrompts(IDialogRunner& runner, QWidget* parent = nullptr);
    ~CDialogPrompts() override;
    CDialogPrompts(const CDialogPrompts&) = delete;
    CDialogPrompts& operator=(const CDialogPrompts&) = delete;

    // The owner of the dialogs and wait windows (the main frame once it exists).
    void SetParent(QWidget* parent) { mParent = parent; }
    // Closes every wait window still open (the frame is going).
    void CloseAllWaitWindows();
    // Wait windows shown and not yet closed by their owner.
    [[nodiscard]] std::size_t OpenWaitWindows() const;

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

private:
    IDialogRunner& mRunner;
    QPointer<QWidget> mParent;
    std::vector<QPointer<CWaitWindow>> mWaitWindows;
    int mWaitCursorDepth = 0;
};

} // namespace kestrel
