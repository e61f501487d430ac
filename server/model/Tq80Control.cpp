// What the simulated server does with the files the console stores (job
// commands, reprints, PostScript command texts, the configuration file),
// with print data arriving on the raw port, and with the lines of the
// command channel (see Tq80Model.h and server/README.md).
#include "ModelText.h"
#include "Tq80Model.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <sstream>

namespace tq80 {

namespace {

constexpr std::string_view kReprintTag = "%%CAI_CONTROL_TAG:REPRINT-JOB,";
// The reprint tag begins with this shorter tag, so HandleControl has to test kReprintTag first;
// the other way round, a reprint would be logged as an unknown command.
constexpr std::string_view kControlTag = "%%CAI_CONTROL_TAG:";

// PostScript with its comments removed, so an operator named in a comment
// (a title, say) does nothing.
std::string WithoutComments(std::string_view text)
{
    // Runs from a percent sign to the end of its line are left out.
    std::string out;
    bool comment = false;
    for (char c : text) {
        // The flag is cleared before the character is appended, so the line break that ends a
        // comment is kept and still separates the words on either side of it.
        if (c == '\n' || c == '\r')
            comment = false;
        else if (c == '%')
            comment = true;
        if (!comment)
            out += c;
    }
    return out;
}

// Whether word occurs in code as a name of its own (not inside a longer one).
bool HasOperator(std::string_view code, std::string_view word)
{
    // The hyphen and the underscore count as part of a name, so "deletealljobs-old" does not match
    // "deletealljobs".
    auto isName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; };
    // A hit inside a longer name does not end the search; it goes on one character further, so a
    // later free-standing use is still found.
    for (std::size_t p = code.find(word); p != std::string_view::npos; p = code.find(word, p + 1)) {
        // The start and the end of the text count as word boundaries, and testing them first keeps
        // both index accesses inside the text.
        bool before = p == 0 || !isName(code[p - 1]);
        bool after = p + word.size() >= code.size() || !isName(code[p + word.size()]);
        if (before && after)
            return true;
    }
    return false;
}

std::vector<std::string> SplitArgs(const std::string& line)
{
    // Spaces and tabs separate arguments except between quotes. The quotes themselves are dropped,
    // so name="My job" becomes the single argument name=My job. A quote left open runs to the end
    // of the line.
    std::vector<std::string> args;
    std::string cur;
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            // Remembers that quotes were seen, so that "" yields an empty argument instead of
            // vanishing like a run of spaces.
            any = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (any || !cur.empty())
                args.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur += c;
        }
    }
    if (any || !cur.empty())
        args.push_back(cur);
    return args;
}

bool ToLong(const std::string& s, long& out)
{
    // An empty text has to be refused here: strtol would stop at once on the terminator, and the
    // check below would take that for a number 0.
    if (s.empty())
        return false;
    char* end = nullptr;
    // Base 0 accepts decimal, hexadecimal and octal notation: "16", "0x10" and "020" all give 16.
    // Ranges are left to the callers.
    long v = std::strtol(s.c_str(), &end, 0);
    // The whole text must be used up, so "12x" is refused. The output is written only after this
    // check, which lets callers keep a default in it.
    if (*end != '\0')
        return false;
    out = v;
    return true;
}

// The queue a job's data or a command names: "print", "hold", "form" or a
// code; -1 when the text names none.
int QueueByName(const std::string& name)
{
    // Lower-cased first, so "Hold" and "HOLD" name the same queue.
    std::string n;
    for (char c : name)
        n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (n == "print")
        return kPrintQueue;
    if (n == "hold")
        return kHoldQueue;
    if (n == "form" || n == "stored")
        return kFormQueue;
    long code = 0;
    // Codes 0 to 4 all mean the print queue, while 5 and 6 are returned as they are: "3" gives
    // kPrintQueue, "5" gives 5 and "7" falls through to -1.
    if (ToLong(n, code) && code >= 0 && code <= 6)
        return code <= 4 ? kPrintQueue : static_cast<int>(code);
    return -1;
}

} // namespace

// --- print data ------------------------------------------------------------------

std::uint32_t CTq80Model::Spool(std::string data)
{
    // The scan has to run before the bytes are moved into the job data, because the move gives the
    // text away.
    CPrintDataScanner scan;
    scan.Feed(data);
    SJobData source;
    source.bytes = std::move(data);
    return SpoolScanned(scan, std::move(source));
}

