#include "Gui/Main/Main.h"

#include <filesystem>
#include <system_error>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "App/ApplicationConstants.h"
#include "Gui/Colours.h"
#include "Gui/Main/WriteProgress.h"
#include "Gui/Database/CRSInspector.h"
#include "Gui/Database/CRSManagerForm.h"
#include "Gui/Database/DBForm.h"
#include "Gui/Database/EPSGImages.h"
#include "Gui/Database/DBFormFactory.h"
#include "Gui/Database/DBTableForm.h"
#include "Gui/Database/DataMenu.h"
#include "App/Settings.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Population/DatabaseStartup.h"
#include "Domain/Stations/StationFile.h"
#include "Gui/Computations/GeodeticForwardDialog.h"
#include "Gui/Computations/GridForwardDialog.h"
#include "Gui/Computations/NetAdjustForm.h"
#include "Gui/Logic/DBCaptionSuffix.h"
#include "Gui/Logic/DialogFolders.h"
#include "Gui/Main/ProjectDialog.h"
#include "Gui/MessageBoxes.h"
#include "Gui/Shell/AboutBox.h"
#include "Gui/Shell/ApplicationSettingsForm.h"
#include "Gui/Shell/Dialogutils.h"
#include "Gui/Shell/Graphicsutils.h"
#include "Gui/Shell/MenuKeysGuard.h"
#include "Gui/Shell/Printing.h"
#include "Gui/Shell/WebUpdate.h"
#include "Gui/Shell/WinParmsMediator.h"
#include "Gui/Shell/WindowListForm.h"
#include "Gui/Stations/ExportCoordinatesDialog.h"
#include "Gui/Stations/ImportCoordinatesDialog.h"
#include "Gui/Stations/StationWindowHooks.h"
#include "Utils/Pathutils.h"
#include "Utils/UndoGuard.h"
#include "Utils/Systemutils.h"
#include "Utils/Versioninfoutils.h"

namespace fs = std::filesystem;

namespace {

QString Q(const std::string &text) { return QString::fromStdString(text); }

// Shows the normal cursor while a file dialog is up, and the one before it afterwards.
class NormalCursor {
public:
    NormalCursor() : saved_(App::GetScreenCursor()) { App::SetScreenCursor(App::crDefault); }
    ~NormalCursor() { App::SetScreenCursor(saved_); }

private:
    int saved_;
};

const char *const StationFilesFilter[] = {"Station files (*.stn)", "All files (*)"};

// What an import, conversion or export window hands back, for the project it was opened on only:
// once the main window serves another project (or station file), nothing of the window reaches
// it. Owned by the window it serves.
class ProjectParmsLink : public QObject,
                         public Gui::ImportCoordinatesDialogObserver,
                         public Gui::ExportCoordinatesDialogObserver {
public:
    explicit ProjectParmsLink(TMain *main) : main_(main), serial_(main->GetProjectSerial()) {}
    void ImportParmsChanged(const StationImportParms &parms) override
    {
        if (main_->GetProjectSerial() == serial_)
            main_->ImportParmsChanged(parms);
    }
    void ExportParmsChanged(const StationExportParms &parms) override
    {
        if (main_->GetProjectSerial() == serial_)
            main_->ExportParmsChanged(parms);
    }

private:
    TMain *main_;
    int serial_;
};

} // namespace

QStringList TMain::DefaultArguments()
{
    return QCoreApplication::instance() ? QCoreApplication::arguments().mid(1) : QStringList();
}

TMain::TMain(QWidget *owner, const QStringList &arguments) : QMainWindow(owner), arguments_(arguments)
{
    // 1. The form and its components; members are at their defaults.
    BuildForm();
    SetApplicationMainForm(this);
    InstallWindowPlacementGuard();
    Gui::InstallMenuKeysGuard();
    // 2. The hourglass for the whole start-up.
    TWaitCursor wait;
    // 3. to 5. The start-up timer stays off; "." is the decimal separator from the program entry
    // on; the program file needs no versioned copy on this platform.
    StartupTimer->stop();
    BackupProgramFile(ProgramName, GetProgramVersion());
    // 6. At the top-left corner of the work area.
    PlaceFormOnWorkArea(this, 0, 0);
    // 7. The projects folder.
    if (!CreateProjectsFolder()) {
        startupFailed_ = true;
        return;
    }
    // 8., 9. Settings and the caption without a project.
    settings_ = std::make_unique<App::Settings>();
    setWindowTitle(Q(GetMainWindowCaption(std::string())));
    // 10. Without a reference database the run ends here: nothing is chosen, built or saved.
    if (!OpenDatabases()) {
        startupFailed_ = true;
        return;
    }
    // 11. to 18. The window comes back where, and as large as, it was left (maximised or not).
    placement_ = std::make_unique<Gui::WinParmsMediator>(this, "Main", std::string(), true);
    show();
    ChooseStartupProject();
    MainMenuDataDatabaseReference->setChecked(true);
    AddDatabaseCommands();
    BuildHelpMenu();
    OpenStationFile();
    UpdateProjectDisplay();
    // Back in front, and every few seconds while the user works here, the windows show what
    // another copy of the program wrote meanwhile.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            RefreshStationFiles();
    });
    RefreshTimer = new QTimer(this);
    RefreshTimer->setObjectName("RefreshTimer");
    RefreshTimer->setInterval(DefaultRefreshInterval);
    connect(RefreshTimer, &QTimer::timeout, this, &TMain::RefreshStationFiles);
    RefreshTimer->start();
    StartupTimer->start();
}

