// The start-up progress window (template 179).
#include "frame/ui/ProgressWindow.h"

#include "base/ui/DialogUnits.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace kestrel {

namespace {
constexpr int kWidthDu = 170;
constexpr int kHeightDu = 48;
constexpr int kLineLimit = 255;
} // namespace

CProgressWindow::CProgressWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kDlgProgress));
    setWindowTitle(QStringLiteral("! Please Wait !"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(false);

    auto* fixed = new QLabel(QStringLiteral("Tq80 Viewer Initialization"), this);
    fixed->setAlignment(Qt::AlignCenter);
    PlaceDu(fixed, 7, 8, kWidthDu - 14, 10);

    mLine = new QLabel(this);
    mLine->setObjectName(QString::number(kIdProgressLine));
    // The label's text is its accessible name, so a screen reader reads each
    // progress line; the description only says what the line is.
    mLine->setAccessibleDescription(QStringLiteral("Progress"));
    mLine->setAlignment(Qt::AlignCenter);
    mLine->setTextFormat(Qt::PlainText);
    mLine->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PlaceDu(mLine, 7, 24, kWidthDu - 14, 14);

    setFixedSize(DialogUnitsToPixels(BaseUnitsOf(font()), kWidthDu, kHeightDu));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
}

void CProgressWindow::ShowLine(std::string_view text)
{
    mLine->setText(FromCatalogText(text).left(kLineLimit));
    if (!isVisible())
        show();
    repaint();
    // Start-up runs before the event loop: let the window system map and
    // paint the window now. User input waits until start-up has finished.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString CProgressWindow::Line() const
{
    return mLine->text();
}

} // namespace kestrel
