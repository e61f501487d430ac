// The calibration wizard's picture (bitmap 208): drawn stretched to fill
// the frame it stands in, by whole pixels as the system's stretched blit
// does. The wizard's page controls lie on top of it.
#pragma once

#include "base/ui/VDib.h"

#include <QWidget>

namespace kestrel {

class CWizardPicture final : public QWidget
{
    Q_OBJECT
public:
    explicit CWizardPicture(QWidget* parent = nullptr);

    [[nodiscard]] const CVDib& Picture() const { return mPicture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CVDib mPicture;
};

} // namespace kestrel
