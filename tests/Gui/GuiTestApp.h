// The one QApplication of the GUI tests, the clean state each GUI test starts from, and answering
// the modal windows that the code under test waits in.
//
// The GUI tests run on the tests' own main (support/TestMain.cpp), so the application object is
// made on first use and lives until the process ends. Every GUI test calls EnsureApplication()
// before it makes a widget.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "App/ApplicationConstants.h"
#include "Gui/MessageBoxes.h"
#include "Utils/UiHooks.h"
#include "support/TestSupport.h"

namespace GuiTest {

// The modal-window watchers (WhenModal) still waiting for their window.
inline std::vector<QPointer<QTimer>> &PendingModalWatchers()
{
    static std::vector<QPointer<QTimer>> watchers;
    return watchers;
}

// Lets the objects given up with deleteLater go, also outside an event loop.
inline void FlushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What a GUI test leaves behind in the process, cleared before the next test starts: its windows
// (hidden, then destroyed without asking anything: a question would wait for ever), the watchers
// of modal windows that never opened, the queued message-box answers, the hooks and cursor the
// windows install, and the placement and menu-key guards the main window installs on the
// application.
inline void ClearGuiState()
{
    for (const QPointer<QTimer> &watcher : PendingModalWatchers())
        delete watcher.data();
    PendingModalWatchers().clear();

    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop)
            w->hide(); // a menu, completer or tip: it goes with its owner
        else if (w->parentWidget() == nullptr)
            windows << w; // an owned window goes with its owner
    }
    for (const QPointer<QWidget> &w : windows)
        if (w)
            w->hide();
    for (const QPointer<QWidget> &w : windows)
        delete w.data();
    FlushDeferredDeletes();

    Gui::ClearNextMessageBoxAnswer();
    Gui::TakeMessageBoxRecords();
    App::SetScreenCursor(App::crDefault);
    App::SetScreenCursorHook(nullptr);
    Utils::SetErrorBoxHook(nullptr);
    Utils::SetShellOpenHook(nullptr);
    if (QCoreApplication::instance())
        for (const char *guard : {"WindowPlacementGuard", "MenuKeysGuard"})
            delete QCoreApplication::instance()->findChild<QObject *>(guard, Qt::FindDirectChildrenOnly);
}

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
    TestSupport::AtEachTestEnd(ClearGuiState);
    return app;
}

// Processes events until `condition` holds, for at most `timeoutMs` (generous: a busy machine may
// take long to lay out and frame a window); whether it came to hold. Waits for what a test waits
// for, never for a fixed time.
inline bool WaitFor(const std::function<bool()> &condition, int timeoutMs = 30000)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

// The controls Tab visits, by object name, from `first` (given the focus) round to it again, or
// for at most `limit` presses. The window is shown and made active first, as the user has it.
inline QStringList TabOrderFrom(QWidget *first, int limit = 60)
{
    QWidget *window = first->window();
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return {"(window not active)"};
    first->setFocus(Qt::TabFocusReason);
    QStringList names;
    QWidget *at = QApplication::focusWidget();
    for (int i = 0; at && i < limit; ++i) {
        names << at->objectName();
        QTest::keyClick(at, Qt::Key_Tab);
        at = QApplication::focusWidget();
        if (at == first)
            break;
    }
    return names;
}

// Runs `action` on the first modal window for which `matches` holds, once, while the code under
// test waits in it (looked for every 5 ms; given up after a minute, or when the test ends). Call
// it before the call that opens the window.
inline void WhenModal(std::function<bool(QWidget *)> matches, std::function<void(QWidget *)> action)
{
    auto *timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(5);
    PendingModalWatchers().emplace_back(timer);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, matches, action] {
        QWidget *modal = QApplication::activeModalWidget();
        const bool expired = clock->elapsed() > 60000;
        if ((modal && matches(modal)) || expired) {
            timer->stop();
            timer->deleteLater();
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
