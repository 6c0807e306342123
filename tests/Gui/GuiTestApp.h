// The one QApplication of the GUI tests.
//
// test_gui runs on GoogleTest's own main, so the application object is made on first use and
// lives until the process ends. Every GUI test calls EnsureApplication() before it makes a widget.
#pragma once

#include <QApplication>
#include <QByteArray>

namespace GuiTest {

inline QApplication *EnsureApplication()
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        return app;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "test_gui";
    static char *argv[] = {name, nullptr};
    static QApplication *app = new QApplication(argc, argv); // never freed: outlives every test
    return app;
}

} // namespace GuiTest
