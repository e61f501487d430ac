// The error dialog (template 164): a fixed heading over the message, OK and Cancel.
#include "admin/ui/ErrorDialog.h"

#include "admin/ui/MessageDialog.h"
#include "base/ui/DialogUnits.h"

#include <QLabel>
#include <QPushButton>

namespace kestrel {

namespace {
constexpr int kWidthDu = 186;
constexpr int kHeightDu = 100;
} // namespace

// All child widgets get this dialog as parent, so Qt deletes them with it and no pointer here
// needs a delete.
CErrorDialog::CErrorDialog(std::string_view text, QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kDlgError));
    setWindowTitle(QStringLiteral("! Attention !"));
    // This replaces the whole flag set, so Qt::Dialog has to be named again. Unlike the message
    // dialog, this one does not ask to stay on top.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    // The spelling of the heading is the system's own.
    auto* heading = new QLabel(QStringLiteral("An Error Has Occured"), this);
    heading->setAlignment(Qt::AlignCenter);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    PlaceDu(heading, 7, 6, kWidthDu - 14, 10);

    // The text is cut before the label gets it: of 300 characters the first 255 are shown, and
    // Text() returns those 255.
    mText = new QLabel(FromCatalogText(text).left(kMessageTextLimit), this);
    mText->setObjectName(QString::number(kIdErrorText));
    mText->setAlignment(Qt::AlignCenter);
    mText->setWordWrap(true);
    mText->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Without this QLabel guesses the format, and a message containing tags could be rendered as
    // rich text.
    mText->setTextFormat(Qt::PlainText);
    PlaceDu(mText, 7, 19, kWidthDu - 14, 54);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::number(kIdOk));
    ok->setDefault(true);
    // The pair is centred on 93: OK covers 37 to 87 and Cancel 99 to 149.
    PlaceDu(ok, kWidthDu / 2 - 56, 79, 50, 14);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QString::number(kIdCancel));
    PlaceDu(cancel, kWidthDu / 2 + 6, 79, 50, 14);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    setFixedSize(DialogUnitsToPixels(BaseUnitsOf(font()), kWidthDu, kHeightDu));
}

QString CErrorDialog::Text() const
{
    return mText->text();
}

} // namespace kestrel
