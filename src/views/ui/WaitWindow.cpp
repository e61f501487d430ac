// The modeless "! Please Wait !" window (templates 162 and 163).
#include "views/ui/WaitWindow.h"

#include "base/ui/DialogUnits.h"

#include <QLabel>
#include <QPushButton>

namespace kestrel {

namespace {
// Shows a small modeless window of fixed size with a wait text and a Cancel button. The
// constructor picks the text by template id, places the controls in dialog units and shows the
// window itself, so the owner makes no show call. Cancel leads to reject, which only hides the
// window; the object lives on until its owner or parent deletes it.
constexpr int kWidthDu = 170;
constexpr int kHeightDu = 58;
} // namespace

CWaitWindow::CWaitWindow(QWidget* parent, int templateId)
    : QDialog(parent), mTemplate(templateId == kDlgWaitSend ? kDlgWaitSend : kDlgWaitRetrieve)
{
    setObjectName(QString::number(mTemplate));
    setWindowTitle(QStringLiteral("! Please Wait !"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(false);

    mText = new QLabel(mTemplate == kDlgWaitSend
                           ? QStringLiteral("Please wait while the data is being sent!")
                           : QStringLiteral("Please wait while the data is being retrieved!"),
                       this);
    mText->setAlignment(Qt::AlignCenter);
    mText->setWordWrap(true);
    PlaceDu(mText, 7, 8, kWidthDu - 14, 20);

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QString::number(kIdWaitCancel));
    cancel->setDefault(true);
    // Centres the button: (170 - 50) / 2 puts it at x = 60.
    PlaceDu(cancel, (kWidthDu - 50) / 2, 36, 50, 14);
    connect(cancel, &QPushButton::clicked, this, &CWaitWindow::reject);

    setFixedSize(DialogUnitsToPixels(BaseUnitsOf(font()), kWidthDu, kHeightDu));
    show();
}

QString CWaitWindow::Text() const
{
    return mText->text();
}

// QDialog::reject is not called, so the finished and rejected signals are not sent.
void CWaitWindow::reject()
{
    hide();
}

} // namespace kestrel
