#include "Gui/Main/WriteProgress.h"

#include <QApplication>
#include <QProgressBar>
#include <QThread>
#include <QWidget>

#include "Gui/Shell/ElidedLabel.h"
#include "Gui/Shell/WorkProgress.h"
#include "Utils/UiHooks.h"

namespace Gui {

namespace {
constexpr auto kShownAfter = std::chrono::milliseconds(500);
constexpr int kSteps = 1000;
// A wait calls the hook every few milliseconds; the windows are repainted at this rate, which
// keeps them alive without spending the wait on painting.
constexpr auto kWaitRepaintEvery = std::chrono::milliseconds(100);

// The object whose FolderWait the folder-wait hook calls, so that the one that goes takes its
// hook with it and no hook calls an object that is gone.
TStationWriteProgress *g_folderWaitShower = nullptr;

} // namespace

TStationWriteProgress::TStationWriteProgress(TElidedLabel *status, QWidget *panel, QProgressBar *bar)
    : m_status(status), m_panel(panel), m_bar(bar)
{
}

TStationWriteProgress::~TStationWriteProgress()
{
    if (g_folderWaitShower != this)
        return;
    g_folderWaitShower = nullptr;
    Utils::SetFolderWaitHook({});
}

void TStationWriteProgress::InstallFolderWaitHook()
{
    g_folderWaitShower = this;
    Utils::SetFolderWaitHook([this](const std::string &folder, bool ended) { FolderWait(folder, ended); });
}

void TStationWriteProgress::FolderWait(const std::string &folder, bool ended)
{
    // The label belongs to the GUI thread; a save elsewhere waits untold.
    if (QThread::currentThread() != m_status->thread())
        return;
    if (ended) {
        if (!m_waitShown)
            return;
        m_waitShown = false;
        m_status->SetFullText(m_statusBeforeWait);
        // Painted now: what the save does next (a long read, a write) serves no events either.
        m_status->repaint();
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!m_waitShown) {
        m_waitShown = true;
        m_statusBeforeWait = m_status->FullText();
        m_status->SetFullText(QString::fromStdString("Waiting for another program's save in the folder " + folder));
    } else if (now - m_waitPainted < kWaitRepaintEvery) {
        return;
    }
    m_waitPainted = now;
    // The save holds the GUI thread: the windows are painted without serving events, so that no
    // click or timer starts another save in the middle of this one.
    RepaintWindows();
}

void TStationWriteProgress::ReadStarted(const std::string &path)
{
    m_readShown = true;
    m_statusBeforeRead = m_status->FullText();
    m_status->SetFullText(QString::fromStdString("Reading the other copy's version of " + path));
    m_status->repaint();
}

void TStationWriteProgress::ReadEnded()
{
    if (!m_readShown)
        return;
    m_readShown = false;
    m_status->SetFullText(m_statusBeforeRead);
    m_status->repaint();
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
