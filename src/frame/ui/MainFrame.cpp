// The main frame: fixed size, menus, status bar, the server list, the tick timer.
#include "frame/ui/MainFrame.h"

#include "base/CatalogEntries.h"
#include "base/ui/DialogUnits.h"
#include "frame/AdminCommands.h"
#include "frame/FrameHost.h"
#include "frame/ServerChooser.h"
#include "frame/ui/AboutDialog.h"
#include "views/JobListPage.h"
#include "views/SheetPage.h"
#include "views/StatusPage.h"
#include "views/ui/MainSheet.h"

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

// Builds the fixed-size main window and carries state and commands between its widgets and the
// application object. The constructor makes the menus and the status bar first, then the view,
// whose sheet decides the size of the frame. CTickTimer passes each timer event on as a tick,
// while the setters for title, pane and page act only on a changed value. Administration actions
// are collected in mAdminActions as they are built, and that list is used to refresh them from
// core. Start may be called again: a timer that is already running is kept, and an id of 0 means
// there is none.
bool CTickTimer::Start()
{
    if (mId == 0)
        mId = startTimer(kTimerPeriodMs, Qt::PreciseTimer);
    return mId != 0;
}

// Qt calls this from whichever event loop is running, including that of a modal dialog, so a tick
// can arrive while a menu command is still waiting in its dialog.
void CTickTimer::timerEvent(QTimerEvent* /*event*/)
{
    // The identifier is not looked at: any timer drives the tick.
    mApp.Tick();
}

// app is kept by reference and used up to the destructor, so it must outlive the frame.
CMainFrame::CMainFrame(IFrameHost& app, QWidget* parent) : QMainWindow(parent), mApp(app), mTimer(app)
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(FromCatalogText(mApp.Text(kMiscTitle)));
    QIcon icon;
    // Several sizes let Qt pick a fitting picture for each place instead of scaling one; size 16
    // loads "icon-16.png".
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/kestrel/pictures/icon-%1.png").arg(size), QSize(size, size));
    setWindowIcon(icon);

    // Both bars have to be filled before the frame is sized, because their size hints go into the
    // needed height below.
    BuildMenu();
    BuildStatusBar();

    // First 318 x 240 dialog units, centred on the screen; then fitted to the
    // sheet: its size plus 15 by 75 pixels.
    QSize size = DialogUnitsToPixels(BaseUnitsOf(QApplication::font()), kFrameWidthDu, kFrameHeightDu);
    // The class brush shows wherever the view does not cover the client area.
    auto* client = new QWidget(this);
    // A plain child widget does not paint its palette's window colour unless this is set.
    client->setAutoFillBackground(true);
    QPalette brush = client->palette();
    brush.setColor(QPalette::Window, kClassBackground);
    client->setPalette(brush);
    mView = new COvView([this](int index) -> ISheetPage& { return mApp.Page(index); }, client);
    // The view and the sheet have the desktop's own window colour again.
    QPalette own = mView->palette();
    // A child takes over its parent's palette colours, so without this the view would be painted
    // in the client's class colour.
    own.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    mView->setPalette(own);
    mView->setAutoFillBackground(true);
    // The view already has its final size here; the client area is made exactly as large.
    client->setFixedSize(mView->size());
    mSheet = mView->Sheet();
    setCentralWidget(client);
    // A sheet of 600 x 400 pixels gives a frame of 615 x 475.
    size = mView->Sheet()->size() + QSize(kFrameExtraWidth, kFrameExtraHeight);
    // With large fonts the extra 75 pixels may not hold both bars. If the view is 420 high and the
    // bars need 30 and 40, the needed 490 replaces a height of 475.
    const int needed = mView->height() + menuBar()->sizeHint().height() + statusBar()->sizeHint().height();
    if (size.height() < needed)
        size.setHeight(needed);
    setFixedSize(size);
    // Without a primary screen the position is left to the window system.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // On a free area of 1920 x 1080 at the origin the centre is (959, 539), so a frame of 616
        // x 476 goes to (651, 301).
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

CMainFrame::~CMainFrame()
{
    // This body runs before the members and child widgets are destroyed, so the sheet and the
    // panes still exist during the call.
    mApp.DisconnectServer();
}