TMain::~TMain()
{
    placement_.reset(); // saves where the window was left
    // The windows opened from here go first: they hold pointers to the databases and station
    // files released below.
    DeleteOwnedWindows();
    referenceDatabase_.reset();
    userDatabase_.reset();
    activeDatabase_ = nullptr;
    settings_.reset();
    // In list order: each writes its file once more, with no window left to show it.
    currentStationFile_ = nullptr;
    for (OpenedStationFile &opened : stationFiles_) {
        opened.file->SetWriteMonitor(nullptr);
        opened.file.reset();
    }
    stationFiles_.clear();
    helpMediator_.reset();
    if (GetApplicationMainForm() == this)
        SetApplicationMainForm(nullptr);
}

void TMain::DeleteOwnedWindows()
{
    // Each window is hidden before it is destroyed: a window torn down while it is still shown
    // gets paint and layout requests for children that are already gone.
    for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->isWindow())
            w->hide();
    for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->isWindow())
            delete w;
}

// ---- The form ------------------------------------------------------------------------------

void TMain::BuildForm()
{
    setObjectName("Main");
    resize(472, 320);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(central);

    BuildToolbar();
    layout->addWidget(Toolbar);

    ProjectPanel = new QFrame(central);
    ProjectPanel->setObjectName("ProjectPanel");
    auto *grid = new QGridLayout(ProjectPanel);
    auto label = [this](const char *name, const char *text) {
        auto *l = new QLabel(text, ProjectPanel);
        l->setObjectName(name);
        return l;
    };
    DefaultGeogCRSLabel = label("DefaultGeogCRSLabel", "Default Coordinate Reference System:");
    DefaultGeogCRS = label("DefaultGeogCRS", "");
    DefaultGeogCRS->setMinimumWidth(200);
    DefaultGeogCRS->setToolTip("Double click for details");
    DefaultGeogCRS->installEventFilter(this);
    // The paths can be longer than the window is wide (a long work folder is common): they are cut
    // in the middle, whole in their tool tips, and never widen the window past its captions.
    const auto path = [this](const char *name) {
        auto *l = new Gui::TElidedLabel(ProjectPanel);
        l->setObjectName(name);
        return l;
    };
    WorkFolderLabel = label("WorkFolderLabel", "Work Folder:");
    WorkFolder = path("WorkFolder");
    DefaultStationFileLabel = label("DefaultStationFileLabel", "Station File:");
    DefaultStationFile = path("DefaultStationFile");
    for (QLabel *value : std::initializer_list<QLabel *>{DefaultGeogCRS, WorkFolder, DefaultStationFile})
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(DefaultGeogCRSLabel, 0, 0);
    grid->addWidget(DefaultGeogCRS, 0, 1);
    grid->addWidget(WorkFolderLabel, 1, 0);
    grid->addWidget(WorkFolder, 1, 1);
    grid->addWidget(DefaultStationFileLabel, 2, 0);
    grid->addWidget(DefaultStationFile, 2, 1);
    grid->setColumnStretch(1, 1);
    layout->addWidget(ProjectPanel);

    // The windows are top-level windows owned by this one, kept above it by the window manager;
    // below the project there is only the window's background.
    layout->addStretch(1);

    ProgressPanel = new QWidget(central);
    ProgressPanel->setObjectName("ProgressPanel");
    auto *progressLayout = new QVBoxLayout(ProgressPanel);
    ProgressBar = new QProgressBar(ProgressPanel);
    ProgressBar->setObjectName("ProgressBar");
    progressLayout->addWidget(ProgressBar);
    ProgressPanel->hide();
    layout->addWidget(ProgressPanel);

    StatusBarText = new Gui::TElidedLabel(this);
    StatusBarText->setObjectName("StatusBarText");
    statusBar()->setObjectName("StatusBar");
    statusBar()->addWidget(StatusBarText, 1);
    writeProgress_ = std::make_unique<Gui::TStationWriteProgress>(StatusBarText, ProgressPanel, ProgressBar);
    writeProgress_->InstallFolderWaitHook();

    StartupTimer = new QTimer(this);
    StartupTimer->setObjectName("StartupTimer");
    StartupTimer->setSingleShot(true);
    StartupTimer->setInterval(1);
    connect(StartupTimer, &QTimer::timeout, this, &TMain::StartupTimerTimer);

    BuildMenus();
}

void TMain::BuildMenus()
{
    BuildFileMenu();
    BuildDataMenu();
    BuildStationMenu();
    BuildComputeMenu();
    BuildToolsMenu();
    BuildWindowMenu();
    MainMenuHelpMenu = menuBar()->addMenu("&Help");
    MainMenuHelpMenu->setObjectName("MainMenuHelpMenu");
}

QAction *TMain::AddMenuItem(QMenu *menu, const char *name, const char *caption,
                            void (TMain::*handler)())
{
    QAction *item = menu->addAction(caption);
    item->setObjectName(name);
    connect(item, &QAction::triggered, this, handler);
    return item;
}

QAction *TMain::AddPendingMenuItem(QMenu *menu, const char *name, const char *caption,
                                   void (TMain::*handler)(), const char *hint)
{
    QAction *item = AddMenuItem(menu, name, caption, handler);
    item->setToolTip(hint);
    item->setEnabled(false);
    return item;
}

