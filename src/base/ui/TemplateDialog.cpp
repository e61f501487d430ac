// The dialog toolkit's Qt half (see TemplateDialog.h).
#include "base/ui/TemplateDialog.h"

#include "base/ui/DialogUnits.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTreeWidget>

namespace kestrel {

namespace {

// Turns a table of control specs into Qt widgets and lets a dialog's logic read and change them by
// id. The CControlSet constructor builds, groups, places and registers the widgets, then connects
// their signals, which reach the logic through Notify or, for the OK and Cancel buttons, directly.
// Calls from the logic look the widget up by id and branch on its Qt class, with mSilent set where
// the change could come back as a user event. CTemplateDialog::Run attaches the view before the
// logic initialises it and detaches it after the modal loop, which the logic ends through
// EndDialog.
QString Q(std::string_view text)
{
    return FromCatalogText(text);
}

// Texts go back to core as UTF-8 (what FromCatalogText reads as such).
std::string S(const QString& text)
{
    return text.toStdString();
}

constexpr int kDataRole = Qt::UserRole;

// The cells of a list control item: one per column, separated by tabs.
QStringList Cells(const QString& text, int columns)
{
    // A single column keeps the text whole, tabs included.
    if (columns <= 1)
        return {text};
    QStringList cells = text.split(QLatin1Char('\t'));
    // With 2 columns, a text of a, b and c between tabs splits into three cells; c is taken out
    // and appended to the second, leaving "a" and "b", tab, "c". Fewer cells than columns are
    // returned as they are.
    while (cells.size() > columns) {
        // The last column takes the rest, tabs and all.
        cells[columns - 1] += QLatin1Char('\t') + cells.takeAt(columns);
    }
    return cells;
}

// The reverse of Cells. Cells that were never filled come out empty, so the number of tabs depends
// on the columns alone: "a" in a list of 3 columns reads back as "a" with two tabs after it.
QString Joined(const QTreeWidgetItem& item, int columns)
{
    QStringList cells;
    for (int c = 0; c < std::max(columns, 1); ++c)
        cells << item.text(c);
    return cells.join(QLatin1Char('\t'));
}

Qt::Alignment ToQt(ListAlign align)
{
    switch (align) {
    case ListAlign::Centre:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case ListAlign::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case ListAlign::Left:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// Where a sorted control puts a new item: after every item that sorts
// before or equal to it, comparing without regard to case, as the system's
// sorted lists do.
template <typename TextAt> int SortedPosition(int count, const QString& text, TextAt textAt)
{
    // The scan stops at the first item that sorts after the text, so it relies on the items
    // already being in order. Adding "bee" to "Ant", "Bee", "Cat" gives position 2.
    int at = 0;
    while (at < count && QString::compare(textAt(at), text, Qt::CaseInsensitive) <= 0)
        ++at;
    return at;
}

// Suppresses the notifications of changes the logic itself makes, as the
// system's controls notify only what the user does.
class Silence
{
public:
    // The old value is kept and restored, not simply cleared, so a guard inside another one does
    // not end the outer silence early.
    explicit Silence(bool& flag) : mFlag(flag), mOld(flag) { mFlag = true; }
    ~Silence() { mFlag = mOld; }
    // A copy would restore the flag a second time, at the wrong moment.
    Silence(const Silence&) = delete;
    Silence& operator=(const Silence&) = delete;

private:
    bool& mFlag;
    bool mOld;
};

} // namespace

// Builds the controls in table order. No logic is set yet, so signals raised during construction
// go nowhere. A control with an id of 0 or less is built and placed but stays out of the maps and
// cannot be addressed later.
CControlSet::CControlSet(QWidget& parent, const DialogTemplate& tmpl, const CustomControlFactory& custom,
                         bool sizeParent)
    : mParent(parent)
{
    // Radio buttons that follow each other in the table are one group: one
    // of them is checked at a time, whatever else shares their parent.
    QButtonGroup* radios = nullptr;
    for (const ControlSpec& spec : tmpl.controls) {
        QWidget* w = Build(spec, &parent, custom);
        // This comes before the null check, so even a custom control that was not built ends the
        // run of radio buttons.
        if (spec.kind != ControlKind::RadioButton)
            radios = nullptr;
        if (!w)
            continue;
        if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            if (!radios) {
                radios = new QButtonGroup(&parent);
                radios->setExclusive(true);
            }
            // Auto-exclusion would tie together the radio buttons of the whole parent; with it
            // off, the button group alone decides which ones exclude each other.
            radio->setAutoExclusive(false);
            radios->addButton(radio);
        }
        PlaceDu(w, spec.x, spec.y, spec.w, spec.h);
        if (spec.id > 0) {
            w->setObjectName(QString::number(spec.id));
            // A repeated id replaces the earlier entry, so lookups then find the later widget.
            mControls[spec.id] = w;
            mSorted[spec.id] = (spec.style & kSorted) != 0;
        }
        // An explicit hide keeps the control hidden when the parent is shown; otherwise Qt would
        // show it along with the parent.
        if (spec.style & kHidden)
            w->hide();
        if (spec.style & kDisabled)
            w->setEnabled(false);
        // Click focus takes the control out of the Tab order but still lets the mouse focus it.
        if (spec.style & kNoTabStop)
            w->setFocusPolicy(Qt::ClickFocus);
        Connect(spec, w);
    }
    if (sizeParent)
        parent.setFixedSize(DialogUnitsToPixels(BaseUnitsOf(parent.font()), tmpl.w, tmpl.h));
}

// Creates the widget for one spec without placing it or registering its id. The parent passed to
// each constructor owns the widget, so nothing here deletes it. A null result tells the
// constructor to skip the spec.
QWidget* CControlSet::Build(const ControlSpec& spec, QWidget* parent, const CustomControlFactory& custom)
{
    switch (spec.kind) {
    case ControlKind::Static: {
        auto* label = new QLabel(Q(spec.text), parent);
        // Without this QLabel would guess the format and could render a text that looks like
        // markup as rich text.
        label->setTextFormat(Qt::PlainText);
        Qt::Alignment align = Qt::AlignTop;
        // Centre wins when both alignment flags are set.
        align |= (spec.style & kCentre)  ? Qt::AlignHCenter
                 : (spec.style & kRight) ? Qt::AlignRight
                                         : Qt::AlignLeft;
        label->setAlignment(align);
        // A label taller than 10 dialog units has room for more than one line and wraps by itself;
        // a lower one, such as 8 units, wraps only with kWordWrap.
        label->setWordWrap(spec.h > 10 || (spec.style & kWordWrap));
        if (spec.style & kSunken)
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        return label;
    }
    case ControlKind::Edit: {
        if (spec.style & kMultiLine) {
            auto* edit = new QPlainTextEdit(Q(spec.text), parent);
            edit->setReadOnly(spec.style & kReadOnly);
            return edit;
        }
        auto* edit = new QLineEdit(Q(spec.text), parent);
        if (spec.style & kPassword) {
            edit->setEchoMode(QLineEdit::Password);
            // Nothing typed here may reach the clipboard or an input method's memory.
            edit->setAttribute(Qt::WA_InputMethodEnabled, false);
            edit->setContextMenuPolicy(Qt::NoContextMenu);
        }
        edit->setReadOnly(spec.style & kReadOnly);
        // The limit also cuts texts set later through SetText, since QLineEdit truncates them to
        // its maximum length. Zero keeps Qt's default.
        if (spec.limit > 0)
            edit->setMaxLength(spec.limit);
        return edit;
    }
    case ControlKind::Button: {
        auto* button = new QPushButton(Q(spec.text), parent);
        button->setDefault(spec.style & kDefault);
        // In a dialog Qt makes push buttons auto-default, so a focused one would take the Enter
        // key. Tying this to kDefault leaves that role to the template's default button.
        button->setAutoDefault(spec.style & kDefault);
        return button;
    }
    case ControlKind::CheckBox:
        return new QCheckBox(Q(spec.text), parent);
    case ControlKind::RadioButton:
        return new QRadioButton(Q(spec.text), parent);
    case ControlKind::GroupBox:
        return new QGroupBox(Q(spec.text), parent);
    case ControlKind::ComboList:
    case ControlKind::ComboEdit: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(spec.kind == ControlKind::ComboEdit);
        if (combo->isEditable()) {
            // Otherwise Qt would add a typed text to the list when the user presses Enter.
            combo->setInsertPolicy(QComboBox::NoInsert);
            // The inner line edit exists only in an editable combo box, so this has to stay inside
            // the check.
            if (spec.limit > 0)
                combo->lineEdit()->setMaxLength(spec.limit);
        }
        return combo;
    }
    case ControlKind::ListBox:
        return new QListWidget(parent);
    case ControlKind::ListControl: {
        auto* list = new QTreeWidget(parent);
        list->setRootIsDecorated(false);
        // Equal row heights spare the view from measuring every row.
        list->setUniformRowHeights(true);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setColumnCount(1);
        list->setHeaderHidden(spec.style & kNoHeader);
        // Keeps the last column at the width SetColumns gives it instead of filling the rest of
        // the view.
        list->header()->setStretchLastSection(false);
        return list;
    }
    case ControlKind::Progress: {
        auto* bar = new QProgressBar(parent);
        bar->setTextVisible(false);
        bar->setRange(0, 100);
        bar->setValue(0);
        return bar;
    }
    case ControlKind::Frame: {
        auto* frame = new QFrame(parent);
        if (spec.style & kSunken)
            frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        return frame;
    }
    case ControlKind::Custom:
        // Calling an empty std::function would throw, so a missing factory gives null.
        return custom ? custom(spec, parent) : nullptr;
    }
    return nullptr;
}

// The gate for ordinary events. An event that arrives during a silent change, or before a logic is
// set, is dropped and not delivered later.
void CControlSet::Notify(int id, ControlEvent event)
{
    if (mSilent || !mLogic || id <= 0)
        return;
    mLogic->OnCommand(*this, id, event);
}

// Maps the signals of each widget class to control events. The widget is also the context object,
// so a connection ends with its widget. Classes without a branch here send nothing to the logic.
void CControlSet::Connect(const ControlSpec& spec, QWidget* widget)
{
    const int id = spec.id;
    if (id <= 0)
        return;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        QObject::connect(button, &QAbstractButton::clicked, widget, [this, id] {
            if (!mLogic)
                return;
            // OK and Cancel are told apart by id and have their own entry points, so they do not
            // pass through Notify.
            if (id == kIdOk)
                mLogic->OnOk(*this);
            else if (id == kIdCancel)
                mLogic->OnCancel(*this);
            else
                Notify(id, ControlEvent::Clicked);
        });
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // Qt emits activated only for a choice by the user, even when the same item is picked
        // again; a change of index from code does not raise it.
        QObject::connect(combo, &QComboBox::activated, widget,
                         [this, id] { Notify(id, ControlEvent::SelectionChanged); });
        if (combo->lineEdit())
            QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, widget,
                             [this, id] { Notify(id, ControlEvent::TextChanged); });
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // textEdited reports typing but not setText, unlike textChanged.
        QObject::connect(edit, &QLineEdit::textEdited, widget,
                         [this, id] { Notify(id, ControlEvent::TextChanged); });
        // Qt also emits editingFinished on Enter, so FocusLost can arrive while the edit still has
        // the focus.
        QObject::connect(edit, &QLineEdit::editingFinished, widget,
                         [this, id] { Notify(id, ControlEvent::FocusLost); });
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        QObject::connect(list, &QListWidget::itemDoubleClicked, widget,
                         [this, id] { Notify(id, ControlEvent::DoubleClicked); });
        // This signal also follows changes made from code, so the methods that alter the list rely
        // on Silence to keep them from the logic. The same goes for the tree's selection signal
        // below.
        QObject::connect(list, &QListWidget::currentRowChanged, widget,
                         [this, id] { Notify(id, ControlEvent::SelectionChanged); });
    } else if (auto* tree = qobject_cast<QTreeWidget*>(widget)) {
        QObject::connect(tree, &QTreeWidget::itemDoubleClicked, widget,
                         [this, id] { Notify(id, ControlEvent::DoubleClicked); });
        QObject::connect(tree, &QTreeWidget::itemSelectionChanged, widget,
                         [this, id] { Notify(id, ControlEvent::SelectionChanged); });
    }
}

