// The message dialog (template 168): one centred text and OK, above every other window.
#include "admin/ui/MessageDialog.h"

#include "base/ui/DialogUnits.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

namespace kestrel {

namespace {
// Template 168, in dialog units.
constexpr int kWidthDu = 186;
constexpr int kHeightDu = 92;
} // namespace

CMessageDialog::CMessageDialog(std::string_view text, QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kDlgMessage));
    setWindowTitle(QStringLiteral("! Attention !"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    mText = new QLabel(FromCatalogText(text).left(kMessageTextLimit), this);
    mText->setObjectName(QString::number(kIdMessageText));
    mText->setAlignment(Qt::AlignCenter);
    mText->setWordWrap(true);
    mText->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    mText->setTextFormat(Qt::PlainText);
    mText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    PlaceDu(mText, 7, 7, kWidthDu - 14, 54);

    mOk = new QPushButton(QStringLiteral("OK"), this);
    mOk->setObjectName(QString::number(kIdOk));
    mOk->setDefault(true);
    PlaceDu(mOk, (kWidthDu - 50) / 2, 68, 50, 14);
    connect(mOk, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(DialogUnitsToPixels(BaseUnitsOf(font()), kWidthDu, kHeightDu));
}

QString CMessageDialog::Text() const
{
    return mText->text();
}

void CMessageDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Top-most and on top of the top-most windows opened before it; neither
    // moved nor resized.
    raise();
    activateWindow();
}

} // namespace kestrel
