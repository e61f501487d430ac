// The "Download Files for Printing" dialog (template 106): the operator
// picks local files and sends them, one raw print job each, to the printer
// that stands for the selected print server. The sending itself is
// CFileDownload's; this logic shows its rows, the file being sent and the
// progress bar, forwards the buttons, asks the printer when none is known,
// and shows what the engine has to say.
//
// The dialog runs modally and is registered for the tick while it runs
// (the Files command): every tick sends at most the blocks one step may
// copy, so the console stays responsive.
#pragma once

#include "admin/FileDownload.h"
#include "base/DialogView.h"

#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

class CLinkContext;
struct CatalogEntry;
class IPrinterList;
class Prompts;

class CDownloadDialog final : public IDialogLogic
{
public:
    // The column widths of the file list, in pixels.
    static constexpr int kPathColumnWidth = 455;
    static constexpr int kSizeColumnWidth = 120;
    // The printer name taken from the choice is cut to this.
    static constexpr std::size_t kMaxPrinterName = 255;

    // printers: the queues a raw job can go to, offered when no printer is
    // known. The printer name is the link's server display name: a printer
    // chosen here becomes it. Everything passed by reference must outlive
    // the dialog.
    CDownloadDialog(CLinkContext& link, Prompts& prompts, IPrinterList& printers, IRawSpooler& spooler,
                    const CMessageCatalog& catalog, const ConsoleDateTimeFormats& formats, const Clock& clock,
                    std::string senderName);

    [[nodiscard]] int TemplateId() const override { return kIdDownloadDialog; }
    void OnInitDialog(IDialogView& view) override;
    void OnCommand(IDialogView& view, int id, ControlEvent event) override;
    // The dialog has no OK button: Enter closes it the way Close does.
    void OnOk(IDialogView& view) override { Close(view); }
    void OnCancel(IDialogView& view) override { Close(view); }
    void OnTick(IDialogView& view) override;

    [[nodiscard]] CFileDownload& Download() { return mDownload; }
    [[nodiscard]] const CFileDownload& Download() const { return mDownload; }

    // The open-dialog filter from the catalog's "description|pattern|..."
    // pairs: "description (pattern)" joined by ";;"; a pattern list
    // separated by ";" becomes one separated by blanks.
    [[nodiscard]] static std::string OpenFilter(std::string_view pairs);

private:
    void SelectFiles(IDialogView& view);
    void StartDownload(IDialogView& view);
    void Close(IDialogView& view);
    // Brings the controls up to date with the engine, touching only what
    // changed.
    void Refresh(IDialogView& view);
    [[nodiscard]] std::string Text(const CatalogEntry& entry) const;

    CLinkContext& mLink;
    Prompts& mPrompts;
    IPrinterList& mPrinters;
    const CMessageCatalog& mCatalog;
    CFileDownload mDownload;

    // What the controls show.
    std::vector<DownloadRow> mShownRows;
    bool mRowsShown = false;
};

} // namespace kestrel