std::uint32_t CTq80Model::SpoolScanned(const CPrintDataScanner& scan, SJobData data)
{
    // Builds the job from what the scanner found in the print data, then hands it to AddJob, which
    // numbers it, stores its data and lists it. An empty title or owner may stay empty here, since
    // AddJob puts in the defaults.
    SJob job;
    job.name = scan.Comment("Title");
    job.owner = scan.Comment("For");
    job.creator = scan.Comment("Creator");
    job.creationDate = scan.Comment("CreationDate");
    job.kind = scan.Kind();
    job.pages = scan.Pages();
    // The server's own PostScript files print a known number of pages.
    const unsigned files = scan.ServerFiles();
    using S = CPrintDataScanner;
    // These counts replace the one the scanner reported. The first matching kind decides when
    // several flags are set.
    if (files & (S::kTestPage | S::kPrinterTarget | S::kScannerTarget)) {
        job.pages = 1;
    } else if (files & S::kDiagnostics) {
        job.pages = 2;
    } else if (files & S::kAccountReport) {
        // A missing accounting file counts as empty, which gives a report of one page.
        std::string acc = ReadServed(mAccountingPath).value_or("");
        // The first two lines are the heading and are no records; the lower bound of 0 covers a
        // file with fewer lines than that.
        long records = std::max(0L, static_cast<long>(std::count(acc.begin(), acc.end(), '\n')) - 2);
        // One page, plus another for each full 40 records: a file of 85 lines holds 83 records,
        // and 1 + 83 / 40 gives 3 pages.
        job.pages = static_cast<int>(1 + records / 40);
    }
    // The job's own page-device codes are laid over the default ticket. If the result would be too
    // long, the job is still spooled; a Reprint in the same position is refused.
    job.ticket = DefaultTicket();
    if (!MergeWithinTicketFile(job.ticket, scan.PageDeviceCodes()))
        Log("page-device codes left out: the ticket would not fit what the console reads of it");
    job.queue = kPrintQueue;
    // Without a queue comment, or with one that names no queue, QueueByName returns -1 and the job
    // stays in the print queue.
    if (int q = QueueByName(scan.Comment("Tq80-Queue")); q > 0)
        job.queue = q;
    // Print data can ask for its own failure through this comment. The text becomes the error that
    // PageRipped reports; an empty one means the job runs normally.
    job.failAtRip = FieldText(scan.Comment("Tq80-Fail"), kMaxErrorText);
    // Returns 0 when the job was refused, and that 0 is passed on to the caller.
    std::uint32_t n = AddJob(std::move(job), std::move(data), scan.Size());
    Flush();
    return n;
}

// --- control files ---------------------------------------------------------------

