// kestrel-viewer: wires the settings store, the application object and the
// Qt shell together and runs the console.
//
//   kestrel-viewer [--screenshot FILE [--page status|jobs] [--menu TITLE] [--reprint JOB]]
//
// --screenshot runs the console for about 1.5 seconds after start-up (with
// a remembered server: until 4.5 seconds after it answers), saves a picture
// of the main window as PNG to FILE and ends (status 0). When start-up
// fails the message it showed is saved instead and the status is 1.
// --page, --menu and --reprint set the picture up first (ScreenshotScene.h);
// the status is 3 when that could not be done.
#include "frame/ui/DialogPrompts.h"
#include "admin/ui/ErrorDialog.h"
#include "admin/ui/JobErrorDialog.h"
#include "admin/ui/MessageDialog.h"
#include "app/ViewerApp.h"
#include "base/Clock.h"
#include "base/Prompts.h"
#include "frame/ui/DialogRunner.h"
#include "frame/ui/MainFrame.h"
#include "frame/ui/QtAlert.h"
#include "frame/ui/QtShell.h"
#include "frame/ui/ScreenshotScene.h"
#include "platform/CupsPrinterList.h"
#include "platform/CupsRawSpooler.h"
#include "platform/LocalePatterns.h"
#include "platform/PrinterList.h"
#include "platform/SaveFile.h"
#include "platform/Settings.h"
#include "platform/StoreSettings.h"

#include <cstdio>
#include <optional>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QImage>
#include <QLocale>
#include <QTimer>

namespace {

using namespace kestrel;

constexpr int kScreenshotDelayMs = 1500;
// Once the server answers, the picture waits for two more status refreshes
// (one every two seconds), so the status page shows the jobs of the job
// list that the first reply brought.
constexpr int kScreenshotSettleMs = 4500;
constexpr int kScreenshotMessageMs = 300;
// In screenshot mode the picture is taken once the console shows the server
// it connected to (or after this long).
constexpr int kScreenshotLimitMs = 15000;

// The window's picture with a caption strip above it that carries the
// window title, one line of the window's font high.
QImage WithCaption(QWidget& window)
{
    return WithCaptionStrip(window, window.grab().toImage(), QFontMetrics(window.font()).height() + 8);
}

// In screenshot mode nothing may wait for a user: each message is shown for
// a moment, pictured and closed; the questions, wait windows and cursor are
// UnattendedPrompts'.
class ScreenshotPrompts final : public UnattendedPrompts
{
public:
    void ShowMessage(std::string_view text) override
    {
        CMessageDialog dialog(text);
        Picture(dialog);
    }
    int ShowError(std::string_view text) override
    {
        CErrorDialog dialog(text);
        Picture(dialog);
        return kAnswerCancel;
    }
    void ShowJobError(const JobErrorTexts& texts) override
    {
        CJobErrorDialog dialog(texts);
        Picture(dialog);
    }

