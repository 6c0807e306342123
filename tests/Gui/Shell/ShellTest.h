// Helpers of the shell's window tests: run code against the modal window that a call opens.
#pragma once

#include <QWidget>

#include "GuiTestApp.h"

namespace ShellTest {

using GuiTest::WhenModal;
using GuiTest::WhenModalOpens;

template <class T>
T *Child(QWidget *parent, const char *name)
{
    return parent->findChild<T *>(name);
}

} // namespace ShellTest
