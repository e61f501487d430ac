// The form view, the main sheet and its two pages (see MainSheet.h).
#include "views/ui/MainSheet.h"

#include "base/DialogIds.h"
#include "base/ui/DialogUnits.h"
#include "views/JobListPage.h"
#include "base/PictureIds.h"
#include "views/SheetPage.h"
#include "views/ui/VListCtrl.h"
#include "views/ui/ViewTemplates.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

namespace kestrel {

namespace {

const DialogTemplate& TemplateOf(int id)
{
    for (const DialogTemplate& t : ViewTemplates())
        if (t.id == id)
            return t;
    // Both page templates are part of the table.
    static const DialogTemplate kEmpty{};
    return kEmpty;
}

// Margins of the sheet around its pages, in pixels.
constexpr int kSheetMargin = 4;

// The copier pictures' size: where the overlay goes when a picture could
// not be loaded.
constexpr int kCopierPictureSize = 128;

} // namespace

CMyPropertyPage1::CMyPropertyPage1(QWidget* parent) : CTemplateForm(TemplateOf(kIdStatusPageDialog), parent)
{
    mPictureFrame = Controls().Control(kIdStatusPictureFrame);
    // A picture that cannot be loaded leaves the frame empty; the signal and
    // the overlay are drawn all the same.
    mPictureId = mUnbound.LoadedPictureId();
    (void)mPicture.Load(mPictureId);
    (void)mSignals.Load(kBmpSignals, kSignalImageSize, kSignalMaskRgb);
}

CMyPropertyPage1::~CMyPropertyPage1()
{
    Bind(nullptr);
}

void CMyPropertyPage1::Bind(CStatusPage* page)
{
    if (mPage) {
        mPage->SetPictureView(nullptr);
        mPage->AttachView(nullptr);
        Controls().SetLogic(nullptr);
        mPage = nullptr;
    }
    mModel = nullptr;
    if (page) {
        mPage = page;
        Controls().SetLogic(page);
        page->AttachView(&Controls());
        page->OnInitDialog(Controls());
        page->SetPictureView(this);
    }
    PictureChanged(Model());
}

QRect CMyPropertyPage1::PictureFrame() const
{
    return mPictureFrame ? mPictureFrame->geometry() : QRect();
}

void CMyPropertyPage1::PictureChanged(const CStatusPageModel& model)
{
    mModel = &model == &mUnbound ? nullptr : &model;
    // Only a new bitmap is loaded; one that failed to load is not tried
    // again until the bitmap changes.
    if (model.LoadedPictureId() != mPictureId) {
        mPictureId = model.LoadedPictureId();
        (void)mPicture.Load(mPictureId);
    }
    update(PictureFrame());
}

void CMyPropertyPage1::paintEvent(QPaintEvent* event)
{
    // The other controls paint themselves; only the picture frame is ours.
    if (!event->region().intersects(PictureFrame()))
        return;
    QPainter painter(this);
    painter.setClipRegion(event->region());
    PaintPicture(painter);
}

void CMyPropertyPage1::PaintPicture(QPainter& painter) const
{
    const QRect frame = PictureFrame();
    if (frame.isEmpty())
        return;
    const bool loaded = mPicture.IsLoaded();
    const int w = loaded ? mPicture.Info().width : kCopierPictureSize;
    const int h = loaded ? mPicture.Info().height : kCopierPictureSize;
    const PictureLayout at = Model().Layout(frame.x(), frame.y(), frame.width(), frame.height(), w, h);
    if (loaded) {
        const QRect destination(at.pictureX, at.pictureY, w, h);
        (void)mPicture.Draw(painter, &destination, nullptr, nullptr, true);
    }
    if (at.signalImage != kSignalNone)
        (void)mSignals.Draw(painter, at.signalImage, at.signalX, at.signalY);
    if (at.pauseOverlay)
        (void)mSignals.Draw(painter, kSignalPause, at.pictureX, at.pictureY);
}

namespace {

// Control 1006 is the report list; any other custom control is the caller's.
CustomControlFactory JobListControls(const CustomControlFactory& custom)
{
    return [custom](const ControlSpec& spec, QWidget* parent) -> QWidget* {
        if (spec.id == kIdJobList)
            return new CVListCtrl(parent);
        return custom ? custom(spec, parent) : nullptr;
    };
}

} // namespace

CMyPropertyPage2::CMyPropertyPage2(QWidget* parent, const CustomControlFactory& custom)
    : CTemplateForm(TemplateOf(kIdJobListPageDialog), parent, JobListControls(custom)),
      mList(Controls().ControlAs<CVListCtrl>(kIdJobList))
{
}

CMyPropertyPage2::~CMyPropertyPage2()
{
    Bind(nullptr);
}

void CMyPropertyPage2::Bind(CJobListPage* page)
{
    if (mPage) {
        mList->SetNotify({});
        Controls().SetLogic(nullptr);
        mPage->Bind(nullptr, nullptr);
    }
    mPage = page;
    if (!mPage)
        return;
    Controls().SetLogic(mPage);
    mList->SetNotify([this](ControlEvent event) {
        if (mPage)
            mPage->OnCommand(Controls(), kIdJobList, event);
    });
    mPage->Bind(&Controls(), mList);
}

CMyPropertySheet::CMyPropertySheet(PageLookup pages, QWidget* parent)
    : QWidget(parent), mPages(std::move(pages))
{
    setObjectName(QStringLiteral("MainSheet"));
    mTabs = new CVTabCtrl(this);
    mTabs->setObjectName(QString::number(kIdSheetTabControl));
    mStack = new QStackedWidget(this);
    mStack->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    mPage1 = new CMyPropertyPage1(mStack);
    mPage2 = new CMyPropertyPage2(mStack);
    mStack->addWidget(mPage1);
    mStack->addWidget(mPage2);
    // The tab labels are the titles of the two page templates.
    mTabs->addTab(FromCatalogText(TemplateOf(kIdStatusPageDialog).title));
    mTabs->addTab(FromCatalogText(TemplateOf(kIdJobListPageDialog).title));
    mTabs->setCurrentIndex(kPageCopierStatus);

    mTabs->SetSelectionChanging([this](int /*newIndex*/) {
        // The page being left may keep the user on it.
        return mPages && !mPages(mTabs->currentIndex()).OnKillActive() ? -1 : 0;
    });
    mTabs->SetSelectionChanged([this](int index) {
        mActive = index;
        mStack->setCurrentIndex(index);
        if (mPages)
            mPages(index).OnSetActive();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kSheetMargin, kSheetMargin, kSheetMargin, kSheetMargin);
    layout->setSpacing(0);
    layout->addWidget(mTabs, 0, Qt::AlignLeft);
    layout->addWidget(mStack);
    const QSize page = mPage1->size();
    setFixedSize(page.width() + 2 * kSheetMargin + 2 * mStack->frameWidth(),
                 page.height() + mTabs->sizeHint().height() + 2 * kSheetMargin + 2 * mStack->frameWidth());

    // The sheet's keyboard shortcuts reach the tab control before any control
    // inside the sheet sees the key (a shortcut is matched before the key is
    // delivered), and cost nothing for any other event.
    const std::pair<QKeyCombination, int> keys[] = {
        {Qt::CTRL | Qt::Key_Tab, Qt::Key_Tab},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, Qt::Key_Backtab},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, Qt::Key_Backtab},
        {Qt::CTRL | Qt::Key_PageDown, Qt::Key_PageDown},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_PageDown, Qt::Key_PageUp},
        {Qt::CTRL | Qt::Key_PageUp, Qt::Key_PageUp},
    };
    for (const auto& [combination, key] : keys) {
        auto* shortcut = new QShortcut(QKeySequence(combination), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        const int k = key;
        connect(shortcut, &QShortcut::activated, this,
                [this, k] { (void)mTabs->TranslatePropSheetKey(k, Qt::ControlModifier); });
    }
}

CMyPropertySheet::~CMyPropertySheet() = default;

CTemplateForm& CMyPropertySheet::PageWidget(int index)
{
    if (index == kPageJobList)
        return *mPage2;
    return *mPage1;
}

COvView::COvView(CMyPropertySheet::PageLookup pages, QWidget* parent) : QWidget(parent)
{
    setObjectName(QString::number(kIdMainViewTemplate));
    // A form view without scroll bars: the sheet sits at (0, 0) and the
    // frame is sized to fit it.
    mSheet = new CMyPropertySheet(std::move(pages), this);
    mSheet->move(0, 0);
    setFixedSize(mSheet->size());
}

} // namespace kestrel
