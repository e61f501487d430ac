// The print engine of the simulated server: spooling, ripping page by page,
// printing side by side, pause, the copier's warm-up, standby and
// calibration, failures and the accounting record (see Tq80Model.h).
//
// Simulated time moves in steps from one event to the next (a page ripped,
// a side printed, the warm-up over ...), so a large Advance() gives the same
// result as many small ones.
#include "ModelText.h"
#include "Tq80Model.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tq80 {

namespace {

// Stands for "no event ahead" while NextEventIn looks for the nearest one.
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Remaining times shrink by repeated subtraction and may miss zero by a rounding error, so
// anything up to this many milliseconds counts as over.
constexpr double kEpsilon = 1e-6;

} // namespace

SJob* CTq80Model::Job(std::uint32_t number)
{
    // The pointer returned is good only until mJobs changes; callers must not keep it across
    // AddJob or RemoveJob.
    for (SJob& j : mJobs)
        if (j.number == number)
            return &j;
    return nullptr;
}

const SJob* CTq80Model::FindJob(std::uint32_t number) const
{
    for (const SJob& j : mJobs)
        if (j.number == number)
            return &j;
    return nullptr;
}

SJob* CTq80Model::InPhase(JobPhase phase)
{
    // Returns the first match in the list. For ripping, printing and finishing there is at most
    // one, because Settle starts a job only when that stage is free.
    for (SJob& j : mJobs)
        if (j.phase == phase)
            return &j;
    return nullptr;
}

std::uint32_t CTq80Model::PauseBits() const
{
    // 0 is ready, 4 a pause waiting for the current side, 8 paused.
    return mPause == Pause::Ready ? 0 : mPause == Pause::Pending ? 4 : 8;
}

bool CTq80Model::PrinterRuns() const
{
    // A pause pending lets the side under way finish; paused, nothing moves.
    // While the copier adjusts its quality (calibrating) it prints nothing.
    return mCopier.StopCondition() == 0 && mWarmupLeft <= 0 && mCalibrateLeft <= 0 && mPause != Pause::Paused;
}

std::uint32_t CTq80Model::StateWord() const
{
    // The first condition that applies wins: a stopped copier hides a paper problem, which hides
    // warm-up and calibration, and these hide the progress of a job.
    if (std::uint32_t stop = mCopier.StopCondition())
        return stop;
    if (mPaperProblem)
        return mPaperProblem;
    if (mWarmupLeft > 0)
        return kStWarmingUp << 8;
    if (mCalibrateLeft > 0)
        return kStAdjusting << 8;
    for (const SJob& j : mJobs) {
        if (j.phase == JobPhase::Finishing)
            return kStFinishing << 8;
        if (j.phase != JobPhase::Printing)
            continue;
        // Where the side is: feed, the colour passes (black alone for a
        // black-and-white job), fusing.
        double f = 1.0 - j.left / std::max(1, mSettings.printPageMs);
        if (f < 0.15)
            return kStFeeding << 8;
        if (f >= 0.85)
            return kStFusing << 8;
        if (j.BlackOnly())
            return kStBlack << 8;
        // The middle 0.7 of the side is split into four passes of 0.175 each. At 0.4 this gives
        // 0.25 / 0.175 = 1.43, so pass 1; the clamp keeps rounding at the edges within 0 to 3.
        int pass = std::clamp(static_cast<int>((f - 0.15) / 0.175), 0, 3);
        return (kStMagenta + static_cast<std::uint32_t>(pass)) << 8;
    }
    // Reached only when no job is printing or finishing.
    if (mStandby)
        return kStStandby << 8;
    for (const SJob& j : mJobs)
        if (j.phase == JobPhase::Ripping || j.phase == JobPhase::Spooling)
            return kStBusy << 8;
    return kStIdle << 8;
}

std::uint32_t CTq80Model::StorageUsedKb() const
{
    std::uint64_t kb = 0;
    for (const SJob& j : mJobs) {
        // Each job's data is rounded up by itself, so a job of 1 byte takes 1 KB.
        kb += (j.size + 1023) / 1024;
        int rasters = 0;
        // While ripping, just the finished pages count; from Ripped until the job is gone, all of
        // them do. Queued, failed and stored jobs hold no rasters.
        if (j.phase == JobPhase::Ripping)
            rasters = j.ripped;
        else if (j.phase == JobPhase::Ripped || j.phase == JobPhase::Printing ||
                 j.phase == JobPhase::Finishing)
            rasters = j.pages;
        // Widened before the multiplication, so that many pages of large rasters do not overflow
        // an int.
        kb += static_cast<std::uint64_t>(rasters) * mSettings.rasterKbPerPage;
    }
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(kb, 0xFFFFFFFFu));
}

