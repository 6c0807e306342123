#include "Gui/Main/WriteProgress.h"

#include <QApplication>
#include <QProgressBar>
#include <QWidget>

#include "Gui/Shell/ElidedLabel.h"
#include "Gui/Shell/WorkProgress.h"

namespace Gui {

namespace {
constexpr auto kShownAfter = std::chrono::milliseconds(500);
constexpr int kSteps = 1000;

} // namespace

TStationWriteProgress::TStationWriteProgress(TElidedLabel *status, QWidget *panel, QProgressBar *bar)
    : m_status(status), m_panel(panel), m_bar(bar)
{
}

void TStationWriteProgress::WriteStarted(const std::string &path, std::uint64_t bytes)
{
    m_path = path;
    m_bytes = bytes;
    m_started = std::chrono::steady_clock::now();
    m_running = true;
    m_shown = false;
    if (bytes >= m_shownFrom)
        Show();
}

void TStationWriteProgress::Show()
{
    m_shown = true;
    m_statusBefore = m_status->FullText();
    m_panelWasVisible = m_panel->isVisible();
    m_status->SetFullText(QString::fromStdString("Writing " + m_path));
    m_panel->show();
    m_bar->setRange(0, kSteps);
    m_bar->setValue(0);
    RepaintWindows();
}

void TStationWriteProgress::WriteProgress(std::uint64_t written)
{
    if (!m_running)
        return;
    if (!m_shown) {
        if (std::chrono::steady_clock::now() - m_started < kShownAfter)
            return;
        Show();
    }
    const int value = m_bytes == 0 ? kSteps
                                   : static_cast<int>(std::min<std::uint64_t>(written, m_bytes) * kSteps / m_bytes);
    if (value == m_bar->value())
        return;
    m_bar->setValue(value);
    m_bar->repaint();
}

void TStationWriteProgress::WriteEnded()
{
    m_running = false;
    if (!m_shown)
        return;
    m_shown = false;
    m_status->SetFullText(m_statusBefore);
    if (!m_panelWasVisible)
        m_panel->hide();
}

} // namespace Gui
