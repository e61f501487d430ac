// The main frame's client area: the form view COvView hosting the main
// sheet CMyPropertySheet, a tabbed sheet of two pages, the copier status
// page (index 0, template 103) and the job list page (index 1, template
// 104). The pages' widgets are built from their templates; what they show
// and do is decided by the page objects in core (ISheetPage), bound to the
// widgets' controls.
#pragma once

#include "base/MessageCatalog.h"
#include "base/ui/TemplateDialog.h"
#include "views/StatusPage.h"
#include "base/ui/VDib.h"
#include "base/ui/VTabCtrl.h"

#include <array>
#include <functional>

#include <QStackedWidget>
#include <QWidget>

class QPainter;

namespace kestrel {

class CJobListPage;
class CVListCtrl;
class ISheetPage;

// The document of the form view: no file behind it, nothing to store.
class COvDoc
{
public:
    bool OnNewDocument() { return true; }
};

// The copier status page's widget: the controls of template 103, and the
// copier picture with its signal image and pause overlay painted centred in
// the rectangle of the (hidden) picture frame 1038, beneath the controls (the
// group box around it shades the picture as it shades the page there, so
// the picture's own background meets the group's). What it shows comes from
// the core page it is bound to.
class CMyPropertyPage1 : public CTemplateForm, public IStatusPictureView
{
    Q_OBJECT
public:
    // Shows the emblem picture 151, no signal, until a page is bound.
    explicit CMyPropertyPage1(QWidget* parent = nullptr);
    ~CMyPropertyPage1() override;

    // Binds the core page to the controls and the picture frame (null
    // unbinds the page bound before).
    void Bind(CStatusPage* page);

    // IStatusPictureView: reloads the picture when its bitmap changed and
    // invalidates the picture frame's rectangle only.
    void PictureChanged(const CStatusPageModel& model) override;

    // The picture frame's rectangle in page coordinates.
    [[nodiscard]] QRect PictureFrame() const;
    // Paints the picture, signal and overlay, in page coordinates.
    void PaintPicture(QPainter& painter) const;
    [[nodiscard]] const CVDib& Picture() const { return mPicture; }
    [[nodiscard]] const CImageList& Signals() const { return mSignals; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] const CStatusPageModel& Model() const { return mModel ? *mModel : mUnbound; }

    CStatusPage* mPage = nullptr;
    const CStatusPageModel* mModel = nullptr;
    // What the page shows while no model is bound: picture 151, no signal.
    CMessageCatalog mNoTexts;
    CStatusPageModel mUnbound{mNoTexts};
    const QWidget* mPictureFrame = nullptr; // control 1038, hidden: its rectangle is all it gives
    CVDib mPicture;
    int mPictureId = 0; // the bitmap last loaded (or tried)
    CImageList mSignals;
};

// The job list page: template 104 with the report list CVListCtrl as its
// control 1006. Its logic (CJobListPage) is bound once the frame exists.
class CMyPropertyPage2 : public CTemplateForm
{
    Q_OBJECT
public:
    explicit CMyPropertyPage2(QWidget* parent = nullptr, const CustomControlFactory& custom = {});
    ~CMyPropertyPage2() override;

    [[nodiscard]] CVListCtrl& JobList() { return *mList; }
    // Hands the controls and the list to the page's logic and what the user
    // does to it; null unbinds (also done when the widget goes).
    void Bind(CJobListPage* page);

private:
    CVListCtrl* mList = nullptr;
    CJobListPage* mPage = nullptr;
};

class CMyPropertySheet : public QWidget
{
    Q_OBJECT
public:
    // Finds the core page object of an index.
    using PageLookup = std::function<ISheetPage&(int index)>;

    CMyPropertySheet(PageLookup pages, QWidget* parent = nullptr);
    ~CMyPropertySheet() override;

    // The active page, as the tab control last changed it (asked on every tick).
    [[nodiscard]] int ActiveIndex() const { return mActive; }
    // The page change of the tab control (with the pages' leave and enter steps).
    void SetActivePage(int index) { mTabs->SetActiveTab(index); }
    [[nodiscard]] CVTabCtrl& TabControl() { return *mTabs; }
    [[nodiscard]] CMyPropertyPage1& StatusPage() { return *mPage1; }
    [[nodiscard]] CMyPropertyPage2& JobListPage() { return *mPage2; }
    [[nodiscard]] CTemplateForm& PageWidget(int index);

private:
    PageLookup mPages;
    CVTabCtrl* mTabs = nullptr;
    QStackedWidget* mStack = nullptr;
    CMyPropertyPage1* mPage1 = nullptr;
    CMyPropertyPage2* mPage2 = nullptr;
    int mActive = 0;
};

class COvView : public QWidget
{
    Q_OBJECT
public:
    COvView(CMyPropertySheet::PageLookup pages, QWidget* parent = nullptr);
    [[nodiscard]] CMyPropertySheet* Sheet() const { return mSheet; }

private:
    CMyPropertySheet* mSheet = nullptr;
};

} // namespace kestrel
