// The production Prompts: the console's own message and error dialogs, run
// modally over the given parent, and the system's save-file dialog.
#pragma once

#include "platform/Prompts.h"

#include <QPointer>
#include <QWidget>

namespace kestrel {

class CDialogPrompts final : public Prompts
{
public:
    explicit CDialogPrompts(QWidget* parent = nullptr) : mParent(parent) {}

    // The owner of the dialogs (the main frame once it exists).
    void SetParent(QWidget* parent) { mParent = parent; }

    void ShowMessage(std::string_view text) override;
    int ShowError(std::string_view text) override;
    void ShowJobError(const JobErrorTexts& texts) override;
    [[nodiscard]] std::optional<std::string> ChooseSaveFile(const SaveFileChoice& choice) override;

private:
    QPointer<QWidget> mParent;
};

} // namespace kestrel