// Gives null for an unknown id. Callers lean on that: qobject_cast of null is null, so their
// branches all fail and the call does nothing or returns its default.
QWidget* CControlSet::Control(int id) const
{
    const auto it = mControls.find(id);
    return it == mControls.end() ? nullptr : it->second;
}

void CControlSet::SetText(int id, std::string_view text)
{
    Silence quiet(mSilent);
    QWidget* w = Control(id);
    const QString t = Q(text);
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->text() != t)
            label->setText(t);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // Setting the same text again would still move the cursor and drop the undo history, so
        // equal texts are skipped.
        if (edit->text() != t)
            edit->setText(t);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        if (plain->toPlainText() != t)
            plain->setPlainText(t);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(t);
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        group->setTitle(t);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // A plain drop-down list ignores the text; its selection changes through SetCurrentIndex.
        if (combo->isEditable())
            combo->setEditText(t);
    } else if (w) {
        // A widget of another class, such as a custom one, gets the text as its window title.
        w->setWindowTitle(t);
    }
}

std::string CControlSet::Text(int id) const
{
    QWidget* w = Control(id);
    if (auto* label = qobject_cast<QLabel*>(w))
        return S(label->text());
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return S(edit->text());
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        return S(plain->toPlainText());
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return S(button->text());
    if (auto* group = qobject_cast<QGroupBox*>(w))
        return S(group->title());
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return S(combo->currentText());
    // Reached for an unknown id and for classes not listed above; a window title given by SetText
    // is not read back.
    return {};
}

