// The error log dialog's logic (see ErrorLogDialog.h).
#include "admin/ErrorLogDialog.h"

#include "admin/LocalSave.h"
#include "base/CatalogEntries.h"
#include "base/MessageCatalog.h"
#include "base/Prompts.h"
#include "link/LinkContext.h"
#include "link/Transfers.h"

#include <algorithm>

namespace kestrel {

namespace {

// Carries a download from the tick to the list: OnInitDialog creates the transfer if the link is
// connected, OnTick starts it when the link is free and, once it is done, has mLog build the rows
// and Fill show them. mConverted keeps this to one pass, since mDownload stays in place until the
// dialog closes. The wait window opens with the transfer and is closed after the rows are shown,
// or earlier when the dialog is cancelled or destroyed.
ListAlign AlignOf(ColumnAlignment alignment)
{
    return alignment == ColumnAlignment::Centre ? ListAlign::Centre : ListAlign::Left;
}

// A list line holds its cells separated by tabs: a tab inside a cell (a job
// title may hold one) is shown as a blank.
std::string Cell(std::string cell)
{
    std::replace(cell.begin(), cell.end(), '\t', ' ');
    return cell;
}

} // namespace

CErrorLogDialog::CErrorLogDialog(CLinkContext& link, Prompts& prompts, IFileSaver* saver,
                                 const CMessageCatalog& catalog, const ConsoleDateTimeFormats& formats)
    : mLink(link), mPrompts(prompts), mSaver(saver), mCatalog(catalog), mFormats(formats)
{
}

// Defined here, where CFetchTransfer is a complete type; the header just forward-declares it, and
// unique_ptr needs the full type to delete it.
CErrorLogDialog::~CErrorLogDialog()
{
    CloseWaitWindow();
    mDownload.reset();
}

void CErrorLogDialog::CloseWaitWindow()
{
    // The pointer is cleared after closing, so OnTick, OnCancel and the destructor can each call
    // this without closing the window twice.
    if (mWaitWindow) {
        mPrompts.CloseWaitWindow(mWaitWindow);
        mWaitWindow = nullptr;
    }
}

void CErrorLogDialog::OnInitDialog(IDialogView& view)
{
    std::vector<ListColumn> columns;
    for (const ErrorLogColumn& column : kErrorLogColumns)
        columns.push_back(ListColumn{CatalogText(mCatalog, column.title),
                                     column.width, AlignOf(column.alignment), false});
    view.SetColumns(kIdErrorLogList, columns);
    view.ClearItems(kIdErrorLogList);
    if (mLink.IsConnected()) {
        mWaitWindow = mPrompts.ShowWaitWindow(kIdWaitRetrievingDialog);
        mDownload = std::make_unique<CFetchTransfer>(mLink, kDownloadBufferSize);
        mConverted = false;
    }
    // Stays off until Fill finds rows; without a connection no transfer exists, so the list
    // remains empty and the button disabled.
    view.Enable(kIdErrorLogSave, false);
}

void CErrorLogDialog::OnTick(IDialogView& view)
{
    if (!mDownload || mConverted)
        return;
    CFetchTransfer& fetch = *mDownload;
    // While the link is not free the fetch is not started, and the next tick tries again.
    if (!fetch.Done() && !fetch.Busy() && mLink.LinkFree())
        fetch.Fetch(0, CatalogText(mCatalog, kMiscAccountingPath));
    if (!fetch.Done())
        return;
    mConverted = true;
    // A failed fetch gives Build an empty view, which counts as no data. The view points into the
    // transfer's buffer, but the rows hold strings of their own.
    const std::string_view downloaded =
        fetch.Result() == khbReadSessionAllOK
            ? std::string_view(reinterpret_cast<const char*>(fetch.Buffer()), fetch.ReceivedCount())
            : std::string_view();
    mLog.Build(downloaded, mFormats);
    Fill(view);
    CloseWaitWindow();
}

void CErrorLogDialog::Fill(IDialogView& view)
{
    view.SetRedraw(kIdErrorLogList, false);
    view.ClearItems(kIdErrorLogList);
    for (const ErrorLogRow& row : mLog.Rows()) {
        std::string line;
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            if (c > 0)
                line += '\t';
            line += Cell(row.cells[c]);
        }
        (void)view.AddItem(kIdErrorLogList, line);
    }
    view.SetRedraw(kIdErrorLogList, true);
    view.Enable(kIdErrorLogSave, mLog.CanSave());
}

void CErrorLogDialog::Save()
{
    if (const std::optional<CatalogEntry> refusal = mLog.SaveRefusal()) {
        mPrompts.ShowMessage(CatalogText(mCatalog, refusal->section, refusal->entry));
        return;
    }
    (void)SaveToChosenFile(mPrompts, mSaver, mCatalog, CErrorLog::SaveDialog(mCatalog),
                           mLog.SaveText(mCatalog));
}

void CErrorLogDialog::OnCommand(IDialogView& view, int id, ControlEvent event)
{
    if (id == kIdErrorLogSave && event == ControlEvent::Clicked)
        Save();
}

void CErrorLogDialog::OnCancel(IDialogView& view)
{
    CloseWaitWindow();
    mDownload.reset();
    view.EndDialog(kIdCancel);
}

} // namespace kestrel
