// The main frame: fixed size, the 5 ms timer that drives the tick, title and status bar.
#include "frame/ui/MainFrame.h"

#include "base/CatalogEntries.h"
#include "app/ViewerApp.h"
#include "frame/ui/AboutDialog.h"
#include "views/ui/DialogUnits.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimerEvent>

namespace kestrel {

namespace {
// The frame's client area is painted with the window class's brush, colour
// value 10 (red 10, green 0, blue 0), wherever no view covers it.
const QColor kClassBackground(10, 0, 0);
} // namespace

CMainFrame::CMainFrame(CViewerApp& app, QWidget* parent) : QMainWindow(parent), mApp(app)
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(FromCatalogText(mApp.Text(kMiscTitle)));
    for (int i = 1; i < kPaneCount; ++i)
        mPaneLabels[static_cast<std::size_t>(i - 1)] = FromCatalogText(mApp.Text(kMiscPaneLabels.At(i - 1)));
    setWindowIcon(QIcon(QStringLiteral(":/kestrel/kestrel-viewer.png")));

    auto* client = new QWidget(this);
    client->setAutoFillBackground(true);
    QPalette palette = client->palette();
    palette.setColor(QPalette::Window, kClassBackground);
    client->setPalette(palette);
    setCentralWidget(client);

    BuildMenu();
    BuildStatusBar();

    // 318 x 240 dialog units in the dialog font, centred on the screen.
    setFixedSize(DialogUnitsToPixels(BaseUnitsOf(QApplication::font()), kFrameWidthDu, kFrameHeightDu));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

CMainFrame::~CMainFrame()
{
    if (mTimerId != 0)
        killTimer(mTimerId);
    mApp.Link().Pump().DisconnectServer();
}

void CMainFrame::BuildMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QString::number(kIdMainMenu));

    // The server list of the chooser goes above Exit.
    QMenu* printers = bar->addMenu(QStringLiteral("&Printers"));
    printers->setObjectName(QStringLiteral("PrintersMenu"));
    QAction* exit = printers->addAction(QStringLiteral("E&xit"));
    exit->setObjectName(QString::number(kIdAppExit));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("HelpMenu"));
    QAction* about = help->addAction(QStringLiteral("&About The Kestrel Viewer v1.0"));
    about->setObjectName(QString::number(kIdAppAbout));
    connect(about, &QAction::triggered, this, &CMainFrame::ShowAbout);
}

void CMainFrame::BuildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QString::number(kIdStatusBar));
    bar->setSizeGripEnabled(false);
    int left = 0;
    for (int i = 0; i < kPaneCount; ++i) {
        auto* pane = new QLabel(bar);
        pane->setObjectName(QString::number(kIdFirstPane + i));
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pane->setTextFormat(Qt::PlainText);
        pane->setFixedWidth(kPaneRightEdges[static_cast<std::size_t>(i)] - left);
        left = kPaneRightEdges[static_cast<std::size_t>(i)];
        bar->addWidget(pane);
        mPanes[static_cast<std::size_t>(i)] = pane;
    }
    // A description, not a name: the name of a label is its text, which is
    // what a screen reader has to read.
    mPanes[0]->setAccessibleDescription(QStringLiteral("Copier Status"));
    UpdatePanes();
}

bool CMainFrame::StartTimer()
{
    if (mTimerId == 0)
        mTimerId = startTimer(kTimerPeriodMs);
    return mTimerId != 0;
}

void CMainFrame::timerEvent(QTimerEvent* event)
{
    // The identifier is not looked at: any timer of the frame drives the tick.
    mApp.Tick();
    QMainWindow::timerEvent(event);
}

void CMainFrame::RunFrameStep()
{
    // The active page's own step comes with the main sheet; transfers are
    // polled on every frame step, in registry slot order.
    mApp.Link().PollTransfers();

    const QString title = FromCatalogText(mApp.FrameTitle());
    if (title != windowTitle())
        setWindowTitle(title);

    UpdatePanes();
}

void CMainFrame::UpdatePanes()
{
    // Pane 0 carries the copier status record's pause and state texts, panes
    // 1 to 4 its job storage and job figures behind their labels. That record
    // comes with the copier status page; until then the labels stand alone.
    SetPaneText(0, QString());
    for (int i = 1; i < kPaneCount; ++i)
        SetPaneText(i, mPaneLabels[static_cast<std::size_t>(i - 1)]);
}

void CMainFrame::SetPaneText(int pane, const QString& text)
{
    QLabel* label = mPanes[static_cast<std::size_t>(pane)];
    if (label->text() != text)
        label->setText(text);
}

QString CMainFrame::PaneText(int pane) const
{
    if (pane < 0 || pane >= kPaneCount)
        return {};
    return mPanes[static_cast<std::size_t>(pane)]->text();
}

void CMainFrame::ShowAbout()
{
    CAboutDialog dialog(this);
    dialog.exec();
}

} // namespace kestrel