void CControlSet::Enable(int id, bool enabled)
{
    if (QWidget* w = Control(id); w && w->isEnabled() != enabled)
        w->setEnabled(enabled);
}

bool CControlSet::IsEnabled(int id) const
{
    QWidget* w = Control(id);
    return w && w->isEnabled();
}

void CControlSet::Show(int id, bool visible)
{
    if (QWidget* w = Control(id))
        w->setVisible(visible);
}

// Reads the control's own hidden state. isVisible would be false for every control until the
// dialog itself is on screen, for example during OnInitDialog.
bool CControlSet::IsVisible(int id) const
{
    QWidget* w = Control(id);
    return w && !w->isHidden();
}

void CControlSet::SetFocus(int id)
{
    if (QWidget* w = Control(id))
        w->setFocus(Qt::OtherFocusReason);
}

int CControlSet::FocusedControl() const
{
    QWidget* focus = QApplication::focusWidget();
    // The focus may sit in a child of the control, as with the line edit inside an editable combo
    // box, so ancestors count too. Zero means that no registered control has it.
    for (const auto& [id, w] : mControls)
        if (focus && (focus == w || w->isAncestorOf(focus)))
            return id;
    return 0;
}

// Checking a radio button also clears the others in its group. The logic hears nothing of it,
// because Connect listens to clicked, which setChecked does not emit.
void CControlSet::SetChecked(int id, bool checked)
{
    Silence quiet(mSilent);
    if (auto* button = qobject_cast<QAbstractButton*>(Control(id)))
        button->setChecked(checked);
}

