#include "Gui/Shell/WorkProgress.h"

#include <algorithm>

#include <QApplication>
#include <QEventLoop>
#include <QWidget>

namespace Gui {

namespace {
WorkProgressScope *&Current()
{
    static WorkProgressScope *current = nullptr;
    return current;
}
} // namespace

void RepaintWindows()
{
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible())
            window->repaint();
}

void RepaintAfterBox()
{
    // A box just closed leaves its picture on the windows it covered until they serve the window
    // system's word of what was uncovered. A click or key waits: it would reach a window in the
    // middle of its work.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    RepaintWindows();
}

WorkProgressScope::WorkProgressScope(std::function<void(int)> show)
    : m_show(std::move(show)), m_outer(Current())
{
    Current() = this;
}

WorkProgressScope::~WorkProgressScope() { Current() = m_outer; }

void ReportWorkProgress(std::uint64_t done, std::uint64_t total)
{
    WorkProgressScope *scope = Current();
    if (scope == nullptr || !scope->m_show)
        return;
    scope->m_show(total == 0 ? 1000 : static_cast<int>(std::min(done, total) * 1000 / total));
}

} // namespace Gui