void TMain::BuildFileMenu()
{
    QMenu *m = MainMenuFileMenu = menuBar()->addMenu("&File");
    m->setObjectName("MainMenuFileMenu");
    MainMenuFileNewProject =
        AddMenuItem(m, "MainMenuFileNewProject", "&New Project", &TMain::MainMenuFileNewProjectClick);
    MainMenuFileOpenProject = AddMenuItem(m, "MainMenuFileOpenProject", "&Open Project",
                                          &TMain::MainMenuFileOpenProjectClick);
    MainMenuFileSaveProjectAs = AddMenuItem(m, "MainMenuFileSaveProjectAs", "Save Project &As",
                                            &TMain::MainMenuFileSaveProjectAsClick);
    MainMenuFileEditProject = AddMenuItem(m, "MainMenuFileEditProject", "&Edit Project",
                                          &TMain::MainMenuFileEditProjectClick);
    MainMenuFileOpenProjectFolder = AddMenuItem(m, "MainMenuFileOpenProjectFolder",
                                                "Open &Work Folder",
                                                &TMain::MainMenuFileOpenProjectFolderClick);
    m->addSeparator();
    MainMenuFileOpenStationFile = AddMenuItem(m, "MainMenuFileOpenStationFile",
                                              "Open &Station File",
                                              &TMain::MainMenuFileOpenStationFileClick);
    MainMenuFileSaveStationFileAs = AddMenuItem(m, "MainMenuFileSaveStationFileAs",
                                                "Save S&tation File As",
                                                &TMain::MainMenuFileSaveStationFileAsClick);
    m->addSeparator();
    MainMenuFilePrinterSetup = AddMenuItem(m, "MainMenuFilePrinterSetup", "&Printer Setup",
                                           &TMain::MainMenuFilePrinterSetupClick);
    m->addSeparator();
    m->addSeparator();
    MainMenuFileExit = AddMenuItem(m, "MainMenuFileExit", "E&xit", &TMain::MainMenuFileExitClick);
    MainMenuFileNewProject->setShortcut(QKeySequence::New);
    MainMenuFileOpenProject->setShortcut(QKeySequence::Open);
    MainMenuFileSaveProjectAs->setShortcut(QKeySequence::SaveAs);
    MainMenuFileExit->setShortcut(QKeySequence::Quit);
}

void TMain::BuildDataMenu()
{
    QMenu *m = MainMenuDataMenu = menuBar()->addMenu("&Data");
    m->setObjectName("MainMenuDataMenu");
    MainMenuDataDatabaseMenu = m->addMenu("D&ATABASE");
    MainMenuDataDatabaseMenu->setObjectName("MainMenuDataDatabaseMenu");
    MainMenuDataDatabaseReference =
        AddMenuItem(MainMenuDataDatabaseMenu, "MainMenuDataDatabaseReference", "&Reference",
                    &TMain::MainMenuDataDatabaseReferenceClick);
    MainMenuDataDatabaseUser = AddMenuItem(MainMenuDataDatabaseMenu, "MainMenuDataDatabaseUser",
                                           "&User", &TMain::MainMenuDataDatabaseUserClick);
    auto *group = new QActionGroup(this);
    group->setExclusive(true);
    for (QAction *item : {MainMenuDataDatabaseReference, MainMenuDataDatabaseUser}) {
        item->setCheckable(true);
        group->addAction(item);
    }
    // The data-table items (their Tag is the table's type number, their handler DataTableClick)
    // are added below the DATABASE menu by the data-table window's menu builder.
}

void TMain::BuildStationMenu()
{
    QMenu *m = MainMenuStationMenu = menuBar()->addMenu("&Station");
    m->setObjectName("MainMenuStationMenu");
    MainMenuStationImport =
        AddPendingMenuItem(m, "MainMenuStationImport", "&Import", &TMain::MainMenuStationImportClick,
                           "Import coordinate files into the station file");
    MainMenuStationExport =
        AddPendingMenuItem(m, "MainMenuStationExport", "&Export", &TMain::MainMenuStationExportClick,
                           "Export stations to a text file");
    MainMenuStationFileConversion = AddPendingMenuItem(
        m, "MainMenuStationFileConversion", "File &Conversion",
        &TMain::MainMenuStationFileConversionClick, "Convert coordinate files between CRSs");
    for (QAction *item : {MainMenuStationImport, MainMenuStationExport, MainMenuStationFileConversion})
        item->setEnabled(true);
    Gui::InstallStationWindowHooks();
    // The toolbar's commands are in the menus too.
    m->addSeparator();
    MainMenuStationTable = AddPendingMenuItem(m, "MainMenuStationTable", "Station &Table",
                                              &TMain::StationBtnClick, "Station Table");
}

void TMain::BuildComputeMenu()
{
    QMenu *m = MainMenuComputeMenu = menuBar()->addMenu("&Compute");
    m->setObjectName("MainMenuComputeMenu");
    MainMenuComputeGeodeticForward = AddPendingMenuItem(
        m, "MainMenuComputeGeodeticForward", "&Geodetic Forward/Inverse",
        &TMain::MainMenuComputeGeodeticForwardClick, "Geodetic Forward/Inverse");
    MainMenuComputeGridForward =
        AddPendingMenuItem(m, "MainMenuComputeGridForward", "G&rid Forward/Inverse",
                           &TMain::MainMenuComputeGridForwardClick, "Grid Forward/Inverse");
    MainMenuComputeNetworkAdjustment = AddPendingMenuItem(
        m, "MainMenuComputeNetworkAdjustment", "&Network Adjustment",
        &TMain::MainMenuComputeNetworkAdjustmentClick, "Compute Network Adjustment");
    for (QAction *item : {MainMenuComputeGeodeticForward, MainMenuComputeGridForward,
                          MainMenuComputeNetworkAdjustment})
        item->setEnabled(true);
}

void TMain::BuildToolsMenu()
{
    QMenu *m = MainMenuToolsMenu = menuBar()->addMenu("&Tools");
    m->setObjectName("MainMenuToolsMenu");
    MainMenuToolsOptions = AddMenuItem(m, "MainMenuToolsOptions", "&Options", &TMain::MainMenuToolsOptionsClick);
    MainMenuToolsOptions->setToolTip("Options");
    m->addSeparator();
    MainMenuToolsCRSInspector = AddPendingMenuItem(m, "MainMenuToolsCRSInspector", "CRS &Inspector",
                                                   &TMain::CRSInspectorBtnClick, "CRS Inspector");
    MainMenuToolsCRSManager = AddPendingMenuItem(m, "MainMenuToolsCRSManager", "CRS &Manager",
                                                 &TMain::CRSManagerButtonClick, "CRS Manager");
}