bool CControlSet::IsChecked(int id) const
{
    auto* button = qobject_cast<QAbstractButton*>(Control(id));
    return button && button->isChecked();
}

void CControlSet::ClearItems(int id)
{
    Silence quiet(mSilent);
    QWidget* w = Control(id);
    if (auto* combo = qobject_cast<QComboBox*>(w))
        combo->clear();
    else if (auto* list = qobject_cast<QListWidget*>(w))
        list->clear();
    else if (auto* tree = qobject_cast<QTreeWidget*>(w))
        tree->clear();
}

// Adds an item and returns the index it got, which in a sorted control need not be the last, or -1
// when the id names no list. Indexes the caller kept from earlier may shift when an item is
// inserted before them.
int CControlSet::AddItem(int id, std::string_view text, std::int64_t data)
{
    Silence quiet(mSilent);
    QWidget* w = Control(id);
    const QString t = Q(text);
    // The count check comes first because at would throw for an unknown id.
    const bool sorted = mSorted.count(id) && mSorted.at(id);
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        const int at = sorted
                           ? SortedPosition(combo->count(), t, [combo](int i) { return combo->itemText(i); })
                           : combo->count();
        // Stored as a 64-bit value, so ItemData reads the same number back.
        combo->insertItem(at, t, QVariant::fromValue<qlonglong>(data));
        // Qt selects the first item added to an empty combo box by itself. This undoes it, so
        // nothing is chosen until the logic or the user chooses.
        if (combo->count() == 1 && !combo->isEditable())
            combo->setCurrentIndex(-1);
        return at;
    }
    if (auto* list = qobject_cast<QListWidget*>(w)) {
        const int at = sorted
                           ? SortedPosition(list->count(), t, [list](int i) { return list->item(i)->text(); })
                           : list->count();
        auto* item = new QListWidgetItem(t);
        item->setData(kDataRole, QVariant::fromValue<qlonglong>(data));
        list->insertItem(at, item);
        return at;
    }
    if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
        // The whole new text is compared with the first cells of the rows. For "b", tab, "2"
        // against rows "a" and "B", the shorter "B" sorts before it, so the row goes to position
        // 2.
        const int at = sorted ? SortedPosition(tree->topLevelItemCount(), t,
                                               [tree](int i) { return tree->topLevelItem(i)->text(0); })
                              : tree->topLevelItemCount();
        auto* item = new QTreeWidgetItem(Cells(t, tree->columnCount()));
        item->setData(0, kDataRole, QVariant::fromValue<qlonglong>(data));
        // Qt keeps the alignment in each item and not in the column, so every new row copies what
        // SetColumns stored for this list.
        if (const auto align = mColumnAlign.find(id); align != mColumnAlign.end())
            for (int c = 0; c < static_cast<int>(align->second.size()); ++c)
                item->setTextAlignment(c, align->second[static_cast<std::size_t>(c)]);
        tree->insertTopLevelItem(at, item);
        return at;
    }
    return -1;
}

