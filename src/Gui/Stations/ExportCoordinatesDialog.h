// The "Export Stations" window: stations of the current station file picked into "Stations to
// Export", the output fields, the number format, the delimiter and the file; the export writes
// them with ExportStations. The choices go back to the project through the observer at every
// export and when the window closes.
//
// The selection is remembered by station code, so it follows the stations when others are added
// or deleted while the window is open; so are the rows picked in either list. A code is given
// again once its station is deleted: a chosen station deleted elsewhere leaves its code unchosen,
// whichever station takes it next, and a chosen station renamed or moved there stays chosen.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>

#include "App/KelvarinProject.h"
#include "Domain/Stations/StationFile.h"
#include "Gui/Database/DBForm.h"
#include "Gui/Logic/StationPicks.h"
#include "Gui/Stations/OutputFieldsBox.h"
#include "Gui/Stations/StationListFrame.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
#include "Gui/Shell/LogViewForm.h"

namespace Gui {

class TRadioGroup;
class WinParmsMediator;

class ExportCoordinatesDialogObserver {
public:
    virtual ~ExportCoordinatesDialogObserver() = default;
    virtual void ExportParmsChanged(const StationExportParms &parms) = 0;
};

class TExportCoordinatesDialog : public DBForm, public StationFileObserver, public StationListFrameObserver {
    Q_OBJECT
public:
    TExportCoordinatesDialog(QWidget *owner, ExportCoordinatesDialogObserver *observer,
                             const std::string &workFolder, StationFile *stationFile,
                             Domain::EPSG::EPSG_DB *db, const StationExportParms *parms);
    ~TExportCoordinatesDialog() override;

    void LoadEntity(int) override {}
    void ShowEntity() override {}
    // The stations' CRSs are those of the active database.
    bool FollowsActiveDatabase() const override { return true; }
    void StationFileChanged(int position) override;
    void StationDoubleClicked(int code) override;

    // Fills both lists from the station file and the selection; `keepPicks` keeps picked the rows
    // of the stations picked in them (a refill after a change elsewhere).
    void FillStationLists(bool keepPicks = false);
    void UpdateControls();
    void SetControlsFromParms(const StationExportParms &parms);
    StationExportParms GetParmsFromControls() const;
    void IncludeSelected();
    void ExcludeSelected();
    void IncludeAll();
    void ExcludeAll();
    void BrowseClick();
    void RunExport();
    // The file the last export wrote and the viewer it was shown in (null when not viewed).
    const std::string &GetLastFile() const { return lastFile_; }
    TLogView *GetViewer() const { return viewer_; }

    TStationListFrame *AvailableFrame = nullptr;
    TStationListFrame *SelectedFrame = nullptr;
    QLineEdit *FileName;
    QPushButton *Browse;
    TRadioGroup *FileType;
    QWidget *OutputFields;
    QCheckBox *OutputName, *OutputGeog, *OutputHeight, *OutputGrid, *OutputElev, *OutputXYZ, *OutputEpoch;
    QRadioButton *Dmsh, *Decimal;
    QLineEdit *DegNDP;
    QToolButton *IncludeBtn, *IncAllBtn, *ExcludeBtn, *ExAllBtn;
    QPushButton *OkBtn, *CancelBtn;
    QWidget *StationsAvailablePanel, *StationsSelectedPanel;

protected:
    void DatabaseSwitched() override;
    void closeEvent(QCloseEvent *event) override;

private:
    std::string CRSCaption(const KelvarinStation &station) const;
    // Whether the station is one chosen for export; notes it as it is now when it is.
    bool NoteChosen(const KelvarinStation &station);
    // Chooses the station for export, or no longer.
    void Choose(const KelvarinStation &station, bool chosen);
    void Detach();

    StationFile *stationFile_;
    std::string workFolder_;
    ExportCoordinatesDialogObserver *observer_;
    std::unique_ptr<WinParmsMediator> placement_;
    OutputFieldControls outputFields_;
    // The stations to be exported, by code, each as it was last listed (a file made elsewhere may
    // give one code to several stations).
    std::map<int, std::vector<PickedStation>> chosen_;
    bool attached_ = false;
    bool closing_ = false;
    std::string lastFile_;
    QPointer<TLogView> viewer_;
};

} // namespace Gui