std::vector<const SJob*> CTq80Model::ListOrder() const
{
    // The job being printed comes first (the console shows the first listed
    // job as the one printing); then the print queue, the hold queue and the
    // stored forms, each in order of arrival.
    std::vector<const SJob*> order;
    // These point into mJobs and lose their meaning once a job is added or removed.
    for (const SJob& j : mJobs)
        order.push_back(&j);
    // A job that is printing or finishing ranks first whatever its queue; the arrival number
    // decides within a rank.
    auto rank = [](const SJob* j) {
        if (j->phase == JobPhase::Printing || j->phase == JobPhase::Finishing)
            return 0;
        return j->queue == kFormQueue ? 3 : j->queue == kHoldQueue ? 2 : 1;
    };
    std::stable_sort(order.begin(), order.end(), [&](const SJob* a, const SJob* b) {
        if (rank(a) != rank(b))
            return rank(a) < rank(b);
        return a->seq < b->seq;
    });
    return order;
}

void CTq80Model::Advance(double ms)
{
    // Written as a negation so that NaN is caught too; negative and infinite times also become 0.
    if (!(ms > 0) || !std::isfinite(ms))
        ms = 0;
    // Runs even when no time passes, so a command given since the last call takes effect at once.
    bool changed = Settle();
    double left = ms;
    for (int guard = 0; left > kEpsilon && guard < 1000000; ++guard) {
        // No step goes beyond the nearest event, so Settle can handle each one at its own moment.
        // The guard bounds the loop.
        double step = std::min(left, NextEventIn());
        Progress(step);
        left -= step;
        // Settle stands on the left because the or would skip it once a change had been noted.
        changed = Settle() || changed;
    }
    // The job list is drawn again only when a job moved on: time passing
    // alone (every status request, every clock tick) changes nothing in it.
    if (changed)
        mListDirty = true;
    Flush();
}

double CTq80Model::NextEventIn() const
{
    double next = kInfinity;
    // Zero and negative times are passed over: those events are already due and belong to Settle.
    auto take = [&](double v) {
        if (v > 0 && v < next)
            next = v;
    };
    if (mWarmupLeft > 0)
        take(mWarmupLeft);
    if (mCalibrateLeft > 0)
        take(mCalibrateLeft);
    bool active = mWarmupLeft > 0 || mCalibrateLeft > 0;
    for (const SJob& j : mJobs) {
        switch (j.phase) {
        case JobPhase::Spooling:
        case JobPhase::Ripping:
        case JobPhase::Finishing:
            take(j.left);
            active = true;
            break;
        // With the printer stopped there is no event to wait for, but the job still counts as
        // activity and keeps the copier out of standby.
        case JobPhase::Printing:
            if (PrinterRuns())
                take(j.left);
            active = true;
            break;
        default:
            break;
        }
    }
    if (!active && !mStandby && mSettings.standbyAfterMs > 0)
        take(mSettings.standbyAfterMs - mIdleMs);
    // With nothing ahead the answer is so large that Advance covers its remaining time in one
    // step; the lower bound makes each step move time forward.
    return next == kInfinity ? 1e12 : std::max(next, kEpsilon);
}

void CTq80Model::Progress(double ms)
{
    bool active = false;
    if (mWarmupLeft > 0) {
        mWarmupLeft -= ms;
        active = true;
    }
    if (mCalibrateLeft > 0) {
        mCalibrateLeft -= ms;
        active = true;
    }
    bool runs = PrinterRuns();
    for (SJob& j : mJobs) {
        switch (j.phase) {
        case JobPhase::Spooling:
        case JobPhase::Ripping:
        case JobPhase::Finishing:
            j.left -= ms;
            // Run time starts with ripping; spooling is not part of it.
            j.runMs += j.phase == JobPhase::Spooling ? 0 : ms;
            active = true;
            break;
        case JobPhase::Printing:
            if (runs)
                j.left -= ms;
            // Counted even while the printer stands still, so the recorded run time includes
            // pauses and stops.
            j.runMs += ms;
            active = true;
            break;
        default:
            break;
        }
    }
    // The idle clock runs only when nothing is under way, and it starts from 0 after each
    // activity.
    if (active || mStandby)
        mIdleMs = 0;
    else
        mIdleMs += ms;
}

