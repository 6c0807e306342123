// Shows a long write of a station file in the main window: "Writing <file>" in the status bar and
// the share written in the progress panel, the way opening the file shows "Reading". A write of
// many bytes is shown from its start, after every window has been repainted (the program answers
// no events while it writes); a smaller one that still runs after half a second is shown from
// then on. The status text and the panel are as they were once the write ends.
//
// A save that waits for another program's lock on the folder of its file (FolderLock) is shown
// too, once installed as the folder-wait hook: "Waiting for another program's save in the folder
// <folder>" in the status bar while it waits, with the windows repainted now and then, and the
// status text as it was, and painted, once the wait is over. A save that then reads the version
// another copy saved says "Reading the other copy's version of <file>" while it reads.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include <QString>

#include "Domain/Stations/StationFile.h"

class QProgressBar;
class QWidget;

namespace Gui {

class TElidedLabel;

class TStationWriteProgress : public StationFileWriteMonitor {
public:
    // The bytes from which a write is shown from its start (some 250 MB: about a second on a
    // fast disk).
    static constexpr std::uint64_t DefaultShownFrom = std::uint64_t{250} << 20;

    TStationWriteProgress(TElidedLabel *status, QWidget *panel, QProgressBar *bar);
    // Removes the folder-wait hook if it is this object's.
    ~TStationWriteProgress() override;
    TStationWriteProgress(const TStationWriteProgress &) = delete;
    TStationWriteProgress &operator=(const TStationWriteProgress &) = delete;

    // Shows the waits of saves for a folder's lock from now on, until this object goes or another
    // takes the hook.
    void InstallFolderWaitHook();

    void SetShownFrom(std::uint64_t bytes) { m_shownFrom = bytes; }

    void WriteStarted(const std::string &path, std::uint64_t bytes) override;
    void WriteProgress(std::uint64_t written) override;
    void WriteEnded() override;
    void ReadStarted(const std::string &path) override;
    void ReadEnded() override;

    // A save on this thread waits for the lock of `folder` (ended false, at each pause of the
    // wait), or no longer (ended true). Waits of saves on other threads are not shown.
    void FolderWait(const std::string &folder, bool ended);

private:
    void Show();

    TElidedLabel *m_status;
    QWidget *m_panel;
    QProgressBar *m_bar;
    std::uint64_t m_shownFrom = DefaultShownFrom;
    std::string m_path;
    std::uint64_t m_bytes = 0;
    std::chrono::steady_clock::time_point m_started;
    bool m_running = false;
    bool m_shown = false;
    bool m_panelWasVisible = false;
    QString m_statusBefore;
    bool m_waitShown = false;
    std::chrono::steady_clock::time_point m_waitPainted;
    QString m_statusBeforeWait;
    bool m_readShown = false;
    QString m_statusBeforeRead;
};

} // namespace Gui
