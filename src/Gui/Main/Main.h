// The main window: owns, for the whole run, the reference and user EPSG databases, the settings
// accessor, the current project, the help menu and every station file opened during the run.
//
// Its constructor is the start-up of the program (databases, project, menus, station file), its
// close the saving of the project and settings, its destructor the orderly release: the windows
// it owns first, then the databases, the settings and the station files.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QMainWindow>
#include <QStringList>

#include "App/KelvarinProject.h"
#include "Gui/Shell/ElidedLabel.h"
#include "Gui/Shell/HelpMenuMediator.h"
#include "Gui/Stations/ExportCoordinatesDialog.h"
#include "Gui/Stations/ImportCoordinatesDialog.h"

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QTimer;
class QToolButton;
class StationFile;

namespace App {
class Settings;
}
namespace Gui {
class TStationWriteProgress;
class WinParmsMediator;
}
namespace Domain::EPSG {
class CoordRefSys;
class EPSG_DB;
} // namespace Domain::EPSG

class TMain : public QMainWindow,
              public Gui::HelpMenuMediator::Observer,
              public Gui::ImportCoordinatesDialogObserver,
              public Gui::ExportCoordinatesDialogObserver {
    Q_OBJECT
public:
    // The program name the main window hands to the other parts.
    static constexpr char ProgramName[] = "Kelvarin";

    // The start-up. `arguments` are the command-line arguments after the program's own name;
    // the first names the project to open.
    explicit TMain(QWidget *owner = nullptr, const QStringList &arguments = DefaultArguments());
    ~TMain() override;

    static QStringList DefaultArguments();

    // True when the start-up ended early (no reference database, no projects folder): the
    // window was never shown and the program ends without saving anything.
    bool StartupFailed() const { return startupFailed_; }

    bool OpenDatabases();
    void ChooseStartupProject();
    void OpenStationFile();
    void UpdateProjectDisplay();
    void SaveApplicationState();

    // Project operations. SaveProject writes the project's file (a failure is shown) and says
    // whether it did; a project without a name has no file and is not written.
    bool SaveProject();
    void LoadProject(const std::string &name);
    void NormaliseProject();
    void OpenProject();
    void EditProject(bool isNew);

    // What the import/conversion and export dialogs hand back: kept in the project and saved.
    void ImportParmsChanged(const StationImportParms &parms) override;
    void ExportParmsChanged(const StationExportParms &parms) override;

    // Every window that works on the project's station file or options is asked about unsaved
    // edits, as Exit asks, and closed; false, with every window as it was, when the user keeps
    // one open. Each switch of project or station file runs it first.
    bool CloseProjectWindows();
    // Whether the window works on the current project: its station file (the station table, the
    // station details, the computations that save stations) or its options (import, conversion,
    // export).
    bool IsBoundToProject(QWidget *window) const;
    // Counts the switches of project and station file: a window's hand-back reaches the project
    // only while the count is the one it was opened with.
    int GetProjectSerial() const { return projectSerial_; }
    // Reads every station file again that another copy of the program changed, and takes the
    // project values it saved: when this copy comes back to the front, and every few seconds
    // (RefreshTimer), since a colleague who keeps working in the program never leaves it and a
    // file on a network share tells no watcher of its changes. Nothing is read while a question
    // or another modal window waits for the user: the code waiting in it may hold stations of the
    // file; the next look, once it is closed, reads what it would have.
    void RefreshStationFiles();
    // How often RefreshStationFiles looks at the files, in milliseconds (tests shorten it).
    static constexpr int DefaultRefreshInterval = 2000;
    void SetRefreshInterval(int milliseconds);

    // Gui::HelpMenuMediator::Observer
    void OnlineServices() override;
    void About() override;
    void CheckForUpdates() override;

    // ---- State, for the windows opened from here and for tests
    const KelvarinProject &GetProject() const { return project_; }
    const std::string &GetProjectsFolder() const { return projectsFolder_; }
    Domain::EPSG::EPSG_DB *GetActiveDatabase() const { return activeDatabase_; }
    Domain::EPSG::EPSG_DB *GetReferenceDatabase() const { return referenceDatabase_.get(); }
    Domain::EPSG::EPSG_DB *GetUserDatabase() const { return userDatabase_.get(); }
    StationFile *GetCurrentStationFile() const { return currentStationFile_; }
    int GetStationFileCount() const { return static_cast<int>(stationFiles_.size()); }
    std::string GetStatusText() const;
    // What shows a long write of a station file in the status bar and the progress panel.
    Gui::TStationWriteProgress *GetWriteProgress() const { return writeProgress_.get(); }

    // ---- Components (object names as the handlers refer to them)
    Gui::TElidedLabel *StatusBarText = nullptr;
    QWidget *ProjectPanel = nullptr;
    QLabel *DefaultGeogCRSLabel = nullptr;
    QLabel *DefaultGeogCRS = nullptr;
    QLabel *WorkFolderLabel = nullptr;
    Gui::TElidedLabel *WorkFolder = nullptr; // paths: cut in the middle when the window is narrower
    QLabel *DefaultStationFileLabel = nullptr;
    Gui::TElidedLabel *DefaultStationFile = nullptr;
    QWidget *ProgressPanel = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QTimer *StartupTimer = nullptr;
    QTimer *RefreshTimer = nullptr;

    QWidget *Toolbar = nullptr;
    QToolButton *StationBtn = nullptr;
    QToolButton *GeodeticForwardBtn = nullptr;
    QToolButton *NetworkAdjustmentBtn = nullptr;
    QToolButton *CRSInspectorBtn = nullptr;
    QToolButton *CRSManagerButton = nullptr;

    QMenu *MainMenuFileMenu = nullptr;
    QAction *MainMenuFileNewProject = nullptr;
    QAction *MainMenuFileOpenProject = nullptr;
    QAction *MainMenuFileSaveProjectAs = nullptr;
    QAction *MainMenuFileEditProject = nullptr;
    QAction *MainMenuFileOpenProjectFolder = nullptr;
    QAction *MainMenuFileOpenStationFile = nullptr;
    QAction *MainMenuFileSaveStationFileAs = nullptr;
    QAction *MainMenuFilePrinterSetup = nullptr;
    QAction *MainMenuFileExit = nullptr;
    QMenu *MainMenuDataMenu = nullptr;
    QMenu *MainMenuDataDatabaseMenu = nullptr;
    QAction *MainMenuDataDatabaseReference = nullptr;
    QAction *MainMenuDataDatabaseUser = nullptr;
    QMenu *MainMenuStationMenu = nullptr;
    QAction *MainMenuStationImport = nullptr;
    QAction *MainMenuStationExport = nullptr;
    QAction *MainMenuStationFileConversion = nullptr;
    QAction *MainMenuStationTable = nullptr;
    QMenu *MainMenuComputeMenu = nullptr;
    QAction *MainMenuComputeGeodeticForward = nullptr;
    QAction *MainMenuComputeGridForward = nullptr;
    QAction *MainMenuComputeNetworkAdjustment = nullptr;
    QMenu *MainMenuToolsMenu = nullptr;
    QAction *MainMenuToolsOptions = nullptr;
    QAction *MainMenuToolsCRSInspector = nullptr;
    QAction *MainMenuToolsCRSManager = nullptr;
    QMenu *MainMenuWindowMenu = nullptr;
    QAction *MainMenuWindowList = nullptr;
    QMenu *MainMenuHelpMenu = nullptr;

public slots:
    void MainMenuFileNewProjectClick();
    void MainMenuFileOpenProjectClick();
    void MainMenuFileSaveProjectAsClick();
    void MainMenuFileEditProjectClick();
    void MainMenuFileOpenProjectFolderClick();
    void MainMenuFileOpenStationFileClick();
    void MainMenuFileSaveStationFileAsClick();
    void MainMenuFilePrinterSetupClick();
    void MainMenuFileExitClick();
    void MainMenuDataDatabaseReferenceClick();
    void MainMenuDataDatabaseUserClick();
    void DataTableClick();
    void MainMenuStationImportClick();
    void MainMenuStationExportClick();
    void MainMenuStationFileConversionClick();
    void MainMenuComputeGeodeticForwardClick();
    void MainMenuComputeGridForwardClick();
    void MainMenuComputeNetworkAdjustmentClick();
    void MainMenuToolsOptionsClick();
    void MainMenuWindowListClick();
    void StationBtnClick();
    void GeodeticForwardBtnClick();
    void NetworkAdjustmentBtnClick();
    void CRSInspectorBtnClick();
    void CRSManagerButtonClick();
    void DefaultCRSDblClick();
    void StartupTimerTimer();

protected:
    // The close handler (FormClose): saves the project and the settings and closes every other
    // window.
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct OpenedStationFile {
        std::string path; // absolute and normalised: one object per file
        std::unique_ptr<StationFile> file;
        bool read = false;
    };

    void BuildForm();
    void BuildMenus();
    void BuildFileMenu();
    void BuildDataMenu();
    void BuildStationMenu();
    void BuildComputeMenu();
    void BuildToolsMenu();
    void BuildWindowMenu();
    void BuildHelpMenu();
    void BuildToolbar();
    QAction *AddMenuItem(QMenu *menu, const char *name, const char *caption,
                         void (TMain::*handler)());
    // An item whose window comes with a later part of the program: shown, with its hint,
    // disabled until that window exists.
    QAction *AddPendingMenuItem(QMenu *menu, const char *name, const char *caption,
                                void (TMain::*handler)(), const char *hint);
    QToolButton *AddToolButton(const char *name, const char *hint, int standardIcon,
                               void (TMain::*handler)());

    bool CreateProjectsFolder();
    Domain::EPSG::CoordRefSys *LookupCRS(int code) const;
    // The data-table items after "DATABASE" and the CRS and table commands, once the databases
    // are open.
    void AddDatabaseCommands();
    void OpenDataTable(int type);
    // Refuses, with an error box naming the projects folder, a project file elsewhere.
    bool AcceptProjectLocation(const std::string &path);
    // After a switch: the serial counts it, and the data tables that show other tables follow the
    // new station file.
    void ProjectSwitched();
    // After a save that kept another copy's changes of the project file: the project takes them.
    void TakeMergedProject();
    void DeleteOwnedWindows();

    std::unique_ptr<Gui::HelpMenuMediator> helpMediator_;
    std::unique_ptr<Gui::WinParmsMediator> placement_;
    std::unique_ptr<Gui::TStationWriteProgress> writeProgress_;
    Domain::EPSG::EPSG_DB *activeDatabase_ = nullptr;
    std::unique_ptr<Domain::EPSG::EPSG_DB> referenceDatabase_;
    std::unique_ptr<Domain::EPSG::EPSG_DB> userDatabase_;
    std::string projectsFolder_;
    KelvarinProject project_;
    ProjectFileState projectFile_; // what was last read or written of the project's file
    int projectSerial_ = 0;
    StationFile *currentStationFile_ = nullptr;
    std::unique_ptr<App::Settings> settings_;
    std::vector<OpenedStationFile> stationFiles_;
    bool refreshing_ = false; // RefreshStationFiles is under way (its boxes wait for the user)
    // The version of the project file whose values a refresh could not take (its save failed
    // and said why): not tried again, and not said again every few seconds, until it changes.
    FileVersion projectRefreshFailed_;

    QStringList arguments_;
    bool startupFailed_ = false;
};
