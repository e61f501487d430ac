// The "Reprint Options" sheet's pages: the tab control with the "Simple"
// page (index 0, shown first) and the "Advanced" page (index 1). It is the
// custom control of the sheet's template, inside the dialog that runs the
// sheet's logic (CDetailsSheetLogic): the logic decides, this widget only
// shows the options and forwards the page changes, each leaving page
// closing its editors and each page made current refreshing itself.
#pragma once

#include "base/ui/TemplateDialog.h"
#include "tickets/DetailsSheetLogic.h"

#include <QWidget>

class QStackedWidget;

namespace kestrel {

class CDetailsAdvanced;
class CDetailsSimple;
class CVTabCtrl;

inline constexpr int kDetailsPageSimple = 0;
inline constexpr int kDetailsPageAdvanced = 1;

class CDetailsSheet : public QWidget, public IDetailsPages
{
    Q_OBJECT
public:
    CDetailsSheet(CDetailsSheetLogic& logic, QWidget* parent = nullptr);
    ~CDetailsSheet() override;

    [[nodiscard]] CVTabCtrl& Tabs() const { return *mTabs; }
    [[nodiscard]] CDetailsSimple& SimplePage() const { return *mSimple; }
    [[nodiscard]] CDetailsAdvanced& AdvancedPage() const { return *mAdvanced; }
    [[nodiscard]] int ActiveIndex() const { return mActive; }
    // A page change as a tab click makes it.
    void SetActivePage(int index);

    // IDetailsPages
    void ActivateEveryPage() override;

private:
    void Leave(int index);
    void Enter(int index);

    CDetailsSheetLogic& mLogic;
    CVTabCtrl* mTabs = nullptr;
    QStackedWidget* mStack = nullptr;
    CDetailsSimple* mSimple = nullptr;
    CDetailsAdvanced* mAdvanced = nullptr;
    int mActive = kDetailsPageSimple;
    bool mLoaded = false;
};

// Builds the sheet's pages for the sheet's template: the custom control of
// a dialog whose logic is a CDetailsSheetLogic.
[[nodiscard]] CustomControlFactory DetailsSheetFactory();

} // namespace kestrel
