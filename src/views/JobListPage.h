// The job list page (index 1 of the main sheet, dialog 104 "Job Details"):
// the jobs of the print queue and the hold queue in a report list, and the
// job actions Pause and Resume (of the copier), Reprint Job, Move, Stop Job
// and Delete Job.
//
// Every action that changes something on the server stores a one-line job
// control file. The page queues these stores through a small request
// machine, one request per kind, so that they never overlap the status and
// job list polls: a request waits until neither poll is outstanding, holds
// the busy count while its store is in flight (the polls start nothing new
// meanwhile) and gives it back when the store has ended. A store that did
// not reach the server is told to the user.
//
// The page's logic lives here; its widget (built from template 104) binds
// its controls and its report list to it, and sends it what the user does
// (OnCommand). Without a widget the request machine still runs.
#pragma once

#include "base/DialogView.h"
#include "base/Prompts.h"
#include "tickets/ControlFileStore.h"
#include "tickets/ControlFiles.h"
#include "views/JobTable.h"
#include "views/ReportList.h"
#include "views/SheetPage.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

class CControlFileNamer;
class CFetchTransfer;
class CLinkContext;
class CMessageCatalog;
struct ConsoleDateTimeFormats;

// What the page asks of the application object.
class IJobListHost
{
public:
    virtual ~IJobListHost() = default;
    [[nodiscard]] virtual const CMessageCatalog& Catalog() const = 0;
    // None before start-up has made it.
    [[nodiscard]] virtual const CJobTable* JobTable() const = 0;
    // The copier status record's pause bits: 0 while the copier is neither
    // paused nor pausing.
    [[nodiscard]] virtual std::uint32_t CopierPauseBits() const = 0;
    // Whether the current access level holds the right.
    [[nodiscard]] virtual bool HasRight(std::string_view name) const = 0;
    [[nodiscard]] virtual const ConsoleDateTimeFormats& DateTimeFormats() const = 0;
    // The server identity text ("\\host\ORVELLIAN", empty while no host is
    // known): the rows are cleared when it changed since the last visit.
    [[nodiscard]] virtual std::string ServerIdentity() const = 0;
    // The one source of control file names.
    virtual CControlFileNamer& ControlFileNames() = 0;
};

// The Reprint Options sheet as the page opens it (the sheet itself belongs
// to the reprint work). Reprint Job on a job without an error, and "Reprint
// Job" in the error choice, come here; without a sheet they do nothing.
class IReprintSheet
{
public:
    virtual ~IReprintSheet() = default;
    // Runs the sheet modally for the job in slot `slot` of the job table
    // (the selected row: row i shows slot i) and returns when it has closed.
    virtual void RunReprintSheet(std::size_t slot, std::uint32_t jobNumber) = 0;
    // One step while it runs: the page's request machine hands the tick on
    // to it (the tick notification of the sheet).
    virtual void StepReprintSheet() = 0;
};

// What the copier status page uses of the job list page: its Pause and
// Resume buttons mark the same two requests, and its frame step steps the
// request machine, so requests go on while the status page is shown.
class IJobActionRequests
{
public:
    virtual ~IJobActionRequests() = default;
    // Marks the pause (resume) request when it is idle and returns true; a
    // second press while one is requested or in flight does nothing and
    // returns false (the status page then leaves the focus where it is).
    virtual bool RequestPause() = 0;
    virtual bool RequestResume() = 0;
    // One step of the request machine.
    virtual void StepRequests() = 0;
    // Pause and Resume are offered exactly when the console is connected
    // and the access level holds "pause_copier".
    [[nodiscard]] virtual bool PauseResumeAllowed() const = 0;
};

// A request's state word; the values are the ones the page has always used.
enum class JobRequestState : std::uint16_t
{
    kIdle = 0,
    kPauseRequested = 1,
    kResumeRequested = 2,
    kPauseSent = 3,
    kResumeSent = 4,
    kStopRequested = 5,
    kDeleteRequested = 6,
    kStopSent = 7,
    kDeleteSent = 8,
    kMoveRequested = 9,
    kMoveSent = 10
};

class CJobListPage final : public ISheetPage, public IDialogLogic, public IJobActionRequests
{
public:
    // The list's eight columns, by the widths and alignments of the page.
    static constexpr std::array<int, kJobListColumns> kColumnWidths = {150, 50, 60, 90, 75, 75, 75, 125};
    // The accounting file's fetch offers this much room.
    static constexpr std::uint32_t kErrorLogBufferSize = 512000;
    static constexpr int kRequests = 5;

    CJobListPage(CLinkContext& link, Prompts& prompts, IJobListHost& host);
    ~CJobListPage() override;
    CJobListPage(const CJobListPage&) = delete;
    CJobListPage& operator=(const CJobListPage&) = delete;

    // Takes the page's texts from the catalog (state names, queue names,
    // headings, messages); start-up calls it once the catalog is loaded.
    void LoadTexts();