// Changes the text in place and leaves the item's data alone. A sorted control does not move the
// item, and an index out of range changes nothing.
void CControlSet::SetItemText(int id, int index, std::string_view text)
{
    Silence quiet(mSilent);
    QWidget* w = Control(id);
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        if (index >= 0 && index < combo->count())
            combo->setItemText(index, Q(text));
    } else if (auto* list = qobject_cast<QListWidget*>(w)) {
        if (QListWidgetItem* item = list->item(index))
            item->setText(Q(text));
    } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
        if (QTreeWidgetItem* item = tree->topLevelItem(index)) {
            const QStringList cells = Cells(Q(text), tree->columnCount());
            // Columns without a cell are blanked, or a shorter text would leave old cells
            // standing.
            for (int c = 0; c < std::max(tree->columnCount(), 1); ++c)
                item->setText(c, c < cells.size() ? cells[c] : QString());
        }
    }
}

int CControlSet::ItemCount(int id) const
{
    QWidget* w = Control(id);
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->count();
    if (auto* list = qobject_cast<QListWidget*>(w))
        return list->count();
    if (auto* tree = qobject_cast<QTreeWidget*>(w))
        return tree->topLevelItemCount();
    return 0;
}

std::string CControlSet::ItemText(int id, int index) const
{
    QWidget* w = Control(id);
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return index >= 0 && index < combo->count() ? S(combo->itemText(index)) : std::string();
    if (auto* list = qobject_cast<QListWidget*>(w))
        return list->item(index) ? S(list->item(index)->text()) : std::string();
    if (auto* tree = qobject_cast<QTreeWidget*>(w))
        return tree->topLevelItem(index) ? S(Joined(*tree->topLevelItem(index), tree->columnCount()))
                                         : std::string();
    return {};
}

