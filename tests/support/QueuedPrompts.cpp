// The queued-answer prompts double (see QueuedPrompts.h).
#include "support/QueuedPrompts.h"

#include <algorithm>

namespace kestrel {

// Answers prompts from queues the test fills beforehand, oldest entry first, and records each
// prompt in mShown before taking its answer. Prompts with a number as answer share one queue, and
// ChooseSaveFile and ChoosePrinter share another, so a test must queue entries in the order the
// flow asks for them. Wait windows and the wait cursor are tracked apart from mShown.
int QueuedPrompts::NextAnswer(int fallback)
{
    if (mAnswers.empty())
        return fallback;
    const int answer = mAnswers.front();
    mAnswers.pop_front();
    return answer;
}

std::optional<std::string> QueuedPrompts::NextFileName()
{
    if (mFileNames.empty())
        return std::nullopt;
    // A queued nullopt is Cancel and uses up its entry, unlike the Cancel that an empty queue
    // gives.
    std::optional<std::string> name = std::move(mFileNames.front());
    mFileNames.pop_front();
    return name;
}

void QueuedPrompts::ShowMessage(std::string_view text)
{
    mShown.push_back({Kind::Message, std::string(text)});
}

int QueuedPrompts::ShowError(std::string_view text)
{
    mShown.push_back({Kind::Error, std::string(text)});
    return NextAnswer(kAnswerOk);
}

void QueuedPrompts::ShowJobError(const JobErrorTexts& texts)
{
    // Takes no answer from the queue. The record holds only the error text; the full set is in
    // mLastJobError until the next job error replaces it.
    mShown.push_back({Kind::JobError, texts.error});
    mLastJobError = texts;
}

int QueuedPrompts::ShowMessageBox(std::string_view caption, std::string_view text, MessageButtons buttons,
                                  MessageIcon icon)
{
    mShown.push_back({Kind::MessageBox, std::string(text), std::string(caption), buttons, icon});
    return NextAnswer(kAnswerOk);
}

int QueuedPrompts::AskYesNo(std::string_view question)
{
    mShown.push_back({Kind::YesNo, std::string(question)});
    return NextAnswer(kAnswerNo);
}

std::optional<std::string> QueuedPrompts::ChoosePrinter(std::string_view heading,
                                                        const std::vector<std::string>& printers)
{
    mShown.push_back({Kind::PrinterChoice, std::string(heading)});
    mLastPrinters = printers;
    return NextFileName();
}

int QueuedPrompts::AskErrorOrReprint(std::string_view text)
{
    mShown.push_back({Kind::ErrorOrReprint, std::string(text)});
    return NextAnswer(kAnswerReprintJob);
}

Prompts::WaitWindowHandle QueuedPrompts::ShowWaitWindow(int templateId)
{
    mWindowTemplates.push_back(templateId);
    mOpenWindows.push_back(mNextWindow);
    // The handle is just a running number cast to a pointer type: the first window gets 1, the
    // next 2, so none is null and none may be dereferenced. Templates stay listed after their
    // window closes.
    return reinterpret_cast<WaitWindowHandle>(mNextWindow++);
}

void QueuedPrompts::CloseWaitWindow(WaitWindowHandle handle)
{
    const auto it =
        std::find(mOpenWindows.begin(), mOpenWindows.end(), reinterpret_cast<std::size_t>(handle));
    // A handle that is unknown or already closed changes nothing.
    if (it != mOpenWindows.end())
        mOpenWindows.erase(it);
}

void QueuedPrompts::SetWaitCursor(bool on)
{
    if (on)
        ++mCursorDepth;
    else if (mCursorDepth > 0)
        --mCursorDepth;
}

std::optional<std::string> QueuedPrompts::ChooseSaveFile(const SaveFileChoice& choice)
{
    mShown.push_back({Kind::SaveFile, choice.title});
    mLastSaveChoice = choice;
    return NextFileName();
}

std::vector<std::string> QueuedPrompts::ChooseOpenFiles(const OpenFilesChoice& choice)
{
    mShown.push_back({Kind::OpenFiles, choice.title});
    mLastOpenChoice = choice;
    // An empty result means Cancel here, whether nothing was queued or an empty list was.
    if (mOpenFiles.empty())
        return {};
    std::vector<std::string> files = std::move(mOpenFiles.front());
    mOpenFiles.pop_front();
    return files;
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
