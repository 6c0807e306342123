// The network adjustment window: reads a survey network from a data file, holds the options of
// the adjustment, runs the least-squares adjustment with its report, shows the report and keeps
// a plot of the network. Several may be open at once, each with its own network.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include "Domain/Computations/NetworkAdjustment.h"
#include "Domain/Computations/NetworkData.h"
#include "Gui/Database/DBForm.h"
#include "Utils/DateTime.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QStatusBar;

namespace Gui {

class TNetworkPlot;

class TNetAdjust : public DBForm {
    Q_OBJECT
public:
    TNetAdjust(QWidget *owner, const std::string &workFolder, Domain::EPSG::EPSG_DB *db);
    ~TNetAdjust() override;

    void LoadEntity(int) override {}
    void ShowEntity() override {}
    // Units are looked up in the active database when a network is read and adjusted.
    bool FollowsActiveDatabase() const override { return true; }

    // Frees the results of the last computation (the plot is handed the network without
    // ellipses first, so it never draws from freed results).
    void FreeAdjustmentArrays();

    // ---- What the tests read ----
    TNetworkPlot *Plot() const { return m_plot; }
    const Domain::Network &GetNetwork() const { return m_network; }
    const Domain::AdjustmentResult &GetResult() const { return m_result; }
    bool WorkArraysAllocated() const { return m_workArraysAllocated; }
    const std::string &DataFilePath() const { return m_dataFilePath; }
    const std::string &ReportFileName() const { return m_reportFileName; }
    // True while an adjustment runs (on its own thread; the window keeps repainting and shows
    // the pass in its status bar, and user input waits until the result is shown).
    bool IsComputing() const { return m_computing; }
    // The clock of the report's date line (the local time unless a test sets one).
    void SetReportClock(std::function<DateTime()> clock) { m_clock = std::move(clock); }

    QMenuBar *MainMenu = nullptr;
    QPushButton *ComputeBtn = nullptr;
    QLineEdit *ConCriterion = nullptr;
    QLineEdit *MaxIterations = nullptr;
    QCheckBox *AutoScaleWeights = nullptr;
    QComboBox *ConfidenceList = nullptr;
    QComboBox *PowerList = nullptr;
    QLabel *CriticalVal = nullptr;
    QCheckBox *AutoReject = nullptr;
    QCheckBox *AutoWeight = nullptr;
    QStatusBar *StatusBar = nullptr;
    QAction *Exit1 = nullptr;
    QAction *ImportfromFile1 = nullptr;
    QAction *ViewLog = nullptr;

public slots:
    void ImportfromFile1Click();
    void ComputeBtnClick();
    void ConfidenceListChange();
    void AutoRejectClick(QCheckBox *sender);
    void ViewLogClick();
    void Exit1Click();

signals:
    // Sent by the adjustment's thread, queued to this window's thread: a pass has begun (its
    // numbers wait in m_passes), and the adjustment has ended. They carry nothing, as a queued
    // call's own data (its arguments, a functor's captures) would be handed over through Qt's
    // event queue, whose locks ThreadSanitizer does not see.
    void PassBegun(QPrivateSignal);
    void AdjustmentEnded(QPrivateSignal);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildForm();
    // Runs the adjustment of `network` on a thread of its own while this thread goes on
    // repainting; user input is held back until it ends.
    Domain::AdjustmentResult AdjustOffThread(Domain::Network &network,
                                             const Domain::AdjustmentOptions &options,
                                             Domain::AdjustmentReportSettings report);
    void ShowProgress(int pass, int repeats);
    // Shows the passes the adjustment's thread has begun since the last call, in their order.
    void ShowPassesBegun();
    // Reads a data file into the window: the network is replaced only by a sound file.
    void ReadDataFile(const std::string &path);
    void OpenReportViewer();

    std::string m_workFolder;
    TNetworkPlot *m_plot = nullptr;
    std::string m_dataFilePath;
    std::string m_reportFileName;
    Domain::Network m_network;
    Domain::AdjustmentResult m_result;
    bool m_workArraysAllocated = false;
    bool m_computing = false;
    bool m_closeWhenComputed = false;
    // The passes begun and not yet shown (pass, automatic actions), handed over by the
    // adjustment's thread.
    std::mutex m_passesMutex;
    std::deque<std::pair<int, int>> m_passes;
    std::function<DateTime()> m_clock = NowDateTime;
};

} // namespace Gui