    // The widget's controls and its report list; OnInitDialog follows at
    // once (the columns). Null, null unbinds (the widget is going away).
    void Bind(IDialogView* controls, IReportList* list);
    // Where Reprint Job opens the Reprint Options sheet; null: nowhere.
    void SetReprintSheet(IReprintSheet* sheet) { mReprintSheet = sheet; }

    // Brings the list in line with the job table: stale rows go, rows are
    // put in slot order without a rebuild (row i shows slot i, its item
    // data the job number), only texts that differ are set, and the
    // selected job stays selected.
    void SyncList(const CJobTable& table);

    // ISheetPage
    void OnSetActive() override;
    [[nodiscard]] bool OnKillActive() override;
    void FrameStep() override;
    void JobTableChanged() override;

    // IDialogLogic: the template, the columns, and the buttons and the list.
    [[nodiscard]] int TemplateId() const override { return kIdJobListPageDialog; }
    void OnInitDialog(IDialogView& view) override;
    void OnCommand(IDialogView& view, int id, ControlEvent event) override;

    // IJobActionRequests
    bool RequestPause() override;
    bool RequestResume() override;
    void StepRequests() override;
    [[nodiscard]] bool PauseResumeAllowed() const override;

    // The command handlers of the buttons.
    void OnStopJob();
    void OnDeleteJob();
    void OnMoveJob();
    void OnReprintJob();

    // For inspection.
    [[nodiscard]] JobRequestState RequestState(JobAction action) const;
    [[nodiscard]] const CControlFileStore& RequestStore(JobAction action) const;
    [[nodiscard]] std::int32_t SelectedRow() const { return mSelectedRow; }
    [[nodiscard]] std::int64_t SelectedJob() const { return mSelectedJob; }
    [[nodiscard]] std::uint32_t SelectedMask() const { return mSelectedMask; }
    [[nodiscard]] bool ErrorLookupRunning() const { return mLookup != nullptr; }
    [[nodiscard]] bool ReprintSheetOpen() const { return mSheetOpen; }

private:
    struct ActionRequest
    {
        ActionRequest(JobAction a, JobRequestState requested, JobRequestState sent, CSessionQueue& queue)
            : action(a), requestedState(requested), sentState(sent), store(queue)
        {
        }
        JobAction action;
        JobRequestState requestedState;
        JobRequestState sentState;
        JobRequestState state = JobRequestState::kIdle;
        std::uint32_t jobNumber = 0;
        bool moveToPrintQueue = false;
        CControlFileStore store;
    };
    struct ErrorLookup;

    [[nodiscard]] ActionRequest& Request(JobAction action);
    [[nodiscard]] const ActionRequest& Request(JobAction action) const;
    // Marks the request with the job it acts on; false when it is not idle.
    bool Mark(ActionRequest& request, std::uint32_t jobNumber, bool moveToPrintQueue = false);
    void StepRequest(ActionRequest& request);
    // The selected row's job: first selected row, its item data.
    [[nodiscard]] std::optional<std::uint32_t> SelectedRowJob() const;
    void EnableJobButtons();
    void EnablePauseResume();
    void OnListClick();

    void OpenReprintSheet(std::size_t slot, std::uint32_t jobNumber);
    void StartErrorLookup(std::uint32_t jobNumber);
    void FinishErrorLookup();
    void AbandonErrorLookup();

    CLinkContext& mLink;
    Prompts& mPrompts;
    IJobListHost& mHost;
    IDialogView* mView = nullptr;
    IReportList* mList = nullptr;
    IReprintSheet* mReprintSheet = nullptr;
    bool mSheetOpen = false;

    bool mTextsLoaded = false;
    JobListTexts mTexts;
    std::array<ReportColumn, kJobListColumns> mColumns;
    std::string mHoldQueueName;   // [JobDetails] 55: a move from it goes to the print queue
    std::string mAskErrorText;    // [JobDetails] 25
    std::string mStoredNoReprint; // [JobDetails] 26
    std::string mStopNeedsPause;  // [JobDetails] 28
    std::string mNotAvailable;    // [JobDetails] 29
    std::string mNotSent;         // the store did not reach the server
    std::string mAccountingPath;  // [Miscellaneous] 10
    std::array<std::string, kRequests> mCommandWords;

    std::int32_t mSelectedRow = -1;
    std::int64_t mSelectedJob = -1;
    std::uint32_t mSelectedMask = 0;
    std::string mLastServerIdentity;
    std::string mServerIdentity;

    // In the order the machine steps them: pause, resume, stop, delete, move.
    std::array<std::unique_ptr<ActionRequest>, kRequests> mRequests;
    std::unique_ptr<ErrorLookup> mLookup;
    JobRowTexts mScratchCells; // SyncList's cell texts, kept so they need no allocation
};

} // namespace kestrel