// Gives 0 for a bad id or index, which a caller cannot tell from a stored 0.
std::int64_t CControlSet::ItemData(int id, int index) const
{
    QWidget* w = Control(id);
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return index >= 0 && index < combo->count() ? combo->itemData(index).toLongLong() : 0;
    if (auto* list = qobject_cast<QListWidget*>(w))
        return list->item(index) ? list->item(index)->data(kDataRole).toLongLong() : 0;
    if (auto* tree = qobject_cast<QTreeWidget*>(w))
        return tree->topLevelItem(index) ? tree->topLevelItem(index)->data(0, kDataRole).toLongLong() : 0;
    return 0;
}

int CControlSet::CurrentIndex(int id) const
{
    QWidget* w = Control(id);
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentIndex();
    // A list can have a current row that is not selected, so both are checked and an unselected
    // row counts as none.
    if (auto* list = qobject_cast<QListWidget*>(w))
        return list->currentItem() && list->currentItem()->isSelected() ? list->currentRow() : -1;
    if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
        const QList<QTreeWidgetItem*> selected = tree->selectedItems();
        return selected.isEmpty() ? -1 : tree->indexOfTopLevelItem(selected.front());
    }
    return -1;
}

// An index out of range, such as -1, clears the selection in all three kinds of list. The logic is
// not notified, so it must do itself whatever should follow from the new selection.
void CControlSet::SetCurrentIndex(int id, int index)
{
    Silence quiet(mSilent);
    QWidget* w = Control(id);
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    } else if (auto* list = qobject_cast<QListWidget*>(w)) {
        if (index >= 0 && index < list->count()) {
            list->setCurrentRow(index);
        } else {
            // Clearing the selection leaves the current row as it is, so that is reset as well.
            list->clearSelection();
            list->setCurrentRow(-1);
        }
    } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
        // For a bad index this is the whole effect; CurrentIndex reads the selection of a tree and
        // so returns -1 afterwards.
        tree->clearSelection();
        if (QTreeWidgetItem* item = tree->topLevelItem(index)) {
            item->setSelected(true);
            tree->setCurrentItem(item);
        }
    }
}

// Stops painting during bulk changes. Calls do not nest: a single true ends any number of earlier
// falses, and without it the control stays unpainted.
void CControlSet::SetRedraw(int id, bool redraw)
{
    if (QWidget* w = Control(id)) {
        w->setUpdatesEnabled(redraw);
        if (redraw)
            w->update();
    }
}

void CControlSet::SetColumns(int id, const std::vector<ListColumn>& columns)
{
    auto* tree = qobject_cast<QTreeWidget*>(Control(id));
    // An empty column list leaves the control and its rows untouched.
    if (!tree || columns.empty())
        return;
    Silence quiet(mSilent);
    // The old rows were split and aligned for the former columns, so they go; the caller has to
    // add its items after this call, not before.
    tree->clear();
    // The columns have to exist before their widths can be set.
    tree->setColumnCount(static_cast<int>(columns.size()));
    std::vector<Qt::Alignment>& aligns = mColumnAlign[id];
    aligns.clear();
    QStringList titles;
    const DialogBaseUnits units = BaseUnitsOf(tree->font());
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const ListColumn& column = columns[c];
        titles << Q(column.title);
        aligns.push_back(ToQt(column.align));
        const int width =
            column.inDialogUnits ? DialogUnitsToPixels(units, column.width, 0).width() : column.width;
        tree->setColumnWidth(static_cast<int>(c), width);
    }
    tree->setHeaderLabels(titles);
    for (std::size_t c = 0; c < columns.size(); ++c)
        tree->headerItem()->setTextAlignment(static_cast<int>(c), aligns[c]);
}

void CControlSet::SetRange(int id, int lower, int upper)
{
    // An empty range is an empty bar, as on the system's control; Qt's bar
    // would show it as a busy indicator, animated for as long as it lasts.
    if (upper <= lower)
        upper = lower + 1;
    // A range of 0 to 0 arrives here as 0 to 1. Qt resets the bar when its value falls outside a
    // new range, so set the range before the position.
    if (auto* bar = qobject_cast<QProgressBar*>(Control(id));
        bar && (bar->minimum() != lower || bar->maximum() != upper))
        bar->setRange(lower, upper);
}

// Qt ignores a value outside the bar's range, so the old position stays in that case.
void CControlSet::SetPosition(int id, int position)
{
    if (auto* bar = qobject_cast<QProgressBar*>(Control(id)); bar && bar->value() != position)
        bar->setValue(position);
}

