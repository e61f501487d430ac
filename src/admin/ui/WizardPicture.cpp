// The calibration wizard's picture (see WizardPicture.h).
#include "admin/ui/WizardPicture.h"

#include "base/PictureIds.h"

#include <QPainter>

namespace kestrel {

CWizardPicture::CWizardPicture(QWidget* parent) : QWidget(parent)
{
    // Without the picture the frame stays empty; the wizard works the same.
    (void)mPicture.Load(kBmpWizard);
}

void CWizardPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect whole = rect();
    (void)mPicture.Draw(painter, &whole);
}

} // namespace kestrel
