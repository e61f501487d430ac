// The Download Files for Printing dialog (see DownloadDialog.h).
#include "admin/DownloadDialog.h"

#include "base/CatalogEntries.h"
#include "base/MessageCatalog.h"
#include "base/Ports.h"
#include "base/Prompts.h"
#include "link/LinkContext.h"

#include <algorithm>
#include <climits>

namespace kestrel {

namespace {

// Connects the dialog's controls to the sending engine in mDownload, which owns the file list and
// the state of the job. Clicks arrive in OnCommand and lead to SelectFiles, which hands chosen
// paths to the engine, or to StartDownload, which settles the printer name and starts it. From
// then on OnTick drives the sending by calling Step and puts its notices before the operator.
// Refresh copies the engine's state to the controls and compares the rows with mShownRows, the
// copy of what the list holds, which OnInitDialog resets together with the list.
int ToInt(std::int64_t v)
{
    // The progress values are 64-bit but the control takes int, so values outside the range stop
    // at its ends: with a 32-bit int, 3000000000 becomes 2147483647 instead of a wrong number.
    return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

std::string RowText(const DownloadRow& row)
{
    return row.path + "\t" + row.size;
}

} // namespace

CDownloadDialog::CDownloadDialog(CLinkContext& link, Prompts& prompts, IPrinterList& printers,
                                 IRawSpooler& spooler, const CMessageCatalog& catalog,
                                 const ConsoleDateTimeFormats& formats, const Clock& clock,
                                 std::string senderName)
    : mLink(link), mPrompts(prompts), mPrinters(printers), mCatalog(catalog),
      mDownload(spooler, catalog, formats, clock, std::move(senderName))
{
}

std::string CDownloadDialog::Text(const CatalogEntry& entry) const
{
    return CatalogText(mCatalog, entry);
}

// Example: "Text|*.txt;*.prn|All|*|" gives "Text (*.txt *.prn);;All (*)". The bar after the last
// pattern may be missing; the rest of the string is then the pattern.
std::string CDownloadDialog::OpenFilter(std::string_view pairs)
{
    std::string filter;
    while (!pairs.empty()) {
        const std::size_t bar = pairs.find('|');
        if (bar == std::string_view::npos)
            break; // a description without its pattern
        const std::string_view description = Trimmed(pairs.substr(0, bar));
        pairs.remove_prefix(bar + 1);
        const std::size_t end = pairs.find('|');
        std::string pattern(Trimmed(pairs.substr(0, end)));
        pairs.remove_prefix(end == std::string_view::npos ? pairs.size() : end + 1);
        std::replace(pattern.begin(), pattern.end(), ';', ' ');
        // A pair with an empty pattern is dropped before the separator is added, so no stray ";;"
        // appears.
        if (pattern.empty())
            continue;
        if (!filter.empty())
            filter += ";;";
        filter += std::string(description) + " (" + pattern + ")";
    }
    return filter;
}

void CDownloadDialog::OnInitDialog(IDialogView& view)
{
    view.SetColumns(kIdDownloadList, {ListColumn{Text(kFilesColFile), kPathColumnWidth, ListAlign::Left},
                                      ListColumn{Text(kFilesColSize), kSizeColumnWidth, ListAlign::Centre}});
    view.ClearItems(kIdDownloadList);
    view.SetText(kIdDownloadSpooling, "");
    view.SetRange(kIdDownloadProgress, 0, 0);
    view.SetPosition(kIdDownloadProgress, 0);
    // The list was just emptied, so an empty copy marked as shown matches it, and the Refresh
    // below refills the list only if the engine has rows.
    mShownRows.clear();
    mRowsShown = true;
    view.Enable(kIdDownloadSelect, true);
    view.Enable(kIdDownloadStart, false);
    Refresh(view);
}

void CDownloadDialog::OnCommand(IDialogView& view, int id, ControlEvent event)
{
    if (event != ControlEvent::Clicked)
        return;
    if (id == kIdDownloadSelect)
        SelectFiles(view);
    else if (id == kIdDownloadStart)
        StartDownload(view);
}

void CDownloadDialog::SelectFiles(IDialogView& view)
{
    if (!mDownload.CanSelect())
        return;
    OpenFilesChoice choice;
    choice.title = Text(kFilesOpenTitle);
    choice.filter = OpenFilter(Text(kFilesOpenFilter));
    choice.folder = mDownload.LastFolder();
    const std::vector<std::string> files = mPrompts.ChooseOpenFiles(choice);
    if (files.empty())
        return;
    if (const std::optional<DownloadNotice> notice = mDownload.AddFiles(files))
        mPrompts.ShowMessage(notice->text);
    Refresh(view);
}

void CDownloadDialog::StartDownload(IDialogView& view)
{
    if (!mDownload.CanDownload())
        return;
    CSocketPump& pump = mLink.Pump();
    while (true) {
        // The name is handed over again on each pass, so a printer chosen below reaches the engine
        // before the next Start. NeedPrinter is the one result that loops; an empty file list with
        // a known printer leaves the loop too.
        mDownload.SetPrinter(pump.ServerName());
        if (mDownload.Start() != DownloadStartResult::NeedPrinter)
            break;
        mPrompts.ShowMessage(Text(kFilesNoPrinter));
        std::vector<std::string> names;
        for (const PrinterInfo& printer : mPrinters.EnumPrinters())
            names.push_back(printer.name);
        const std::optional<std::string> chosen =
            mPrompts.ChoosePrinter(Text(kFilesChoosePrinterHeading), names);
        if (!chosen)
            return; // nothing is sent, and the buttons stay as they are
        // The chosen printer stands for the server from now on (the window
        // title shows it) until the next server choice.
        pump.SetServerName(CutUtf8(*chosen, kMaxPrinterName));
    }
    Refresh(view);
}

void CDownloadDialog::OnTick(IDialogView& view)
{
    // Step holds back the next file while a status exchange is outstanding, but a file already
    // begun goes on copying.
    const std::vector<DownloadNotice> notices = mDownload.Step(mLink.StatusPoll().Outstanding());
    for (const DownloadNotice& notice : notices) {
        // The engine stands still from this question until AnswerGoOn, so ticks that come while
        // the prompt is open send nothing.
        if (notice.kind == DownloadNotice::Kind::AskGoOn)
            mDownload.AnswerGoOn(mPrompts.AskYesNo(notice.text) == kAnswerYes);
        else
            mPrompts.ShowMessage(notice.text);
    }
    Refresh(view);
}

void CDownloadDialog::Close(IDialogView& view)
{
    // Sending goes on while the question is open (the tick still comes);
    // No keeps the dialog open and sending.
    if (mDownload.NeedsCloseConfirmation() && mPrompts.AskYesNo(Text(kFilesConfirmStop)) != kAnswerYes)
        return;
    // Abort cancels an open job and closes the file, so nothing more is sent once the dialog ends.
    mDownload.Abort();
    Refresh(view);
    view.EndDialog(kIdCancel);
}

void CDownloadDialog::Refresh(IDialogView& view)
{
    const std::vector<DownloadRow>& rows = mDownload.Rows();
    // The lengths are compared first because std::equal with three iterators would read past the
    // end of a shorter mShownRows.
    const bool same = mRowsShown && rows.size() == mShownRows.size() &&
                      std::equal(rows.begin(), rows.end(), mShownRows.begin(),
                                 [](const DownloadRow& a, const DownloadRow& b) {
                                     return a.path == b.path && a.size == b.size;
                                 });
    if (!same) {
        view.SetRedraw(kIdDownloadList, false);
        view.ClearItems(kIdDownloadList);
        for (const DownloadRow& row : rows)
            view.AddItem(kIdDownloadList, RowText(row));
        view.SetRedraw(kIdDownloadList, true);
        mShownRows = rows;
        mRowsShown = true;
    }
    view.SetText(kIdDownloadSpooling, mDownload.SpoolingFile());
    const DownloadProgress& p = mDownload.Progress();
    view.SetRange(kIdDownloadProgress, ToInt(p.low), ToInt(p.high));
    view.SetPosition(kIdDownloadProgress, ToInt(p.pos));
    view.Enable(kIdDownloadSelect, mDownload.CanSelect());
    view.Enable(kIdDownloadStart, mDownload.CanDownload());
}

} // namespace kestrel
