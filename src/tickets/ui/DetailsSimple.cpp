// The "Simple" page (see DetailsSimple.h).
#include "tickets/ui/DetailsSimple.h"

#include "base/DialogIds.h"
#include "base/ui/DialogUnits.h"
#include "tickets/DetailsSheetLogic.h"
#include "tickets/PropListItem.h"
#include "tickets/ui/DetailsLineList.h"
#include "tickets/ui/PropCombo.h"
#include "tickets/ui/PropEdit.h"
#include "tickets/ui/TicketTemplates.h"

#include <QLabel>

namespace kestrel {

namespace {

// Rebuilds a page of job lines and item editors each time it is shown, and takes it down when it
// is left. Activation removes old editors, refills the line list and then stacks one label and
// editor per simple item below a template control that marks the first place. Leaving stores each
// editor into its item before removing it. mLabels and mEditors are filled together and share
// their indexes.
QWidget* MakeLineList(const ControlSpec& spec, QWidget* parent)
{
    if (spec.id != kIdDetailsLineList)
        return nullptr;
    return new CDetailsLineList(parent);
}

} // namespace

CDetailsSimple::CDetailsSimple(CDetailsSheetLogic& logic, QWidget* parent)
    : CTemplateForm(TicketTemplate(kIdDetailsSimpleDialog), parent, MakeLineList), mLogic(logic)
{
    mLines = Controls().ControlAs<CDetailsLineList>(kIdDetailsLineList);
}

void CDetailsSimple::OnSetActive()
{
    // Comes first so that a second activation without a leave between does not double the editors.
    // With no lines the page then stays without editors and keeps its old rows.
    RemoveEditors();
    const std::vector<DetailsLine> lines = mLogic.Lines();
    if (lines.empty())
        return;
    mLines->setUpdatesEnabled(false);
    mLines->clear();
    for (const DetailsLine& line : lines)
        mLines->AddLine(line);
    mLines->setUpdatesEnabled(true);
    mLines->update();
    PlaceEditors();
}

void CDetailsSimple::PlaceEditors()
{
    QWidget* first = Controls().Control(kIdSimpleEditorPlace);
    if (!first || mLogic.Options().Items().empty())
        return;
    QRect r = first->geometry();
    for (CPropListItem* item : mLogic.Options().SimpleItems()) {
        const int w = r.width();
        auto* label = new QLabel(FromCatalogText(item->Name()), this);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // With r at left 10, top 20, 200 wide and 14 high, the label spans x 10 to 102 and the
        // editor x 110 to 209 from y 18. The next row starts at y 38.
        label->setGeometry(QRect(QPoint(r.left(), r.top()), QPoint(r.left() + w / 2 - 8, r.bottom())));
        label->show();
        mLabels.push_back(label);

        // The editor's place: the right half, 2 pixels higher.
        QRect place(QPoint(r.left() + w / 2, r.top()), r.bottomRight());
        place.translate(0, -2);
        QWidget* editor = nullptr;
        // Choices are tested first; the number types share the combo class, which turns itself
        // into an edit field for them.
        if (item->IsChoice()) {
            editor = new CPropCombo(*item, this);
        } else if (item->Type() == 'f' || item->Type() == 'i') {
            editor = new CPropCombo(*item, this);
            place.setHeight(place.height() - 2);
        } else if (item->IsText()) {
            editor = new CPropEdit(*item, false, this);
            place.setHeight(place.height() - 4);
        }
        if (editor) {
            editor->setGeometry(place);
            editor->setAccessibleName(label->text());
            label->setBuddy(editor);
            editor->show();
        }
        // A null is stored too, which keeps the indexes in step with mLabels; the item still takes
        // up a row.
        mEditors.push_back(editor);
        r.translate(0, r.height() + 4);
    }
}

void CDetailsSimple::OnKillActive()
{
    // Must run before RemoveEditors, which empties the list. A refused value does not keep the
    // page open: the result is dropped and the editor goes anyway. Null entries fail both casts
    // and are skipped.
    for (QWidget* editor : mEditors) {
        if (auto* combo = qobject_cast<CPropCombo*>(editor))
            (void)combo->Store();
        else if (auto* edit = qobject_cast<CPropEdit*>(editor))
            (void)edit->Store();
    }
    RemoveEditors();
}

void CDetailsSimple::RemoveEditors()
{
    // Later, not now: the page may be left from inside one of their own
    // key or mouse handlers (Enter in an editor presses OK).
    for (QLabel* label : mLabels) {
        // Hidden at once, because deletion waits for the event loop and new editors may be placed
        // on the same spot before then.
        label->hide();
        label->deleteLater();
    }
    for (QWidget* editor : mEditors) {
        if (editor) {
            editor->hide();
            editor->deleteLater();
        }
    }
    mLabels.clear();
    mEditors.clear();
}

} // namespace kestrel
