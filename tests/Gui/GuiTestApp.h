// The one QApplication of the GUI tests, and answering the modal windows that the code under test
// waits in.
//
// test_gui runs on GoogleTest's own main, so the application object is made on first use and
// lives until the process ends. Every GUI test calls EnsureApplication() before it makes a widget.
#pragma once

#include <functional>

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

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

// Runs `action` on the first modal window for which `matches` holds, once, while the code under
// test waits in it (looked for every 5 ms; given up after ten seconds). Call it before the call
// that opens the window.
inline void WhenModal(std::function<bool(QWidget *)> matches, std::function<void(QWidget *)> action)
{
    auto *timer = new QTimer;
    auto *clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, matches, action] {
        QWidget *modal = QApplication::activeModalWidget();
        const bool expired = clock->elapsed() > 10000;
        if ((modal && matches(modal)) || expired) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            if (!expired)
                action(modal);
        }
    });
    timer->start();
}

// The same for whatever modal window opens first.
inline void WhenModalOpens(std::function<void(QWidget *)> action)
{
    WhenModal([](QWidget *) { return true; }, std::move(action));
}

// The same for the first modal window of the class T.
template <class T>
void WhenModalOf(std::function<void(T *)> action)
{
    WhenModal([](QWidget *w) { return qobject_cast<T *>(w) != nullptr; },
              [action](QWidget *w) { action(qobject_cast<T *>(w)); });
}

} // namespace GuiTest