void CMainFrame::BuildMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QString::number(kIdMainMenu));

    // The server list of the chooser goes above Exit, the first time the
    // popup opens.
    mPrinters = bar->addMenu(QStringLiteral("&Printers"));
    mPrinters->setObjectName(QStringLiteral("PrintersMenu"));
    mPrinters->setStatusTip(QStringLiteral("Browse for printers on the network..."));
    // Exit has to be the first item when the menu is built: BuildServerList takes that as the sign
    // that no servers have been added yet.
    mExit = mPrinters->addAction(QStringLiteral("E&xit"));
    mExit->setObjectName(QString::number(kIdAppExit));
    mExit->setStatusTip(QStringLiteral("Quit the application"));
    connect(mExit, &QAction::triggered, this, &QWidget::close);
    // The signal comes before the popup is shown, so servers added by it appear in that same
    // opening.
    connect(mPrinters, &QMenu::aboutToShow, this, &CMainFrame::BuildServerList);

    mAdministration = bar->addMenu(QStringLiteral("&Administration"));
    mAdministration->setObjectName(QStringLiteral("AdministrationMenu"));
    BuildAdministrationMenu();

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("HelpMenu"));
    QAction* about = help->addAction(QStringLiteral("&About The Kestrel Viewer v1.0"));
    about->setObjectName(QString::number(kIdAppAbout));
    about->setStatusTip(QStringLiteral("Display program information, version number and copyright"));
    connect(about, &QAction::triggered, this, &CMainFrame::ShowAbout);
}

QAction* CMainFrame::AddAdministrationCommand(QMenu* menu, int id, const QString& text)
{
    // The parent deletes the action: the menu when there is one, otherwise the frame.
    auto* action = new QAction(text, menu ? static_cast<QObject*>(menu) : this);
    action->setObjectName(QString::number(id));
    const std::string_view prompt = AdminCommandPrompt(id);
    if (!prompt.empty())
        action->setStatusTip(FromCatalogText(prompt));
    // The check mark is set later by UpdateAdministrationMenu, which looks at whether an action is
    // checkable and not at its id.
    if (id == kIdCmdBeepOnError)
        action->setCheckable(true);
    if (menu)
        menu->addAction(action);
    connect(action, &QAction::triggered, this, [this, id] {
        mApp.AdminCommands().Run(id);
        // The command may have changed what is allowed. Qt also flips a checkable action by itself
        // on a click, and this sets the mark back to what core says.
        UpdateAdministrationMenu();
    });
    // An action missing from this list would never have its enabling refreshed.
    mAdminActions.emplace_back(id, action);
    return action;
}

void CMainFrame::BuildAdministrationMenu()
{
    QMenu* admin = mAdministration;
    AddAdministrationCommand(admin, kIdCmdLogOn, QStringLiteral("&Log on..."));
    admin->addSeparator();
    AddAdministrationCommand(admin, kIdCmdLogOff, QStringLiteral("Log &off"));
    admin->addSeparator();

    QMenu* configure = admin->addMenu(QStringLiteral("&Configure"));
    configure->setObjectName(QStringLiteral("ConfigureMenu"));
    AddAdministrationCommand(configure, kIdCmdPasswords, QStringLiteral("&Passwords..."));
    AddAdministrationCommand(configure, kIdCmdUserRights, QStringLiteral("&User Rights..."));
    AddAdministrationCommand(configure, kIdCmdTimeDate, QStringLiteral("&Time and Date..."));
    AddAdministrationCommand(configure, kIdCmdAccountingSetup, QStringLiteral("&Accounting..."));
    AddAdministrationCommand(configure, kIdCmdBeepOnError, QStringLiteral("&Beep on Error"));

    QMenu* tintwise = admin->addMenu(QStringLiteral("Ti&ntwise"));
    tintwise->setObjectName(QStringLiteral("TintwiseMenu"));
    AddAdministrationCommand(tintwise, kIdCmdPrinterTarget, QStringLiteral("Print &Printer Target..."));
    AddAdministrationCommand(tintwise, kIdCmdCalibratePrinter, QStringLiteral("&Calibrate Printer..."));
    tintwise->addSeparator();
    AddAdministrationCommand(tintwise, kIdCmdScannerTarget, QStringLiteral("Print &Scanner Target..."));
    AddAdministrationCommand(tintwise, kIdCmdCalibrateScanner, QStringLiteral("Ca&librate Scanner..."));

    QMenu* print = admin->addMenu(QStringLiteral("P&rint"));
    print->setObjectName(QStringLiteral("PrintMenu"));
    AddAdministrationCommand(print, kIdCmdTestPage, QStringLiteral("&Test Page"));
    AddAdministrationCommand(print, kIdCmdDiagnostics, QStringLiteral("D&iagnostics"));
    AddAdministrationCommand(print, kIdCmdPrintAccounting, QStringLiteral("&Accounting"));
    AddAdministrationCommand(print, kIdCmdFiles, QStringLiteral("&Files..."));

    QMenu* remove = admin->addMenu(QStringLiteral("&Delete"));
    remove->setObjectName(QStringLiteral("DeleteMenu"));
    AddAdministrationCommand(remove, kIdCmdDeleteJobs, QStringLiteral("&Jobs and Forms"));
    AddAdministrationCommand(remove, kIdCmdDeleteLogs, QStringLiteral("&Accounting and Errors"));
    // Deleting the fonts has a command and a prompt but no menu item.
    AddAdministrationCommand(nullptr, kIdCmdDeleteFonts, QString());

    QMenu* save = admin->addMenu(QStringLiteral("&Save"));
    save->setObjectName(QStringLiteral("SaveMenu"));
    AddAdministrationCommand(save, kIdCmdSaveAccounting, QStringLiteral("&Accounting..."));
    AddAdministrationCommand(save, kIdCmdSaveErrors, QStringLiteral("&Errors..."));

    // Submenus are connected too, so each shows the state at the moment it opens and not that of
    // when its parent menu opened.
    for (QMenu* popup : {admin, configure, tintwise, print, remove, save})
        connect(popup, &QMenu::aboutToShow, this, &CMainFrame::UpdateAdministrationMenu);
}