void CTq80Model::HandleControl(std::string content)
{
    // The console's generic sender stores one trailing zero byte.
    while (!content.empty() && content.back() == '\0')
        content.pop_back();
    // Commands are recognised in the trimmed text, while the untrimmed content is kept for the
    // case that it turns out to be PostScript.
    std::string line = Trim(content);
    std::uint32_t number = 0;
    std::size_t used = 0;
    if (line == mWordPause) {
        // With a side under way the pause is only pending, and SidePrinted or Settle turns it into
        // a real one later. A second pause command leaves the state as it is.
        if (mPause == Pause::Ready)
            mPause = InPhase(JobPhase::Printing) ? Pause::Pending : Pause::Paused;
        Log("pause");
    } else if (line == mWordResume) {
        // Also cancels a pause that is still pending, in which case printing is never interrupted.
        mPause = Pause::Ready;
        Log("resume");
    } else if (line.starts_with(mWordStop)) {
        // The job number follows the command word directly; StopJob itself checks that such a job
        // exists.
        if (ReadNumber(std::string_view(line).substr(mWordStop.size()), number))
            StopJob(number);
        else
            Log("stop without a job number ignored");
    } else if (line.starts_with(mWordDelete)) {
        if (ReadNumber(std::string_view(line).substr(mWordDelete.size()), number)) {
            // RemoveJob does not report whether it found anything, so the job is looked up first
            // to log the right outcome. The job's phase does not matter: one being printed is
            // deleted too.
            if (Job(number)) {
                RemoveJob(number);
                Log("job " + std::to_string(number) + " deleted");
            } else {
                Log("delete: no job " + std::to_string(number));
            }
        } else {
            Log("delete without a job number ignored");
        }
    } else if (line.starts_with(mWordMove)) {
        // number, then ",<queue>,<position>"
        std::string_view rest = std::string_view(line).substr(mWordMove.size());
        // For "12,5,1" the first read gives job 12 and stops at the comma, and the second gives
        // queue 5. The position after it is not used, as the order within a queue follows arrival.
        std::uint32_t queue = 0;
        // The bound is tested before the character is read, since the number may reach to the end
        // of the text.
        if (ReadNumber(rest, number, &used) && used < rest.size() && rest[used] == ',' &&
            ReadNumber(rest.substr(used + 1), queue))
            MoveJob(number, static_cast<int>(queue));
        else
            Log("move with a malformed argument ignored");
    } else if (line.starts_with(kReprintTag)) {
        // The number may stand alone or be followed by a comma and ticket options: "12" reprints
        // job 12 with empty options, "12,CP=3" passes on "CP=3".
        std::string_view rest = std::string_view(line).substr(kReprintTag.size());
        if (ReadNumber(rest, number, &used) && (used == rest.size() || rest[used] == ','))
            Reprint(number, std::string(used < rest.size() ? rest.substr(used + 1) : std::string_view()));
        else
            Log("reprint with a malformed job number ignored");
    } else if (line.starts_with(kControlTag)) {
        // Logs the tag up to its first comma, or the whole line when it has none. Such a command
        // stops here and is not spooled as print data.
        Log("unknown control command ignored: " + FieldText(line.substr(0, line.find(',')), 80));
    } else if (!line.empty()) {
        // The untrimmed content goes on, so a text that turns out to be a print job keeps its
        // leading and trailing white space.
        HandlePostScript(content);
    }
}

void CTq80Model::HandlePostScript(const std::string& text)
{
    // The server's PostScript knows a few operators of its own; a text that
    // uses one of them is a command, anything else prints.
    std::string code = WithoutComments(text);
    // Each check below sets this when its command was recognised. One text can hold several
    // commands; they run in the order of the checks, not in the order of the text.
    bool acted = false;
    if (HasOperator(code, "settimeofday")) {
        // The number before the operator: the new time in seconds since
        // 1970. It comes from the client, so it is read with its range
        // checked: a time the server cannot show (before 1970, after 9999,
        // or too long to be a number at all) is refused, not wrapped.
        std::size_t p = code.find("settimeofday");
        // Walks backwards over the white space and then over the digits, so that b and e enclose
        // the number. In "1700000000 settimeofday" p is 11, e becomes 10 and b ends at 0.
        std::size_t e = p;
        while (e > 0 && std::isspace(static_cast<unsigned char>(code[e - 1])))
            --e;
        std::size_t b = e;
        while (b > 0 && std::isdigit(static_cast<unsigned char>(code[b - 1])))
            --b;
        // The sign is taken along so that -5 is read as negative and refused, instead of passing
        // as 5.
        if (b > 0 && code[b - 1] == '-')
            --b;
        std::int64_t seconds = 0;
        const auto [end, ec] = std::from_chars(code.data() + b, code.data() + e, seconds);
        // Asked first because from_chars also reports an error for an empty range, and a missing
        // number would then be logged as one out of range.
        if (b == e) {
            Log("settimeofday without a time ignored");
        } else if (ec != std::errc() || end != code.data() + e || seconds < 0 || seconds > kLastServerTime) {
            Log("settimeofday with a time out of range ignored");
        } else {
            // Kept as a difference from the host's clock, not as a fixed time: with the host at
            // 1000 and 1600 requested, the offset is 600.
            mClockOffset = seconds - static_cast<std::int64_t>(std::time(nullptr));
            mStateDirty = true;
            Log("clock set to " + LocalTimeText(ServerNow(), "%Y-%m-%d %H:%M:%S"));
        }
        // Set for a refused time as well; otherwise the command text would be spooled and printed
        // as a job.
        acted = true;
    }
    // The two operators are independent: jobs in the form queue answer to the second, those in the
    // other queues to the first, whatever their phase.
    bool jobs = HasOperator(code, "deletealljobs");
    bool forms = HasOperator(code, "deleteallforms");
    if (jobs || forms) {
        // The numbers are collected first because RemoveJob erases from mJobs, which must not
        // happen while the loop walks over that list.
        std::vector<std::uint32_t> gone;
        for (const SJob& j : mJobs)
            if ((j.queue == kFormQueue) ? forms : jobs)
                gone.push_back(j.number);
        for (std::uint32_t n : gone)
            RemoveJob(n);
        Log("deleted " + std::to_string(gone.size()) +
            (jobs && forms ? " jobs and forms"
             : jobs        ? " jobs"
                           : " forms"));
        acted = true;
    }
    // Both may be given in one text; DeleteAccounting then filters the file once for the two of
    // them.
    bool accounting = HasOperator(code, "deleteaccounting");
    bool errors = HasOperator(code, "deleteerrorlog");
    if (accounting || errors) {
        DeleteAccounting(accounting, errors);
        acted = true;
    }
    if (HasOperator(code, "calibrateprinter") || HasOperator(code, "calibratescanner")) {
        // When a text names both devices, one calibration runs and the log speaks of the printer.
        bool printer = HasOperator(code, "calibrateprinter");
        Log(printer ? "calibrating the printer" : "calibrating the scanner");
        // At least 1 ms, so that a setting of 0 still passes through the calibrating state.
        // PrinterRuns holds printing back until this has run down, and Settle then clears
        // mCalibrating.
        mCalibrateLeft = std::max(1, mSettings.calibrateMs);
        mCalibrating = true;
        mStandby = false;
        acted = true;
    }
    // Font deletion is recognised by the path it names, not by an operator, so this is a plain
    // search in the text without comments.
    if (code.find("(/meridia/bin/control.bat)") != std::string::npos) {
        DeleteFonts();
        acted = true;
    }
    // The original text is spooled, not the stripped one, because title, owner and queue are read
    // from its comments.
    if (!acted)
        Spool(text);
}

