// Shows a percentage on a progress bar and clears it 2.5 seconds after completion. (The
// taskbar button shows no progress on this platform.)
#pragma once

#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

namespace Gui {

class ProgressBarMediator : public QObject {
    Q_OBJECT
public:
    static constexpr int ResetDelayMs = 2500;

    explicit ProgressBarMediator(QProgressBar *bar);

    // Shows value * 100 / total (integer arithmetic); true when the shown percentage changed.
    // Cheap to call for every item of a long loop: the bar is touched only on a change.
    bool SetPosition(int value);
    void Reset() { SetPosition(0); }
    // Shows 100 at once and starts the reset timer.
    void Complete();

    bool ResetPending() const { return resetTimer_.isActive(); }

public slots:
    void ResetTimerTimer();

private:
    QPointer<QProgressBar> bar_;
    QTimer resetTimer_;
    int total_ = 100;
    int value_ = 0;
};

} // namespace Gui
