// Helpers of the shell's window tests: run code against the modal window that a call opens.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "GuiTestApp.h"

namespace ShellTest {

// Runs `step` on the active modal window as soon as one is open and `ready` holds for it
// (checked every 10 ms, for at most 5 s); the step closes it. Call before the call that opens
// the window.
inline void WhenModalIsReady(std::function<bool(QWidget *)> ready,
                             std::function<void(QWidget *)> step)
{
    auto *timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, ready, step] {
        QWidget *modal = QApplication::activeModalWidget();
        const bool found = modal && ready(modal);
        if (!found && ++*tries < 500)
            return;
        timer->stop();
        timer->deleteLater();
        if (found)
            step(modal);
    });
    timer->start();
}

inline void WhenModalOpens(std::function<void(QWidget *)> step)
{
    WhenModalIsReady([](QWidget *) { return true; }, std::move(step));
}

template <class T>
T *Child(QWidget *parent, const char *name)
{
    return parent->findChild<T *>(name);
}

} // namespace ShellTest