    // The last message or error dialog shown, as it looked.
    [[nodiscard]] const QImage& LastPicture() const { return mLast; }

private:
    void Picture(QDialog& dialog)
    {
        dialog.setModal(false);
        dialog.show();
        QElapsedTimer shown;
        shown.start();
        while (shown.elapsed() < kScreenshotMessageMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        mLast = dialog.grab().toImage();
        dialog.close();
    }

    QImage mLast;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kestrel-viewer"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTREL_VERSION));
    QCoreApplication::setOrganizationName(QStringLiteral("Quillon"));
    QGuiApplication::setDesktopFileName(QStringLiteral("kestrel-viewer"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Kestrel Viewer v1.0, the console of the Tq80 colour print server"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption screenshotOption(
        QStringLiteral("screenshot"),
        QStringLiteral("Run briefly, save the main window as PNG to <file>, and end."),
        QStringLiteral("file"));
    parser.addOption(screenshotOption);
    // What the picture shows: a page, an open menu, the reprint sheet.
    CScreenshotScene scene;
    scene.AddOptions(parser);
    parser.process(qapp);
    const bool screenshot = parser.isSet(screenshotOption);
    const QString screenshotFile = parser.value(screenshotOption);
    if (QString error; !scene.ReadOptions(parser, screenshot, error)) {
        std::fprintf(stderr, "kestrel-viewer: %s\n", qPrintable(error));
        return 2;
    }

    SystemClock clock;
    CSettingsStore store;
    CStoreSettings settings(store);
    CPrinterList printers(store);
    CSaveFile files;
    // Downloads go to the scheduler's queues only: a printer machine.ini
    // lists has no queue to take a raw job.
    CCupsPrinterList spoolPrinters;
    CCupsRawSpooler spooler;
    CQtDialogRunner runner;
    CDialogPrompts dialogPrompts(runner);
    ScreenshotPrompts screenshotPrompts;
    Prompts& prompts = screenshot ? static_cast<Prompts&>(screenshotPrompts) : dialogPrompts;

    CQtShell shell;
    CQtAlert alert;
    CViewerApp app(clock, AppPorts{settings, shell, prompts, printers, runner,
                                   ReadLocalePatterns(QLocale::system()), &alert, &files, &spooler,
                                   &spoolPrinters});
    if (!app.OsVersionKnown()) {
        std::fprintf(stderr, "kestrel-viewer: the operating system version cannot be read\n");
        return 1;
    }
    shell.Attach(app);

    if (!app.StartUp()) {
        if (screenshot && !screenshotPrompts.LastPicture().isNull())
            screenshotPrompts.LastPicture().save(screenshotFile, "PNG");
        shell.DestroyFrame();
        app.ShutDown();
        return 1;
    }
    dialogPrompts.SetParent(shell.Frame());
    runner.SetParent(shell.Frame());

    // Without the timer the console advances once for each burst of events:
    // the tick runs whenever the event loop is about to wait.
    if (app.TimerFailed()) {
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &qapp,
                         [&app] { app.Idle(0); });
    }

    int screenshotStatus = 0;
    if (screenshot) {
        // The picture waits until the console shows its server answering
        // (when one was remembered), so the demo's picture is the real thing.
        auto* poll = new QTimer(&qapp);
        QElapsedTimer running;
        running.start();
        const bool expectServer = !store.ProfileText("LastChosenOV", "name").empty();
        QObject::connect(poll, &QTimer::timeout, &qapp, [&, poll, running, expectServer] {
            const bool ready = !expectServer || app.ServerAnswering();
            if (running.elapsed() < kScreenshotDelayMs || (!ready && running.elapsed() < kScreenshotLimitMs))
                return;
            poll->stop();
            QTimer::singleShot(expectServer ? kScreenshotSettleMs : kScreenshotDelayMs, &qapp, [&] {
                scene.Stage(*shell.Frame(), [&](bool staged) {
                    const QImage picture = scene.Compose(WithCaption(*shell.Frame()), *shell.Frame());
                    std::printf("kestrel-viewer: window title: %s\n", qPrintable(shell.Frame()->windowTitle()));
                    std::fflush(stdout);
                    if (!staged)
                        screenshotStatus = 3;
                    if (!picture.save(screenshotFile, "PNG")) {
                        std::fprintf(stderr, "kestrel-viewer: cannot write %s\n", qPrintable(screenshotFile));
                        screenshotStatus = 2;
                    }
                    // What the scene opened closes first, so a modal run
                    // unwinds before the console ends.
                    scene.TearDown();
                    QTimer::singleShot(0, &qapp, [&] { QCoreApplication::exit(screenshotStatus); });
                });
            });
        });
        poll->start(100);
    }

    const int status = qapp.exec();
    dialogPrompts.CloseAllWaitWindows();
    shell.DestroyFrame();
    app.ShutDown();
    return status;
}
