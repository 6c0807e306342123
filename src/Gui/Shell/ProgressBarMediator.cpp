/*
 * Turns a value over a fixed total of 100 into a percentage on a QProgressBar held through a
 * QPointer, so a bar deleted elsewhere is skipped. Complete shows 100 and starts a single-shot
 * timer that sets the bar back to 0.
 */
#include "Gui/Shell/ProgressBarMediator.h"

#include <QProgressBar>

namespace Gui {

ProgressBarMediator::ProgressBarMediator(QProgressBar *bar) : bar_(bar)
{
    if (bar_) {
        bar_->setRange(0, total_);
        bar_->setValue(0);
    }
    resetTimer_.setSingleShot(true);
    resetTimer_.setInterval(ResetDelayMs);
    connect(&resetTimer_, &QTimer::timeout, this, &ProgressBarMediator::ResetTimerTimer);
}

bool ProgressBarMediator::SetPosition(int value)
{
    value_ = value;
    // The multiplication is done in 64 bits so it does not overflow int.
    const int percent = static_cast<int>(static_cast<long long>(value) * 100 / total_);
    if (!bar_ || percent == bar_->value())
        return false;
    bar_->setValue(percent);
    return true;
}

void ProgressBarMediator::Complete()
{
    if (bar_) {
        bar_->setValue(100);
        bar_->repaint();
    }
    resetTimer_.start();
}

void ProgressBarMediator::ResetTimerTimer()
{
    resetTimer_.stop();
    if (bar_)
        bar_->setValue(0);
}

} // namespace Gui
