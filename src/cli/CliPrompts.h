// The prompts of one `kestrel` session. Nobody is there to answer a dialog,
// so every message the console would show is kept (the command reports the
// one that explains its outcome) and, when a listener is set, handed on at
// once; every question gets the answer that changes nothing (No, Cancel,
// no file, no printer). Wait windows and the wait cursor show nothing.
#pragma once

#include "base/Prompts.h"

#include <functional>
#include <string>
#include <vector>

namespace kestrel::cli {

class CCliPrompts final : public Prompts
{
public:
    using Listener = std::function<void(std::string_view)>;

    void SetListener(Listener listener) { mListener = std::move(listener); }
    // Every message shown so far, oldest first.
    [[nodiscard]] const std::vector<std::string>& Messages() const { return mMessages; }
    [[nodiscard]] std::string LastMessage() const
    {
        return mMessages.empty() ? std::string() : mMessages.back();
    }
    void ClearMessages() { mMessages.clear(); }

    void ShowMessage(std::string_view text) override { Keep(text); }
    int ShowError(std::string_view text) override
    {
        Keep(text);
        return kAnswerCancel;
    }
    void ShowJobError(const JobErrorTexts& texts) override { Keep(texts.error); }
    int ShowMessageBox(std::string_view, std::string_view text, MessageButtons, MessageIcon) override
    {
        Keep(text);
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

private:
    void Keep(std::string_view text)
    {
        mMessages.emplace_back(text);
        if (mListener)
            mListener(text);
    }

    std::vector<std::string> mMessages;
    Listener mListener;
};

} // namespace kestrel::cli
