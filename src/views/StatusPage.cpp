// The copier status page's steps (see StatusPage.h).
#include "views/StatusPage.h"

#include "base/Ports.h"
#include "views/CopierStatus.h"
#include "views/JobListPage.h"

#include <algorithm>
#include <limits>

namespace kestrel {

namespace {

// Where the console has no desktop to signal on, the beep test still runs
// (so a notification is not owed for a state that began while silent).
class SilentAlert final : public IAlert
{
public:
    void Beep() override {}
    void Notify(std::string_view, std::string_view) override {}
};

int ToInt(std::uint32_t value)
{
    return static_cast<int>(std::min<std::uint32_t>(value, std::numeric_limits<int>::max()));
}

} // namespace

CStatusPage::CStatusPage(const CMessageCatalog& catalog, IStatusPageHost& host) : mHost(host), mModel(catalog)
{
}

void CStatusPage::SetPictureView(IStatusPictureView* picture)
{
    mPicture = picture;
    if (mPicture)
        mPicture->PictureChanged(mModel);
}

void CStatusPage::OnInitDialog(IDialogView& /*view*/)
{
    mViewStale = true;
    mButtonsEnabled.reset();
}

void CStatusPage::OnSetActive()
{
    EnableButtons(true);
}

void CStatusPage::OnceASecond(bool minimised)
{
    // While minimised the page keeps its last texts and picture; the beep
    // goes on from the state of the last refresh.
    if (!minimised) {
        if (const CCopierStatus* status = mHost.CopierStatus()) {
            UpdateTexts(*status);
            UpdatePicture(*status);
        }
    }
    BeepIfError();
    EnableButtons(true);
}

void CStatusPage::FrameStep()
{
    EnableButtons(false);
    if (mRequests)
        mRequests->StepRequests();
}

void CStatusPage::EnableButtons(bool lookUpRight)
{
    IDialogView* view = AttachedView();
    if (!view)
        return;
    const std::int32_t level = mHost.AccessLevel();
    if (lookUpRight || mRightLevel != level) {
        mRightLevel = level;
        mPauseRight = mHost.HasRight(kPauseRight);
    }
    const bool may = mHost.IsConnected() && mPauseRight;
    if (mButtonsEnabled == may)
        return;
    mButtonsEnabled = may;
    view->Enable(kIdStatusPause, may);
    view->Enable(kIdStatusResume, may);
}

void CStatusPage::OnCommand(IDialogView& view, int id, ControlEvent event)
{
    if (event != ControlEvent::Clicked || !mRequests)
        return;
    // A click while the same request is still pending does nothing.
    if (id == kIdStatusPause && mRequests->RequestPause())
        view.SetFocus(kIdStatusResume);
    else if (id == kIdStatusResume && mRequests->RequestResume())
        view.SetFocus(kIdStatusPause);
}

void CStatusPage::UpdateTexts(const CCopierStatus& status)
{
    mModel.UpdateTexts(status);
    IDialogView* view = AttachedView();
    if (!view)
        return;
    // Only what changed reaches the controls, so an unchanged second
    // repaints nothing.
    const bool all = mViewStale;
    for (const PageText& t : mModel.Texts())
        if (all || t.changed)
            view->SetText(t.controlId, t.text);
    for (const PageBar& b : mModel.Bars()) {
        if (all || b.rangeChanged)
            view->SetRange(b.controlId, 0, ToInt(b.maximum));
        if (all || b.positionChanged)
            view->SetPosition(b.controlId, ToInt(b.position));
    }
    mViewStale = false;
}

void CStatusPage::UpdatePicture(const CCopierStatus& status)
{
    mModel.UpdatePicture(status);
    if (mPicture && mModel.RedrawPicture())
        mPicture->PictureChanged(mModel);
}

void CStatusPage::BeepIfError()
{
    SilentAlert silent;
    IAlert* alert = mHost.Alert();
    mModel.BeepIfError(mHost.BeepOnError(), alert ? *alert : silent);
}

} // namespace kestrel
