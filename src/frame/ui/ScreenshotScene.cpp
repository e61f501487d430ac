// The scene of the console's --screenshot picture (see ScreenshotScene.h).
#include "frame/ui/ScreenshotScene.h"

#include "base/DialogIds.h"
#include "frame/ui/MainFrame.h"
#include "views/ui/MainSheet.h"
#include "views/ui/VListCtrl.h"

#include <cstdio>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace kestrel {

namespace {

// A menu is pictured once it has painted; a sheet once its pages have had
// time to fill from the ticket it fetched.
constexpr int kMenuShowMs = 400;
constexpr int kSheetPollMs = 100;
constexpr int kSheetSettleMs = 1500;
// Counted in poll steps, not measured: AwaitSheet gives up after 100 waits of 100 ms.
constexpr int kSheetLimitMs = 10000;

// Turns an action's text into the title a user reads. Doubled ampersands are parked as \x01 so
// that removing the single ones cannot eat them: "&Cut && Paste" becomes "Cut & Paste".
QString WithoutMnemonic(QString text)
{
    // "&&" is a literal ampersand, a single "&" marks the mnemonic.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

// The top-level windows shown over the frame, dialogs below menus (a menu
// always stays on top), each group in the order it was opened.
QList<QWidget*> OpenWindows(const QWidget& frame)
{
    QList<QWidget*> dialogs;
    QList<QWidget*> menus;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == &frame || !w->isVisible())
            continue;
        if (qobject_cast<QMenu*>(w))
            menus.push_back(w);
        else if (qobject_cast<QDialog*>(w))
            dialogs.push_back(w);
    }
    return dialogs + menus;
}

} // namespace

QImage WithCaptionStrip(const QWidget& window, const QImage& body, int captionHeight)
{
    if (captionHeight <= 0)
        return body;
    // The strip adds to the height and covers nothing: a 400 x 300 body with a strip of 20 gives
    // 400 x 320, with the body drawn from y = 20.
    QImage out(body.width(), body.height() + captionHeight, QImage::Format_ARGB32);
    out.fill(window.palette().color(QPalette::Window));
    QPainter painter(&out);
    painter.fillRect(0, 0, body.width(), captionHeight, window.palette().color(QPalette::Highlight));
    painter.setPen(window.palette().color(QPalette::HighlightedText));
    painter.setFont(window.font());
    // The title keeps 6 pixels free on either side, hence the width less 12.
    painter.drawText(QRect(6, 0, body.width() - 12, captionHeight), Qt::AlignVCenter | Qt::AlignLeft,
                     window.windowTitle());
    painter.drawImage(0, captionHeight, body);
    return out;
}

CScreenshotScene::CScreenshotScene()
    : mPageOption(QStringLiteral("page"),
                  QStringLiteral("With --screenshot: show the main sheet's page <page> (status or jobs)."),
                  QStringLiteral("page")),
      mMenuOption(
          QStringLiteral("menu"),
          QStringLiteral("With --screenshot: open the menu bar's menu <title> (e.g. Administration)."),
          QStringLiteral("title")),
      mReprintOption(QStringLiteral("reprint"),
                     QStringLiteral("With --screenshot: select the job named <job> on the job list page and "
                                    "press Reprint Job; the picture shows the reprint sheet."),
                     QStringLiteral("job"))
{
}

void CScreenshotScene::AddOptions(QCommandLineParser& parser) const
{
    parser.addOption(mPageOption);
    parser.addOption(mMenuOption);
    parser.addOption(mReprintOption);
}