void CMainFrame::UpdateAdministrationMenu()
{
    const CAdminCommands& commands = mApp.AdminCommands();
    for (const auto& [id, action] : mAdminActions) {
        // This also covers the delete-fonts action, which is in no menu.
        action->setEnabled(commands.IsEnabled(id));
        // setChecked sends toggled but not triggered, so refreshing the mark does not run the
        // command again.
        if (action->isCheckable())
            action->setChecked(commands.IsChecked(id));
    }
}

void CMainFrame::BuildServerList()
{
    // Only while Exit is still the popup's first item: once per program run.
    if (mPrinters->actions().isEmpty() || mPrinters->actions().front() != mExit)
        return;
    const auto& entries = mApp.Chooser().BuildServerList(mApp.PrinterDriverName());
    // Nothing has been inserted in this case, so Exit is still first and the next opening asks the
    // chooser again.
    if (entries.empty())
        return;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto* action = new QAction(FromCatalogText(entries[i].name), mPrinters);
        // The first server gets kIdFirstServer, the next one that plus 1, and so on.
        action->setObjectName(QString::number(kIdFirstServer + static_cast<int>(i)));
        // Menu texts would take "&" as a mnemonic marker: show it as it is.
        action->setText(action->text().replace(QLatin1Char('&'), QStringLiteral("&&")));
        // The action remembers only its position, so the chooser's list must keep its order for as
        // long as these items exist.
        connect(action, &QAction::triggered, this, [this, i] { mApp.Chooser().ChooseServer(i); });
        // Inserting before Exit keeps the chooser's order: A, then B, then Exit. The first
        // insertion also ends any later rebuilding.
        mPrinters->insertAction(mExit, action);
    }
    mPrinters->insertSeparator(mExit);
}

void CMainFrame::BuildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QString::number(kIdStatusBar));
    // The frame has a fixed size, so a grip would have nothing to do.
    bar->setSizeGripEnabled(false);
    for (int i = 0; i < kPaneCount; ++i) {
        auto* pane = new QLabel(bar);
        pane->setObjectName(QString::number(kIdFirstPane + i));
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pane->setTextFormat(Qt::PlainText);
        // Fixed widths, 580 pixels in all, keep the panes in place when their texts change.
        pane->setFixedWidth(kPaneWidths[static_cast<std::size_t>(i)]);
        // Not permanent: a menu prompt takes the bar's place while it shows.
        bar->addWidget(pane);
        mPanes[static_cast<std::size_t>(i)] = pane;
    }
    // A description, not a name: the name of a label is its text, which is
    // what a screen reader has to read.
    mPanes[0]->setAccessibleDescription(QStringLiteral("Copier Status"));
}

bool CMainFrame::StartTimer()
{
    return mTimer.Start();
}

std::optional<int> CMainFrame::ActiveSheetPage() const
{
    // The sheet is set late in the constructor; a call before that gets no page.
    if (!mSheet)
        return std::nullopt;
    return mSheet->ActiveIndex();
}

void CMainFrame::SetActiveSheetPage(int index)
{
    // Asking for the page that is already active does nothing.
    if (mSheet && mSheet->ActiveIndex() != index)
        mSheet->SetActivePage(index);
}

void CMainFrame::SetTitle(std::string_view title)
{
    const QString text = FromCatalogText(title);
    // Dropping an unchanged title spares the window system an update when core sets it repeatedly.
    if (text != windowTitle())
        setWindowTitle(text);
}

void CMainFrame::SetPaneText(int pane, std::string_view text)
{
    // Valid panes are 0 to 4; any other number is ignored.
    if (pane < 0 || pane >= kPaneCount)
        return;
    QLabel* label = mPanes[static_cast<std::size_t>(pane)];
    const QString t = FromCatalogText(text);
    // An unchanged text is not set again, which avoids needless repainting.
    if (label->text() != t)
        label->setText(t);
}

QString CMainFrame::PaneText(int pane) const
{
    // A wrong pane number reads the same as an empty pane.
    if (pane < 0 || pane >= kPaneCount)
        return {};
    return mPanes[static_cast<std::size_t>(pane)]->text();
}

void CMainFrame::ShowAbout()
{
    // The frame as parent keeps the dialog above it; exec returns when the dialog is closed, and
    // the dialog then goes with this scope.
    CAboutDialog dialog(this);
    dialog.exec();
}

} // namespace kestrel
