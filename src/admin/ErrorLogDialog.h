// The "View and Save Error Log" dialog: downloads the server's accounting
// file on the tick (it sits in a registration slot while it runs), lists
// the failed jobs (CErrorLog) and saves them as a tab-separated text file.
// The download runs once per opening, without a time limit; a failed or
// refused one leaves the list empty. Closing the dialog drops a download
// still under way.
#pragma once

#include "admin/ErrorLog.h"
#include "base/DialogView.h"

#include <memory>
#include <string_view>

namespace kestrel {

class CFetchTransfer;
class CLinkContext;
class CMessageCatalog;
class IFileSaver;
class Prompts;
struct ConsoleDateTimeFormats;

inline constexpr std::string_view kErrorLogTitle = "View and Save Error Log";

class CErrorLogDialog final : public IDialogLogic
{
public:
    static constexpr std::uint32_t kDownloadBufferSize = 512000;

    // Everything given must outlive the dialog; saver may be null (no file
    // can be saved then).
    CErrorLogDialog(CLinkContext& link, Prompts& prompts, IFileSaver* saver, const CMessageCatalog& catalog,
                    const ConsoleDateTimeFormats& formats);
    ~CErrorLogDialog() override;
    CErrorLogDialog(const CErrorLogDialog&) = delete;
    CErrorLogDialog& operator=(const CErrorLogDialog&) = delete;

    [[nodiscard]] int TemplateId() const override { return kIdErrorLogDialog; }
    void OnInitDialog(IDialogView& view) override;
    void OnCommand(IDialogView& view, int id, ControlEvent event) override;
    void OnCancel(IDialogView& view) override;
    void OnTick(IDialogView& view) override;

    [[nodiscard]] const CErrorLog& Log() const { return mLog; }
    [[nodiscard]] bool Downloading() const { return mDownload != nullptr && !mConverted; }

private:
    void Fill(IDialogView& view);
    void Save();
    void CloseWaitWindow();

    CLinkContext& mLink;
    Prompts& mPrompts;
    IFileSaver* mSaver;
    const CMessageCatalog& mCatalog;
    const ConsoleDateTimeFormats& mFormats;
    std::unique_ptr<CFetchTransfer> mDownload;
    bool mConverted = false;
    void* mWaitWindow = nullptr;
    CErrorLog mLog;
};

} // namespace kestrel