void CTq80Model::StopJob(std::uint32_t number)
{
    SJob* job = Job(number);
    if (!job) {
        Log("stop: no job " + std::to_string(number));
        return;
    }
    // A stored form is not running and a failed job has already ended; failing the latter again
    // would add a second accounting record. Jobs in the remaining phases, waiting ones included,
    // can be stopped.
    if (job->phase == JobPhase::Failed || job->phase == JobPhase::Stored) {
        Log("stop: job " + std::to_string(number) + " is not running");
        return;
    }
    // A stopped job ends like a failed one: it stays listed with its error
    // (to be deleted or reprinted) and is recorded in the accounting file.
    Fail(*job, static_cast<std::uint16_t>(job->Flags() & 0x3F), "Stopped by operator");
}

void CTq80Model::MoveJob(std::uint32_t number, int code)
{
    SJob* job = Job(number);
    if (!job) {
        Log("move: no job " + std::to_string(number));
        return;
    }
    // Follows the same rule as QueueByName: codes 0 to 4 are the print queue, the hold and form
    // queues keep their codes, and anything else is refused with -1.
    int target = code >= 0 && code <= 4 ? kPrintQueue : code == kHoldQueue || code == kFormQueue ? code : -1;
    if (target < 0) {
        Log("move: no queue " + std::to_string(code));
        return;
    }
    // A job on its way through the copier cannot change queues; its paper and its rasters are in
    // use until it is done.
    if (job->phase == JobPhase::Printing || job->phase == JobPhase::Finishing) {
        Log("move: job " + std::to_string(number) + " is printing and stays");
        return;
    }
    // Moving a job to the queue it is already in does nothing, except for a failed job, which
    // restarts that way.
    if (target == job->queue && job->phase != JobPhase::Failed)
        return;
    // For a job still spooling this assignment is all that is needed: Settle picks its next phase
    // from the queue when spooling ends. The arrival number stays, so the job takes its place by
    // age among those in the new queue.
    job->queue = target;
    // A moved job starts afresh in its new queue; a failed one loses its
    // error, so moving it back is how an operator retries it.
    if (job->phase != JobPhase::Spooling) {
        // A job in the hold queue is Queued as well, but StartRipping takes jobs from the print
        // queue alone, so it waits there.
        job->phase = target == kFormQueue ? JobPhase::Stored : JobPhase::Queued;
        job->failedBits = 0;
        job->errorText.clear();
        // Pages already ripped are given up, and StorageUsedKb stops counting their rasters once
        // the job is no longer Ripping or Ripped.
        job->ripped = 0;
        job->left = 0;
    }
    mStateDirty = true;
    Log("job " + std::to_string(number) + " moved to queue " + std::to_string(target));
}