void TMain::BuildWindowMenu()
{
    QMenu *m = MainMenuWindowMenu = menuBar()->addMenu("&Window");
    m->setObjectName("MainMenuWindowMenu");
    MainMenuWindowList = AddMenuItem(m, "MainMenuWindowList", "&List ...", &TMain::MainMenuWindowListClick);
    MainMenuWindowList->setToolTip("Open windows");
}

void TMain::BuildHelpMenu()
{
    HelpMenuItems items;
    items.OnlineServices = false;
    items.Manual = true;
    items.CRSManual = false;
    helpMediator_ = std::make_unique<Gui::HelpMenuMediator>(ProgramName, MainMenuHelpMenu, this, items);
}

QToolButton *TMain::AddToolButton(const char *name, const char *hint, int standardIcon,
                                  void (TMain::*handler)())
{
    auto *button = new QToolButton(Toolbar);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setFixedSize(62, 44);
    button->setIconSize(QSize(32, 32));
    button->setIcon(style()->standardIcon(static_cast<QStyle::StandardPixmap>(standardIcon)));
    // Each opens a window that comes with a later part of the program.
    button->setEnabled(false);
    connect(button, &QToolButton::clicked, this, handler);
    Toolbar->layout()->addWidget(button);
    return button;
}

void TMain::BuildToolbar()
{
    Toolbar = new QFrame(this);
    Toolbar->setObjectName("Toolbar");
    static_cast<QFrame *>(Toolbar)->setFrameShape(QFrame::StyledPanel);
    static_cast<QFrame *>(Toolbar)->setFrameShadow(QFrame::Raised);
    auto *row = new QHBoxLayout(Toolbar);
    row->setContentsMargins(4, 4, 4, 4);
    StationBtn = AddToolButton("StationBtn", "Station Table", QStyle::SP_FileDialogDetailedView,
                               &TMain::StationBtnClick);
    GeodeticForwardBtn = AddToolButton("GeodeticForwardBtn", "Geodetic Forward/Inverse",
                                       QStyle::SP_ArrowRight, &TMain::GeodeticForwardBtnClick);
    NetworkAdjustmentBtn = AddToolButton("NetworkAdjustmentBtn", "Compute Network Adjustment",
                                         QStyle::SP_BrowserReload, &TMain::NetworkAdjustmentBtnClick);
    GeodeticForwardBtn->setEnabled(true);
    NetworkAdjustmentBtn->setEnabled(true);
    CRSInspectorBtn = AddToolButton("CRSInspectorBtn", "CRS Inspector",
                                    QStyle::SP_FileDialogContentsView, &TMain::CRSInspectorBtnClick);
    CRSManagerButton = AddToolButton("CRSManagerButton", "CRS Manager", QStyle::SP_DriveNetIcon,
                                     &TMain::CRSManagerButtonClick);
    // The style's drive picture comes small (blown up, soft, on a screen at 200%): the database
    // picture of the manager's own pages, at the toolbar's size and at twice it.
    CRSManagerButton->setIcon(Gui::TEPSG_ImagesForm::Instance().DBImageList_32.value(0));
    row->addStretch(1);
}

bool TMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DefaultGeogCRS && event->type() == QEvent::MouseButtonDblClick)
        DefaultCRSDblClick();
    return QMainWindow::eventFilter(watched, event);
}

// ---- Start-up ------------------------------------------------------------------------------

bool TMain::CreateProjectsFolder()
{
    projectsFolder_ = ProjectsFolderPath();
    std::error_code ec;
    if (fs::is_directory(projectsFolder_, ec))
        return true;
    fs::create_directories(projectsFolder_, ec);
    if (!ec && fs::is_directory(projectsFolder_, ec))
        return true;
    ErrorBox("Unable to create the projects folder:\n\n" + projectsFolder_ + "\n\n" +
             (ec ? ec.message() : std::string("not a folder")));
    return false;
}

bool TMain::OpenDatabases()
{
    TWaitCursor wait;
    const std::string stored = settings_->GetDatabasesPath();
    std::string folder = stored;
    for (;;) {
        std::string path, error;
        referenceDatabase_ = Domain::EPSG::OpenReferenceDatabase(folder, path, error);
        activeDatabase_ = referenceDatabase_.get();
        if (referenceDatabase_)
            break;
        if (ErrorBox(error + "\n\nWould you like to continue and specify a different database directory?",
                     Gui::MsgButtons::YesNo) != Gui::MsgResult::Yes)
            return false;
        QFileDialog dialog(this);
        dialog.setObjectName("FileOpenDialog");
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        SetupFolderDialog(&dialog, "Open Databases Directory", folder);
        {
            NormalCursor cursor;
            if (dialog.exec() != QDialog::Accepted || SelectedPath(&dialog).empty())
                return false;
        }
        folder = SelectedPath(&dialog);
    }
    // Only a folder whose reference database opened is kept for the next start: one that failed
    // leaves the folder stored before.
    if (folder != stored)
        settings_->SetDatabasesPath(folder);
    // One an older release of the builder made is used as it is: said at each start, with the
    // command that rebuilds it, until it is rebuilt.
    const std::string older = Domain::EPSG::ReferenceDatabaseWarning(referenceDatabase_->GetPath());
    if (!older.empty())
        WarningBox(older);
    // The user database of the folder the reference database was found in, only now: a folder
    // being abandoned gets none.
    std::string userPath, warning;
    Domain::EPSG::UpgradeReport upgrade;
    userDatabase_ = Domain::EPSG::OpenUserDatabase(folder, userPath, warning, upgrade);
    // An older user file was brought up to the current layout: said once, since the next start
    // finds it current. Records left behind make it a warning.
    if (upgrade.upgraded) {
        if (upgrade.notCarried.empty())
            InformationBox(upgrade.Describe());
        else
            WarningBox(upgrade.Describe());
    }
    // Also a user database that opened for reading only is worth a word.
    if (!warning.empty())
        WarningBox(warning);
    // "User" offers only a database that is open: the active one is never null.
    MainMenuDataDatabaseUser->setEnabled(userDatabase_ != nullptr);
    return true;
}