// Stores the choices for Stage. mPage stays unset without --page, so the frame keeps its current
// page; an empty mMenu or mReprintJob means that nothing of the kind was asked for.
bool CScreenshotScene::ReadOptions(const QCommandLineParser& parser, bool screenshot, QString& error)
{
    const bool any = parser.isSet(mPageOption) || parser.isSet(mMenuOption) || parser.isSet(mReprintOption);
    if (any && !screenshot) {
        error = QStringLiteral("--page, --menu and --reprint set up a picture: give --screenshot too");
        return false;
    }
    if (parser.isSet(mPageOption)) {
        // Compared in lower case, while the error below quotes the value as typed.
        const QString page = parser.value(mPageOption).toLower();
        if (page == QLatin1String("status")) {
            mPage = 0;
        } else if (page == QLatin1String("jobs")) {
            mPage = 1;
        } else {
            error = QStringLiteral("--page takes status or jobs, not %1").arg(parser.value(mPageOption));
            return false;
        }
    }
    mMenu = parser.value(mMenuOption);
    mReprintJob = parser.value(mReprintOption);
    // Stage returns after opening the menu, so a reprint asked for along with it would be dropped
    // without a word.
    if (!mMenu.isEmpty() && !mReprintJob.isEmpty()) {
        error = QStringLiteral("--menu and --reprint cannot be pictured together");
        return false;
    }
    return true;
}

// Runs done from a timer on every path, so not before Stage has returned. The timers have the
// frame as context and do not fire once it is gone; the scene itself is captured by pointer and
// must live until done has run.
void CScreenshotScene::Stage(CMainFrame& frame, std::function<void(bool)> done)
{
    // The reprint starts on the job list page, whatever --page says.
    if (!mReprintJob.isEmpty())
        mPage = 1;
    // Tests whether a page was chosen, not its number, so the status page, 0, is switched to as
    // well.
    if (mPage)
        frame.SetActiveSheetPage(*mPage);
    if (!mMenu.isEmpty()) {
        OpenMenu(frame);
        QTimer::singleShot(kMenuShowMs, &frame, [done] { done(true); });
        return;
    }
    if (!mReprintJob.isEmpty()) {
        // The page switch lays the list out first.
        QTimer::singleShot(0, &frame, [this, &frame, done] {
            if (!PressReprint(frame)) {
                done(false);
                return;
            }
            AwaitSheet(frame, 0, done);
        });
        return;
    }
    QTimer::singleShot(0, &frame, [done] { done(true); });
}

void CScreenshotScene::OpenMenu(CMainFrame& frame)
{
    QMenuBar* bar = frame.menuBar();
    for (QAction* action : bar->actions()) {
        // Entries without a drop-down are passed over; "&Administration" matches "administration".
        if (action->menu() && WithoutMnemonic(action->text()).compare(mMenu, Qt::CaseInsensitive) == 0) {
            // As a click on the title does: the title is highlighted and the
            // menu drops down below it.
            bar->setActiveAction(action);
            return;
        }
    }
    std::fprintf(stderr, "kestrel-viewer: the menu bar has no menu \"%s\"\n", qPrintable(mMenu));
}

// Finds the job's row, clicks it and queues a click on the button. True means only that the click
// is queued; whether a sheet opens is for AwaitSheet to find out.
bool CScreenshotScene::PressReprint(CMainFrame& frame)
{
    CMyPropertySheet* sheet = frame.View() ? frame.View()->Sheet() : nullptr;
    if (!sheet)
        return false;
    CVListCtrl& list = sheet->JobListPage().JobList();
    const QAbstractItemModel* model = list.model();
    int row = -1;
    // The break leaves only the column loop; the row < 0 test ends the outer one, so the first row
    // with a cell equal to the name wins, whichever column holds it.
    for (int r = 0; r < model->rowCount() && row < 0; ++r) {
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->index(r, c).data(Qt::DisplayRole).toString() == mReprintJob) {
                row = r;
                break;
            }
        }
    }
    if (row < 0) {
        std::fprintf(stderr, "kestrel-viewer: the job list shows no job \"%s\"\n", qPrintable(mReprintJob));
        return false;
    }
    // A click on the row, as the mouse gives it.
    const QRect cell = list.visualRect(model->index(row, 0));
    // visualRect gives viewport coordinates, so the events below go to the viewport and not to the
    // list itself.
    const QPointF at = cell.center();
    const QPointF global = list.viewport()->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The buttons argument is the state after the event: the left button is already up, so it is
    // NoButton here.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &press);
    QCoreApplication::sendEvent(list.viewport(), &release);

    // Looked up only after the click: sendEvent returns once the event is handled, so the enabled
    // state read below already reflects what the selection did. The button's object name is its
    // control number in decimal.
    auto* button = sheet->JobListPage().findChild<QAbstractButton*>(QString::number(kIdJobReprint));
    if (!button || !button->isEnabled()) {
        std::fprintf(stderr, "kestrel-viewer: Reprint Job cannot be pressed for \"%s\"\n",
                     qPrintable(mReprintJob));
        return false;
    }
    // Later, so that the sheet's modal run does not start inside this step.
    QTimer::singleShot(0, button, &QAbstractButton::click);
    return true;
}