void CTq80Model::Reprint(std::uint32_t number, const std::string& options)
{
    // Points into mJobs. AddJob appends to that list, so the source job is read for the last time
    // in the arguments of that call.
    const SJob* src = Job(number);
    if (!src) {
        Log("reprint: no job " + std::to_string(number));
        return;
    }
    // Options are parsed before anything is created, so a malformed reprint leaves no trace but
    // the log line.
    auto changes = CTicketOptions::ParseTokens(options);
    if (!changes) {
        Log("reprint of job " + std::to_string(number) + " refused: malformed options");
        return;
    }
    SJob job;
    // Only the descriptive fields are copied. Phase, error, counters and times start afresh, and
    // AddJob assigns a new number and arrival order.
    job.name = src->name;
    job.owner = src->owner;
    job.creator = src->creator;
    job.creationDate = src->creationDate;
    job.kind = src->kind;
    job.pages = src->pages;
    // Always the print queue, also when the source is a stored form or a held job.
    job.queue = kPrintQueue;
    // The new ticket: the old one with the reprint's keys replaced; it keeps
    // the old ticket's mode.
    job.ticket = src->ticket;
    // A reprint without the requested options would not be what was asked for, so it is refused
    // here.
    if (!MergeWithinTicketFile(job.ticket, *changes)) {
        Log("reprint of job " + std::to_string(number) +
            " refused: the ticket would not fit what the console reads of it");
        return;
    }
    // The data stays as it is: the new job's file is a second name for it.
    std::string head;
    (void)mFiles.ReadHead(JobDataPath(number), head, CPrintDataScanner::kHeadBytes);
    // Read again from the data rather than copied from the source job, so a failure given to that
    // job by fail-next does not carry over to its reprint.
    job.failAtRip = FieldText(DscValue(head, "Tq80-Fail"), kMaxErrorText);
    SJobData data;
    // With no bytes and a link source set, AddJob takes its linking branch and writes no second
    // copy.
    data.linkFrom = JobDataPath(number);
    // The full size is passed on, so the storage count includes the data once for each job that
    // refers to it.
    std::uint32_t n = AddJob(std::move(job), std::move(data), src->size);
    if (n)
        Log("job " + std::to_string(number) + " reprinted as job " + std::to_string(n));
}

void CTq80Model::HandleConfigStore(const std::string& content)
{
    // The console sends password blocks and the rights section only; the
    // option description is the server's own and stays.
    StoredConfig c = ReadStoredConfig(content);
    // An absent password block leaves the current password in place.
    if (c.adminPassword)
        mAdminPassword = *c.adminPassword;
    if (c.operatorPassword)
        mOperatorPassword = *c.operatorPassword;
    // Rights are matched by name: a known one gets the new mask, an unknown one is appended while
    // there are fewer than 400. Rights that the stored text does not mention keep their masks.
    for (const RightEntry& r : c.rights) {
        auto it = std::find_if(mRights.begin(), mRights.end(),
                               [&](const RightEntry& e) { return e.name == r.name; });
        if (it != mRights.end())
            it->mask = r.mask;
        else if (mRights.size() < 400)
            mRights.push_back(r);
    }
    // Rights of its own that the console added go again, newest first, until
    // the file fits the console's fetch; the catalog's rights always stay.
    std::size_t dropped = 0;
    // The text is built again on each pass because its length also depends on the passwords, so a
    // longer password alone can push out added rights. The size test against the catalog sets the
    // lower limit.
    while (mRights.size() > mCatalogRights.size() &&
           ConfigFileText(mAdminPassword, mOperatorPassword, mRights).size() > kMaxConfigFile) {
        mRights.pop_back();
        ++dropped;
    }
    if (dropped)
        Log("configuration stored: " + std::to_string(dropped) +
            " added rights dropped, the file would not fit");
    // Written after the trimming, so that the file holds the same list that stays in memory.
    WriteConfigFile();
    mStateDirty = true;
    // The count is that of the rights received, not of those kept.
    Log(std::string("configuration stored: ") +
        (c.adminPassword || c.operatorPassword ? "passwords replaced, " : "") +
        std::to_string(c.rights.size()) + " rights");
}

