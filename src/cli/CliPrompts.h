// The prompts of one `kestrel` session. Nobody is there to answer a dialog,
// so every message the console would show is kept (the command reports the
// one that explains its outcome) and, when a listener is set, handed on at
// once; the questions, wait windows and cursor are UnattendedPrompts'.
#pragma once

#include "base/Prompts.h"

#include <functional>
#include <string>
#include <vector>

namespace kestrel::cli {

class CCliPrompts final : public UnattendedPrompts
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
