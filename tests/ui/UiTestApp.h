// The QApplication every UI test needs, made once per test program; the
// offscreen platform unless the environment names another.
#pragma once

#include <QApplication>
#include <cstdlib>

namespace kestrel::test {

inline QApplication& UiApp()
{
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

} // namespace kestrel::test
