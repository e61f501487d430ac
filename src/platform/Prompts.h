// Every modal message, question and file choice of the console goes through
// Prompts, so that a modal flow never blocks a test: the production
// implementation opens the console's own dialogs, the queued double answers
// from a queue and records what would have been shown.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

// Results of the two-button dialogs, as the dialogs return them.
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerCancel = 2;

// What a save-file choice offers (the system's save dialog).
struct SaveFileChoice
{
    std::string title;
    std::string filter;        // e.g. "Text Files (*.txt)"
    std::string proposedName;  // e.g. "account.txt"
    std::string defaultSuffix; // e.g. "txt", added when the name has none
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

class Prompts
{
public:
    virtual ~Prompts() = default;

    // The message dialog: the text (cut to 255 characters) and OK.
    virtual void ShowMessage(std::string_view text) = 0;
    // The error dialog under its fixed heading; returns kAnswerOk or
    // kAnswerCancel (its callers mostly ignore which).
    virtual int ShowError(std::string_view text) = 0;
    // The Job Error dialog with a failed job's texts, and OK.
    virtual void ShowJobError(const JobErrorTexts& texts) = 0;
    // The save-file choice; none when the user cancels.
    [[nodiscard]] virtual std::optional<std::string> ChooseSaveFile(const SaveFileChoice& choice) = 0;
};

// The test double: answers come from queues (a default when a queue is
// empty), and every prompt is recorded in order.
class QueuedPrompts final : public Prompts
{
public:
    enum class Kind
    {
        Message,
        Error,
        JobError,
        SaveFile
    };
    struct Shown
    {
        Kind kind;
        std::string text; // the message text, the job's error text, or the save dialog's title
    };

    void ShowMessage(std::string_view text) override;
    int ShowError(std::string_view text) override;
    void ShowJobError(const JobErrorTexts& texts) override;
    [[nodiscard]] std::optional<std::string> ChooseSaveFile(const SaveFileChoice& choice) override;

    // The texts of the last Job Error dialog shown.
    [[nodiscard]] const JobErrorTexts& lastJobError() const { return mLastJobError; }

    // The next ShowError answers this (default kAnswerOk).
    void setNextAnswer(int answer) { mAnswers.push_back(answer); }
    // The next ChooseSaveFile returns this; none stands for Cancel (the
    // default when nothing is queued).
    void setNextFileName(std::optional<std::string> name) { mFileNames.push_back(std::move(name)); }

    [[nodiscard]] const std::vector<Shown>& shown() const { return mShown; }
    [[nodiscard]] std::vector<std::string> messages() const;
    void clear() { mShown.clear(); }

private:
    std::deque<int> mAnswers;
    std::deque<std::optional<std::string>> mFileNames;
    std::vector<Shown> mShown;
    JobErrorTexts mLastJobError;
};

} // namespace kestrel
