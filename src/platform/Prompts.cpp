// The queued-answer prompts double used by the tests.
#include "platform/Prompts.h"

namespace kestrel {

void QueuedPrompts::ShowMessage(std::string_view text)
{
    mShown.push_back({Kind::Message, std::string(text)});
}

int QueuedPrompts::ShowError(std::string_view text)
{
    // Recorded before the queue is looked at, so an error answered by default is listed too.
    mShown.push_back({Kind::Error, std::string(text)});
    if (mAnswers.empty())
        return kAnswerOk;
    const int answer = mAnswers.front();
    mAnswers.pop_front();
    return answer;
}

void QueuedPrompts::ShowJobError(const JobErrorTexts& texts)
{
    mShown.push_back({Kind::JobError, texts.error});
    // The record above keeps the error text alone; all six texts stay here until the next job
    // error, even through clear().
    mLastJobError = texts;
}

std::optional<std::string> QueuedPrompts::ChooseSaveFile(const SaveFileChoice& choice)
{
    mShown.push_back({Kind::SaveFile, choice.title});
    if (mFileNames.empty())
        return std::nullopt;
    // A queued nullopt reads as Cancel just as an empty queue does, but it uses up its entry.
    std::optional<std::string> name = std::move(mFileNames.front());
    mFileNames.pop_front();
    return name;
}

std::vector<std::string> QueuedPrompts::messages() const
{
    std::vector<std::string> out;
    for (const Shown& s : mShown)
        if (s.kind == Kind::Message)
            out.push_back(s.text);
    return out;
}

} // namespace kestrel
