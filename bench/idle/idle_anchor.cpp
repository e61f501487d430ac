// The anchor of the idle benchmark: a bare Qt Widgets program with one
// shown window and an empty 5 ms timer, the least a console driven by a
// 5 ms tick can cost.
#include <QApplication>
#include <QObject>
#include <QTimerEvent>
#include <QWidget>

namespace {

class EmptyTimer : public QObject
{
protected:
    void timerEvent(QTimerEvent*) override {}
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(725, 490);
    window.setWindowTitle(QStringLiteral("idle anchor"));
    window.show();
    EmptyTimer timer;
    timer.startTimer(5, Qt::PreciseTimer);
    return app.exec();
}