// Looks for a visible modal window other than the frame, and re-arms itself until one shows or the
// limit is reached. This works while the sheet is in its modal run, because that run's own event
// loop fires the timers too.
void CScreenshotScene::AwaitSheet(CMainFrame& frame, int waitedMs, std::function<void(bool)> done)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != &frame && modal->isVisible()) {
        QTimer::singleShot(kSheetSettleMs, &frame, [done] { done(true); });
        return;
    }
    if (waitedMs >= kSheetLimitMs) {
        std::fprintf(stderr, "kestrel-viewer: no reprint sheet opened for \"%s\"\n", qPrintable(mReprintJob));
        done(false);
        return;
    }
    QTimer::singleShot(kSheetPollMs, &frame,
                       [this, &frame, waitedMs, done] { AwaitSheet(frame, waitedMs + kSheetPollMs, done); });
}

// Places every window in the coordinates of framePicture, whose top left corner lies strip pixels
// above the frame's client area. With the frame at (100, 100) and a strip of 20, the origin is
// (100, 80): a dialog at (300, 200) lands at (200, 120), and its caption moves the picture up to
// (200, 100).
QImage CScreenshotScene::Compose(const QImage& framePicture, const CMainFrame& frame) const
{
    const QList<QWidget*> windows = OpenWindows(frame);
    if (windows.isEmpty())
        return framePicture;
    // The frame's client area starts below the strip main drew above it.
    const int strip = framePicture.height() - frame.height();
    const QPoint origin = frame.geometry().topLeft() - QPoint(0, strip);
    QRect canvas(QPoint(0, 0), framePicture.size());
    QList<QPair<QPoint, QImage>> pictures;
    for (QWidget* w : windows) {
        QPoint at = w->geometry().topLeft() - origin;
        QImage picture = w->grab().toImage();
        // A dialog gets the caption a window manager would draw, as the frame did.
        if (qobject_cast<QDialog*>(w)) {
            picture = WithCaptionStrip(*w, picture, strip);
            at.ry() -= strip;
        }
        // A window may reach past the frame on any side, so the canvas grows to hold it and its
        // top left corner may turn negative.
        canvas = canvas.united(QRect(at, picture.size()));
        pictures.push_back({at, std::move(picture)});
    }
    QImage out(canvas.size(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    // Moves everything so that the canvas starts at (0, 0): with a menu at x = -30 the canvas
    // starts at -30, and the frame's picture is drawn at x = 30.
    const QPoint shift = -canvas.topLeft();
    painter.drawImage(shift, framePicture);
    // Painted in list order, so menus, which come last, cover the dialogs.
    for (const auto& [at, picture] : pictures)
        painter.drawImage(at + shift, picture);
    return out;
}

void CScreenshotScene::TearDown()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible())
            menu->hide();
    }
    // The modal sheet ends as if cancelled; its run returns to the console.
    while (QWidget* modal = QApplication::activeModalWidget()) {
        // A modal window that is no visible dialog cannot be ended by reject; without this break
        // the loop would find the same window for ever.
        auto* dialog = qobject_cast<QDialog*>(modal);
        if (!dialog || !dialog->isVisible())
            break;
        // Hides the dialog, so the next pass finds the modal window beneath it, if there is one. A
        // dialog run by exec returns to its caller only after control is back in its event loop.
        dialog->reject();
    }
}

} // namespace kestrel