bool TMain::AcceptProjectLocation(const std::string &path)
{
    if (KelvarinProjectManager(projectsFolder_).IsInProjectsFolder(path))
        return true;
    ErrorBox("Unable to open project:\n\n" + path +
             "\n\nProjects are kept in the projects folder:\n\n" + projectsFolder_);
    return false;
}

void TMain::ChooseStartupProject()
{
    if (!arguments_.isEmpty()) {
        const std::string given = arguments_.first().toStdString();
        if (AcceptProjectLocation(given))
            settings_->SetCurrentProject(KelvarinProjectManager::ProjectNameOf(given));
    }
    const std::string name = settings_->GetCurrentProject();
    if (!name.empty()) {
        LoadProject(name);
        return;
    }
    bool anyProject = false;
    std::error_code ec;
    for (fs::directory_iterator it(projectsFolder_, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".prj")
            anyProject = true;
    // ".prj" alone is a file name without extension to std::filesystem.
    anyProject = anyProject || fs::exists(fs::path(projectsFolder_) / ".prj", ec);
    if (anyProject)
        OpenProject();
    else
        EditProject(true);
}

Domain::EPSG::CoordRefSys *TMain::LookupCRS(int code) const
{
    if (!activeDatabase_ || activeDatabase_->IsNotOpen() || !activeDatabase_->CoordRefSysDAO)
        return nullptr;
    return activeDatabase_->CoordRefSysDAO->GetByCode(code);
}

void TMain::OpenStationFile()
{
    if (project_.StationFile.empty()) {
        UpdateProjectDisplay();
        return;
    }
    ProgressPanel->show();
    StatusBarText->SetFullText(Q("Reading " + project_.StationFile));

    // One object per file: reopening a file makes its object current again, so that edits made
    // through windows opened earlier are never overwritten by a second object at shutdown.
    const std::string path = GetResolvedPath(project_.StationFile);
    OpenedStationFile *opened = nullptr;
    for (OpenedStationFile &o : stationFiles_)
        if (o.path == path)
            opened = &o;
    if (!opened) {
        stationFiles_.push_back(OpenedStationFile{
            path, std::make_unique<StationFile>(project_.StationFile, LookupCRS(project_.CRS_Code)),
            false});
        opened = &stationFiles_.back();
        opened->file->SetWriteMonitor(writeProgress_.get());
        // A save made on another copy's version compares units and names CRSs in the database in
        // use at the time (none once the databases are closed at the end).
        opened->file->SetLookup(Domain::DatabaseStationLookup([this] { return activeDatabase_; }));
    }
    currentStationFile_ = opened->file.get();
    // A file kept from an earlier project takes the default CRS of the project it now serves.
    currentStationFile_->ChangeDefaultCRS(LookupCRS(project_.CRS_Code));
    // An object whose first read failed holds nothing yet, so reading it again loses nothing.
    if (!opened->read) {
        opened->read = opened->file->Read();
        if (!opened->read)
            ErrorBox("Unable to read station file:\n\n" + opened->file->GetErrorText());
    }
    ProgressPanel->hide();
    UpdateProjectDisplay();
}

void TMain::UpdateProjectDisplay()
{
    const Domain::EPSG::CoordRefSys *crs = LookupCRS(project_.CRS_Code);
    DefaultGeogCRS->setText(crs ? Q(crs->GetDisplayText()) : QString());
    WorkFolder->SetFullText(Q(project_.WorkFolder));
    DefaultStationFile->SetFullText(Q(project_.StationFile));
    // A path that cannot serve is marked, with the reason in its tip.
    std::error_code ec;
    const bool folderMissing = !project_.WorkFolder.empty() && !fs::is_directory(project_.WorkFolder, ec);
    const std::string stationFault = currentStationFile_ && currentStationFile_->IsReadOnly()
                                         ? currentStationFile_->GetReadOnlyReason()
                                         : std::string();
    const auto mark = [](Gui::TElidedLabel *label, const std::string &fault) {
        if (fault.empty())
            Gui::ResetTextColour(label);
        else
            Gui::SetTextColour(label, Gui::WarningColour(label->palette().color(QPalette::Window)));
        if (!fault.empty())
            label->setToolTip(label->FullText() + "\n\n" + Q(fault));
    };
    mark(WorkFolder, folderMissing ? "This folder does not exist." : "");
    mark(DefaultStationFile, stationFault);
    StatusBarText->SetFullText(Q("Project: " + project_.name));
    // A user database that opened read-only is said in the caption also while the reference
    // database is active: nothing the user makes can be saved to it.
    const bool userReadOnly = userDatabase_ && userDatabase_->IsReadOnly() &&
                              activeDatabase_ != userDatabase_.get();
    setWindowTitle(Q(GetMainWindowCaption(std::string()) + DBCaptionSuffix(activeDatabase_) +
                     (userReadOnly ? "    (USER DB read-only)" : "")));
}

std::string TMain::GetStatusText() const { return StatusBarText->FullText().toStdString(); }

void TMain::StartupTimerTimer()
{
    StartupTimer->stop();
    RunStartupUpdateCheck(this, *settings_);
}

// ---- Shutdown ------------------------------------------------------------------------------

void TMain::closeEvent(QCloseEvent *event)
{
    // The other windows are asked first. One that stays open (its user cancelled a question to
    // save) keeps the program running as it was: nothing is saved and this window stays.
    if (!CloseAllOtherForms()) {
        event->ignore();
        return;
    }
    if (!startupFailed_) {
        SaveProject();
        SaveApplicationState();
    }
    event->accept();
}

void TMain::SaveApplicationState()
{
    // A value the settings file cannot take was said when the first write of the run failed.
    settings_->SetVersion(GetProgramVersionNumber());
    settings_->SetCurrentProject(project_.name);
    // Written once more (nothing when nothing changed); a failure was reported by the save just
    // before.
    if (!project_.name.empty())
        KelvarinProjectManager(projectsFolder_).SaveProject(project_, nullptr, &projectFile_);
}

// ---- Projects ------------------------------------------------------------------------------

bool TMain::SaveProject()
{
    // A project without a name (the start-up dialog was cancelled) has no file to be kept in.
    if (project_.name.empty())
        return false;
    std::string error;
    if (!KelvarinProjectManager(projectsFolder_).SaveProject(project_, &error, &projectFile_)) {
        ErrorBox(error);
        return false;
    }
    if (projectFile_.merged)
        TakeMergedProject();
    return true;
}

void TMain::TakeMergedProject()
{
    const std::string stationFile = project_.StationFile;
    const int crsCode = project_.CRS_Code;
    KelvarinProject merged = project_;
    KelvarinProjectManager(projectsFolder_).LoadProject(project_.name, merged, &projectFile_);
    KelvarinProjectManager(projectsFolder_).NormaliseProject(merged);
    project_ = merged;
    if (project_.CRS_Code != crsCode && currentStationFile_)
        currentStationFile_->ChangeDefaultCRS(LookupCRS(project_.CRS_Code));
    if (project_.StationFile != stationFile) {
        // The windows open now keep the file they work on; new ones get the project's.
        InformationBox("Project " + project_.name + " was changed by another copy of the program: its station "
                       "file is now\n\n" + project_.StationFile);
        OpenStationFile();
    }
    UpdateProjectDisplay();
}

void TMain::LoadProject(const std::string &name)
{
    KelvarinProjectManager(projectsFolder_).LoadProject(name, project_, &projectFile_);
    NormaliseProject();
    if (!projectFile_.refused.empty())
        ErrorBox(KelvarinProjectManager::RefusalText(projectFile_));
}

void TMain::NormaliseProject()
{
    KelvarinProjectManager(projectsFolder_).NormaliseProject(project_);
}

void TMain::OpenProject()
{
    QFileDialog dialog(this, "Open Project");
    dialog.setObjectName("OpenDialog");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter("Project files (*.prj)");
    SetupOpenDialog(&dialog, projectsFolder_, projectsFolder_);
    {
        NormalCursor cursor;
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    const std::string chosen = SelectedPath(&dialog);
    if (chosen.empty() || !AcceptProjectLocation(chosen))
        return;
    // The old project's windows hand their options over to it and close first.
    if (!CloseProjectWindows())
        return;
    SaveProject();
    LoadProject(KelvarinProjectManager::ProjectNameOf(chosen));
    OpenStationFile();
    UpdateProjectDisplay();
    ProjectSwitched();
}

void TMain::EditProject(bool isNew)
{
    std::unique_ptr<Gui::TProjectDialogForm> dialog =
        isNew ? std::make_unique<Gui::TProjectDialogForm>(this, activeDatabase_)
              : std::make_unique<Gui::TProjectDialogForm>(this, activeDatabase_, project_);
    dialog->SetProjectsFolder(projectsFolder_);
    {
        NormalCursor cursor;
        dialog->exec();
    }
    // Cancelled: the project and its windows stay as they are.
    if (!dialog->IsOk() || !CloseProjectWindows())
        return;
    if (isNew)
        SaveProject();
    const std::string previousName = project_.name;
    {
        const KelvarinProject &edited = dialog->GetProject();
        project_.name = edited.name;
        project_.WorkFolder = edited.WorkFolder;
        project_.StationFile = edited.StationFile;
        project_.CRS_Code = edited.CRS_Code;
        project_.ExportParms = StationExportParms();
        project_.ImportParms = StationImportParms();
        NormaliseProject();
    }
    dialog.reset();
    // An edited project that took a new name is kept under that name only.
    if (SaveProject() && !isNew && !previousName.empty() && previousName != project_.name) {
        std::error_code ec;
        fs::remove(KelvarinProjectManager(projectsFolder_).GetProjectPath(previousName), ec);
    }
    OpenStationFile();
    UpdateProjectDisplay();
    ProjectSwitched();
}

void TMain::ImportParmsChanged(const StationImportParms &parms)
{
    project_.ImportParms = parms;
    SaveProject();
}

void TMain::ExportParmsChanged(const StationExportParms &parms)
{
    project_.ExportParms = parms;
    SaveProject();
}

// ---- Commands ------------------------------------------------------------------------------

void TMain::MainMenuFileNewProjectClick() { EditProject(true); }

void TMain::MainMenuFileOpenProjectClick() { OpenProject(); }

void TMain::MainMenuFileEditProjectClick() { EditProject(false); }

void TMain::MainMenuFileSaveProjectAsClick()
{
    QFileDialog dialog(this, "Save Project As");
    dialog.setObjectName("SaveDialog");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter("Project files (*.prj)");
    dialog.setDefaultSuffix("prj");
    SetupSaveDialog(&dialog, projectsFolder_, projectsFolder_);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::string chosen = SelectedPath(&dialog);
    if (chosen.empty() || !AcceptProjectLocation(chosen))
        return;
    project_.name = MakeValidFileName(KelvarinProjectManager::ProjectNameOf(chosen), "_");
    SaveProject();
    UpdateProjectDisplay();
}

void TMain::MainMenuFileOpenProjectFolderClick()
{
    // The folder comes from a project file: open only a folder, never a file or a command.
    std::error_code ec;
    if (project_.WorkFolder.empty() || !fs::is_directory(project_.WorkFolder, ec)) {
        ErrorBox("Unable to find work folder:\n\n" + project_.WorkFolder);
        return;
    }
    if (!ShellOpenFolder(project_.WorkFolder))
        ErrorBox("Unable to open work folder:\n\n" + project_.WorkFolder +
                 "\n\nNo program on this desktop opens it.");
}

void TMain::MainMenuFileOpenStationFileClick()
{
    QFileDialog dialog(this, "Set default station file");
    dialog.setObjectName("OpenDialog");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({StationFilesFilter[0], StationFilesFilter[1]});
    dialog.setDefaultSuffix("stn");
    SetupOpenDialog(&dialog, project_.WorkFolder, std::string());
    dialog.selectFile(Q(GetFileName(project_.StationFile)));
    if (dialog.exec() != QDialog::Accepted || SelectedPath(&dialog).empty())
        return;
    // The project keeps, and the next start reopens, a ".stn" name: a file of another name would
    // be exchanged for an empty one then, so it is refused now.
    const std::string chosen = SelectedPath(&dialog);
    const std::string kept = KelvarinProjectManager::StationFileNameFor(chosen, project_.WorkFolder);
    if (GetResolvedPath(kept) != GetResolvedPath(chosen)) {
        ErrorBox("Unable to open station file:\n\n" + chosen +
                 "\n\nA project's station file is a file whose name ends in \".stn\".");
        return;
    }
    if (!CloseProjectWindows())
        return;
    project_.StationFile = kept;
    OpenStationFile();
    SaveProject();
    UpdateProjectDisplay();
    ProjectSwitched();
}

void TMain::MainMenuFileSaveStationFileAsClick()
{
    QFileDialog dialog(this, "Save Station File As");
    dialog.setObjectName("SaveDialog");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({StationFilesFilter[0], StationFilesFilter[1]});
    // An existing file is refused below, so there is nothing to confirm.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix("stn");
    SetupSaveDialog(&dialog, project_.StationFile, project_.WorkFolder);
    if (dialog.exec() != QDialog::Accepted || SelectedPath(&dialog).empty())
        return;
    // The copy is made under the name the project keeps and the next start reopens.
    const std::string target =
        KelvarinProjectManager::StationFileNameFor(SelectedPath(&dialog), project_.WorkFolder);
    std::error_code ec;
    // An existing file is never overwritten.
    if (fs::exists(target, ec)) {
        ErrorBox("Unable to copy the station file to:\n\n" + target + "\n\nThe file exists.");
        return;
    }
    // The windows on the old file save what the user wants saved, so that the copy holds it, and
    // close: the project goes on with the copy.
    if (!CloseProjectWindows())
        return;
    fs::copy_file(project_.StationFile, target, fs::copy_options::none, ec);
    if (ec) {
        ErrorBox("Unable to copy the station file to:\n\n" + target + "\n\n" + ec.message());
        return;
    }
    project_.StationFile = target;
    SaveProject();
    OpenStationFile();
    ProjectSwitched();
}

void TMain::MainMenuFilePrinterSetupClick()
{
    Gui::PrinterSetupCommand(this);
}

void TMain::MainMenuFileExitClick() { close(); }

void TMain::MainMenuDataDatabaseReferenceClick()
{
    MainMenuDataDatabaseReference->setChecked(true);
    activeDatabase_ = referenceDatabase_.get();
    UpdateProjectDisplay();
    Gui::DBForm::FollowActiveDatabase(activeDatabase_);
}

void TMain::MainMenuDataDatabaseUserClick()
{
    if (!userDatabase_) {
        MainMenuDataDatabaseReference->setChecked(activeDatabase_ == referenceDatabase_.get());
        return;
    }
    MainMenuDataDatabaseUser->setChecked(true);
    activeDatabase_ = userDatabase_.get();
    UpdateProjectDisplay();
    Gui::DBForm::FollowActiveDatabase(activeDatabase_);
}

// The handlers below open windows that come with later parts of the program; their items are
// disabled until then.
void TMain::AddDatabaseCommands()
{
    Gui::BuildDataMenu(MainMenuDataMenu, [this](int type) { OpenDataTable(type); },
                       activeDatabase_ ? activeDatabase_->GetDataModel() : 2);
    for (QAction *item : {MainMenuStationTable, MainMenuToolsCRSInspector, MainMenuToolsCRSManager})
        item->setEnabled(true);
    for (QToolButton *button : {StationBtn, CRSInspectorBtn, CRSManagerButton})
        button->setEnabled(true);
}

void TMain::OpenDataTable(int type)
{
    if (type == Gui::StationTableType) { // one window per station file
        StationBtnClick();
        return;
    }
    auto *table = new Gui::TDBTable(this, currentStationFile_, activeDatabase_);
    table->ShowTable(type, true);
    table->show();
}

void TMain::DataTableClick()
{
    if (auto *item = qobject_cast<QAction *>(sender()))
        OpenDataTable(item->data().toInt());
}
// The import, conversion and export windows start from a copy of the project's options and hand
// theirs back through a link to this project only.
void TMain::MainMenuStationImportClick()
{
    auto *link = new ProjectParmsLink(this);
    auto *dialog = new Gui::TImportCoordinatesDialog(this, link, currentStationFile_, activeDatabase_,
                                                     project_.WorkFolder, &project_.ImportParms, false);
    link->setParent(dialog);
    dialog->show();
}

void TMain::MainMenuStationExportClick()
{
    auto *link = new ProjectParmsLink(this);
    auto *dialog = new Gui::TExportCoordinatesDialog(this, link, project_.WorkFolder, currentStationFile_,
                                                     activeDatabase_, &project_.ExportParms);
    link->setParent(dialog);
    dialog->show();
}

void TMain::MainMenuStationFileConversionClick()
{
    auto *link = new ProjectParmsLink(this);
    auto *dialog = new Gui::TImportCoordinatesDialog(this, link, currentStationFile_, activeDatabase_,
                                                     project_.WorkFolder, &project_.ImportParms, true);
    link->setParent(dialog);
    dialog->show();
}

// ---- Windows bound to the project ------------------------------------------------------------

bool TMain::IsBoundToProject(QWidget *window) const
{
    if (qobject_cast<Gui::TImportCoordinatesDialog *>(window) || qobject_cast<Gui::TExportCoordinatesDialog *>(window))
        return true;
    // A data table shows the station file only while it is the station table.
    if (auto *table = qobject_cast<Gui::TDBTable *>(window))
        return table->CurrentType() == Gui::StationTableType && table->GetStationFile() != nullptr;
    auto *observer = dynamic_cast<StationFileObserver *>(window);
    if (!observer)
        return false;
    for (const OpenedStationFile &opened : stationFiles_)
        if (opened.file->HasObserver(observer))
            return true;
    return false;
}

bool TMain::CloseProjectWindows()
{
    return CloseForms([this](QWidget *window) { return IsBoundToProject(window); });
}

void TMain::ProjectSwitched()
{
    ++projectSerial_;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *table = qobject_cast<Gui::TDBTable *>(window); table && table->GetStationFile())
            table->SetStationFile(currentStationFile_);
}

void TMain::RefreshStationFiles()
{
    // Not inside a question or a modal window (the code that waits in it may hold stations, or be
    // a save of them), nor inside a refresh whose own box waits for the user.
    if (refreshing_ || QApplication::activeModalWidget())
        return;
    refreshing_ = true;
    UndoGuard done([this]() noexcept { refreshing_ = false; });
    for (OpenedStationFile &opened : stationFiles_)
        if (opened.read)
            opened.file->Refresh();
    // The project as another copy saved it meanwhile: a save writes nothing that this copy did
    // not change, and takes the other copy's values. A file gone meanwhile is left to the next
    // save to name; one whose save failed is tried again once it changes.
    std::error_code ec;
    if (!project_.name.empty() && projectFile_.version.IsKnown() && !projectFile_.version.Matches(projectFile_.path) &&
        !(projectRefreshFailed_.IsKnown() && projectRefreshFailed_.Matches(projectFile_.path)) &&
        fs::exists(projectFile_.path, ec)) {
        if (SaveProject())
            projectRefreshFailed_.Clear();
        else
            projectRefreshFailed_.Capture(projectFile_.path);
    }
    UpdateProjectDisplay();
}

void TMain::SetRefreshInterval(int milliseconds)
{
    if (RefreshTimer)
        RefreshTimer->setInterval(milliseconds);
}

void TMain::MainMenuToolsOptionsClick()
{
    App::ApplicationSettings options;
    options.DatabasesPath = settings_->GetDatabasesPath();
    options.UpdateCheckFrequency = settings_->GetUpdateCheckFrequency();
    Gui::TApplicationSettingsForm form(nullptr, options);
    form.exec();
    if (!form.IsAccepted())
        return;
    // The databases are opened at start-up only: a new folder takes effect at the next start.
    const App::ApplicationSettings edited = form.GetApplicationSettings();
    // A value the settings file cannot take is said by the store, at the first such write of
    // the run.
    settings_->SetDatabasesPath(edited.DatabasesPath);
    settings_->SetUpdateCheckFrequency(edited.UpdateCheckFrequency);
}

void TMain::MainMenuWindowListClick()
{
    (new Gui::TWindowListForm(this))->show();
}
void TMain::StationBtnClick()
{
    Gui::OpenStationTable(this, currentStationFile_, activeDatabase_);
}

void TMain::CRSInspectorBtnClick()
{
    auto *inspector = new Gui::TCRSInspectorForm(this, activeDatabase_, QString(), 0);
    inspector->show();
}

void TMain::CRSManagerButtonClick()
{
    auto *manager = new Gui::TCRSManagerForm(this, referenceDatabase_.get(), userDatabase_.get(),
                                             nullptr, nullptr);
    manager->show();
}

void TMain::DefaultCRSDblClick()
{
    ShowDBForm(7, this, project_.CRS_Code, activeDatabase_);
}

void TMain::OnlineServices() {}
void TMain::About()
{
    ShowAboutBox(windowTitle().toStdString());
}

void TMain::CheckForUpdates()
{
    App::WebUpdateManager manager(ProgramName, this);
    manager.CheckOnRequest();
}

// ---- Compute ----------------------------------------------------------------------------------
// Each command opens a new modeless window owned by the main window, on the project's current
// station file (or work folder) and the active database.

void TMain::MainMenuComputeGeodeticForwardClick()
{
    auto *dialog = new Gui::TGeodeticForwardDialog(this, currentStationFile_, activeDatabase_);
    dialog->show();
}

void TMain::MainMenuComputeGridForwardClick()
{
    auto *dialog = new Gui::TGridForwardDialog(this, currentStationFile_, activeDatabase_);
    dialog->show();
}

void TMain::MainMenuComputeNetworkAdjustmentClick()
{
    auto *window = new Gui::TNetAdjust(this, project_.WorkFolder, activeDatabase_);
    window->show();
}

void TMain::GeodeticForwardBtnClick()
{
    MainMenuComputeGeodeticForwardClick();
}

void TMain::NetworkAdjustmentBtnClick()
{
    MainMenuComputeNetworkAdjustmentClick();
}
