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

// Runs `step` on the active modal window as soon as one is open and `ready` holds for it; the
// step closes it. Call before the call that opens the window.
inline void WhenModalIsReady(std::function<bool(QWidget *)> ready, std::function<void(QWidget *)> step)
{
    GuiTest::WhenModal(std::move(ready), std::move(step));
}
using GuiTest::WhenModalOpens;

template <class T>
T *Child(QWidget *parent, const char *name)
{
    return parent->findChild<T *>(name);
}

} // namespace ShellTest
