// The download of local files for printing: the list of files to send and
// the engine that sends them, one raw print job per file, through the raw
// spooler port. Each job is a short job header (the catalog's template with
// the document name, today's date and the sender's name) followed by the
// file's bytes, copied in blocks of 8192 bytes from the tick, so the console
// stays responsive.
//
// The Download Files dialog only shows what this holds (rows, the file being
// sent, the progress bar, which buttons are enabled) and forwards what the
// user does; every message or question comes back from Step as a notice for
// the dialog to show.
//
// Files that change while they are sent: the job holds exactly the bytes
// read, never more than the size the file had when its job began and never
// anything that was not read from it. A file that gets shorter ends its job
// with what could be read; one that grows, is written to, or is moved or
// deleted meanwhile is sent as read; in each case the user is told.
#pragma once

#include "admin/DateTimeFormats.h"
#include "base/RawSpooler.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace kestrel {

class Clock;
class CMessageCatalog;

// s cut to at most max bytes without splitting a UTF-8 sequence.
[[nodiscard]] std::string CutUtf8(std::string_view s, std::size_t max);

// One row of the file list: the full path and the size as listed.
struct DownloadRow
{
    std::string path;
    std::string size; // "%ld" of the size in bytes when the file was added (0 when unreadable)
};

// The progress bar of the file being sent.
struct DownloadProgress
{
    std::int64_t low = 0;
    std::int64_t high = 0;
    std::int64_t step = 0;
    std::int64_t pos = 0;

    bool operator==(const DownloadProgress&) const = default;
};

// Something to show the user: a message, or a question whose answer goes
// back through CFileDownload::AnswerGoOn.
struct DownloadNotice
{
    enum class Kind
    {
        Message,
        AskGoOn,
    };
    Kind kind = Kind::Message;
    std::string text;

    bool operator==(const DownloadNotice&) const = default;
};

enum class DownloadStartResult
{
    Started,
    NeedPrinter, // no printer yet: say so and let the user choose one, then start again
    NothingToSend,
};

class CFileDownload
{
public:
    static constexpr std::size_t kMaxFilesPerSelection = 128;
    static constexpr std::size_t kBlockSize = 8192;
    static constexpr std::size_t kMaxText = 255; // the spooling-file text and a job's title
    // How long a step may go on copying, and how many blocks it copies at
    // most (the clock counts whole milliseconds).
    static constexpr std::uint32_t kStepBudgetMs = 3;
    static constexpr int kMaxBlocksPerStep = 512;
    // How long the spooler may stay unready for the next block before the
    // job is given up.
    static constexpr std::uint32_t kStallLimitMs = 10000;

    enum class ListState
    {
        Idle = 0,
        TakeNext = 1,
        WaitFile = 2,
        Finished = 3,
    };
    enum class SpoolState
    {
        None = 0,
        Copying = 1,
        Closing = 2,
    };

    // senderName is the "Name" value of the sender's key (empty when there
    // is none). Everything passed by reference must outlive the engine.
    CFileDownload(IRawSpooler& spooler, const CMessageCatalog& catalog, const ConsoleDateTimeFormats& formats,
                  const Clock& clock, std::string senderName);
    ~CFileDownload();
    CFileDownload(const CFileDownload&) = delete;
    CFileDownload& operator=(const CFileDownload&) = delete;

    // The printer the jobs go to (the server display name); empty: none.
    void SetPrinter(std::string_view printer) { mPrinter = printer; }
    [[nodiscard]] const std::string& Printer() const { return mPrinter; }

    // Adds the files of one selection (full paths, in the selection's
    // order): at most 128 are taken, each path once, each new row at the
    // top. The notice when more than 128 were given. Nothing changes while
    // files are being sent, or for an empty selection.
    [[nodiscard]] std::optional<DownloadNotice> AddFiles(const std::vector<std::string>& paths);
    // "Download File(s)": starts sending the list from its top row.
    [[nodiscard]] DownloadStartResult Start();
    // One tick. statusExchangeBusy: the link is waiting on a status
    // exchange, so the next file is not started yet.
    [[nodiscard]] std::vector<DownloadNotice> Step(bool statusExchangeBusy);
    // The answer to an AskGoOn notice: true reads the block again, false
    // ends the file's job with what was read.
    void AnswerGoOn(bool goOn);
    // "Close" while files are being sent asks first; Abort (after a yes)
    // cancels the job under way, so nothing of the file prints, and stops.
    [[nodiscard]] bool NeedsCloseConfirmation() const { return mListState != ListState::Idle; }
    void Abort();

    [[nodiscard]] const std::vector<DownloadRow>& Rows() const { return mRows; }
    [[nodiscard]] const std::string& SpoolingFile() const { return mSpoolingFile; }
    [[nodiscard]] const DownloadProgress& Progress() const { return mProgress; }
    [[nodiscard]] bool CanSelect() const { return mCanSelect; }
    [[nodiscard]] bool CanDownload() const { return mCanDownload; }
    [[nodiscard]] ListState GetListState() const { return mListState; }
    [[nodiscard]] SpoolState GetSpoolState() const { return mSpoolState; }
    // The folder of the last selection (its first file's folder).
    [[nodiscard]] const std::string& LastFolder() const { return mLastFolder; }

    // Sets how much one step may copy (tests, benchmarks).
    void SetStepLimits(std::uint32_t budgetMs, int maxBlocks);

    // The job header from template: each "^" in turn takes the document
    // name, the date and the sender's name; a mark beyond the third stays
    // as it is, a value whose mark is missing is left out. Line breaks and
    // other control characters in the values become blanks, so no value
    // can add a line of its own to the header.
    [[nodiscard]] static std::string BuildJobHeader(std::string_view tmpl, std::string_view documentName,
                                                    std::string_view date, std::string_view sender);
    // The progress bar's range and step for a file of size bytes.
    [[nodiscard]] static DownloadProgress ProgressFor(std::uint64_t size);

private:
    void StartFile(std::vector<DownloadNotice>& out);
    void Copy(std::vector<DownloadNotice>& out);
    void Close(std::vector<DownloadNotice>& out);
    void CloseFile();
    void StepProgress();
    [[nodiscard]] std::string Text(int section, int entry) const;
    [[nodiscard]] std::string WithError(std::string text, const SpoolError& error) const;

    IRawSpooler& mSpooler;
    const CMessageCatalog& mCatalog;
    const ConsoleDateTimeFormats& mFormats;
    const Clock& mClock;
    std::string mSender;
    std::string mPrinter;
    std::string mLastFolder;

    std::vector<DownloadRow> mRows;
    std::string mSpoolingFile;
    DownloadProgress mProgress;
    bool mCanSelect = true;
    bool mCanDownload = false;
    ListState mListState = ListState::Idle;
    SpoolState mSpoolState = SpoolState::None;

    // The file being sent.
    std::string mPath;
    int mFd = -1;
    bool mJobOpen = false;
    bool mJobFailed = false;   // the job was cancelled: nothing to finish
    bool mFileNoticed = false; // the user was already told about this file
    bool mAsking = false;      // waiting for AnswerGoOn
    std::uint64_t mSize = 0;
    std::uint64_t mOffset = 0;
    std::uint64_t mRemaining = 0;
    dev_t mDevice = 0;
    ino_t mInode = 0;
    std::int64_t mModifiedNs = 0;
    std::optional<std::uint32_t> mStallStart;
    std::vector<char> mBuffer;

    std::uint32_t mStepBudgetMs = kStepBudgetMs;
    int mMaxBlocksPerStep = kMaxBlocksPerStep;
};

} // namespace kestrel
