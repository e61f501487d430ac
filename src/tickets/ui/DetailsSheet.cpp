// The Reprint Options sheet's pages (see DetailsSheet.h).
#include "tickets/ui/DetailsSheet.h"

#include "base/DialogIds.h"
#include "base/ui/DialogUnits.h"
#include "tickets/ui/DetailsAdvanced.h"
#include "tickets/ui/DetailsSimple.h"
#include "tickets/ui/TicketTemplates.h"
#include "base/ui/VTabCtrl.h"

#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kestrel {

// Couples a tab control to a stack of two pages, so that one index picks both the tab and the
// page. On a tab change Leave first closes the page in mActive, then Enter records the new index,
// shows that page and refreshes it. Page keys are handed to the tab control too. The logic is
// given this widget once it is built and can then call ActivateEveryPage, which also hands the
// loaded options to the property list.
CDetailsSheet::CDetailsSheet(CDetailsSheetLogic& logic, QWidget* parent) : QWidget(parent), mLogic(logic)
{
    mTabs = new CVTabCtrl(this);
    mStack = new QStackedWidget(this);
    mStack->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    mSimple = new CDetailsSimple(logic, mStack);
    mAdvanced = new CDetailsAdvanced(mStack);
    // The pages and the tabs must be added in the order of kDetailsPageSimple (0) and
    // kDetailsPageAdvanced (1), since Enter passes the tab's index straight to the stack.
    mStack->addWidget(mSimple);
    mStack->addWidget(mAdvanced);
    mTabs->addTab(FromCatalogText(TicketTemplate(kIdDetailsSimpleDialog).title));
    mTabs->addTab(FromCatalogText(TicketTemplate(kIdDetailsAdvancedDialog).title));
    mTabs->setCurrentIndex(kDetailsPageSimple);
    // Set after the first tab is chosen, so building the sheet runs neither Leave nor Enter.
    mTabs->SetSelectionChanging([this](int /*newIndex*/) {
        Leave(mActive);
        return 0;
    });
    mTabs->SetSelectionChanged([this](int index) { Enter(index); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mTabs, 0, Qt::AlignLeft);
    layout->addWidget(mStack, 1);

    // The sheet's keys for its pages, as on the main sheet.
    const std::pair<QKeyCombination, int> keys[] = {
        {Qt::CTRL | Qt::Key_Tab, Qt::Key_Tab},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, Qt::Key_Backtab},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, Qt::Key_Backtab},
        {Qt::CTRL | Qt::Key_PageDown, Qt::Key_PageDown},
        {Qt::CTRL | Qt::Key_PageUp, Qt::Key_PageUp},
    };
    for (const auto& [combination, key] : keys) {
        // Owned by the dialog when there is one, so the keys also work while the focus is on a
        // control outside this widget.
        auto* shortcut = new QShortcut(QKeySequence(combination), parent ? parent : this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        const int k = key;
        connect(shortcut, &QShortcut::activated, this,
                [this, k] { (void)mTabs->TranslatePropSheetKey(k, Qt::ControlModifier); });
    }
    mLogic.AttachPages(this);
}

CDetailsSheet::~CDetailsSheet()
{
    // The logic must still exist here, as it is held only by reference.
    mLogic.AttachPages(nullptr);
}

void CDetailsSheet::SetActivePage(int index)
{
    mTabs->SetActiveTab(index);
}

void CDetailsSheet::ActivateEveryPage()
{
    // The items are handed over once. A call before the options have loaded leaves mLoaded false,
    // so a later call tries again.
    if (!mLoaded && mLogic.Steps().Loaded()) {
        mAdvanced->Load(mLogic.Options());
        mLoaded = true;
    }
    // Runs backwards, 1 then 0, so that the Simple page is the one left showing.
    for (int index = mTabs->count() - 1; index >= 0; --index)
        SetActivePage(index);
}

void CDetailsSheet::Leave(int index)
{
    if (index == kDetailsPageSimple)
        mSimple->OnKillActive();
    else if (index == kDetailsPageAdvanced)
        mAdvanced->OnKillActive();
}

void CDetailsSheet::Enter(int index)
{
    // Changed only here, because Leave needs the index of the page being left.
    mActive = index;
    mStack->setCurrentIndex(index);
    if (index == kDetailsPageSimple)
        mSimple->OnSetActive();
    else if (index == kDetailsPageAdvanced)
        mAdvanced->OnSetActive();
}

CustomControlFactory DetailsSheetFactory()
{
    return [](const ControlSpec& spec, QWidget* parent) -> QWidget* {
        if (spec.id != kIdSheetTabControl)
            return nullptr;
        // The parent must be the template dialog itself; for another parent, or a dialog with
        // other logic, no sheet is built.
        auto* dialog = qobject_cast<CTemplateDialog*>(parent);
        auto* logic = dialog ? dynamic_cast<CDetailsSheetLogic*>(&dialog->Logic()) : nullptr;
        if (!logic)
            return nullptr;
        auto* sheet = new CDetailsSheet(*logic, parent);
        sheet->setObjectName(QString::number(kIdSheetTabControl));
        return sheet;
    };
}

} // namespace kestrel