void CTq80Model::DeleteFonts()
{
    // Through the guard like every other file: links below /usrfonts are
    // removed, never followed, and a link in its place is not emptied.
    std::size_t count = 0;
    PathStatus status = mFiles.RemoveContents(kFontFolder, count);
    // A missing folder is no failure: it is created, and the log then reports 0 files deleted.
    if (status == PathStatus::NotFound)
        status = mFiles.MakeDirectory(kFontFolder);
    // Done before the status is looked at, since a removal that failed part way may already have
    // freed some storage.
    RefreshFontStorage();
    if (status == PathStatus::Ok)
        Log("fonts deleted: " + std::to_string(count) + " files");
    else
        Log(std::string("fonts not deleted: ") + kFontFolder + ": " + PathStatusName(status));
}

void CTq80Model::RefreshFontStorage()
{
    std::uint64_t bytes = 0;
    (void)mFiles.ForEachFile(kFontFolder, [&](const std::string&, std::uint64_t size) { bytes += size; });
    // Rounded up to whole kilobytes, so 1 byte counts as 1 and 1025 bytes as 2; the sum is capped
    // at the largest 32-bit value instead of wrapping.
    mFontStorageKb = static_cast<std::uint32_t>(std::min<std::uint64_t>((bytes + 1023) / 1024, 0xFFFFFFFFu));
}

void CTq80Model::DeleteAccounting(bool plain, bool errors)
{
    // The file is read whole, filtered line by line and written back, which keeps the remaining
    // records in their order.
    std::string file = ReadServed(mAccountingPath).value_or("");
    std::string out;
    std::istringstream in(file);
    std::string line;
    int n = 0;
    std::size_t dropped = 0;
    while (std::getline(in, line)) {
        ++n;
        // The first two lines are the heading and survive either kind of deletion.
        bool keep = n <= 2;
        if (!keep) {
            // A negative state means that none could be read from the line; such a line goes with
            // the plain records. With errors set and plain not set, only lines carrying the error
            // bit are dropped.
            long state = AccountingJobState(line);
            bool failed = state >= 0 && (state & kJobError) != 0;
            keep = failed ? !errors : !plain;
        }
        if (keep)
            out += line + "\n";
        else
            ++dropped;
    }
    // Without a complete heading there are no records to keep, so the file starts again with a
    // fresh one.
    if (n < 2)
        out = AccountingHead();
    WriteServed(mAccountingPath, out);
    Log("accounting: " + std::to_string(dropped) + " records deleted");
}

// --- command channel --------------------------------------------------------------

std::string CTq80Model::StateLine() const
{
    // The engine starts a job only when none is in the same stage, so there is at most one of each
    // to find.
    const SJob* printing = nullptr;
    const SJob* ripping = nullptr;
    for (const SJob& j : mJobs) {
        if (j.phase == JobPhase::Printing || j.phase == JobPhase::Finishing)
            printing = &j;
        if (j.phase == JobPhase::Ripping)
            ripping = &j;
    }
    // Room enough for the longest result: two characters of prefix, eight hexadecimal digits and
    // the terminator.
    char word[16];
    std::snprintf(word, sizeof word, "0x%04x", StateWord());
    // Jobs are numbered from 1, so printing=0 and ripping=0 mean that there is no such job.
    std::string s = "pause=" + std::to_string(PauseBits()) + " state=" + word +
                    " detail=" + std::to_string(mCopier.StateDetail()) +
                    " jobs=" + std::to_string(mJobs.size()) + " generation=" + std::to_string(mGeneration) +
                    " printing=" + std::to_string(printing ? printing->number : 0) +
                    " ripping=" + std::to_string(ripping ? ripping->number : 0) +
                    " sides=" + std::to_string(mLifetimeSides) + " clock=" + std::to_string(ServerNow()) +
                    " storage-used=" + std::to_string(StorageUsedKb());
    return s;
}