bool CTq80Model::Settle()
{
    // Run every transition due at this instant until nothing changes.
    bool any = false;
    // One transition can make another possible, such as a finished side freeing the printer for
    // the next job, so the rounds repeat until one changes nothing.
    for (int round = 0; round < 1000; ++round) {
        bool changed = false;
        // Setting the value to exactly 0 makes this test false in the next round, so the end of
        // the warm-up is counted once.
        if (mWarmupLeft < kEpsilon && mWarmupLeft != 0) {
            mWarmupLeft = 0;
            changed = true;
        }
        // (A step can end exactly on the calibration's end: left is then 0.)
        if (mCalibrating && mCalibrateLeft < kEpsilon) {
            mCalibrateLeft = 0;
            mCalibrating = false;
            Log("calibration finished");
            changed = true;
        }
        if (!mStandby && mSettings.standbyAfterMs > 0 && mIdleMs + kEpsilon >= mSettings.standbyAfterMs) {
            mStandby = true;
            mIdleMs = 0;
            changed = true;
        }
        for (std::size_t i = 0; i < mJobs.size(); ++i) {
            SJob& j = mJobs[i];
            // Still has time to run. Jobs waiting in a queue have none left either, but no branch
            // below applies to them.
            if (j.left > kEpsilon)
                continue;
            if (j.phase == JobPhase::Spooling) {
                j.phase = j.queue == kFormQueue ? JobPhase::Stored : JobPhase::Queued;
                changed = true;
            } else if (j.phase == JobPhase::Ripping) {
                PageRipped(j);
                changed = true;
            } else if (j.phase == JobPhase::Printing && PrinterRuns()) {
                SidePrinted(j);
                changed = true;
            } else if (j.phase == JobPhase::Finishing) {
                Complete(j); // removes the job
                changed = true;
                // Completing erases the job, so j no longer refers to it; leaving the loop avoids
                // touching it, and the next round looks at the remaining jobs.
                break;
            }
        }
        // Covers a pause whose printing job ended, failed or was deleted before another side could
        // trigger it.
        if (mPause == Pause::Pending && !InPhase(JobPhase::Printing)) {
            mPause = Pause::Paused;
            changed = true;
        }
        // Remembered so that a job starting, or a change in the paper problem, can be told apart
        // from a round that left everything as it was.
        std::uint32_t before = mPaperProblem;
        SJob* ripping = InPhase(JobPhase::Ripping);
        SJob* printing = InPhase(JobPhase::Printing);
        bool finishing = InPhase(JobPhase::Finishing) != nullptr;
        if (!ripping)
            StartRipping();
        // A job that is finishing still occupies the copier, so the next one has to wait for it.
        if (!printing && !finishing)
            StartPrinting();
        if (InPhase(JobPhase::Ripping) != ripping || InPhase(JobPhase::Printing) != printing ||
            before != mPaperProblem)
            changed = true;
        if (!changed)
            return any;
        any = true;
    }
    return any;
}

void CTq80Model::StartRipping()
{
    // The oldest job waiting in the print queue, if its rasters fit.
    SJob* next = nullptr;
    for (SJob& j : mJobs)
        if (j.queue == kPrintQueue && j.phase == JobPhase::Queued && (!next || j.seq < next->seq))
            next = &j;
    if (!next)
        return;
    // Space for all pages is required in advance, as the rasters pile up during ripping: 10 pages
    // of 500 KB need 5000 KB free. If the oldest job does not fit, younger ones wait behind it.
    std::uint64_t need = static_cast<std::uint64_t>(next->pages) * mSettings.rasterKbPerPage;
    if (StorageUsedKb() + need > mSettings.storageTotalKb)
        return; // waits until printing frees storage
    next->phase = JobPhase::Ripping;
    // The counters are reset here, so a job that was moved after a failure does not carry over its
    // old run.
    next->ripped = 0;
    next->sidesPrinted = 0;
    next->runMs = 0;
    next->startTime = ServerNow();
    // Each page varies by up to a fifth either way: a setting of 1000 ms gives 800 to 1200.
    std::uniform_real_distribution<double> jitter(0.8, 1.2);
    next->left = mSettings.ripPageMs * jitter(mRng);
    mStandby = false;
}

void CTq80Model::PageRipped(SJob& job)
{
    ++job.ripped;
    // A requested failure comes halfway through: 5 pages fail at page 3, 4 at page 2, and 1 at
    // page 1.
    int failPage = std::max(1, (job.pages + 1) / 2);
    if (!job.failAtRip.empty() && job.ripped >= failPage) {
        Fail(job, kJobRipping, job.failAtRip);
        return;
    }
    if (job.ripped >= job.pages) {
        job.phase = JobPhase::Ripped;
        job.left = 0;
        return;
    }
    std::uniform_real_distribution<double> jitter(0.8, 1.2);
    job.left = mSettings.ripPageMs * jitter(mRng);
}

