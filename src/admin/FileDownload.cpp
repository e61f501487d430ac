// The download of local files for printing (see FileDownload.h).
#include "admin/FileDownload.h"

#include "base/CatalogEntries.h"
#include "base/Clock.h"
#include "base/MessageCatalog.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel {

namespace {

// Sends queued files to a raw spooler, one job per file, in small steps. Two state machines work
// together: mListState picks the first row, waits for its job and removes it, while mSpoolState
// copies and closes that job. Step advances the list first and then the job, so a file taken in a
// call is also first worked on in it. AddFiles fills the rows, and Start begins once a printer
// name is set. A read failure sets mAsking, which halts Step until AnswerGoOn, and Abort returns
// both machines to rest.
std::string Entry(const CMessageCatalog& catalog, const CatalogEntry& e)
{
    return CatalogText(catalog, e);
}

// A value put into the job header: one line, whatever it holds.
void AppendHeaderValue(std::string& out, std::string_view value)
{
    for (char c : value)
        out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? ' ' : c;
}

std::string BaseName(std::string_view path)
{
    std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::int64_t ModifiedNs(const struct stat& st)
{
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

} // namespace

// Cuts to at most max bytes without splitting a character: s[max] is the first byte left out, and
// while it is a continuation byte (10xxxxxx) the cut moves back. "aé" is 61 C3 A9; with max 2 the
// cut moves from A9 to C3 and "a" is left.
std::string CutUtf8(std::string_view s, std::size_t max)
{
    if (s.size() <= max)
        return std::string(s);
    std::size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    return std::string(s.substr(0, n));
}

CFileDownload::CFileDownload(IRawSpooler& spooler, const CMessageCatalog& catalog,
                             const ConsoleDateTimeFormats& formats, const Clock& clock,
                             std::string senderName)
    : mSpooler(spooler), mCatalog(catalog), mFormats(formats), mClock(clock), mSender(std::move(senderName)),
      mBuffer(kBlockSize)
{
}

CFileDownload::~CFileDownload()
{
    Abort();
}

void CFileDownload::SetStepLimits(std::uint32_t budgetMs, int maxBlocks)
{
    mStepBudgetMs = budgetMs;
    // With a limit of 0 the loop in Copy would never run and a file would never end.
    mMaxBlocksPerStep = std::max(1, maxBlocks);
}

// Each of the first three '^' marks takes the next value in the order name, date, sender: "A^B^C"
// with name x and date d gives "AxBdC", and the sender is left out. A fourth mark stays as it is,
// and a '^' inside a value is not replaced, as values go straight to the output.
std::string CFileDownload::BuildJobHeader(std::string_view tmpl, std::string_view documentName,
                                          std::string_view date, std::string_view sender)
{
    const std::string_view values[] = {documentName, date, sender};
    std::string out;
    for (std::string_view value : values) {
        std::size_t mark = tmpl.find('^');
        if (mark == std::string_view::npos)
            break;
        out.append(tmpl.substr(0, mark));
        AppendHeaderValue(out, value);
        tmpl.remove_prefix(mark + 1);
    }
    out.append(tmpl);
    return out;
}

// One step stands for 8192 bytes in all three cases; larger files just use coarser units of 256 or
// 8192 bytes to keep the range small. A size of 100000 gives high 390 and step 32, since 32 times
// 256 is 8192.
DownloadProgress CFileDownload::ProgressFor(std::uint64_t size)
{
    DownloadProgress p;
    if (size < 65536) {
        p.high = static_cast<std::int64_t>(size);
        p.step = 8192;
    } else if (size < 16777216) {
        p.high = static_cast<std::int64_t>(size / 256);
        p.step = 32;
    } else {
        p.high = static_cast<std::int64_t>(size / 8192);
        p.step = 1;
    }
    return p;
}

std::string CFileDownload::Text(int section, int entry) const
{
    return CatalogText(mCatalog, section, entry);
}

std::string CFileDownload::WithError(std::string text, const SpoolError& error) const
{
    if (error.code != 0) {
        text += "\n" + std::to_string(error.code);
        if (!error.text.empty())
            text += " " + CutUtf8(error.text, kMaxText);
    } else if (!error.text.empty()) {
        text += "\n" + CutUtf8(error.text, kMaxText);
    }
    return text;
}

std::optional<DownloadNotice> CFileDownload::AddFiles(const std::vector<std::string>& paths)
{
    if (mListState != ListState::Idle || paths.empty())
        return std::nullopt;
    mCanSelect = true;
    mCanDownload = true;
    {
        const std::string& first = paths.front();
        std::size_t slash = first.rfind('/');
        // A file directly under the root keeps the slash: "/a.prn" gives "/", while "/tmp/a.prn"
        // gives "/tmp".
        mLastFolder = slash == std::string::npos ? std::string() : first.substr(0, slash == 0 ? 1 : slash);
    }
    std::optional<DownloadNotice> notice;
    std::size_t taken = std::min(paths.size(), kMaxFilesPerSelection);
    if (paths.size() > kMaxFilesPerSelection)
        notice = DownloadNotice{DownloadNotice::Kind::Message, Entry(mCatalog, kFilesTooMany) + "\n" +
                                                                   std::to_string(kMaxFilesPerSelection)};
    for (std::size_t i = 0; i < taken; ++i) {
        const std::string& path = paths[i];
        // Paths name the same file only when they are equal: this file
        // system tells letter case apart.
        if (path.empty() ||
            std::any_of(mRows.begin(), mRows.end(), [&](const DownloadRow& r) { return r.path == path; }))
            continue;
        long size = 0;
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st
            {
            };
            if (fstat(fd, &st) == 0)
                size = static_cast<long>(st.st_size);
            close(fd);
        }
        // New rows go to the front and sending takes the front row, so the last path added is sent
        // first: a, b is listed as b, a.
        mRows.insert(mRows.begin(), DownloadRow{path, std::to_string(size)});
    }
    return notice;
}

DownloadStartResult CFileDownload::Start()
{
    if (mListState != ListState::Idle)
        return DownloadStartResult::Started;
    if (mPrinter.empty())
        return DownloadStartResult::NeedPrinter;
    if (mRows.empty())
        return DownloadStartResult::NothingToSend;
    mListState = ListState::TakeNext;
    mCanSelect = false;
    mCanDownload = false;
    return DownloadStartResult::Started;
}

std::vector<DownloadNotice> CFileDownload::Step(bool statusExchangeBusy)
{
    std::vector<DownloadNotice> out;
    if (mAsking)
        return out;
    switch (mListState) {
    case ListState::TakeNext:
        if (statusExchangeBusy)
            break;
        if (mRows.empty()) {
            mListState = ListState::Finished;
            break;
        }
        mSpoolingFile = CutUtf8(mRows.front().path, kMaxText);
        StartFile(out);
        mListState = ListState::WaitFile;
        break;
    case ListState::WaitFile:
        // Close sets None when the job is over. The row goes only now, so the front row stays the
        // current file throughout, and an aborted file is still listed.
        if (mSpoolState == SpoolState::None) {
            if (!mRows.empty())
                mRows.erase(mRows.begin());
            mListState = ListState::TakeNext;
        }
        break;
    case ListState::Finished:
        mSpoolingFile.clear();
        mCanSelect = true;
        mCanDownload = false;
        mListState = ListState::Idle;
        break;
    case ListState::Idle:
        break;
    }

    switch (mSpoolState) {
    case SpoolState::Copying:
        Copy(out);
        break;
    case SpoolState::Closing:
        Close(out);
        break;
    case SpoolState::None:
        break;
    }
    return out;
}

void CFileDownload::StartFile(std::vector<DownloadNotice>& out)
{
    mProgress = DownloadProgress{};
    mSpoolState = SpoolState::None;
    if (mPrinter.empty())
        return;
    mPath = mRows.front().path;
    mJobOpen = false;
    mJobFailed = false;
    mFileNoticed = false;
    mStallStart.reset();
    const std::string documentName = CutUtf8(BaseName(mPath), kMaxText);
    const std::string header = BuildJobHeader(Entry(mCatalog, kFilesJobHeader), documentName,
                                              FormatConsoleDate(mFormats, mClock.WallTime()), mSender);

    // The first failure ends the file: a job is never opened for a file
    // that cannot be read, and a job whose header did not go is dropped.
    auto fail = [&](std::string text) {
        // Closing is handled later in the same Step, where Close releases the descriptor and skips
        // FinishJob unless a job is open.
        out.push_back({DownloadNotice::Kind::Message, std::move(text)});
        mSpoolState = SpoolState::Closing;
    };
    mFd = open(mPath.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st
    {
    };
    if (mFd < 0 || fstat(mFd, &st) != 0) {
        // errno is saved first, because the catalog lookup and string work may change it.
        int e = errno;
        fail(Entry(mCatalog, kFilesOpenFailed) + "\n" + std::to_string(e));
        return;
    }
    mSize = static_cast<std::uint64_t>(std::max<off_t>(st.st_size, 0));
    // Device, inode and modification time are kept for Close, which compares them to see whether
    // the file was replaced or altered meanwhile.
    mDevice = st.st_dev;
    mInode = st.st_ino;
    mModifiedNs = ModifiedNs(st);
    mOffset = 0;
    mRemaining = mSize;
    mProgress = ProgressFor(mSize);

    switch (mSpooler.StartJob(mPrinter, documentName)) {
    case SpoolStartResult::Started:
        break;
    case SpoolStartResult::PrinterUnavailable:
        fail(WithError(Entry(mCatalog, kFilesPrinterOpenFailed), mSpooler.LastError()));
        return;
    case SpoolStartResult::JobRefused:
        fail(WithError(Entry(mCatalog, kFilesDocumentFailed), mSpooler.LastError()));
        return;
    }
    mJobOpen = true;
    if (!mSpooler.WriteData(header.data(), header.size())) {
        // The error is read before CancelJob, so it is the one of the write. mJobFailed then keeps
        // Close from finishing the cancelled job and Abort from cancelling it again.
        fail(WithError(Entry(mCatalog, kFilesHeaderFailed), mSpooler.LastError()));
        mSpooler.CancelJob();
        mJobFailed = true;
        return;
    }
    mSpoolState = SpoolState::Copying;
}

void CFileDownload::StepProgress()
{
    mProgress.pos = std::min(mProgress.pos + mProgress.step, mProgress.high);
}

void CFileDownload::Copy(std::vector<DownloadNotice>& out)
{
    const std::uint32_t start = mClock.TickCount();
    for (int blocks = 0; blocks < mMaxBlocksPerStep; ++blocks) {
        if (mRemaining == 0) {
            mSpoolState = SpoolState::Closing;
            return;
        }
        // The first block is exempt from the time budget, so a step can make progress even when
        // the budget is 0.
        if (blocks > 0 && TickExpired(start, mClock.TickCount(), mStepBudgetMs))
            return;
        if (!mSpooler.ReadyForData()) {
            // Wait for room on later ticks, not here; a spooler that stays
            // full for too long ends the job.
            const std::uint32_t now = mClock.TickCount();
            // The stall clock runs from the first refusal and is reset as soon as the spooler has
            // room, so separate short waits do not add up.
            if (!mStallStart)
                mStallStart = now;
            else if (TickExpired(*mStallStart, now, kStallLimitMs)) {
                const SpoolError e{0,
                                   "no data taken for " + std::to_string(kStallLimitMs / 1000) + " seconds"};
                out.push_back(
                    {DownloadNotice::Kind::Message, WithError(Entry(mCatalog, kFilesSpoolerFailed), e)});
                mSpooler.CancelJob();
                mJobFailed = true;
                mSpoolState = SpoolState::Closing;
            }
            return;
        }
        mStallStart.reset();
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(mRemaining, kBlockSize));
        // pread takes its own offset, so a failed read leaves nothing to rewind and the same block
        // can be asked for again.
        ssize_t n = pread(mFd, mBuffer.data(), want, static_cast<off_t>(mOffset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            mAsking = true;
            out.push_back({DownloadNotice::Kind::AskGoOn, Entry(mCatalog, kFilesReadFailed)});
            return;
        }
        if (n == 0) {
            // Shorter than when its job began: the job ends with what was read.
            out.push_back({DownloadNotice::Kind::Message, Entry(mCatalog, kFilesShrank) + "\n" + mPath});
            // Keeps Close from adding a second notice about the same file.
            mFileNoticed = true;
            mSpoolState = SpoolState::Closing;
            return;
        }
        if (!mSpooler.WriteData(mBuffer.data(), static_cast<std::size_t>(n))) {
            out.push_back({DownloadNotice::Kind::Message,
                           WithError(Entry(mCatalog, kFilesSpoolerFailed), mSpooler.LastError())});
            mSpooler.CancelJob();
            mJobFailed = true;
            mSpoolState = SpoolState::Closing;
            return;
        }
        mRemaining -= static_cast<std::uint64_t>(n);
        mOffset += static_cast<std::uint64_t>(n);
        StepProgress();
    }
}

void CFileDownload::AnswerGoOn(bool goOn)
{
    if (!mAsking)
        return;
    mAsking = false;
    // Going on reads the same block again (nothing was taken from it); not
    // going on ends the job with the data read so far.
    if (!goOn)
        mSpoolState = SpoolState::Closing;
}

void CFileDownload::Close(std::vector<DownloadNotice>& out)
{
    if (mFd >= 0 && !mJobFailed && !mFileNoticed && mJobOpen) {
        // Tell the user when the file is no longer what its job began with.
        struct stat now
        {
        };
        struct stat named
        {
        };
        // The name is looked up again: a file replaced under the same name has another inode and
        // counts as gone, even though the open descriptor still reads the old one.
        const bool gone =
            stat(mPath.c_str(), &named) != 0 || named.st_dev != mDevice || named.st_ino != mInode;
        const bool changed = fstat(mFd, &now) == 0 && (static_cast<std::uint64_t>(now.st_size) != mSize ||
                                                       ModifiedNs(now) != mModifiedNs);
        if (gone)
            out.push_back({DownloadNotice::Kind::Message, Entry(mCatalog, kFilesVanished) + "\n" + mPath});
        else if (changed)
            out.push_back({DownloadNotice::Kind::Message, Entry(mCatalog, kFilesChanged) + "\n" + mPath});
    }
    // Runs also after a short read or a declined question, so the data sent so far becomes a
    // finished job; a cancelled job is left out.
    if (mJobOpen && !mJobFailed && !mSpooler.FinishJob())
        out.push_back({DownloadNotice::Kind::Message,
                       WithError(Entry(mCatalog, kFilesFinishFailed), mSpooler.LastError())});
    mJobOpen = false;
    CloseFile();
    mSpoolState = SpoolState::None;
    mProgress.pos = 0;
}

void CFileDownload::CloseFile()
{
    if (mFd >= 0)
        close(mFd);
    // The value -1 marks the file as closed, so a further call, as from the destructor after
    // Abort, does not close a descriptor reused elsewhere.
    mFd = -1;
}

// Stops at once and keeps the rows. The file under way is still the front row, so a later Start
// sends it again from the beginning.
void CFileDownload::Abort()
{
    if (mJobOpen && !mJobFailed)
        mSpooler.CancelJob();
    mJobOpen = false;
    mAsking = false;
    CloseFile();
    mListState = ListState::Idle;
    mSpoolState = SpoolState::None;
    mCanSelect = true;
    mCanDownload = true;
    mSpoolingFile.clear();
    mProgress.pos = 0;
}

} // namespace kestrel
