// Helpers of the shell's window tests: run code against the modal window that a call opens.
#pragma once

#include <QWidget>

#include "GuiTestApp.h"
#include "Gui/Shell/LogTextCore.h"

namespace ShellTest {

using GuiTest::WhenModal;
using GuiTest::WhenModalOpens;

template <class T>
T *Child(QWidget *parent, const char *name)
{
    return parent->findChild<T *>(name);
}

// A threshold of the viewers held at a value for as long as the object lives.
class ThresholdHeld {
public:
    ThresholdHeld(qsizetype &threshold, qsizetype value) : threshold_(threshold), old_(threshold)
    {
        threshold = value;
    }
    ~ThresholdHeld() { threshold_ = old_; }
    ThresholdHeld(const ThresholdHeld &) = delete;
    ThresholdHeld &operator=(const ThresholdHeld &) = delete;

private:
    qsizetype &threshold_;
    qsizetype old_;
};

// Replace All shows its progress from its start from this many replacements on.
class ManyReplacementsFrom : public ThresholdHeld {
public:
    explicit ManyReplacementsFrom(qsizetype count) : ThresholdHeld(Gui::LogTextCore::ManyReplacements, count) {}
};

} // namespace ShellTest