void CTq80Model::StartPrinting()
{
    if (mPause != Pause::Ready) {
        // Nothing is waiting for paper while paused, so the state word must not go on reporting a
        // shortage.
        mPaperProblem = 0;
        return;
    }
    SJob* next = nullptr;
    for (SJob& j : mJobs)
        if (j.queue == kPrintQueue && j.phase == JobPhase::Ripped && (!next || j.seq < next->seq))
            next = &j;
    if (!next) {
        mPaperProblem = 0;
        return;
    }
    std::uint32_t problem = 0;
    // Paper size 4 and tray 0 stand in when the ticket has no such keys; only the low four bits of
    // the size go to the tray search.
    long paper = next->ticket.Int("PS", 4);
    const STray* tray =
        mCopier.FeedTray(next->ticket.Int("IT", 0), static_cast<std::uint32_t>(paper & 0x0F), problem);
    mPaperProblem = tray ? 0 : problem;
    // The job stays Ripped and is tried again at each Settle until a tray can feed it.
    if (!tray)
        return; // waits for paper (the state word says which)
    if (mStandby) {
        // Out of standby the fuser needs a shorter warm-up.
        mStandby = false;
        // The job enters its printing phase right away, but PrinterRuns holds its first side back
        // until the warm-up is over.
        mWarmupLeft = mSettings.warmupMs / 2.0;
    }
    next->phase = JobPhase::Printing;
    next->sidesPrinted = 0;
    next->left = mSettings.printPageMs;
}

void CTq80Model::SidePrinted(SJob& job)
{
    // Counted before the jam is drawn, so a side that jams is still part of both totals.
    ++job.sidesPrinted;
    ++mLifetimeSides;
    // The chance applies to each side: a rate of 0.01 jams about one side in a hundred, and 0
    // draws no number at all.
    if (mSettings.jamRate > 0) {
        std::uniform_real_distribution<double> chance(0.0, 1.0);
        if (chance(mRng) < mSettings.jamRate) {
            mCopier.Jam();
            Log("paper jam while printing job " + std::to_string(job.number));
            Fail(job, kJobPrinting, "Paper jam");
            return;
        }
    }
    // Checked before the pause, so a job on its last side goes on to finishing; Settle then
    // completes a pending pause.
    if (job.sidesPrinted >= job.TotalSides()) {
        job.phase = JobPhase::Finishing;
        job.left = mSettings.finishMs;
        return;
    }
    if (mPause != Pause::Ready) {
        // The side is out: the pause takes hold before the next one. The
        // job stays the printing job and goes on after a resume.
        job.left = mSettings.printPageMs;
        if (mPause == Pause::Pending)
            mPause = Pause::Paused;
        return;
    }
    job.left = mSettings.printPageMs;
}

void CTq80Model::Record(const SJob& job, unsigned state, const std::string& error)
{
    AccountingRecord r;
    r.jobState = state;
    r.queue = job.queue;
    r.jobId = job.number;
    r.spoolDate = job.spoolTime;
    r.size = job.size;
    r.creator = job.creator;
    r.jobFor = job.owner;
    r.creationDate = job.creationDate;
    r.title = job.name;
    // The failure bits are recorded only together with an error text.
    r.jobError = error.empty() ? 0 : static_cast<int>(job.failedBits);
    r.startTime = job.startTime;
    // Rounded to the nearest second: 1500 ms is recorded as 2.
    r.runTime = std::lround(job.runMs / 1000.0);
    r.account = job.ticket.Text("AC");
    r.copies = job.Copies();
    // The sides actually printed, not the pages of the job, so a job that failed while ripping
    // shows 0.
    r.pages = job.sidesPrinted;
    r.blackPages = job.BlackOnly() ? job.sidesPrinted : 0;
    r.cmykPages = job.sidesPrinted - r.blackPages;
    r.paperSize = PaperLabel(job.ticket.Int("PS", 4));
    r.collate = (job.ticket.Int("OU", 0) & 1) != 0;
    r.specialMedia = job.ticket.Int("MT", 0) != 0 ? MediaLabel(job.ticket.Int("MT", 0)) : "";
    r.manualFeed = job.ticket.Int("IT", 0) == 1;
    r.errorString = error;
    // A missing file and an empty one both start with the heading, which DeleteAccounting expects
    // in the first two lines.
    std::string file = ReadServed(mAccountingPath).value_or(AccountingHead());
    if (file.empty())
        file = AccountingHead();
    file += AccountingLine(r);
    // The console fetches the file into 512,000 bytes.
    WriteServed(mAccountingPath, KeepAccountingWithin(std::move(file)));
}