int CControlSet::Position(int id) const
{
    auto* bar = qobject_cast<QProgressBar*>(Control(id));
    return bar ? bar->value() : 0;
}

// The rectangle is in pixels relative to the parent, unlike the dialog units of the template, and
// SetGeometry takes the same form. An unknown id gives a default rectangle.
ControlRect CControlSet::Geometry(int id) const
{
    const QWidget* w = Control(id);
    if (!w)
        return {};
    const QRect r = w->geometry();
    return {r.x(), r.y(), r.width(), r.height()};
}

void CControlSet::SetGeometry(int id, const ControlRect& rect)
{
    if (QWidget* w = Control(id)) {
        // Negative sizes become 0, so a layout computed for too small a window still gives a valid
        // rectangle.
        QRect r(rect.x, rect.y, std::max(rect.width, 0), std::max(rect.height, 0));
        // A drop-down list's height counts its list, as the system's does;
        // the box itself keeps its own height.
        if (qobject_cast<QComboBox*>(w))
            r.setHeight(std::min(r.height(), w->sizeHint().height()));
        if (w->geometry() != r)
            w->setGeometry(r);
    }
}

void CControlSet::Raise(int id)
{
    if (QWidget* w = Control(id))
        w->raise();
}

// Passes the result to the end handler; in a form that has none the call has no effect.
void CControlSet::EndDialog(int result)
{
    if (mEnd)
        mEnd(result);
}

// ---------------------------------------------------------------------------

CTemplateDialog::CTemplateDialog(const DialogTemplate& tmpl, IDialogLogic& logic, QWidget* parent,
                                 const CustomControlFactory& custom)
    : QDialog(parent), mLogic(logic), mControls(*this, tmpl, custom)
{
    setObjectName(QString::number(tmpl.id));
    setWindowTitle(FromCatalogText(tmpl.title));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    // Set after the controls are built, so their creation sends no events to the logic.
    mControls.SetLogic(&mLogic);
    // Keeps the result for Run and closes the dialog. While mEnding is set, accept and reject go
    // straight to QDialog, so closing does not ask the logic again.
    mControls.SetEndHandler([this](int result) {
        mResult = result;
        mEnding = true;
        done(result);
        mEnding = false;
    });
}

CTemplateDialog::~CTemplateDialog()
{
    // Detaches only this dialog's own view; a logic that has since been attached to another view
    // keeps it. The controls still exist at this point, as members are destroyed after the
    // destructor's body.
    if (mLogic.AttachedView() == &mControls)
        mLogic.AttachView(nullptr);
}

int CTemplateDialog::Run()
{
    // The view has to be attached before OnInitDialog, so that the logic already has it while it
    // fills the controls. If EndDialog is never called, mResult still holds kIdCancel.
    mLogic.AttachView(&mControls);
    mLogic.OnInitDialog(mControls);
    exec();
    mLogic.AttachView(nullptr);
    return mResult;
}

// Runs after OnInitDialog when Run opens the dialog. Qt may send further show events, for instance
// when a window is restored, and each one reaches OnShow.
void CTemplateDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    mLogic.OnShow(mControls);
}

// Outside EndDialog this closes nothing: the logic decides, and the dialog stays open until it
// calls EndDialog.
void CTemplateDialog::reject()
{
    if (mEnding) {
        QDialog::reject();
        return;
    }
    mLogic.OnCancel(mControls);
}

// The counterpart for OK, which lets the logic check the input and keep the dialog open.
void CTemplateDialog::accept()
{
    if (mEnding) {
        QDialog::accept();
        return;
    }
    mLogic.OnOk(mControls);
}

// Sets neither a logic nor an end handler; the owner supplies them through Controls(). Until a
// logic is set, user actions are dropped. The form is fixed at the template's size.
CTemplateForm::CTemplateForm(const DialogTemplate& tmpl, QWidget* parent, const CustomControlFactory& custom)
    : QWidget(parent), mControls(*this, tmpl, custom)
{
    setObjectName(QString::number(tmpl.id));
}

} // namespace kestrel
