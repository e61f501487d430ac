// The job list page's logic (see JobListPage.h).
#include "views/JobListPage.h"

#include "admin/JobErrorLookup.h"
#include "admin/Rights.h"
#include "base/CatalogEntries.h"
#include "base/DialogIds.h"
#include "base/MessageCatalog.h"
#include "link/LinkContext.h"
#include "link/Transfers.h"
#include "tickets/ControlFileNamer.h"
#include "views/ReportList.h"

#include <algorithm>

namespace kestrel {

namespace {

constexpr std::string_view kPauseCopierRight = "pause_copier";
// No time limit of its own: the link's stream receive limit ends a fetch
// the server stops answering.
constexpr std::uint32_t kErrorLogFetchLimitMs = 0;

constexpr std::size_t Index(JobAction action)
{
    return static_cast<std::size_t>(action);
}

} // namespace

// The lookup of a failed job's error in the accounting file: the wait
// window, the fetch of the file and the job looked up.
struct CJobListPage::ErrorLookup
{
    std::unique_ptr<CFetchTransfer> fetch;
    Prompts::WaitWindowHandle window = nullptr;
    std::uint32_t jobNumber = 0;
};

CJobListPage::CJobListPage(CLinkContext& link, Prompts& prompts, IJobListHost& host)
    : mLink(link), mPrompts(prompts), mHost(host)
{
    CSessionQueue& q = link.Queue();
    using S = JobRequestState;
    mRequests[Index(JobAction::kPause)] =
        std::make_unique<ActionRequest>(JobAction::kPause, S::kPauseRequested, S::kPauseSent, q);
    mRequests[Index(JobAction::kResume)] =
        std::make_unique<ActionRequest>(JobAction::kResume, S::kResumeRequested, S::kResumeSent, q);
    mRequests[Index(JobAction::kStop)] =
        std::make_unique<ActionRequest>(JobAction::kStop, S::kStopRequested, S::kStopSent, q);
    mRequests[Index(JobAction::kDelete)] =
        std::make_unique<ActionRequest>(JobAction::kDelete, S::kDeleteRequested, S::kDeleteSent, q);
    mRequests[Index(JobAction::kMove)] =
        std::make_unique<ActionRequest>(JobAction::kMove, S::kMoveRequested, S::kMoveSent, q);
}

CJobListPage::~CJobListPage()
{
    AbandonErrorLookup();
    // A store still in flight is abandoned by its own destructor; the busy
    // count it held goes with the link.
}

void CJobListPage::LoadTexts()
{
    const CMessageCatalog& catalog = mHost.Catalog();
    auto text = [&](const CatalogEntry& e) { return CatalogText(catalog, e); };
    mTexts = JobListTexts::FromCatalog(catalog);
    const std::array<CatalogEntry, kJobListColumns> headings = {kMiscColJobName, kMiscColQueue, kJobColStatus,
                                                                kMiscColDate,    kMiscColTime,  kJobColSize,
                                                                kMiscColOwner,   kJobColCreator};
    const std::array<ColumnAlign, kJobListColumns> aligns = {
        ColumnAlign::kLeft,   ColumnAlign::kLeft,  ColumnAlign::kLeft, ColumnAlign::kCentre,
        ColumnAlign::kCentre, ColumnAlign::kRight, ColumnAlign::kLeft, ColumnAlign::kLeft};
    for (std::size_t c = 0; c < kJobListColumns; ++c)
        mColumns[c] = ReportColumn{text(headings[c]), kColumnWidths[c], aligns[c]};
    mHoldQueueName = text(kJobHoldQueueName);
    mAskErrorText = text(kJobAskErrorOrReprint);
    mStoredNoReprint = text(kJobStoredNoReprint);
    mStopNeedsPause = text(kJobStopNeedsPause);
    mNotAvailable = text(kJobErrorUnknown);
    mNotSent = text(kJobCommandNotSent);
    mAccountingPath = text(kMiscAccountingPath);
    for (const auto& r : mRequests)
        mCommandWords[Index(r->action)] = text(JobActionWord(r->action));
    mTextsLoaded = true;
}

void CJobListPage::Bind(IDialogView* controls, IReportList* list)
{
    if (!controls || !list) {
        AbandonErrorLookup();
        AttachView(nullptr);
        mView = nullptr;
        mList = nullptr;
        return;
    }
    mView = controls;
    mList = list;
    AttachView(controls);
    OnInitDialog(*controls);
}

// ---- The list

void CJobListPage::OnInitDialog(IDialogView& /*view*/)
{
    if (!mList)
        return;
    if (!mTextsLoaded)
        LoadTexts();
    mList->SetShowSelectionAlways(true);
    // A list bound again keeps its columns.
    if (mList->ColumnCount() == 0)
        for (std::size_t c = 0; c < kJobListColumns; ++c)
            mList->InsertColumn(static_cast<int>(c), mColumns[c]);
    mLastServerIdentity.clear();
    mServerIdentity.clear();
    // Nothing is selected yet.
    mSelectedMask = 0;
    EnableJobButtons();
    EnablePauseResume();
}

void CJobListPage::SyncList(const CJobTable& table)
{
    if (!mList)
        return;
    IReportList& list = *mList;
    const std::size_t n = table.UsedCount();
    if (n == 0) {
        list.DeleteAllRows();
        return;
    }
    list.SetRedraw(false);

    // The job numbers the rows may keep, in slot order.
    std::array<std::uint32_t, CJobTable::kSlots> jobs{};
    for (std::size_t i = 0; i < n; ++i)
        jobs[i] = table.Slot(i).jobNumber;
    std::array<std::uint32_t, CJobTable::kSlots> sorted = jobs;
    std::sort(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(n));
    auto listed = [&](std::int64_t job) {
        return job >= 0 && job <= 0xFFFFFFFF &&
               std::binary_search(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(n),
                                  static_cast<std::uint32_t>(job));
    };

    // Stale rows: a row whose job is in none of the used slots.
    for (int r = list.RowCount() - 1; r >= 0; --r)
        if (!listed(list.ItemData(r)))
            (void)list.DeleteRow(r);

    // Order: rows 0 to k - 1 already show slots 0 to k - 1, so row k either
    // shows slot k's job or gets a fresh row for it (the job's old row, if
    // it is further down, goes).
    for (std::size_t k = 0; k < n; ++k) {
        const int row = static_cast<int>(k);
        const std::int64_t job = jobs[k];
        if (row < list.RowCount() && list.ItemData(row) == job)
            continue;
        for (int r = row + 1; r < list.RowCount(); ++r)
            if (list.ItemData(r) == job) {
                (void)list.DeleteRow(r);
                break;
            }
        list.InsertRow(row, job);
    }
    // Rows beyond the used slots can only be second rows of a job number
    // the server listed twice before.
    while (list.RowCount() > static_cast<int>(n))
        (void)list.DeleteRow(list.RowCount() - 1);

    // Texts: only those that differ are set.
    for (std::size_t k = 0; k < n; ++k) {
        FillJobRowCells(table.Slot(k), mTexts, mScratchCells);
        const int row = static_cast<int>(k);
        for (std::size_t c = 0; c < kJobListColumns; ++c)
            if (list.CellText(row, static_cast<int>(c)) != mScratchCells[c])
                list.SetCellText(row, static_cast<int>(c), mScratchCells[c]);
    }

    if (mSelectedJob != -1) {
        for (int r = 0; r < list.RowCount(); ++r)
            if (list.ItemData(r) == mSelectedJob) {
                list.SelectRow(r);
                break;
            }
    }
    list.SetRedraw(true);
}

// ---- Activation and the frame step

void CJobListPage::OnSetActive()
{
    AbandonErrorLookup();
    EnablePauseResume();
    mSelectedMask = 0;
    EnableJobButtons();

    mServerIdentity = mHost.ServerIdentity();
    if (mList && mServerIdentity != mLastServerIdentity)
        mList->DeleteAllRows();
    mLastServerIdentity = mServerIdentity;

    if (const CJobTable* table = mHost.JobTable())
        SyncList(*table);
    mSelectedRow = -1;
    mSelectedJob = -1;
}

bool CJobListPage::OnKillActive()
{
    AbandonErrorLookup();
    mSelectedRow = mList ? mList->SelectedRow() : -1;
    return true;
}

void CJobListPage::JobTableChanged()
{
    if (const CJobTable* table = mHost.JobTable())
        SyncList(*table);
}

void CJobListPage::FrameStep()
{
    StepRequests();
    // A fetch that could not be queued at all is not busy either.
    if (mLookup && (mLookup->fetch->Done() || !mLookup->fetch->Busy()))
        FinishErrorLookup();

    mSelectedRow = mList ? mList->SelectedRow() : -1;
    const CJobTable* table = mHost.JobTable();
    if (mSelectedRow >= 0) {
        mSelectedJob = mList->ItemData(mSelectedRow);
        mSelectedMask = table ? table->FindActionMask(static_cast<std::uint32_t>(mSelectedJob)) : 0;
    } else {
        mSelectedJob = -1;
        mSelectedMask = 0;
    }
    EnableJobButtons();
    EnablePauseResume();
}

bool CJobListPage::PauseResumeAllowed() const
{
    return mLink.IsConnected() && mHost.HasRight(kPauseCopierRight);
}

void CJobListPage::EnablePauseResume()
{
    if (!mView)
        return;
    const bool allowed = PauseResumeAllowed();
    mView->Enable(kIdJobPause, allowed);
    mView->Enable(kIdJobResume, allowed);
}

void CJobListPage::EnableJobButtons()
{
    if (!mView)
        return;
    mView->Enable(kIdJobStop, (mSelectedMask & kJobActionStop) != 0);
    mView->Enable(kIdJobDelete, (mSelectedMask & kJobActionDelete) != 0);
    mView->Enable(kIdJobReprint, (mSelectedMask & kJobActionReprint) != 0);
    mView->Enable(kIdJobMove, (mSelectedMask & kJobActionMove) != 0);
}

std::optional<std::uint32_t> CJobListPage::SelectedRowJob() const
{
    if (!mList)
        return std::nullopt;
    const int row = mList->SelectedRow();
    if (row < 0)
        return std::nullopt;
    return static_cast<std::uint32_t>(mList->ItemData(row));
}

// ---- What the user does

void CJobListPage::OnCommand(IDialogView& /*view*/, int id, ControlEvent event)
{
    switch (id) {
    case kIdJobList:
        if (event == ControlEvent::Clicked || event == ControlEvent::SelectionChanged)
            OnListClick();
        else if (event == ControlEvent::DoubleClicked && (mSelectedMask & kJobActionReprint) != 0)
            OnReprintJob();
        return;
    case kIdJobPause:
        RequestPause();
        return;
    case kIdJobResume:
        RequestResume();
        return;
    case kIdJobStop:
        OnStopJob();
        return;
    case kIdJobDelete:
        OnDeleteJob();
        return;
    case kIdJobMove:
        OnMoveJob();
        return;
    case kIdJobReprint:
        OnReprintJob();
        return;
    default:
        return;
    }
}

void CJobListPage::OnListClick()
{
    if (const std::optional<std::uint32_t> job = SelectedRowJob()) {
        mSelectedJob = *job;
        const CJobTable* table = mHost.JobTable();
        mSelectedMask = table ? table->FindActionMask(*job) : 0;
    } else {
        mSelectedMask = 0;
    }
    EnableJobButtons();
}

bool CJobListPage::RequestPause()
{
    return Mark(Request(JobAction::kPause), 0);
}

bool CJobListPage::RequestResume()
{
    return Mark(Request(JobAction::kResume), 0);
}

void CJobListPage::OnStopJob()
{
    // A running copier cannot stop a job: it must be paused (or pausing) first.
    if (mHost.CopierPauseBits() == 0) {
        mPrompts.ShowMessage(mStopNeedsPause);
        return;
    }
    if (const std::optional<std::uint32_t> job = SelectedRowJob())
        (void)Mark(Request(JobAction::kStop), *job);
}

void CJobListPage::OnDeleteJob()
{
    if (!mList)
        return;
    const int row = mList->SelectedRow();
    if (row < 0)
        return;
    const auto job = static_cast<std::uint32_t>(mList->ItemData(row));
    // The row goes at once; it comes back with the next list if the server
    // keeps the job.
    if (Mark(Request(JobAction::kDelete), job))
        (void)mList->DeleteRow(row);
}

void CJobListPage::OnMoveJob()
{
    if (!mList)
        return;
    const int row = mList->SelectedRow();
    if (row < 0)
        return;
    const auto job = static_cast<std::uint32_t>(mList->ItemData(row));
    // A job the queue column names as held goes to the print queue; any
    // other goes to the hold queue.
    const bool toPrintQueue = mList->CellText(row, 1) == mHoldQueueName;
    (void)Mark(Request(JobAction::kMove), job, toPrintQueue);
}

void CJobListPage::OnReprintJob()
{
    if (!mList)
        return;
    mSelectedRow = mList->SelectedRow();
    if (mSelectedRow < 0)
        return;
    const auto job = static_cast<std::uint32_t>(mList->ItemData(mSelectedRow));
    const CJobTable* table = mHost.JobTable();
    const std::optional<std::size_t> slot = table ? table->FindUsedSlot(job) : std::nullopt;
    // The row's job is no longer in the table: nothing to reprint.
    if (!slot)
        return;
    const JobRecord& record = table->Slot(*slot);
    if ((record.flags & kJobBitError) != 0) {
        if (mPrompts.AskErrorOrReprint(mAskErrorText) == kAnswerShowError)
            StartErrorLookup(job);
        else
            OpenReprintSheet(static_cast<std::size_t>(mSelectedRow), job);
        return;
    }
    if (record.queue == kQueueStored) {
        mPrompts.ShowMessage(mStoredNoReprint);
        return;
    }
    OpenReprintSheet(static_cast<std::size_t>(mSelectedRow), job);
}

void CJobListPage::OpenReprintSheet(std::size_t slot, std::uint32_t jobNumber)
{
    if (!mReprintSheet || mSheetOpen)
        return;
    mSheetOpen = true;
    mReprintSheet->RunReprintSheet(slot, jobNumber);
    mSheetOpen = false;
}

// ---- The request machine

CJobListPage::ActionRequest& CJobListPage::Request(JobAction action)
{
    return *mRequests[Index(action)];
}

const CJobListPage::ActionRequest& CJobListPage::Request(JobAction action) const
{
    return *mRequests[Index(action)];
}

JobRequestState CJobListPage::RequestState(JobAction action) const
{
    return Request(action).state;
}

const CControlFileStore& CJobListPage::RequestStore(JobAction action) const
{
    return Request(action).store;
}

bool CJobListPage::Mark(ActionRequest& request, std::uint32_t jobNumber, bool moveToPrintQueue)
{
    if (request.state != JobRequestState::kIdle)
        return false;
    request.jobNumber = jobNumber;
    request.moveToPrintQueue = moveToPrintQueue;
    request.state = request.requestedState;
    return true;
}

void CJobListPage::StepRequests()
{
    if (mSheetOpen && mReprintSheet)
        mReprintSheet->StepReprintSheet();
    // Stepped on every tick from either page: an idle request has nothing to do.
    for (const auto& request : mRequests)
        if (request->state != JobRequestState::kIdle)
            StepRequest(*request);
}

void CJobListPage::StepRequest(ActionRequest& request)
{
    if (request.state == request.requestedState) {
        // Never while a status exchange or a job list fetch is outstanding.
        if (!mLink.LinkFree())
            return;
        mLink.RaiseBusy();
        const std::string content = JobActionContent(request.action, mCommandWords[Index(request.action)],
                                                     request.jobNumber, request.moveToPrintQueue);
        // A store the queue refuses has ended at once (as failed): the next
        // step gives the busy count back and tells the user.
        (void)request.store.Store(mHost.ControlFileNames().MakeControlFileName(), content);
        request.state = request.sentState;
        return;
    }
    if (request.state == request.sentState && request.store.Ended()) {
        mLink.LowerBusy();
        request.state = JobRequestState::kIdle;
        // Only a store the server took has done anything: a refused
        // connection, a broken link or an abandoned queue must not look
        // like a job that was acted on.
        if (request.store.Outcome() != RequestOutcome::kDelivered)
            mPrompts.ShowMessage(mNotSent);
    }
}

// ---- The error lookup

void CJobListPage::StartErrorLookup(std::uint32_t jobNumber)
{
    if (!mLink.IsConnected() || mLookup)
        return;
    mPrompts.SetWaitCursor(true);
    mLookup = std::make_unique<ErrorLookup>();
    mLookup->window = mPrompts.ShowWaitWindow(kIdWaitRetrievingDialog);
    mLookup->jobNumber = jobNumber;
    mLookup->fetch = std::make_unique<CFetchTransfer>(mLink, kErrorLogBufferSize);
    mLookup->fetch->Fetch(kErrorLogFetchLimitMs, mAccountingPath);
}

void CJobListPage::FinishErrorLookup()
{
    std::unique_ptr<ErrorLookup> lookup = std::move(mLookup);
    mPrompts.SetWaitCursor(false);
    if (lookup->window)
        mPrompts.CloseWaitWindow(lookup->window);
    const CFetchTransfer& fetch = *lookup->fetch;
    // A failed or refused fetch received nothing: every text is "not available".
    const std::string_view received =
        fetch.Result() == khbReadSessionAllOK && fetch.Buffer()
            ? std::string_view(reinterpret_cast<const char*>(fetch.Buffer()), fetch.ReceivedCount())
            : std::string_view();
    const JobErrorRecord found =
        FinishJobErrorLookup(received, lookup->jobNumber, mHost.DateTimeFormats(), mNotAvailable);
    // The fetch is deleted before the dialog runs: it has ended, and ticks
    // go on under the dialog.
    lookup.reset();
    mPrompts.ShowJobError(found);
}

void CJobListPage::AbandonErrorLookup()
{
    if (!mLookup)
        return;
    std::unique_ptr<ErrorLookup> lookup = std::move(mLookup);
    mPrompts.SetWaitCursor(false);
    if (lookup->window)
        mPrompts.CloseWaitWindow(lookup->window);
    // An unfinished fetch abandons the queue as it goes.
}

} // namespace kestrel