void CTq80Model::Complete(SJob& job)
{
    Log("job " + std::to_string(job.number) + " printed: " + std::to_string(job.sidesPrinted) + " sides");
    // The record comes first because RemoveJob destroys the job that this reference names; nothing
    // may use it afterwards.
    Record(job, kJobCompleted, "");
    RemoveJob(job.number);
}

void CTq80Model::Fail(SJob& job, std::uint16_t bits, const std::string& text)
{
    job.phase = JobPhase::Failed;
    // Set before the call to Record, which reads these bits from the job.
    job.failedBits = bits;
    job.errorText = FieldText(text, kMaxErrorText);
    job.left = 0;
    Log("job " + std::to_string(job.number) + " failed: " + job.errorText);
    Record(job, kJobError | bits, job.errorText);
    mStateDirty = true;
}

void CTq80Model::RemoveJob(std::uint32_t number)
{
    // Both files go with the list entry. Erasing it invalidates pointers and references into mJobs
    // that a caller still holds.
    RemoveServed(TicketPath(number));
    RemoveServed(JobDataPath(number));
    mJobs.erase(std::remove_if(mJobs.begin(), mJobs.end(), [&](const SJob& j) { return j.number == number; }),
                mJobs.end());
    mStateDirty = true;
}

std::uint32_t CTq80Model::NewJobNumber()
{
    // Ticket names carry six digits: numbers run from 1 to 999999 and
    // wrap, skipping any still held.
    for (int tries = 0; tries < 1000000; ++tries) {
        std::uint32_t n = mNextJob;
        // After 999999 comes 1 again.
        mNextJob = mNextJob >= 999999 ? 1 : mNextJob + 1;
        if (n != 0 && !Job(n))
            return n;
    }
    // 0 is never a valid number and tells AddJob to refuse the job.
    return 0;
}

std::uint32_t CTq80Model::AddJob(SJob job, SJobData data, std::uint64_t size)
{
    if (mJobs.size() >= kMaxListedJobs) {
        Log("job refused: the server holds " + std::to_string(kMaxListedJobs) + " jobs");
        return 0;
    }
    // Only the data is counted here; StartRipping checks the room for rasters later.
    std::uint64_t kb = (size + 1023) / 1024;
    if (StorageUsedKb() + kb > mSettings.storageTotalKb) {
        Log("job refused: job storage full");
        return 0;
    }
    job.number = NewJobNumber();
    if (job.number == 0)
        return 0;
    // The data first: a job is listed only once its data is where a
    // reprint and a restart look for it.
    const std::string dataPath = JobDataPath(job.number);
    const PathStatus status = PlaceOwnFile(dataPath, [&] {
        // The data comes from one of three places: a pending file that is committed, the file of
        // another job that is linked, or bytes in memory. Spool uses the last, Reprint the second.
        if (data.pending.Committable())
            return mFiles.CommitAs(data.pending, dataPath);
        if (!data.linkFrom.empty())
            return mFiles.LinkFile(data.linkFrom, dataPath);
        return mFiles.WriteFile(dataPath, data.bytes);
    });
    if (status != PathStatus::Ok) {
        Log("job refused: its data could not be kept: " + std::string(PathStatusName(status)));
        return 0;
    }
    // Rises with each job and is not reused, unlike the job number, so it gives the order of
    // arrival even after the numbers wrap.
    job.seq = ++mSeq;
    job.size = size;
    job.spoolTime = ServerNow();
    job.phase = JobPhase::Spooling;
    // Spooling takes the set time plus 1 ms for each kilobyte: 2000 KB add two seconds.
    job.left = mSettings.spoolMs + static_cast<double>(kb);
    job.name = FieldText(job.name.empty() ? mSettings.defaultName : job.name);
    job.owner = FieldText(job.owner.empty() ? mSettings.defaultOwner : job.owner);
    job.creator = FieldText(job.creator);
    job.creationDate = FieldText(job.creationDate);
    // Overrides a failure requested by the print data and is used up by this one job.
    if (mFailNext) {
        job.failAtRip = *mFailNext;
        mFailNext.reset();
    }
    WriteServed(TicketPath(job.number), TicketFileText(job.number, job.ticket));
    Log("job " + std::to_string(job.number) + " spooled: \"" + job.name + "\", " + std::to_string(job.pages) +
        " pages, queue " + std::to_string(job.queue));
    // The move comes after the ticket and the log line, which still need the job's fields; from
    // here on it is reached through the list.
    mJobs.push_back(std::move(job));
    mStateDirty = true;
    mStandby = false;
    return mJobs.back().number;
}

} // namespace tq80