std::string CTq80Model::AddJobCommand(const std::vector<std::string>& args)
{
    std::string name = "Test job", owner, creator = "tq80-sim", fail;
    long pages = 1, copies = 1, size = 0;
    int queue = kPrintQueue;
    // Starts at 1 because the first word is the command itself.
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::size_t eq = args[i].find('=');
        if (eq == std::string::npos)
            return "error add-job takes key=value arguments";
        // Split at the first equals sign, so a value may contain more of them. In the chain below,
        // a number that is malformed or out of range fails its condition and ends in the error at
        // the bottom, like an unknown key.
        std::string k = args[i].substr(0, eq), v = args[i].substr(eq + 1);
        if (k == "name")
            name = v;
        else if (k == "owner")
            owner = v;
        else if (k == "creator")
            creator = v;
        else if (k == "fail")
            fail = v;
        else if (k == "pages" && ToLong(v, pages) && pages >= 1 && pages <= 9999)
            ;
        else if (k == "copies" && ToLong(v, copies) && copies >= 1 && copies <= 999)
            ;
        else if (k == "size" && ToLong(v, size) && size >= 0 && size <= (64L << 20))
            ;
        else if (k == "queue" && (queue = QueueByName(v)) > 0)
            ;
        else
            return "error bad add-job argument " + args[i];
    }
    // The command writes a small PostScript job and spools it, so a test job takes the same way
    // through the scanner as data from a client.
    std::string data = "%!PS-Adobe-3.0\n%%Title: " + name + "\n";
    if (!owner.empty())
        data += "%%For: " + owner + "\n";
    data += "%%Creator: " + creator + "\n%%Pages: " + std::to_string(pages) + "\n";
    // The print queue needs no comment, since SpoolScanned falls back to it.
    if (queue == kHoldQueue)
        data += "%%Tq80-Queue: hold\n";
    else if (queue == kFormQueue)
        data += "%%Tq80-Queue: form\n";
    if (!fail.empty())
        data += "%%Tq80-Fail: " + fail + "\n";
    data += "%%EndComments\n";
    // The copy count travels as a page-device code, from which SpoolScanned merges it into the
    // ticket.
    if (copies > 1)
        data += "systemdict begin currentpagedevice /CAI1 known\r\n{<< /CAI1 (CP=" + std::to_string(copies) +
                ") >> setpagedevice} if end\r\n";
    for (long p = 1; p <= pages; ++p)
        data += "%%Page: " + std::to_string(p) + " " + std::to_string(p) + "\nshowpage\n";
    // Blanks fill the job up to the requested size: 300 bytes with size=1000 get 700 more. A
    // longer text stays as it is, and the closing comment comes on top.
    if (static_cast<long>(data.size()) < size)
        data += std::string(static_cast<std::size_t>(size) - data.size(), ' ');
    data += "%%EOF\n";
    std::uint32_t n = Spool(std::move(data));
    return n ? "ok job " + std::to_string(n) : "error job refused";
}

