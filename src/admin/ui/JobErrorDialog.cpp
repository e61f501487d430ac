// The Job Error dialog (template 176): the six texts of a failed job beside their labels.
#include "admin/ui/JobErrorDialog.h"

#include "admin/ui/MessageDialog.h"
#include "base/ui/DialogUnits.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <string>

namespace kestrel {

namespace {

// Template 176, in dialog units.
constexpr int kWidthDu = 230;
constexpr int kHeightDu = 120;
// The distance from one row to the next; the fields are 12 high, so 2 units stay free between
// them.
constexpr int kRowDu = 14;

struct Row
{
    int id;
    const char* label;
    // A pointer to member lets the constant table name which text a row shows, while the
    // constructor supplies the object to read it from.
    const std::string JobErrorTexts::*text;
};

// The order of the rows on the dialog.
constexpr Row kRows[] = {
    {kIdJobErrorName, "Job Name:", &JobErrorTexts::name},
    {kIdJobErrorOwner, "Job Owner:", &JobErrorTexts::owner},
    {kIdJobErrorCreator, "Job Creator:", &JobErrorTexts::creator},
    {kIdJobErrorDate, "Job Date:", &JobErrorTexts::date},
    {kIdJobErrorTime, "Job Time:", &JobErrorTexts::time},
    {kIdJobErrorText, "Job Error:", &JobErrorTexts::error},
};

} // namespace

CJobErrorDialog::CJobErrorDialog(const JobErrorTexts& texts, QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kDlgJobError));
    setWindowTitle(QStringLiteral("Job Error"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    // The rows start at 7, 21, 35, 49, 63 and 77, and y leaves the loop at 91. OK then stands at
    // 95 and ends at 109, inside the height of 120; a seventh row would need a taller dialog.
    int y = 7;
    for (const Row& row : kRows) {
        auto* label = new QLabel(QString::fromLatin1(row.label), this);
        PlaceDu(label, 7, y + 2, 50, 10);
        auto* field = new QLineEdit(this);
        field->setObjectName(QString::number(row.id));
        field->setReadOnly(true);
        field->setMaxLength(kMessageTextLimit);
        field->setText(FromCatalogText(texts.*row.text).left(kMessageTextLimit));
        // Setting the text leaves the cursor at its end, so a long text would show its tail; this
        // brings the beginning into view.
        field->setCursorPosition(0);
        PlaceDu(field, 60, y, kWidthDu - 67, 12);
        // The label names the field for a screen reader.
        label->setBuddy(field);
        y += kRowDu;
    }

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::number(kIdOk));
    ok->setDefault(true);
    PlaceDu(ok, (kWidthDu - 50) / 2, y + 4, 50, 14);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(DialogUnitsToPixels(BaseUnitsOf(font()), kWidthDu, kHeightDu));
}

// Finds the field by the object name the constructor gave it. The search is for line edits only,
// so even the id of the OK button gives an empty text.
QString CJobErrorDialog::Field(int id) const
{
    const auto* field = findChild<QLineEdit*>(QString::number(id), Qt::FindDirectChildrenOnly);
    return field ? field->text() : QString();
}

} // namespace kestrel
