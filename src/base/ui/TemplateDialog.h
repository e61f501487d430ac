// The dialog toolkit's Qt half. A dialog template is a table of controls
// (id, kind, dialog-unit rectangle, text, style); CControlSet builds them
// into a widget at their places in the widget's font, each carrying its id
// as objectName, and implements IDialogView over them, so the dialog's
// logic (an IDialogLogic in core) drives the widgets by id. CTemplateDialog
// runs such a dialog modally; CTemplateForm hosts the controls of a page
// inside another window (the main sheet's pages).
#pragma once

#include "base/DialogView.h"

#include <QDialog>
#include <QWidget>
#include <functional>
#include <map>
#include <span>
#include <string_view>

class QAbstractButton;

namespace kestrel {

enum class ControlKind
{
    Static, // a text; kCentre / kRight align it, kSunken frames it
    Edit,   // one line; kPassword hides it, kReadOnly, kMultiLine
    Button, // kDefault makes it the default button
    CheckBox,
    RadioButton, // radio buttons that follow each other form one group
    GroupBox,    // a titled frame; no id needed
    ComboList,   // a drop-down list; kSorted keeps it sorted
    ComboEdit,   // an editable drop-down list
    ListBox,     // kSorted
    ListControl, // a report list with columns; kNoHeader hides the header
    Progress,
    Frame, // an empty frame (pictures are drawn into it); kSunken
    Custom // built by the form's custom factory
};

// Style flags of a control.
enum ControlStyle : unsigned
{
    kStyleNone = 0,
    kCentre = 1u << 0,
    kRight = 1u << 1,
    kSunken = 1u << 2,
    kHidden = 1u << 3,
    kDisabled = 1u << 4,
    kPassword = 1u << 5,
    kReadOnly = 1u << 6,
    kMultiLine = 1u << 7,
    kDefault = 1u << 8,
    kSorted = 1u << 9,
    kNoHeader = 1u << 10,
    kNoTabStop = 1u << 11,
    kWordWrap = 1u << 12
};

struct ControlSpec
{
    int id = 0; // 0 (or -1) for controls nobody addresses: labels, group boxes
    ControlKind kind = ControlKind::Static;
    int x = 0, y = 0, w = 0, h = 0; // dialog units
    std::string_view text;
    unsigned style = kStyleNone;
    int limit = 0; // edits: the most characters the user can type (0: none)
};

struct DialogTemplate
{
    int id = 0;
    std::string_view title;
    int w = 0, h = 0; // dialog units
    std::span<const ControlSpec> controls;
};

// Builds a control the toolkit does not know (ControlKind::Custom).
using CustomControlFactory = std::function<QWidget*(const ControlSpec& spec, QWidget* parent)>;

// The controls of one template inside a parent widget.
class CControlSet final : public IDialogView
{
public:
    // Builds every control of tmpl into parent (which also gets the
    // template's size when sizeParent is set).
    CControlSet(QWidget& parent, const DialogTemplate& tmpl, const CustomControlFactory& custom = {},
                bool sizeParent = true);

    // Sends the user's actions to logic (nothing until a logic is set).
    void SetLogic(IDialogLogic* logic) { mLogic = logic; }
    // What EndDialog does; a form without one ignores it.
    void SetEndHandler(std::function<void(int)> end) { mEnd = std::move(end); }

    [[nodiscard]] QWidget* Control(int id) const;
    template <typename T> [[nodiscard]] T* ControlAs(int id) const { return qobject_cast<T*>(Control(id)); }

    // IDialogView
    void SetText(int id, std::string_view text) override;
    [[nodiscard]] std::string Text(int id) const override;
    void Enable(int id, bool enabled) override;
    [[nodiscard]] bool IsEnabled(int id) const override;
    void Show(int id, bool visible) override;
    [[nodiscard]] bool IsVisible(int id) const override;
    void SetFocus(int id) override;
    [[nodiscard]] int FocusedControl() const override;
    void SetChecked(int id, bool checked) override;
    [[nodiscard]] bool IsChecked(int id) const override;
    void ClearItems(int id) override;
    int AddItem(int id, std::string_view text, std::int64_t data) override;
    void SetItemText(int id, int index, std::string_view text) override;
    [[nodiscard]] int ItemCount(int id) const override;
    [[nodiscard]] std::string ItemText(int id, int index) const override;
    [[nodiscard]] std::int64_t ItemData(int id, int index) const override;
    [[nodiscard]] int CurrentIndex(int id) const override;
    void SetCurrentIndex(int id, int index) override;
    void SetRedraw(int id, bool redraw) override;
    void SetColumns(int id, const std::vector<ListColumn>& columns) override;
    void SetRange(int id, int lower, int upper) override;
    void SetPosition(int id, int position) override;
    [[nodiscard]] int Position(int id) const override;
    [[nodiscard]] ControlRect Geometry(int id) const override;
    void SetGeometry(int id, const ControlRect& rect) override;
    void Raise(int id) override;
    void EndDialog(int result) override;

private:
    QWidget* Build(const ControlSpec& spec, QWidget* parent, const CustomControlFactory& custom);
    void Connect(const ControlSpec& spec, QWidget* widget);
    void Notify(int id, ControlEvent event);

    QWidget& mParent;
    std::map<int, QWidget*> mControls;
    std::map<int, bool> mSorted;
    // Cell alignments of list controls that were given columns.
    std::map<int, std::vector<Qt::Alignment>> mColumnAlign;
    IDialogLogic* mLogic = nullptr;
    std::function<void(int)> mEnd;
    // True while the logic itself changes a control: the system's controls
    // notify only what the user does.
    bool mSilent = false;
};

// A modal dialog built from a template and driven by a logic.
class CTemplateDialog : public QDialog
{
    Q_OBJECT
public:
    CTemplateDialog(const DialogTemplate& tmpl, IDialogLogic& logic, QWidget* parent = nullptr,
                    const CustomControlFactory& custom = {});
    ~CTemplateDialog() override;

    // Runs the dialog: attaches the view, OnInitDialog, the modal loop, and
    // detaches the view again; the result given to EndDialog.
    int Run();

    [[nodiscard]] CControlSet& Controls() { return mControls; }
    // The dialog's logic (a custom control of the template may need it; it
    // is there already while the controls are built).
    [[nodiscard]] IDialogLogic& Logic() const { return mLogic; }

protected:
    // Escape and the close box come to the logic as Cancel.
    void reject() override;
    void accept() override;
    void showEvent(QShowEvent* event) override;

private:
    IDialogLogic& mLogic;
    CControlSet mControls;
    int mResult = kIdCancel;
    bool mEnding = false;
};

// The controls of a template hosted inside another widget (a page of a
// sheet), driven by a logic.
class CTemplateForm : public QWidget
{
    Q_OBJECT
public:
    CTemplateForm(const DialogTemplate& tmpl, QWidget* parent = nullptr,
                  const CustomControlFactory& custom = {});
    [[nodiscard]] CControlSet& Controls() { return mControls; }

private:
    CControlSet mControls;
};

} // namespace kestrel