std::string CTq80Model::Command(const std::string& line)
{
    std::vector<std::string> args = SplitArgs(line);
    if (args.empty())
        return "error empty command";
    Sync();
    const std::string& cmd = args[0];
    std::string answer;
    // Reads an optional number from the arguments; a missing or malformed one gives the fallback.
    auto tray = [&](std::size_t i, std::uint32_t fallback) {
        long v = 0;
        return i < args.size() && ToLong(args[i], v) ? static_cast<std::uint32_t>(v) : fallback;
    };
    // Commands without a tray number act on the first tray that is neither manual feed nor bypass.
    // If there is none, the first listed tray is used, and 1 when the copier lists no trays.
    std::uint32_t firstTray = mCopier.Trays().empty() ? 1 : mCopier.Trays().front().code;
    for (const STray& t : mCopier.Trays())
        if (t.code != kTrayManualFeed && t.code != kTrayBypass) {
            firstTray = t.code;
            break;
        }

    if (cmd == "state") {
        answer = "ok " + StateLine();
    } else if (cmd == "jobs") {
        answer = "ok";
        // One entry per job in the form number:queue:flags, in the console's order.
        for (const SJob* j : ListOrder())
            answer += " " + std::to_string(j->number) + ":" + std::to_string(j->queue) + ":" +
                      std::to_string(j->Flags());
    } else if (cmd == "jam") {
        mCopier.Jam();
        // Handled as in SidePrinted: the copier jams and the job under way fails. A job in its
        // finishing phase is left alone.
        if (SJob* p = InPhase(JobPhase::Printing))
            Fail(*p, kJobPrinting, "Paper jam");
        Log("paper jam");
        answer = "ok jam";
    } else if (cmd == "clear") {
        mCopier.ClearAll();
        Log("copier cleared");
        answer = "ok clear";
    } else if (cmd == "door-open") {
        mCopier.OpenDoor();
        answer = "ok door-open";
    } else if (cmd == "no-toner") {
        mCopier.TonerOut();
        answer = "ok no-toner";
    } else if (cmd == "tray-missing") {
        answer = mCopier.RemoveTray(tray(1, firstTray)) ? "ok tray-missing" : "error no such tray";
    } else if (cmd == "paper-out") {
        answer = mCopier.EmptyTray(tray(1, firstTray)) ? "ok paper-out" : "error no such tray";
    } else if (cmd == "load") {
        // Stays at -1 when no paper code is given.
        long paper = -1;
        if (args.size() > 2 && !ToLong(args[2], paper))
            return "error load <tray> [paper code]";
        answer =
            mCopier.LoadTray(tray(1, firstTray), static_cast<int>(paper)) ? "ok load" : "error no such tray";
    } else if (cmd == "check-machine") {
        // The helper serves here to read the detail number, with 1 as the default; no tray is
        // meant.
        mCopier.CheckMachine(tray(1, 1));
        answer = "ok check-machine";
    } else if (cmd == "add-job") {
        answer = AddJobCommand(args);
    } else if (cmd == "fail-next") {
        std::string text;
        for (std::size_t i = 1; i < args.size(); ++i)
            text += (i > 1 ? " " : "") + args[i];
        // Kept until the next job is added: AddJob takes it over and clears it, so just one job
        // fails.
        mFailNext = text.empty() ? std::string("PostScript error: simulated failure")
                                 : FieldText(text, kMaxErrorText);
        answer = "ok fail-next";
    } else if (cmd == "silent") {
        // The same switch that "fault drop-all-status" sets, so either command can undo the other.
        mFaults.dropAllStatus = true;
        answer = "ok silent";
    } else if (cmd == "speak") {
        mFaults.dropAllStatus = false;
        answer = "ok speak";
    } else if (cmd == "fault") {
        long v = 0;
        if (args.size() != 3 || !ToLong(args[2], v) || v < 0)
            return "error fault <name> <value>";
        const std::string& n = args[1];
        // Capped to fit an int. The on/off faults take 0 as off and anything above as on; the
        // answer repeats the value as given.
        int iv = static_cast<int>(std::min(v, 10000000L));
        if (n == "drop-status-every")
            mFaults.dropStatusEvery = iv;
        else if (n == "drop-all-status")
            mFaults.dropAllStatus = v != 0;
        else if (n == "stall-before-reply-ms")
            mFaults.stallBeforeReplyMs = iv;
        else if (n == "stall-mid-body-ms")
            mFaults.stallMidBodyMs = iv;
        else if (n == "close-mid-reply")
            mFaults.closeMidReply = v != 0;
        else if (n == "refuse-all")
            mFaults.refuseAll = v != 0;
        else if (n == "oversize-bytes")
            mFaults.oversizeBytes = iv;
        else
            return "error unknown fault " + n;
        answer = "ok fault " + n + "=" + std::to_string(v);
    } else if (cmd == "advance") {
        long ms = 0;
        // At most one day, 86,400,000 ms, in a single command.
        if (args.size() != 2 || !ToLong(args[1], ms) || ms < 0 || ms > 86400000L)
            return "error advance <milliseconds>";
        Advance(static_cast<double>(ms));
        answer = "ok " + StateLine();
    } else if (cmd == "help") {
        answer =
            "ok state jobs jam clear door-open no-toner tray-missing [tray] paper-out [tray] "
            "load [tray] [paper] check-machine <detail> add-job [name= owner= pages= copies= queue= size= "
            "fail=] fail-next [text] silent speak fault <name> <value> advance <ms>";
    } else {
        return "error unknown command " + FieldText(cmd, 40);
    }
    // Usage errors and unknown commands have returned before this point; an unknown tray has not.
    Flush();
    return answer;
}

} // namespace tq80
