// The copier status page (index 0 of the main sheet) as the tick drives it:
// once a second it brings the nine texts, the three bars and the picture up
// to date from the copier status record (through CStatusPageModel, setting
// only what changed) and sounds the error beep; on every tick it enables
// Pause and Resume and steps the pause and resume requests, which belong to
// the job list page. Its widget is bound to it: the controls as an
// IDialogView (the buttons' clicks come back through IDialogLogic), the
// picture frame as an IStatusPictureView.
#pragma once

#include "base/DialogView.h"
#include "views/SheetPage.h"
#include "views/StatusPageModel.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrel {

class CCopierStatus;
class CMessageCatalog;
class IAlert;
class IJobActionRequests;

// What the page asks of the application.
class IStatusPageHost
{
public:
    virtual ~IStatusPageHost() = default;
    [[nodiscard]] virtual bool IsConnected() const = 0;
    // The access level, and whether it holds a right.
    [[nodiscard]] virtual std::int32_t AccessLevel() const = 0;
    [[nodiscard]] virtual bool HasRight(std::string_view name) const = 0;
    // The beep-on-error switch.
    [[nodiscard]] virtual bool BeepOnError() const = 0;
    // The copier status record; none before start-up has made it.
    [[nodiscard]] virtual const CCopierStatus* CopierStatus() const = 0;
    // The beep and the desktop notification; none: both stay silent.
    [[nodiscard]] virtual IAlert* Alert() = 0;
};

// The page's picture frame (control 1038): the copier picture, the signal
// image and the pause overlay, which the widget paints itself.
class IStatusPictureView
{
public:
    virtual ~IStatusPictureView() = default;
    // The picture or the signal changed at the last refresh (and once when
    // the view is bound): reload the bitmap when model.PictureReload() says
    // so (or it is not the one loaded), and repaint the frame's rectangle
    // only. The model stays valid while the view is bound; painting reads
    // its Layout().
    virtual void PictureChanged(const CStatusPageModel& model) = 0;
};

class CStatusPage final : public ISheetPage, public IDialogLogic
{
public:
    // The right the Pause and Resume buttons need.
    static constexpr std::string_view kPauseRight = "pause_copier";

    // The catalog must outlive the page.
    CStatusPage(const CMessageCatalog& catalog, IStatusPageHost& host);

    // The job list page's pause and resume requests and their machine
    // (none: the buttons do nothing, nothing is stepped).
    void SetPauseRequests(IJobActionRequests* requests) { mRequests = requests; }
    // The picture frame; null unbinds it.
    void SetPictureView(IStatusPictureView* picture);

    [[nodiscard]] const CStatusPageModel& Model() const { return mModel; }

    // ISheetPage
    void OnSetActive() override;
    void OnceASecond(bool minimised) override;
    void FrameStep() override;

    // IDialogLogic: the controls of template 103.
    [[nodiscard]] int TemplateId() const override { return kIdStatusPageDialog; }
    // The controls exist: the next refresh writes every text and bar, not
    // only those that changed.
    void OnInitDialog(IDialogView& view) override;
    void OnCommand(IDialogView& view, int id, ControlEvent event) override;

    // The two steps of the once-a-second refresh, and the beep.
    void UpdateTexts(const CCopierStatus& status);
    void UpdatePicture(const CCopierStatus& status);
    void BeepIfError();

private:
    // Pause and Resume enabled exactly when connected with the pause right.
    // The right is looked up again when the access level changes, when the
    // page is shown and once a second (the rights table changes only with a
    // configuration fetch or an Administrator's edit), not on every tick;
    // the controls are touched only when the answer changes.
    void EnableButtons(bool lookUpRight);

    IStatusPageHost& mHost;
    CStatusPageModel mModel;
    IJobActionRequests* mRequests = nullptr;
    IStatusPictureView* mPicture = nullptr;
    // The bound view has not been given every text and bar yet.
    bool mViewStale = true;
    // The pause right of the level last looked up, and the buttons' state
    // as last set (none: not set on this view yet).
    std::optional<std::int32_t> mRightLevel;
    bool mPauseRight = false;
    std::optional<bool> mButtonsEnabled;
};

} // namespace kestrel
