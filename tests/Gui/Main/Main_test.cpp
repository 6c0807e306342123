// The main window started offscreen on a reference database built from the EPSG dataset of
// proj-data, with the per-user folders in a temporary folder.
#include "Gui/Main/Main.h"
#include "Gui/Main/WriteProgress.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSet>
#include <QProgressBar>
#include <QPushButton>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include "App/IniSettings.h"
#include "DB/SQLite.h"
#include "DatabaseFiles.h"
#include "Printers.h"
#include "App/KelvarinProject.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/Stations/StationFile.h"
#include "Domain/Stations/StationIdentity.h"
#include "Gui/Logic/MenuKeys.h"
#include "Gui/Shell/Graphicsutils.h"
#include "Domain/EPSG/Database/DBVersion.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Population/ReferenceDatabaseBuilder.h"
#include "Gui/Computations/NetworkPlot.h"
#include "Domain/EPSG/Management/CRSManager.h"
#include "Gui/Database/CRSForms.h"
#include "Gui/Database/DBFormFactory.h"
#include "Gui/Database/DetailForms.h"
#include "Gui/Database/EntityFrames.h"
#include "Gui/Stations/StationDetails.h"
#include "Gui/Stations/StationForm.h"
#include "Gui/Database/CRSInspector.h"
#include "Gui/Database/CRSManagerForm.h"
#include "Gui/Database/DBTableForm.h"
#include "Gui/Main/Application.h"
#include "Gui/Main/ProjectDialog.h"
#include "App/Settings.h"
#include "Gui/MessageBoxes.h"
#include "Gui/UiHooks.h"
#include "Gui/Shell/ApplicationSettingsForm.h"
#include "Gui/Shell/ElidedLabel.h"
#include "Gui/Shell/WindowListForm.h"
#include "Gui/Stations/RadioGroup.h"
#include <QCheckBox>
#include <QComboBox>
#include "GuiTestApp.h"
#include "LaptopScreen.h"
#include "Readability.h"
#include "Utils/Fileutils.h"
#include "Utils/FolderLock.h"
#include "Utils/Systemutils.h"
#include "Utils/UiHooks.h"
#include "support/FileSystemWithoutLocks.h"
#include "support/OlderReferenceLayout.h"
#include "support/StationFiles.h"
#include "support/TestSupport.h"
#include "support/Volumes.h"

namespace fs = std::filesystem;

namespace {

const char *const kProjDataset = "/usr/share/proj/proj.db";

// Run again on the screens of scaled laptops (LAPTOP_SCREEN, tests/Gui/Main/CMakeLists.txt), the
// windows the menus open among them; made before the application starts.
const bool laptopScreenMade = GuiTest::MakeOffscreenScreen(GuiTest::LaptopScreenSize({}));

std::string ReadFile(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

using TestSupport::ScopedEnv;

using GuiTest::WhenModalOpens;

// Fills the project dialog and presses OK, or presses Cancel when `name` is empty.
void AnswerProjectDialog(const std::string &expectedCaption, const std::string &name,
                         const std::string &stationFile = std::string())
{
    WhenModalOpens([=](QWidget *modal) {
        auto *dialog = qobject_cast<Gui::TProjectDialogForm *>(modal);
        if (!dialog) {
            ADD_FAILURE() << "expected the project dialog, got "
                          << modal->metaObject()->className();
            modal->close();
            return;
        }
        EXPECT_EQ(dialog->windowTitle().toStdString(), expectedCaption);
        if (name.empty()) {
            dialog->CancelBtn->click();
            return;
        }
        dialog->Name->setText(QString::fromStdString(name));
        dialog->StationFile->setText(QString::fromStdString(stationFile));
        dialog->OkBtn->click();
    });
}

class MainWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!fs::exists(kProjDataset))
            return;
        s_folder = std::make_unique<TestSupport::TempDir>();
        s_reference = (s_folder->Path() / "epsg_v10.db").string();
        Domain::EPSG::ReferenceDatabaseBuilder builder;
        if (!builder.Build(kProjDataset, s_reference, false))
            s_reference.clear();
    }
    static void TearDownTestSuite() { s_folder.reset(); }

    void SetUp() override
    {
        GuiTest::EnsureApplication();
        if (s_reference.empty())
            GTEST_SKIP() << kProjDataset << " is not installed (apt-get install proj-data)";
        InstallReference(databases);
        Gui::ClearNextMessageBoxAnswer();
        // A dialog that no test expected would wait for ever: one that is still the modal window
        // a minute after it was first seen as such is given up on (a test may take longer than
        // that as a whole, as in a sanitized build).
        watchdog.setInterval(60000);
        QObject::connect(&watchdog, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && modal == waitingModal) {
                ADD_FAILURE() << "unexpected modal window " << modal->metaObject()->className();
                modal->close();
                modal = nullptr;
            }
            waitingModal = modal;
        });
        watchdog.start();
    }

    void InstallReference(const fs::path &databasesFolder)
    {
        fs::create_directories(databasesFolder / "EPSG");
        fs::copy_file(s_reference, databasesFolder / "EPSG" / "epsg_v10.db",
                      fs::copy_options::overwrite_existing);
    }

    // The program started on project "Site" (WGS 84), its station file work/site.stn.
    std::unique_ptr<TMain> StartSite()
    {
        fs::create_directories(dir / "work");
        KelvarinProject p;
        p.name = "Site";
        p.CRS_Code = 4326;
        p.WorkFolder = (dir / "work").string();
        p.StationFile = (dir / "work" / "site.stn").string();
        SaveProject(p);
        return Start({"Site"});
    }

    std::unique_ptr<TMain> Start(const QStringList &arguments = QStringList())
    {
        return std::make_unique<TMain>(nullptr, arguments);
    }

    void SaveProject(const KelvarinProject &project)
    {
        ASSERT_TRUE(KelvarinProjectManager(projects.string()).SaveProject(project));
    }

    std::string Settings() const { return ReadFile(settingsFile); }

    // Saves the project "Site" on the work folder "work", whose station file work/a.stn holds one
    // station record; the record's bytes.
    std::string SaveSiteWithOneStation()
    {
        KelvarinProject site;
        site.name = "Site";
        site.WorkFolder = (dir / "work").string();
        site.StationFile = (dir / "work" / "a.stn").string();
        fs::create_directories(dir / "work");
        // Every byte "A" but the end of the name and the deprecated flag: a record that reads as
        // a station.
        std::string stations(1788, 'A');
        stations[4 + 80] = '\0';
        stations[763] = '\0';
        std::ofstream(dir / "work" / "a.stn", std::ios::binary) << stations;
        SaveProject(site);
        return stations;
    }

    // Picks `folder` in the start-up's folder dialog when it opens, and cancels the project
    // dialog that follows.
    static void PickDatabasesFolderWhenAsked(const fs::path &folder)
    {
        WhenModalOpens([folder](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            if (!dialog) {
                ADD_FAILURE() << "expected the folder dialog";
                modal->close();
                return;
            }
            EXPECT_EQ(dialog->windowTitle(), "Open Databases Directory");
            EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
            AnswerProjectDialog("New Project", ""); // the next dialog: cancelled
            dialog->setDirectory(QString::fromStdString(folder.string()));
            QMetaObject::invokeMethod(dialog, "accept");
        });
    }

    // What the start-up box says of building the reference database (the builder is not beside
    // the tests, so it is named without a folder).
    static std::string BuildHint()
    {
        return "The EPSG reference database is built once, from the EPSG dataset (Debian's proj-data package "
               "installs it), by the program's builder:\n\n    zelq_build_refdb --if-missing "
               "/usr/share/proj/proj.db\n\nOr choose another databases folder that holds one.";
    }

    static std::string RefCaption(const Domain::EPSG::EPSG_DB *reference)
    {
        return GetMainWindowCaption("") + "    (EPSG Ref DB version " +
               Domain::DBVersion(reference).VersionNumber + ")";
    }

    static std::unique_ptr<TestSupport::TempDir> s_folder;
    static std::string s_reference;

    TestSupport::TempDir dir;
    ScopedEnv config{"XDG_CONFIG_HOME", (dir / "config").string()};
    ScopedEnv data{"XDG_DATA_HOME", (dir / "data").string()};
    fs::path databases = dir / "data" / "ZELQ" / "Databases";
    fs::path projects = dir / "data" / "ZELQ" / "Project";
    fs::path settingsFile = dir / "config" / "ZELQ" / "test_main.ini";
    QTimer watchdog;
    QPointer<QWidget> waitingModal; // the modal window the watchdog saw last
};

std::unique_ptr<TestSupport::TempDir> MainWindowTest::s_folder;
std::string MainWindowTest::s_reference;

TEST_F(MainWindowTest, FirstStartMakesANewProjectThatTheNextStartReopens)
{
    AnswerProjectDialog("New Project", "Block 7?");
    auto main = Start();
    ASSERT_FALSE(main->StartupFailed());
    EXPECT_TRUE(main->isVisible());

    // The name is made a valid file name; work folder and station file get their defaults.
    const KelvarinProject &p = main->GetProject();
    EXPECT_EQ(p.name, "Block 7_");
    EXPECT_EQ(p.WorkFolder, projects.string());
    EXPECT_EQ(p.StationFile, (projects / "Default.stn").string());
    EXPECT_TRUE(fs::is_regular_file(projects / "Block 7_.prj"));
    EXPECT_TRUE(fs::is_regular_file(projects / "Default.stn"));

    EXPECT_EQ(main->WorkFolder->FullText().toStdString(), projects.string());
    EXPECT_EQ(main->DefaultStationFile->FullText().toStdString(), (projects / "Default.stn").string());
    EXPECT_EQ(main->GetStatusText(), "Project: Block 7_");
    const std::string caption = main->windowTitle().toStdString();
    EXPECT_EQ(caption, RefCaption(main->GetReferenceDatabase()));
    EXPECT_EQ(caption.rfind("ZELQ - Kelvarin - 1.00    (EPSG Ref DB version ", 0), 0u) << caption;
    EXPECT_TRUE(main->MainMenuDataDatabaseReference->isChecked());

    ASSERT_NE(main->GetUserDatabase(), nullptr);
    main->MainMenuDataDatabaseUser->trigger();
    EXPECT_EQ(main->GetActiveDatabase(), main->GetUserDatabase());
    EXPECT_EQ(main->windowTitle().toStdString(), GetMainWindowCaption("") + "    (USER DB)");
    main->MainMenuDataDatabaseReference->trigger();
    EXPECT_EQ(main->windowTitle().toStdString(), caption);

    main->close();
    EXPECT_NE(Settings().find("CurrentProject=Block 7_"), std::string::npos) << Settings();
    EXPECT_NE(Settings().find("Version=1.00"), std::string::npos) << Settings();
    main.reset();

    auto again = Start(); // no dialog this time
    ASSERT_FALSE(again->StartupFailed());
    EXPECT_EQ(again->GetProject().name, "Block 7_");
    EXPECT_EQ(again->GetStatusText(), "Project: Block 7_");
}

// File > Printer Setup says first when no printer is installed; a printer installed while the
// program runs is offered at the next one.
TEST_F(MainWindowTest, PrinterSetupSaysWhenNoPrinterIsInstalledAndFindsOneInstalledSince)
{
    AnswerProjectDialog("New Project", "Site");
    auto main = Start();
    ASSERT_FALSE(main->StartupFailed());
    GuiTest::FakePrinters printers;
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    main->MainMenuFilePrinterSetup->trigger();
    const auto boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unable to set up the printer:\n\nNo printer is installed.");

    printers.Install({"Office"});
    QStringList offered;
    WhenModalOpens([&offered](QWidget *modal) {
        if (auto *box = modal->findChild<QComboBox *>("PrinterBox"))
            for (int i = 0; i < box->count(); ++i)
                offered << box->itemText(i);
        modal->close();
    });
    main->MainMenuFilePrinterSetup->trigger();
    EXPECT_EQ(offered, QStringList{"Office"});
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
}

TEST_F(MainWindowTest, WithoutAReferenceDatabaseNoEndsTheRunAndNothingIsWritten)
{
    fs::remove(databases / "EPSG" / "epsg_v10.db");
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::No);
    auto main = Start();
    EXPECT_TRUE(main->StartupFailed());
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(Gui::LastMessageBox().kind, Gui::mkError);
    EXPECT_EQ(Gui::LastMessageBox().buttons, Gui::MsgButtons::YesNo);
    const std::string &text = Gui::LastMessageBox().text;
    // The file the program looks for is named, not an older name that is not there either; in
    // the default folder, with how the reference database is built.
    EXPECT_EQ(text, "Unable to find EPSG DB at: " + (databases / "EPSG" / "epsg_v10.db").string() + "\n\n" +
                        BuildHint() + "\n\nWould you like to continue and specify a different database directory?");
    main.reset();
    EXPECT_EQ(Settings().find("CurrentProject"), std::string::npos);
    EXPECT_EQ(Settings().find("Version"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(projects));
    EXPECT_FALSE(fs::exists(databases / "EPSG" / "epsg_user_v10.db")); // none in a folder given up
}

// A databases folder that was set and is gone (a share not connected) is named as a folder, and
// nothing is made in its place.
TEST_F(MainWindowTest, ADatabasesFolderThatIsGoneIsNamedAndNotMade)
{
    const fs::path share = dir / "share" / "Databases";
    ASSERT_TRUE(App::Settings().SetDatabasesPath(share.string()));
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::No);
    auto main = Start();
    EXPECT_TRUE(main->StartupFailed());
    EXPECT_EQ(Gui::LastMessageBox().kind, Gui::mkError);
    EXPECT_EQ(Gui::LastMessageBox().text,
              "The databases folder does not exist:\n\n" + share.string() +
                  "\n\nIs it on a network share that is not connected, or was it moved or "
                  "renamed?\n\nWould you like to continue and specify a different database "
                  "directory?");
    main.reset();
    EXPECT_FALSE(fs::exists(share));
    EXPECT_FALSE(fs::exists(dir / "share"));
}

// The first start on an empty home: the default databases folder was never made, as no reference
// database was built. The box says so, names the builder with its command, and offers another
// folder; it asks about no network share. Nothing is made.
TEST_F(MainWindowTest, AFirstStartWithoutAReferenceDatabaseSaysHowOneIsBuilt)
{
    fs::remove_all(dir / "data");
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::No);
    auto main = Start();
    EXPECT_TRUE(main->StartupFailed());
    EXPECT_EQ(Gui::LastMessageBox().kind, Gui::mkError);
    EXPECT_EQ(Gui::LastMessageBox().buttons, Gui::MsgButtons::YesNo);
    const std::string &text = Gui::LastMessageBox().text;
    EXPECT_EQ(text, "No EPSG reference database was found in the databases folder:\n\n" + databases.string() +
                        "\n\n" + BuildHint() +
                        "\n\nWould you like to continue and specify a different database directory?");
    EXPECT_EQ(text.find("network share"), std::string::npos) << text;
    main.reset();
    EXPECT_FALSE(fs::exists(databases));
}

// A reference database that an older release of the builder made (the same version row, none of
// the dataset's tables, no layout recorded) is used, and named at each start with what it lacks
// and the command that rebuilds it from the same release. One of the current layout: no word.
TEST_F(MainWindowTest, AReferenceDatabaseOfAnOlderBuilderIsNamedAtStartWithTheCommandThatRebuildsIt)
{
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
    AnswerProjectDialog("New Project", "");
    auto current = Start();
    ASSERT_FALSE(current->StartupFailed());
    EXPECT_EQ(Gui::PendingMessageBoxAnswers(), 1u) << Gui::LastMessageBox().text;
    const std::string caption = current->windowTitle().toStdString();
    current.reset();
    Gui::ClearNextMessageBoxAnswer();

    const fs::path reference = databases / "EPSG" / "epsg_v10.db";
    TestSupport::MakeOlderReferenceLayout(reference.string());
    std::string number, date;
    ASSERT_TRUE(Domain::EPSG::ReadReferenceRelease(reference.string(), number, date));
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
    AnswerProjectDialog("New Project", "");
    auto main = Start();
    ASSERT_FALSE(main->StartupFailed());
    EXPECT_EQ(Gui::PendingMessageBoxAnswers(), 0u);
    EXPECT_EQ(Gui::LastMessageBox().kind, Gui::mkWarning);
    EXPECT_EQ(Gui::LastMessageBox().text,
              "The EPSG reference database is of an older layout:\n\n" + reference.string() +
                  "\n\nIt was built by an older release of the reference builder (it records no"
                  " layout; this release builds layout 2), and lacks the dataset's tables that the"
                  " Data menu shows: epsg_alias, epsg_change, epsg_conventionalRS,"
                  " epsg_datumEnsemble, epsg_datumRealizationMethod, epsg_definingOperation,"
                  " epsg_deprecation, epsg_namingsystem, epsg_supersession. It is used as it is."
                  "\n\nTo rebuild it from the same release, " +
                  Domain::EPSG::ReleaseText(number, date) + ", run:\n\n    zelq_build_refdb --force /usr/share/proj/proj.db " +
                  reference.string() + "\n\nThe file it replaces is not kept.");
    // It is the database in use, of the same release as before.
    EXPECT_EQ(main->GetReferenceDatabase()->GetPath(), reference.string());
    EXPECT_EQ(main->windowTitle().toStdString(), caption);

    // Data > Alias says what it lacks instead of an empty grid.
    QAction *alias = nullptr;
    for (QAction *item : main->MainMenuDataMenu->findChildren<QAction *>())
        if (QString(item->text()).remove('&') == "Alias")
            alias = item;
    ASSERT_NE(alias, nullptr);
    alias->trigger();
    auto *table = main->findChild<Gui::TDBTable *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->CurrentType(), 0);
    EXPECT_TRUE(table->MissingTableNote->isVisible());
    EXPECT_FALSE(table->Grid->isVisible());
    EXPECT_EQ(table->MissingTableNote->text().toStdString(),
              "The reference database has no tables epsg_alias, epsg_namingsystem, which this"
              " table shows: it was built by an older release of the reference builder.\n\n" +
                  reference.string() + "\n\nTo rebuild it from the same release, " +
                  Domain::EPSG::ReleaseText(number, date) +
                  ", run:\n\n    zelq_build_refdb --force /usr/share/proj/proj.db " +
                  reference.string() + "\n\nThe file it replaces is not kept.");
    main.reset();
}

// A user database that can only be read (here: written by a newer release) opens read-only: the
// box says so, not that it could not be opened, and the caption says so whichever database is
// active.
TEST_F(MainWindowTest, AReadOnlyUserDatabaseIsSaidToBeReadOnlyInTheBoxAndTheCaption)
{
    const fs::path userFile = databases / "EPSG" / "epsg_user_v10.db";
    {
        auto user = Domain::EPSG::EPSG_DB::CreateUserDB(userFile.string(), databases.string(), false);
        ASSERT_FALSE(user->IsNotOpen());
        user->GetSQLite()->ExecuteCommand("pragma user_version = 12;");
    }
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
    AnswerProjectDialog("New Project", "");
    auto main = Start();
    ASSERT_FALSE(main->StartupFailed());
    EXPECT_EQ(Gui::LastMessageBox().kind, Gui::mkWarning);
    const std::string &text = Gui::LastMessageBox().text;
    EXPECT_EQ(text.rfind("The user database is opened read-only:\n\n" + userFile.string() + "\n\n", 0),
              0u)
        << text;
    EXPECT_EQ(text.find("Unable to open"), std::string::npos) << text;
    ASSERT_NE(main->GetUserDatabase(), nullptr);
    EXPECT_TRUE(main->GetUserDatabase()->IsReadOnly());
    EXPECT_EQ(main->windowTitle().toStdString(),
              RefCaption(main->GetReferenceDatabase()) + "    (USER DB read-only)");
    main->MainMenuDataDatabaseUserClick();
    EXPECT_EQ(main->windowTitle().toStdString(), GetMainWindowCaption("") + "    (USER DB, read-only)");
}

TEST_F(MainWindowTest, YesAndAFolderWithTheDatabasesGoOnAndTheFolderIsKept)
{
    fs::remove_all(databases);
    const fs::path elsewhere = dir / "elsewhere";
    InstallReference(elsewhere);
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Yes);
    PickDatabasesFolderWhenAsked(elsewhere);
    auto main = Start();
    ASSERT_FALSE(main->StartupFailed());
    EXPECT_EQ(main->GetReferenceDatabase()->GetPath(), (elsewhere / "EPSG" / "epsg_v10.db").string());
    ASSERT_NE(main->GetUserDatabase(), nullptr);
    EXPECT_TRUE(fs::exists(elsewhere / "EPSG" / "epsg_user_v10.db"));
    EXPECT_FALSE(fs::exists(databases / "EPSG" / "epsg_user_v10.db"));
    EXPECT_NE(Settings().find("DatabasesPath=" + elsewhere.string()), std::string::npos);

    // The cancelled dialog leaves the unnamed project, which has no file: no hidden ".prj".
    EXPECT_EQ(main->GetProject().name, "");
    main->close();
    EXPECT_FALSE(fs::exists(projects / ".prj"));
    EXPECT_TRUE(fs::is_empty(projects));
    EXPECT_NE(Settings().find("CurrentProject=\n"), std::string::npos) << Settings();
}

// The databases folder on a share that refuses locks (NFS without its lock manager), as a new
// user has it: the program starts on the reference database there, which is only read; the user
// database, which would be written, is refused for that reason, naming the folder, and nothing
// is made in its place. Nothing is said to be "locked".
TEST_F(MainWindowTest, OnAShareThatRefusesLocksTheProgramStartsOnItsReferenceDatabase)
{
    const fs::path userFile = databases / "EPSG" / "epsg_user_v10.db";
    TestSupport::FileSystemWithoutLocks share(databases);
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
    AnswerProjectDialog("New Project", "");
    auto main = Start();
    ASSERT_FALSE(main->StartupFailed()) << Gui::LastMessageBox().text;
    ASSERT_NE(main->GetReferenceDatabase(), nullptr);
    EXPECT_EQ(main->GetReferenceDatabase()->GetPath(), (databases / "EPSG" / "epsg_v10.db").string());
    EXPECT_NE(main->GetReferenceDatabase()->CoordRefSysDAO->GetByCode(4326), nullptr);
    EXPECT_EQ(main->windowTitle().toStdString(), RefCaption(main->GetReferenceDatabase()));
    EXPECT_EQ(main->GetUserDatabase(), nullptr);
    EXPECT_FALSE(main->MainMenuDataDatabaseUser->isEnabled());
    EXPECT_EQ(Gui::LastMessageBox().kind, Gui::mkWarning);
    const std::string &text = Gui::LastMessageBox().text;
    EXPECT_EQ(text.rfind("Unable to open user DB at path:\n\n" + userFile.string() + "\n\nerror creating DB at " +
                             userFile.string() + " :\n\nthe file system of the folder " +
                             (databases / "EPSG").string() + " refuses file locks",
                         0),
              0u)
        << text;
    EXPECT_EQ(text.find("locked"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(userFile));
}

// A databases folder picked at start whose reference database does not open either is not
// stored: the next start looks in the folder stored before.
TEST_F(MainWindowTest, AFolderPickedAtStartThatFailsIsNotStored)
{
    const fs::path stored = dir / "stored";
    fs::create_directories(stored);
    ASSERT_TRUE(App::Settings().SetDatabasesPath(stored.string()));
    const fs::path picked = dir / "picked";
    fs::create_directories(picked / "EPSG");
    std::ofstream(picked / "EPSG" / "epsg_v10.db") << "not a database, but long enough to be read as one";
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Yes); // the stored folder has none: choose one
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::No);  // the picked one fails too: give up
    PickDatabasesFolderWhenAsked(picked);
    auto main = Start();
    EXPECT_TRUE(main->StartupFailed());
    const auto boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text.rfind("error opening Reference EPSG DB at: " +
                                      (picked / "EPSG" / "epsg_v10.db").string(),
                                  0),
              0u)
        << boxes[1].text;
    main.reset();
    EXPECT_EQ(App::Settings().GetDatabasesPath(), stored.string());
}

TEST_F(MainWindowTest, UserIsOfferedOnlyWhenTheUserDatabaseOpened)
{
    // A folder where the user database should be: it cannot be opened.
    fs::create_directories(databases / "EPSG" / "epsg_user_v10.db");
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
    AnswerProjectDialog("New Project", "");
    auto main = Start();
    ASSERT_FALSE(main->StartupFailed());
    EXPECT_EQ(Gui::LastMessageBox().kind, Gui::mkWarning);
    EXPECT_EQ(Gui::LastMessageBox().text.rfind("Unable to open user DB at path:\n\n", 0), 0u);
    EXPECT_EQ(main->GetUserDatabase(), nullptr);
    EXPECT_FALSE(main->MainMenuDataDatabaseUser->isEnabled());

    main->MainMenuDataDatabaseUserClick(); // even when reached some other way
    EXPECT_EQ(main->GetActiveDatabase(), main->GetReferenceDatabase());
    EXPECT_TRUE(main->MainMenuDataDatabaseReference->isChecked());
    EXPECT_EQ(main->windowTitle().toStdString(), RefCaption(main->GetReferenceDatabase()));
}

TEST_F(MainWindowTest, CommandLineNamesAProjectInTheProjectsFolderOnly)
{
    KelvarinProject site;
    site.name = "Site";
    site.CRS_Code = 4326;
    site.WorkFolder = (dir / "work").string();
    SaveProject(site);
    fs::create_directories(dir / "work");

    {
        // With its ".prj" and its folder: the project "Site", not "Site.prj.prj".
        auto main = Start({QString::fromStdString((projects / "Site.prj").string())});
        ASSERT_FALSE(main->StartupFailed());
        EXPECT_EQ(main->GetProject().name, "Site");
        EXPECT_EQ(main->GetProject().CRS_Code, 4326);
        EXPECT_EQ(main->DefaultGeogCRS->text().toStdString().rfind("WGS 84 (", 0), 0u)
            << main->DefaultGeogCRS->text().toStdString();
        EXPECT_FALSE(fs::exists(projects / "Site.prj.prj"));
        main->close();
    }
    {
        // A file elsewhere is refused with the projects folder named; the stored project opens.
        fs::create_directories(dir / "outside");
        std::ofstream(dir / "outside" / "Other.prj") << "[PROJECT]\nCRS_Code=4230\n";
        Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
        auto main = Start({QString::fromStdString((dir / "outside" / "Other.prj").string())});
        EXPECT_EQ(Gui::LastMessageBox().kind, Gui::mkError);
        EXPECT_NE(Gui::LastMessageBox().text.find(projects.string()), std::string::npos);
        EXPECT_EQ(main->GetProject().name, "Site");
        EXPECT_FALSE(fs::exists(projects / "Other.prj"));
    }
}

TEST_F(MainWindowTest, OneStationFileObjectPerFileAndConfirmedEditsResetTheOptions)
{
    KelvarinProject site;
    site.name = "Site";
    site.WorkFolder = (dir / "work").string();
    site.StationFile = "a"; // relative and without extension: made work/a.stn
    fs::create_directories(dir / "work");
    SaveProject(site);
    auto main = Start({"Site"});
    const fs::path a = dir / "work" / "a.stn";
    EXPECT_EQ(main->GetProject().StationFile, a.string());
    EXPECT_TRUE(fs::exists(a));
    StationFile *first = main->GetCurrentStationFile();
    ASSERT_NE(first, nullptr);

    StationImportParms import;
    import.from_crs_code = 23031;
    import.start_record = 5;
    main->ImportParmsChanged(import);
    EXPECT_EQ(main->GetProject().ImportParms.start_record, 5);
    EXPECT_NE(ReadFile(projects / "Site.prj").find("from_crs_code=23031"), std::string::npos);

    // Cancelled: saved and the station file opened again, on the same object.
    AnswerProjectDialog("Edit Project", "");
    main->MainMenuFileEditProject->trigger();
    EXPECT_EQ(main->GetCurrentStationFile(), first);
    EXPECT_EQ(main->GetStationFileCount(), 1);
    EXPECT_EQ(main->GetProject().ImportParms.from_crs_code, 23031);

    AnswerProjectDialog("Edit Project", "Site", (dir / "work" / "b.txt").string());
    main->MainMenuFileEditProject->trigger();
    EXPECT_EQ(main->GetProject().StationFile, (dir / "work" / "b.stn").string());
    EXPECT_NE(main->GetCurrentStationFile(), first);
    EXPECT_EQ(main->GetStationFileCount(), 2);
    EXPECT_EQ(main->GetProject().ImportParms, StationImportParms());

    AnswerProjectDialog("Edit Project", "Site", a.string());
    main->MainMenuFileEditProject->trigger();
    EXPECT_EQ(main->GetCurrentStationFile(), first);
    EXPECT_EQ(main->GetStationFileCount(), 2);
}

TEST_F(MainWindowTest, OpenWorkFolderOpensOnlyAFolderThatExists)
{
    std::vector<std::string> opened;
    Utils::SetShellOpenHook([&](const std::string &path) {
        opened.push_back(path);
        return true;
    });
    KelvarinProject site;
    site.name = "Site";
    site.WorkFolder = (dir / "work").string();
    SaveProject(site);
    fs::create_directories(dir / "work");
    auto main = Start({"Site"});

    main->MainMenuFileOpenProjectFolder->trigger();
    EXPECT_EQ(opened, std::vector<std::string>{(dir / "work").string()});

    fs::remove_all(dir / "work");
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
    main->MainMenuFileOpenProjectFolder->trigger();
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(Gui::LastMessageBox().kind, Gui::mkError);
    EXPECT_EQ(Gui::LastMessageBox().text, "Unable to find work folder:\n\n" + (dir / "work").string());

    // A folder the desktop will not open is named in a message, not only on stderr.
    fs::create_directories(dir / "work");
    Utils::SetShellOpenHook([](const std::string &) { return false; });
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
    main->MainMenuFileOpenProjectFolder->trigger();
    EXPECT_EQ(Gui::LastMessageBox().kind, Gui::mkError);
    EXPECT_EQ(Gui::LastMessageBox().text, "Unable to open work folder:\n\n" + (dir / "work").string() +
                                              "\n\nNo program on this desktop opens it.");
    Utils::SetShellOpenHook(nullptr);
}

TEST_F(MainWindowTest, AProjectFileThatCannotBeWrittenIsReportedWithItsPath)
{
    KelvarinProject site;
    site.name = "Site";
    SaveProject(site);
    auto main = Start({"Site"});
    // Something that is not a file now stands where the project file was.
    fs::remove(projects / "Site.prj");
    fs::create_directories(projects / "Site.prj" / "x");
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
    StationExportParms parms;
    parms.delimiter = '\t';
    main->ExportParmsChanged(parms);
    EXPECT_EQ(main->GetProject().ExportParms.delimiter, '\t');
    EXPECT_EQ(Gui::LastMessageBox().kind, Gui::mkError);
    EXPECT_NE(Gui::LastMessageBox().text.find((projects / "Site.prj").string()), std::string::npos)
        << Gui::LastMessageBox().text;
    fs::remove_all(projects / "Site.prj");
}

// Chooses a file in the next file dialog, or cancels it when `path` is empty.
void AnswerFileDialog(const std::string &expectedTitle, const std::string &path)
{
    WhenModalOpens([=](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog) {
            ADD_FAILURE() << "expected a file dialog, got " << modal->metaObject()->className();
            modal->close();
            return;
        }
        EXPECT_EQ(dialog->windowTitle().toStdString(), expectedTitle);
        if (path.empty()) {
            QMetaObject::invokeMethod(dialog, "reject");
            return;
        }
        dialog->selectFile(QString::fromStdString(path));
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

TEST_F(MainWindowTest, OpenProjectTakesOnlyProjectFilesOfTheProjectsFolder)
{
    for (const char *name : {"Site", "Other"}) {
        KelvarinProject p;
        p.name = name;
        p.WorkFolder = (dir / "work").string();
        p.CRS_Code = std::string(name) == "Site" ? 4326 : 4230;
        SaveProject(p);
    }
    fs::create_directories(dir / "work");
    auto main = Start({"Site"});
    ASSERT_EQ(main->GetProject().name, "Site");

    AnswerFileDialog("Open Project", (projects / "Other.prj").string());
    main->MainMenuFileOpenProject->trigger();
    EXPECT_EQ(main->GetProject().name, "Other");
    EXPECT_EQ(main->GetProject().CRS_Code, 4230);
    EXPECT_EQ(main->GetStatusText(), "Project: Other");

    fs::create_directories(dir / "outside");
    const fs::path outside = dir / "outside" / "Site.prj";
    std::ofstream(outside) << "[PROJECT]\nCRS_Code=27700\n";
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
    AnswerFileDialog("Open Project", outside.string());
    main->MainMenuFileOpenProject->trigger();
    EXPECT_EQ(Gui::LastMessageBox().kind, Gui::mkError);
    EXPECT_NE(Gui::LastMessageBox().text.find(outside.string()), std::string::npos);
    EXPECT_NE(Gui::LastMessageBox().text.find(projects.string()), std::string::npos);
    EXPECT_EQ(main->GetProject().name, "Other"); // nothing changed
    EXPECT_EQ(main->GetProject().CRS_Code, 4230);
}

TEST_F(MainWindowTest, SaveProjectAsKeepsTheOldFileAndShowsTheNewName)
{
    KelvarinProject site;
    site.name = "Site";
    site.CRS_Code = 4326;
    site.WorkFolder = (dir / "work").string();
    fs::create_directories(dir / "work");
    SaveProject(site);
    auto main = Start({"Site"});

    AnswerFileDialog("Save Project As", (projects / "Copy.prj").string());
    main->MainMenuFileSaveProjectAs->trigger();
    EXPECT_EQ(main->GetProject().name, "Copy");
    EXPECT_EQ(main->GetStatusText(), "Project: Copy");
    EXPECT_TRUE(fs::is_regular_file(projects / "Site.prj"));
    EXPECT_NE(ReadFile(projects / "Copy.prj").find("CRS_Code=4326"), std::string::npos);

    AnswerFileDialog("Save Project As", ""); // cancelled: nothing changes
    main->MainMenuFileSaveProjectAs->trigger();
    EXPECT_EQ(main->GetProject().name, "Copy");
}

TEST_F(MainWindowTest, SaveStationFileAsCopiesButNeverOverwrites)
{
    const std::string stations = SaveSiteWithOneStation();
    const std::string stationFile = (dir / "work" / "a.stn").string();
    std::ofstream(dir / "work" / "taken.stn", std::ios::binary) << "keep";
    auto main = Start({"Site"});

    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
    AnswerFileDialog("Save Station File As", (dir / "work" / "taken.stn").string());
    main->MainMenuFileSaveStationFileAs->trigger();
    EXPECT_EQ(Gui::LastMessageBox().kind, Gui::mkError);
    EXPECT_EQ(ReadFile(dir / "work" / "taken.stn"), "keep");
    EXPECT_EQ(main->GetProject().StationFile, stationFile);

    AnswerFileDialog("Save Station File As", (dir / "work" / "copy.stn").string());
    main->MainMenuFileSaveStationFileAs->trigger();
    EXPECT_EQ(ReadFile(dir / "work" / "copy.stn"), stations);
    EXPECT_EQ(main->GetProject().StationFile, (dir / "work" / "copy.stn").string());
    EXPECT_EQ(main->GetStationFileCount(), 2);
    EXPECT_NE(ReadFile(projects / "Site.prj").find("copy.stn"), std::string::npos);
}

// Edit Project under a new name keeps the project under that name only.
TEST_F(MainWindowTest, EditProjectWithANewNameLeavesNoOldFileBehind)
{
    KelvarinProject site;
    site.name = "Site";
    site.WorkFolder = (dir / "work").string();
    fs::create_directories(dir / "work");
    SaveProject(site);
    auto main = Start({"Site"});
    AnswerProjectDialog("Edit Project", "Renamed");
    main->MainMenuFileEditProject->trigger();
    EXPECT_EQ(main->GetProject().name, "Renamed");
    EXPECT_TRUE(fs::is_regular_file(projects / "Renamed.prj"));
    EXPECT_FALSE(fs::exists(projects / "Site.prj"));
    EXPECT_EQ(main->GetStatusText(), "Project: Renamed");
}

// A name typed without ".stn" is copied, kept and reopened after a restart as one and the same
// file; a file that the project could not reopen under its own name is not taken.
TEST_F(MainWindowTest, AStationFileNameWithoutItsSuffixIsTheFileReopenedAfterARestart)
{
    const std::string stations = SaveSiteWithOneStation();
    const fs::path backup = dir / "work" / "backup.stn";
    {
        auto main = Start({"Site"});
        AnswerFileDialog("Save Station File As", (dir / "work" / "backup").string());
        main->MainMenuFileSaveStationFileAs->trigger();
        EXPECT_EQ(ReadFile(backup), stations);
        EXPECT_FALSE(fs::exists(dir / "work" / "backup"));
        EXPECT_EQ(main->GetProject().StationFile, backup.string());
        ASSERT_NE(main->GetCurrentStationFile(), nullptr);
        EXPECT_EQ(main->GetCurrentStationFile()->GetFileName(), backup.string());

        std::ofstream(dir / "work" / "other.dat", std::ios::binary) << stations;
        Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
        AnswerFileDialog("Set default station file", (dir / "work" / "other.dat").string());
        main->MainMenuFileOpenStationFile->trigger();
        EXPECT_EQ(Gui::LastMessageBox().kind, Gui::mkError);
        EXPECT_NE(Gui::LastMessageBox().text.find("other.dat"), std::string::npos);
        EXPECT_EQ(main->GetProject().StationFile, backup.string());
        EXPECT_FALSE(fs::exists(dir / "work" / "other.stn"));
        main->close();
    }
    auto again = Start();
    EXPECT_EQ(again->GetProject().StationFile, backup.string());
    ASSERT_NE(again->GetCurrentStationFile(), nullptr);
    EXPECT_EQ(again->GetCurrentStationFile()->GetCount(), 1);
    EXPECT_EQ(ReadFile(backup), stations);
}

// One object serves a station file for the whole run; when another project takes it over, new
// stations get that project's default CRS, not the first one's.
TEST_F(MainWindowTest, AStationFileKeptByAnotherProjectTakesItsDefaultCRS)
{
    const fs::path shared = dir / "work" / "shared.stn";
    fs::create_directories(dir / "work");
    for (const auto &[name, crs] : {std::pair{"Site", 4326}, std::pair{"Other", 4230}}) {
        KelvarinProject p;
        p.name = name;
        p.CRS_Code = crs;
        p.WorkFolder = (dir / "work").string();
        p.StationFile = shared.string();
        SaveProject(p);
    }
    auto main = Start({"Site"});
    StationFile *file = main->GetCurrentStationFile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->AddNewStation(), 0);
    EXPECT_EQ(file->GetStation(0).geog_crs_code, 4326);

    AnswerFileDialog("Open Project", (projects / "Other.prj").string());
    main->MainMenuFileOpenProject->trigger();
    ASSERT_EQ(main->GetProject().name, "Other");
    EXPECT_EQ(main->GetCurrentStationFile(), file);
    ASSERT_EQ(file->AddNewStation(), 1);
    EXPECT_EQ(file->GetStation(1).geog_crs_code, 4230);
    EXPECT_EQ(main->DefaultGeogCRS->text().toStdString().rfind("ED50 (", 0), 0u)
        << main->DefaultGeogCRS->text().toStdString();
}

// A long write of the station file says what runs: "Writing <file>" in the status bar and the
// share written in the progress panel while it writes, and the status as it was afterwards. A
// short one shows nothing.
TEST_F(MainWindowTest, ALongStationFileWriteShowsWritingAndItsProgress)
{
    auto main = StartSite();
    StationFile *file = main->GetCurrentStationFile();
    ASSERT_NE(file, nullptr);
    for (int i = 0; i < 3; ++i)
        ASSERT_GE(file->AddNewStation(), 0);
    const std::string before = main->GetStatusText();
    struct Seen {
        int value;
        std::string status;
        bool panel;
    };
    std::vector<Seen> seen;
    QObject::connect(main->ProgressBar, &QProgressBar::valueChanged, [&](int value) {
        seen.push_back({value, main->GetStatusText(), main->ProgressPanel->isVisibleTo(main.get())});
    });

    ASSERT_GE(file->AddNewStation(), 0);
    EXPECT_TRUE(seen.empty()) << "a short write is not shown";

    // Every write is taken as a long one here.
    main->GetWriteProgress()->SetShownFrom(0);
    file->EditStation(1).SetRemarks("moved");
    ASSERT_TRUE(file->WriteAndNotify(1));
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front().value, 0);
    EXPECT_EQ(seen.back().value, main->ProgressBar->maximum());
    for (const Seen &s : seen) {
        EXPECT_EQ(s.status, "Writing " + file->GetFileName());
        EXPECT_TRUE(s.panel);
    }
    EXPECT_EQ(main->GetStatusText(), before);
    EXPECT_FALSE(main->ProgressPanel->isVisibleTo(main.get()));
}

// Counts the paint events of the widget it watches.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Lets the main window's folder-wait hook tell the status bar as it does, then calls `then` with
// the same arguments; the main window's hook alone again when the object goes.
class FolderWaitWatch {
public:
    explicit FolderWaitWatch(std::function<void(const std::string &folder, bool end)> then)
        : m_shown(Utils::SetFolderWaitHook({}))
    {
        Utils::SetFolderWaitHook([shown = m_shown, then = std::move(then)](const std::string &folder, bool end) {
            shown(folder, end);
            then(folder, end);
        });
    }
    ~FolderWaitWatch() { Utils::SetFolderWaitHook(m_shown); }
    FolderWaitWatch(const FolderWaitWatch &) = delete;
    FolderWaitWatch &operator=(const FolderWaitWatch &) = delete;
    // Whether the main window had installed its hook.
    bool MainWindowHooked() const { return static_cast<bool>(m_shown); }

private:
    Utils::FolderWaitHook m_shown;
};

// A save that waits for another program's lock on the folder of the station file says so in the
// status bar, with the folder, and the window is painted while it waits (the program serves no
// events meanwhile); the status is as it was once the save is made.
TEST_F(MainWindowTest, ASaveThatWaitsForTheFolderLockSaysSoAndTheWindowIsPainted)
{
    auto main = StartSite();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    StationFile *file = main->GetCurrentStationFile();
    ASSERT_NE(file, nullptr);
    ASSERT_GE(file->AddNewStation(), 0);
    const std::string before = main->GetStatusText();

    // Another program's save holds the folder; it ends after the waiting save has been told three
    // times.
    FolderLock other;
    std::string error;
    ASSERT_TRUE(other.Acquire(file->GetFileName(), error)) << error;
    struct Seen {
        std::string status;
        int paints;
    };
    std::vector<Seen> seen;
    bool ended = false;
    PaintCounter painted;
    main->StatusBarText->installEventFilter(&painted);
    bool saved = false;
    {
        const FolderWaitWatch watch([&](const std::string &, bool end) {
            if (end) {
                ended = true;
                return;
            }
            seen.push_back({main->GetStatusText(), painted.paints});
            if (seen.size() == 3)
                other.Release();
        });
        ASSERT_TRUE(watch.MainWindowHooked()) << "the main window installs no folder-wait hook";
        file->EditStation(0).SetRemarks("moved");
        saved = file->WriteAndNotify(0);
    }
    main->StatusBarText->removeEventFilter(&painted);

    EXPECT_TRUE(saved) << file->GetErrorText();
    ASSERT_EQ(seen.size(), 3u);
    for (const Seen &s : seen)
        EXPECT_EQ(s.status, "Waiting for another program's save in the folder " + (dir / "work").string());
    EXPECT_GT(seen.front().paints, 0) << "the status was not painted while the save waited";
    EXPECT_TRUE(ended);
    EXPECT_EQ(main->GetStatusText(), before);
}

// Records the status bar's text each time it is painted.
class PaintedStatus : public QObject {
public:
    explicit PaintedStatus(const TMain &main) : m_main(main) {}
    std::vector<std::string> texts;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && (texts.empty() || texts.back() != m_main.GetStatusText()))
            texts.push_back(m_main.GetStatusText());
        return false;
    }

private:
    const TMain &m_main;
};

// Once its wait is over, a save says in the status bar what it does, and the bar is painted then
// (the program serves no events until the save is made): it reads the version that the other
// copy saved meanwhile, then it writes. The waiting text is never seen again; it used to stay up
// while a large file was read.
TEST_F(MainWindowTest, AfterItsWaitASaveSaysThatItReadsTheOtherCopysVersionThenWrites)
{
    auto main = StartSite();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    StationFile *file = main->GetCurrentStationFile();
    ASSERT_NE(file, nullptr);
    ASSERT_GE(file->AddNewStation(), 0);
    main->GetWriteProgress()->SetShownFrom(0); // every write is shown
    const std::string before = main->GetStatusText();

    // The other copy's save holds the folder, and adds a station before it ends.
    FolderLock other;
    std::string error;
    ASSERT_TRUE(other.Acquire(file->GetFileName(), error)) << error;
    KelvarinStation added = file->GetStation(0);
    added.code += 1;
    added.SetName("OTHER");
    const std::vector<KelvarinStation> otherVersion{file->GetStation(0), added};
    int waits = 0;
    PaintedStatus painted(*main);
    main->StatusBarText->installEventFilter(&painted);
    bool saved = false;
    {
        const FolderWaitWatch watch([&](const std::string &, bool end) {
            if (!end && ++waits == 3) {
                TestSupport::WriteStationFileAsAnotherProgram(file->GetFileName(), otherVersion);
                other.Release();
            }
        });
        ASSERT_TRUE(watch.MainWindowHooked()) << "the main window installs no folder-wait hook";
        file->EditStation(0).SetRemarks("moved");
        saved = file->WriteAndNotify(0);
    }
    main->StatusBarText->removeEventFilter(&painted);

    EXPECT_TRUE(saved) << file->GetErrorText();
    EXPECT_EQ(file->GetCount(), 2) << "the other copy's station was not read";
    const std::string waiting = "Waiting for another program's save in the folder " + (dir / "work").string();
    const auto lastWait = std::find(painted.texts.rbegin(), painted.texts.rend(), waiting);
    ASSERT_NE(lastWait, painted.texts.rend()) << "the wait was not painted";
    const std::vector<std::string> afterWait(lastWait.base(), painted.texts.end());
    const std::string reading = "Reading the other copy's version of " + file->GetFileName();
    const std::string writing = "Writing " + file->GetFileName();
    const auto read = std::find(afterWait.begin(), afterWait.end(), reading);
    EXPECT_TRUE(read != afterWait.end()) << ::testing::PrintToString(painted.texts);
    EXPECT_TRUE(std::find(read, afterWait.end(), writing) != afterWait.end())
        << ::testing::PrintToString(painted.texts);
    EXPECT_EQ(afterWait.front(), before) << "the end of the wait was not painted at once";
    EXPECT_EQ(main->GetStatusText(), before);
}

// Records the order in which a window and the reference database go.
class ClosingObserver : public Domain::EPSG::EPSG_DB_Observer {
public:
    explicit ClosingObserver(std::vector<std::string> &events) : events_(events) {}
    void EntityTypeChanged(int) override {}
    void AllEntitiesChanged() override {}
    void DatabaseClosed() override { events_.push_back("database closed"); }

private:
    std::vector<std::string> &events_;
};

TEST_F(MainWindowTest, OwnedWindowsGoBeforeTheDatabases)
{
    AnswerProjectDialog("New Project", "");
    auto main = Start();
    std::vector<std::string> events;
    ClosingObserver observer(events);
    main->GetReferenceDatabase()->AddObserver(&observer);
    auto *window = new QWidget(main.get(), Qt::Window);
    window->show();
    QObject::connect(window, &QObject::destroyed, [&] { events.push_back("window"); });
    main.reset();
    EXPECT_EQ(events, (std::vector<std::string>{"window", "database closed"}));
}

// What keeps the windows shown now (the main window too) from fitting: a window whose frame and
// title bar do not lie inside the available area of its screen, or a label not shown whole (a
// label made to cut its text must show what it shows within its width). Empty when all fit.
std::vector<std::string> WindowsThatDoNotFit()
{
    std::vector<std::string> faults;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (!w->isVisible() || (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool))
            continue;
        const std::string window = w->metaObject()->className() + std::string(" ") + w->windowTitle().toStdString();
        const QRect area = w->screen()->availableGeometry();
        const QRect frame = w->frameGeometry();
        if (!area.contains(frame))
            faults.push_back(window + ": frame " + std::to_string(frame.x()) + "," + std::to_string(frame.y()) + " " +
                             std::to_string(frame.width()) + "x" + std::to_string(frame.height()));
        for (QLabel *label : w->findChildren<QLabel *>()) {
            if (label->window() != w || !label->isVisibleTo(w) || label->wordWrap() || label->text().isEmpty() ||
                !label->pixmap().isNull())
                continue;
            const bool cuts = qobject_cast<Gui::TElidedLabel *>(label) != nullptr;
            const int shown = cuts ? label->contentsRect().width() : label->width();
            const int needed =
                cuts ? label->fontMetrics().horizontalAdvance(label->text()) : label->sizeHint().width();
            if (shown < needed)
                faults.push_back(window + ": " + label->objectName().toStdString() + " \"" +
                                 label->text().toStdString() + "\" " + std::to_string(shown) + " px wide for " +
                                 std::to_string(needed));
        }
    }
    return faults;
}

// Every window shown now fits its screen and shows its labels whole, once it has settled: a
// window is framed by the window manager and laid out again after its texts change, each a step
// of the event loop, which takes its time on a busy machine.
void ExpectShownWindowsFit()
{
    std::vector<std::string> faults;
    GuiTest::WaitFor([&faults] {
        faults = WindowsThatDoNotFit();
        return faults.empty();
    });
    for (const std::string &fault : faults)
        ADD_FAILURE() << fault;
}

// The main window on a project "Site" (named on the command line) with a default CRS.
class OpenWindowsTest : public MainWindowTest {
protected:
    std::unique_ptr<TMain> StartSite(int crsCode = 4326)
    {
        KelvarinProject site;
        site.name = "Site";
        site.CRS_Code = crsCode;
        SaveProject(site);
        auto main = Start({"Site"});
        EXPECT_FALSE(main->StartupFailed());
        return main;
    }
};

TEST_F(OpenWindowsTest, EveryWindowTheMenusOpenFitsTheScreenWithItsLabelsWhole)
{
    if (const QSize laptop = GuiTest::LaptopScreenSize({}); !laptop.isEmpty())
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), laptop);
    auto main = StartSite();
    ASSERT_FALSE(main->StartupFailed());
    for (QAction *item :
         {main->MainMenuStationImport, main->MainMenuStationExport,
          main->MainMenuStationFileConversion, main->MainMenuStationTable,
          main->MainMenuComputeGeodeticForward, main->MainMenuComputeGridForward,
          main->MainMenuComputeNetworkAdjustment, main->MainMenuToolsCRSInspector,
          main->MainMenuToolsCRSManager, main->MainMenuWindowList}) {
        SCOPED_TRACE(item->objectName().toStdString());
        item->trigger();
        ExpectShownWindowsFit();
        CloseAllOtherForms();
    }
    main->DefaultCRSDblClick();
    ExpectShownWindowsFit();
    CloseAllOtherForms();
    // The data tables of the Data menu.
    int tables = 0;
    for (QAction *item : main->MainMenuDataMenu->findChildren<QAction *>()) {
        if (item->isCheckable() || item->menu() || !item->data().isValid() || item->data().toInt() <= 0)
            continue;
        SCOPED_TRACE(item->text().toStdString());
        item->trigger();
        ExpectShownWindowsFit();
        CloseAllOtherForms();
        ++tables;
    }
    EXPECT_GT(tables, 0);
    // The modal ones: the options, the project dialog and the about box.
    int looked = 0;
    const auto lookAtModal = [&looked] {
        WhenModalOpens([&looked](QWidget *modal) {
            ExpectShownWindowsFit();
            ++looked;
            modal->close();
        });
    };
    for (QAction *item : {main->MainMenuToolsOptions, main->MainMenuFileEditProject}) {
        SCOPED_TRACE(item->objectName().toStdString());
        lookAtModal();
        item->trigger();
    }
    lookAtModal();
    main->About();
    EXPECT_EQ(looked, 3);
}

// A work folder longer than the screen is wide keeps the main window on the screen with its
// captions whole: the path is cut in the middle, whole in its tool tip, and shown whole again once
// the window is wide enough for it.
TEST_F(OpenWindowsTest, APathLongerThanTheWindowIsCutInTheMiddleAndWholeInItsToolTip)
{
    fs::path deep = dir / "work";
    for (int level = 0; level < 12; ++level)
        deep /= "survey-campaign-" + std::to_string(level);
    fs::create_directories(deep);
    KelvarinProject site;
    site.name = "Site";
    site.CRS_Code = 4326;
    site.WorkFolder = deep.string();
    site.StationFile = (dir / "a.stn").string();
    SaveProject(site);
    auto main = Start({"Site"});
    ASSERT_FALSE(main->StartupFailed());
    const QRect area = main->screen()->availableGeometry();
    ASSERT_GT(main->WorkFolder->fontMetrics().horizontalAdvance(QString::fromStdString(deep.string())),
              area.width()); // longer than the screen is wide

    ExpectShownWindowsFit();
    EXPECT_LE(main->frameGeometry().width(), area.width());
    const QString folder = QString::fromStdString(deep.string());
    EXPECT_EQ(main->WorkFolder->FullText(), folder);
    EXPECT_EQ(main->WorkFolder->toolTip(), folder);
    const QString shown = main->WorkFolder->text();
    ASSERT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(folder.startsWith(shown.section(QChar(0x2026), 0, 0))) << shown.toStdString();
    EXPECT_TRUE(folder.endsWith(shown.section(QChar(0x2026), 1))) << shown.toStdString();

    // The station file fits a wider window: then it is shown whole.
    const QString stationFile = QString::fromStdString(site.StationFile);
    const int wide = main->width() + main->DefaultStationFile->fontMetrics().horizontalAdvance(stationFile);
    ASSERT_LT(wide, area.width());
    main->resize(wide, main->height());
    EXPECT_TRUE(GuiTest::WaitFor([&] { return main->DefaultStationFile->text() == stationFile; }))
        << main->DefaultStationFile->text().toStdString();
    EXPECT_EQ(main->DefaultStationFile->toolTip(), stationFile);
    ExpectShownWindowsFit();
}

TEST_F(OpenWindowsTest, AStoredPlacementOffTheScreenComesBackInside)
{
    AnswerProjectDialog("New Project", "");
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    {
        App::IniSettings ini;
        ini.WriteWindowParms("Window", "ImportCoordinatesDialog", {-20, area.right() - 30, 300, 500, 0, true});
        ini.WriteWindowParms("Window", "Main", {area.bottom() + 400, -900, 5000, 5000, 0, true});
    }
    auto main = Start();
    ASSERT_FALSE(main->StartupFailed());
    main->MainMenuStationImport->trigger();
    ExpectShownWindowsFit();
    EXPECT_EQ(main->frameGeometry().size(), area.size());
}

TEST_F(OpenWindowsTest, TheMainWindowComesBackWhereAndAsLargeAsItWasLeft)
{
    {
        auto main = StartSite();
        main->move(40, 30);
        main->resize(520, 360);
        main->close();
    }
    {
        auto main = Start({"Site"});
        EXPECT_EQ(main->pos(), QPoint(40, 30));
        EXPECT_EQ(main->size(), QSize(520, 360));
        EXPECT_FALSE(main->isMaximized());
        main->showMaximized();
        main->close();
    }
    auto main = Start({"Site"});
    EXPECT_TRUE(main->isMaximized());
    EXPECT_NE(Settings().find("Main_State=1"), std::string::npos) << Settings();
    // The normal placement is kept under the maximised one.
    EXPECT_NE(Settings().find("Main_Width=520"), std::string::npos) << Settings();
    EXPECT_NE(Settings().find("Main_Height=360"), std::string::npos) << Settings();
}

// A window that refuses to close, as a form does when its user cancels "Save now?".
class RefusingWindow : public QWidget {
public:
    explicit RefusingWindow(QWidget *owner) : QWidget(owner, Qt::Window) {}
    bool refuse = true;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (refuse)
            event->ignore();
        else
            event->accept();
    }
};

TEST_F(OpenWindowsTest, AWindowThatStaysOpenKeepsTheProgramRunningAndNothingIsSaved)
{
    auto main = StartSite();
    ASSERT_FALSE(main->StartupFailed());
    main->MainMenuStationTable->trigger();
    auto *refusing = new RefusingWindow(main.get());
    refusing->show();

    EXPECT_FALSE(main->close());
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(refusing->isVisible());
    EXPECT_EQ(Settings().find("Version="), std::string::npos) << Settings();

    refusing->refuse = false;
    EXPECT_TRUE(main->close());
    EXPECT_FALSE(refusing->isVisible());
    EXPECT_NE(Settings().find("Version="), std::string::npos) << Settings();
}

// Exit asks about every unsaved edit before any window closes: Cancel at one of them leaves
// every window open with what was typed in it; the next Exit asks again.
TEST_F(OpenWindowsTest, ExitCancelledAtAnEditLeavesEveryWindowOpenAsItWas)
{
    auto main = StartSite();
    ASSERT_FALSE(main->StartupFailed());
    ASSERT_NE(main->GetUserDatabase(), nullptr);
    Domain::EPSG::CRSManager manager;
    ASSERT_NE(manager.ImportEntity(main->GetReferenceDatabase(), main->GetUserDatabase(), 7, 28992),
              0)
        << manager.GetLastError();
    main->CRSManagerButton->click();
    for (QAction *item : main->MainMenuDataMenu->findChildren<QAction *>())
        if (const QString shown = item->text().remove('&');
            shown == "Coordinate Reference System" || shown == "Ellipsoid")
            item->trigger();
    main->MainMenuToolsCRSInspector->trigger();
    main->MainMenuDataDatabaseUser->trigger();
    ASSERT_TRUE(ShowDBForm(9, main.get(), 6289, main->GetUserDatabase()));
    auto *datum = main->findChild<Gui::TDatumDetails *>();
    ASSERT_NE(datum, nullptr);
    QLineEdit *name = datum->IDFrame()->Name;
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClicks(name, " A");
    ASSERT_EQ(name->text(), "Amersfoort A");
    // A station's window with an edit asks too.
    main->GetCurrentStationFile()->AddNewStation();
    ASSERT_TRUE(Gui::ShowStationForm(main.get(), 0, 0, 0, 0, main->GetActiveDatabase(),
                                     main->GetCurrentStationFile()));
    auto *station = main->findChild<Gui::TStationDetails *>();
    ASSERT_NE(station, nullptr);
    QTest::keyClicks(station->Name, "Pillar 3");
    const QString stationName = station->Name->text();

    QList<QPointer<QWidget>> open;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != main.get() && w->isVisible())
            open.append(w);
    ASSERT_GE(open.size(), 7);

    Gui::TakeMessageBoxRecords();
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Cancel);
    EXPECT_FALSE(main->close());
    EXPECT_EQ(Gui::TakeMessageBoxRecords().size(), 1u);
    for (const QPointer<QWidget> &w : open) {
        ASSERT_FALSE(w.isNull());
        EXPECT_TRUE(w->isVisible()) << w->metaObject()->className();
    }
    EXPECT_EQ(name->text(), "Amersfoort A");
    EXPECT_EQ(station->Name->text(), stationName);
    EXPECT_EQ(Settings().find("Version="), std::string::npos) << Settings();

    // Both questions come before anything closes; No to both lets every window go.
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::No);
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::No);
    EXPECT_TRUE(main->close());
    const auto boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 2u);
    for (const QPointer<QWidget> &w : open)
        EXPECT_TRUE(w.isNull() || !w->isVisible());
    auto stored = main->GetUserDatabase()->GetSQLite()->ExecuteQuery(
        "select datum_name from epsg_datum where datum_code = 6289");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->GetString(0), "Amersfoort");
}

// The network plot cannot be closed on its own; it goes with its adjustment window.
TEST_F(OpenWindowsTest, ExitWithTheAdjustmentWindowAndItsPlotShown)
{
    auto main = StartSite();
    ASSERT_FALSE(main->StartupFailed());
    main->MainMenuComputeNetworkAdjustment->trigger();
    auto *plot = main->findChild<Gui::TNetworkPlot *>();
    ASSERT_NE(plot, nullptr);
    plot->show();
    EXPECT_FALSE(plot->close()); // on its own it stays
    EXPECT_TRUE(main->close());
    EXPECT_FALSE(plot->isVisible());
    EXPECT_NE(Settings().find("Version="), std::string::npos) << Settings();
}

TEST_F(OpenWindowsTest, ExitWithDataTableWindowsOpenReleasesThemInOrder)
{
    auto main = StartSite();
    ASSERT_FALSE(main->StartupFailed());
    main->GetCurrentStationFile()->AddNewStation();
    main->MainMenuStationTable->trigger();
    const QList<QAction *> tables = main->MainMenuDataMenu->findChildren<QAction *>();
    for (QAction *item : tables)
        if (const QString shown = item->text().remove('&');
            shown == "Coordinate Reference System" || shown == "Ellipsoid")
            item->trigger();
    // Each column is as wide as its texts (the names are the longest), and stays resizable.
    int checked = 0;
    for (Gui::TDBTable *table : main->findChildren<Gui::TDBTable *>()) {
        if (table->CurrentType() == 27 || table->RecordCount() == 0)
            continue;
        ++checked;
        const QString name = QString::fromStdString(table->Table().Cell(1, 2));
        EXPECT_GE(table->Grid->columnWidth(1), table->Grid->fontMetrics().horizontalAdvance(name))
            << name.toStdString();
        EXPECT_EQ(table->Grid->horizontalHeader()->sectionResizeMode(1), QHeaderView::Interactive);
    }
    EXPECT_GE(checked, 2);
    const auto tablesShown = [&main] {
        for (Gui::TDBTable *table : main->findChildren<Gui::TDBTable *>())
            if (!table->windowHandle() || !table->windowHandle()->isExposed())
                return false;
        return true;
    };
    EXPECT_TRUE(GuiTest::WaitFor(tablesShown));
    main.reset(); // the tables are still shown as the main window goes
    SUCCEED();
}

TEST_F(OpenWindowsTest, ARecordWhoseWindowIsOpenComesToTheFront)
{
    auto main = StartSite();
    ASSERT_FALSE(main->StartupFailed());
    main->GetCurrentStationFile()->AddNewStation();
    main->GetCurrentStationFile()->AddNewStation();

    // The station table: one window per station file, from the menu or the toolbar.
    main->MainMenuStationTable->trigger();
    main->StationBtn->click();
    main->MainMenuStationTable->trigger();
    auto tables = main->findChildren<Gui::TDBTable *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(tables.size(), 1);
    Gui::TDBTable *table = tables.first();
    // The station table is named after its station file, not the database, and numbered from 1.
    EXPECT_EQ(table->windowTitle().toStdString(),
              "Station - " + main->GetCurrentStationFile()->GetFileName());
    EXPECT_EQ(table->Table().Cell(1, 0), "1");
    // Owned by the main window, the window manager keeps it above it.
    ASSERT_NE(table->windowHandle(), nullptr);
    EXPECT_EQ(table->windowHandle()->transientParent(), main->windowHandle());

    // Its Form button, Return and a double click: one form per station.
    table->SelectRows(1, 1);
    table->FormBtn->click();
    table->FormBtn->click();
    QTest::keyClick(table->Grid, Qt::Key_Return);
    const auto forms = [&main] {
        int shown = 0;
        for (QWidget *w : main->findChildren<QWidget *>("StationDetails"))
            shown += w->isVisible() ? 1 : 0;
        return shown;
    };
    EXPECT_EQ(forms(), 1);
    table->SelectRows(2, 2);
    table->FormBtn->click();
    EXPECT_EQ(forms(), 2); // another station, another form

    // Detail forms likewise.
    main->DefaultCRSDblClick();
    main->DefaultCRSDblClick();
    int details = 0;
    for (auto *form : main->findChildren<Gui::TCRSDetails *>())
        details += form->isVisible() ? 1 : 0;
    EXPECT_EQ(details, 1);
    main.reset();
}

// ---- The underlined letters of every menu of every window ---------------------------------------

// The letters and digits of a caption as shown, upper case (what follows a tab is the command's
// shortcut, and "&" only marks).
std::set<QChar> CaptionKeys(const QString &caption)
{
    std::set<QChar> keys;
    for (const QChar c : caption.left(caption.indexOf('\t')))
        if (c.isLetterOrNumber() && c.unicode() < 128)
            keys.insert(c.toUpper());
    return keys;
}

// What is wrong with the letters of one menu's items: an item with a letter or digit that has no
// underlined letter, and one that shares its letter with another item while a letter of its own
// caption is underlined in no item of the menu (it could have had one of its own).
std::vector<std::string> MenuKeyFaults(const QList<QAction *> &actions, const std::string &where)
{
    std::map<QChar, int> uses;
    for (QAction *a : actions)
        if (const char key = Gui::MenuKeyOf(a->text().toStdString()))
            ++uses[QChar(key)];
    std::vector<std::string> faults;
    for (QAction *a : actions) {
        if (a->isSeparator())
            continue;
        const std::string caption = a->text().toStdString();
        const std::set<QChar> own = CaptionKeys(a->text());
        const char key = Gui::MenuKeyOf(caption);
        if (key == 0) {
            if (!own.empty())
                faults.push_back(where + ": \"" + caption + "\" has no underlined letter");
            continue;
        }
        if (uses[QChar(key)] < 2)
            continue;
        for (const QChar c : own)
            if (!uses.count(c)) {
                faults.push_back(where + ": \"" + caption + "\" shares its letter while its " +
                                 QString(c).toStdString() + " is free");
                break;
            }
    }
    return faults;
}

// Walks the menus of every window it is given: each menu bar, each of their menus and submenus
// and each context menu of the window is opened as a user opens it and its items' letters are
// checked; Alt with each menu bar title's letter opens that menu.
class MenuWalk {
public:
    std::vector<std::string> faults;
    std::set<std::string> windowClasses; // the classes of the windows walked
    int menus = 0;                       // menus opened and checked

    // The windows not walked yet: shown ones, and hidden ones that have menus (a window the
    // program shows later, such as the plot of a network not read yet).
    static std::vector<QPointer<QWidget>> NewWindows()
    {
        std::vector<QPointer<QWidget>> found;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            const Qt::WindowType type = w->windowType();
            if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop || qobject_cast<QMenu *>(w) ||
                w->property("menusWalked").toBool())
                continue;
            if (w->isVisible() || !OwnMenuBars(w).empty() || !ContextMenus(w).empty())
                found.emplace_back(w);
        }
        return found;
    }

    void Window(QWidget *window)
    {
        if (window->property("menusWalked").toBool())
            return;
        window->setProperty("menusWalked", true);
        const std::string name = window->metaObject()->className();
        windowClasses.insert(name);
        if (!window->isVisible())
            window->show();
        for (QMenuBar *bar : OwnMenuBars(window)) {
            Faults(bar->actions(), name + " menu bar");
            for (QAction *title : bar->actions())
                if (title->menu())
                    Menu(title->menu(), name + " > " + title->text().toStdString());
            AltOpensEveryMenu(window, bar, name);
        }
        for (QMenu *menu : ContextMenus(window))
            Menu(menu, name + " context menu of " + menu->parentWidget()->objectName().toStdString());
    }

private:
    static std::vector<QMenuBar *> OwnMenuBars(QWidget *window)
    {
        std::vector<QMenuBar *> bars;
        for (QMenuBar *bar : window->findChildren<QMenuBar *>())
            if (bar->window() == window)
                bars.push_back(bar);
        return bars;
    }

    // The menus whose parent is a control of the window (a submenu's parent is its menu).
    static std::vector<QMenu *> ContextMenus(QWidget *window)
    {
        std::vector<QMenu *> menus;
        for (QMenu *menu : window->findChildren<QMenu *>())
            if (menu->parentWidget() && menu->parentWidget()->window() == window &&
                !qobject_cast<QMenuBar *>(menu->parentWidget()))
                menus.push_back(menu);
        return menus;
    }

    void Faults(const QList<QAction *> &actions, const std::string &where)
    {
        const std::vector<std::string> found = MenuKeyFaults(actions, where);
        faults.insert(faults.end(), found.begin(), found.end());
    }

    void Menu(QMenu *menu, const std::string &where)
    {
        ++menus;
        menu->popup(QPoint(10, 10));
        if (!GuiTest::WaitFor([menu] { return menu->isVisible(); }))
            faults.push_back(where + ": does not open");
        Faults(menu->actions(), where);
        for (QAction *item : menu->actions())
            if (item->menu() && item->menu() != menu)
                Menu(item->menu(), where + " > " + item->text().toStdString());
        menu->hide();
    }

    void AltOpensEveryMenu(QWidget *window, QMenuBar *bar, const std::string &name)
    {
        window->raise();
        window->activateWindow();
        if (!GuiTest::WaitFor([window] { return QApplication::activeWindow() == window; })) {
            faults.push_back(name + ": not active, its menus' Alt keys not tried");
            return;
        }
        for (QAction *title : bar->actions()) {
            QMenu *menu = title->menu();
            const char key = Gui::MenuKeyOf(title->text().toStdString());
            if (!menu || key == 0)
                continue; // said above
            const auto qtKey = static_cast<Qt::Key>(key >= 'A' && key <= 'Z' ? Qt::Key_A + (key - 'A')
                                                                             : Qt::Key_0 + (key - '0'));
            QTest::keyClick(window, qtKey, Qt::AltModifier);
            if (!GuiTest::WaitFor([menu] { return menu->isVisible(); }, 5000))
                faults.push_back(name + ": Alt+" + std::string(1, key) + " does not open " +
                                 title->text().toStdString());
            QTest::keyClick(menu, Qt::Key_Escape);
            QTest::keyClick(bar, Qt::Key_Escape);
            menu->hide();
        }
    }
};

// Every window the program opens has an underlined letter in every menu, submenu and command
// (context menus too), of its own where the captions allow, and Alt with a menu bar title's
// letter opens that menu. The windows are found as a user finds them: every command of the main
// window's menus is chosen (modal windows are walked while they wait, then closed), every window
// that appears is walked, and each data table's first record is opened in its form.
TEST_F(OpenWindowsTest, EveryMenuOfEveryWindowHasALetterOfItsOwn)
{
    auto main = StartSite();
    ASSERT_FALSE(main->StartupFailed());
    main->GetCurrentStationFile()->AddNewStation(); // the station table has a form to open
    Utils::SetShellOpenHook([](const std::string &) { return true; }); // the manuals, the work folder

    MenuWalk walk;
    // A modal window is walked while the command waits in it, then closed.
    QTimer modals;
    modals.setInterval(5);
    QObject::connect(&modals, &QTimer::timeout, [&walk] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        walk.Window(modal);
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    });
    modals.start();
    const auto walkNewWindows = [&walk] {
        for (const QPointer<QWidget> &w : MenuWalk::NewWindows())
            if (w)
                walk.Window(w);
    };
    walk.Window(main.get());

    // What ends the run, switches the database, or asks the update server is left out.
    const std::set<QAction *> leftOut = {main->MainMenuFileExit, main->MainMenuDataDatabaseReference,
                                         main->MainMenuDataDatabaseUser};
    std::vector<QPointer<QAction>> commands;
    std::function<void(QMenu *)> collect = [&](QMenu *menu) {
        for (QAction *item : menu->actions()) {
            if (item->menu())
                collect(item->menu());
            else if (!item->isSeparator() && !leftOut.count(item) && !item->text().contains("Updates"))
                commands.emplace_back(item);
        }
    };
    for (QAction *title : main->menuBar()->actions())
        if (title->menu())
            collect(title->menu());
    int chosen = 0;
    for (const QPointer<QAction> &command : commands) {
        if (!command || !command->isEnabled())
            continue;
        SCOPED_TRACE(command->text().toStdString());
        command->trigger();
        ++chosen;
        walkNewWindows();
        // A data table's first record in its form.
        for (auto *table : main->findChildren<Gui::TDBTable *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (table->property("formOpened").toBool() || !table->FormBtn->isEnabled() || table->Table().RowCount() < 2)
                continue;
            table->setProperty("formOpened", true);
            table->SelectRows(1, 1);
            table->FormBtn->click();
            walkNewWindows();
        }
        CloseAllOtherForms();
    }
    modals.stop();

    for (const std::string &fault : walk.faults)
        ADD_FAILURE() << fault;
    // The walk reached the windows of every kind the menus lead to.
    EXPECT_GT(chosen, 40);
    for (const char *window : {"TMain", "Gui::TNetAdjust", "Gui::TNetworkPlot", "Gui::TDBTable", "Gui::TCRSDetails",
                               "Gui::TCoordOpDetails", "Gui::TCRSInspectorForm", "Gui::TCRSManagerForm"})
        EXPECT_TRUE(walk.windowClasses.count(window)) << window;
    std::string classes;
    for (const std::string &c : walk.windowClasses)
        classes += c + " ";
    RecordProperty("windows", classes);
    RecordProperty("menus", walk.menus);
    main.reset();
}

TEST_F(MainWindowTest, EveryWindowCommandIsLiveWithItsCaptionAndHint)
{
    AnswerProjectDialog("New Project", "");
    auto main = Start();
    for (QAction *item : {main->MainMenuStationImport, main->MainMenuStationExport,
                          main->MainMenuStationFileConversion, main->MainMenuStationTable,
                          main->MainMenuToolsCRSInspector, main->MainMenuToolsCRSManager,
                          main->MainMenuComputeGeodeticForward, main->MainMenuComputeGridForward,
                          main->MainMenuComputeNetworkAdjustment}) {
        SCOPED_TRACE(item->objectName().toStdString());
        EXPECT_TRUE(item->isEnabled());
        EXPECT_FALSE(item->text().isEmpty());
        EXPECT_FALSE(item->toolTip().isEmpty());
    }
    EXPECT_EQ(main->CRSManagerButton->toolTip(), "CRS Manager");
    EXPECT_EQ(main->NetworkAdjustmentBtn->toolTip(), "Compute Network Adjustment");
    EXPECT_EQ(main->CRSManagerButton->size(), QSize(62, 44));
    QStringList help;
    for (QAction *a : main->MainMenuHelpMenu->actions())
        help << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(help, (QStringList{"&Manual", "&Release Notes", "-", "Check For &Updates", "&About"}));
    EXPECT_TRUE(main->MainMenuFileNewProject->isEnabled());

    // Every menu and every item of the main window's own menus answers to a key of its own
    // (Alt+letter), and the usual commands have their usual shortcuts.
    const auto mnemonic = [](const QString &text) {
        const qsizetype at = text.indexOf('&');
        return at >= 0 && at + 1 < text.size() ? text[at + 1].toUpper() : QChar();
    };
    const auto expectOwnKeys = [&](const QList<QAction *> &items, const char *where) {
        QSet<QChar> seen;
        for (QAction *a : items) {
            if (a->isSeparator())
                continue;
            const QChar key = mnemonic(a->text());
            EXPECT_FALSE(key.isNull()) << where << ": " << a->text().toStdString();
            EXPECT_FALSE(seen.contains(key)) << where << ": " << a->text().toStdString();
            seen.insert(key);
        }
    };
    expectOwnKeys(main->menuBar()->actions(), "menu bar");
    // (The Data menu's table list below DATABASE is a list of tables, not of commands.)
    const std::pair<QMenu *, const char *> menus[] = {
        {main->MainMenuFileMenu, "File"},       {main->MainMenuDataDatabaseMenu, "DATABASE"},
        {main->MainMenuStationMenu, "Station"}, {main->MainMenuComputeMenu, "Compute"},
        {main->MainMenuToolsMenu, "Tools"},     {main->MainMenuWindowMenu, "Window"},
        {main->MainMenuHelpMenu, "Help"}};
    for (const auto &[menu, where] : menus)
        expectOwnKeys(menu->actions(), where);
    EXPECT_EQ(main->MainMenuFileNewProject->shortcut(), QKeySequence(QKeySequence::New));
    EXPECT_EQ(main->MainMenuFileOpenProject->shortcut(), QKeySequence(QKeySequence::Open));
    EXPECT_EQ(main->MainMenuFileExit->shortcut(), QKeySequence(QKeySequence::Quit));
    EXPECT_EQ(main->MainMenuHelpMenu->actions().first()->shortcut(),
              QKeySequence(QKeySequence::HelpContents));
    EXPECT_EQ(main->DefaultGeogCRS->toolTip(), "Double click for details");
}

TEST_F(MainWindowTest, ComputeCommandsOpenTheirWindowsOwnedByTheMainWindow)
{
    AnswerProjectDialog("New Project", "");
    auto main = Start();
    struct Case {
        QAction *item;
        const char *window;
    };
    for (const Case &c : {Case{main->MainMenuComputeGeodeticForward, "GeodeticForwardDialog"},
                          Case{main->MainMenuComputeGridForward, "GridForwardDialog"},
                          Case{main->MainMenuComputeNetworkAdjustment, "NetAdjust"}}) {
        SCOPED_TRACE(c.window);
        ASSERT_TRUE(c.item->isEnabled());
        c.item->trigger();
        QWidget *window = main->findChild<QWidget *>(c.window, Qt::FindDirectChildrenOnly);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
    }
    ASSERT_TRUE(main->GeodeticForwardBtn->isEnabled());
    main->GeodeticForwardBtn->click();
    main->NetworkAdjustmentBtn->click();
    EXPECT_EQ(main->findChildren<QWidget *>("GeodeticForwardDialog", Qt::FindDirectChildrenOnly).size(), 2);
    EXPECT_EQ(main->findChildren<QWidget *>("NetAdjust", Qt::FindDirectChildrenOnly).size(), 2);
    // The dialogs go before the station files they observe.
    main.reset();
}

TEST_F(MainWindowTest, OptionsWindowListAboutAndUpdateCheckAreReachable)
{
    AnswerProjectDialog("New Project", "Shell");
    auto main = Start();
    ASSERT_FALSE(main->StartupFailed());
    EXPECT_TRUE(main->MainMenuToolsOptions->isEnabled());
    EXPECT_TRUE(main->MainMenuWindowList->isEnabled());
    for (QAction *a : main->MainMenuHelpMenu->actions())
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();

    // Options: the stored frequency and folder go in; OK stores the edited ones.
    const fs::path other = dir / "other databases";
    fs::create_directories(other);
    WhenModalOpens([&other](QWidget *modal) {
        auto *form = qobject_cast<Gui::TApplicationSettingsForm *>(modal);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Frame->UpdateCheckFrequencySelection->currentText(), "Monthly");
        form->Frame->UpdateCheckFrequencySelection->setCurrentIndex(0);
        form->Frame->DatabasesPath->setText(QString::fromStdString(other.string()));
        Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok); // "takes effect at the next start"
        form->OKBtn->click();
    });
    main->MainMenuToolsOptions->trigger();
    EXPECT_EQ(Gui::LastMessageBox().text.rfind("The databases folder takes effect at the next start", 0), 0u)
        << Gui::LastMessageBox().text;
    EXPECT_NE(Settings().find("UpdateCheckFrequency=0"), std::string::npos) << Settings();
    EXPECT_NE(Settings().find("DatabasesPath=" + other.string()), std::string::npos) << Settings();

    // Window > List ...: a window list of its own, left out of its own list.
    main->MainMenuWindowList->trigger();
    auto *list = main->findChild<Gui::TWindowListForm *>();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    list->close();

    // About: the box carries the main window's caption.
    const QString caption = main->windowTitle();
    WhenModalOpens([caption](QWidget *modal) {
        EXPECT_EQ(modal->objectName(), "AboutBox");
        EXPECT_EQ(modal->windowTitle(), caption);
        modal->close();
    });
    main->About();

    // Check For Updates at an address that answers nothing says the server is not reachable.
    App::Settings settings;
    settings.SetUpdateServerAddress("https://127.0.0.1:9");
    settings.SetUpdateSiteAddress("https://127.0.0.1:9");
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
    main->CheckForUpdates();
    EXPECT_EQ(Gui::LastMessageBox().text.rfind("Unable to reach the update server:", 0), 0u)
        << Gui::LastMessageBox().text;

    // The start-up timer's check: frequency "Always" now, so it runs and stores the time.
    Gui::ClearNextMessageBoxAnswer();
    main->StartupTimerTimer();
    EXPECT_FALSE(main->StartupTimer->isActive());
    EXPECT_NE(Settings().find("LastUpdateCheck="), std::string::npos) << Settings();
}

// A settings file that cannot be written: the first value that cannot be stored is said when it
// is lost, with the file and the reason, and the run goes on; no later write says it again, not
// at shutdown either.
TEST_F(MainWindowTest, SettingsThatCannotBeWrittenAreSaidOnceWithTheFileAndTheReason)
{
    AnswerProjectDialog("New Project", "Shell");
    auto main = Start();
    ASSERT_FALSE(main->StartupFailed());
    Gui::InstallUiHooks();
    // Something that is no file stands where the settings file goes: no write can succeed.
    fs::remove(settingsFile);
    fs::create_directories(settingsFile / "blocked");

    WhenModalOpens([](QWidget *modal) {
        auto *form = qobject_cast<Gui::TApplicationSettingsForm *>(modal);
        ASSERT_NE(form, nullptr);
        form->Frame->UpdateCheckFrequencySelection->setCurrentIndex(0);
        form->OKBtn->click();
    });
    Gui::TakeMessageBoxRecords();
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    main->MainMenuToolsOptions->trigger();
    auto boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, Gui::mkError);
    const std::string head = "Unable to save the settings in the settings file:\n\n" + settingsFile.string() + "\n\n";
    EXPECT_EQ(boxes[0].text.rfind(head, 0), 0u) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find(settingsFile.string() + ": it is a folder"), std::string::npos)
        << boxes[0].text; // the reason

    // Options again, and the shutdown's writes: nothing more is said.
    WhenModalOpens([](QWidget *modal) {
        auto *form = qobject_cast<Gui::TApplicationSettingsForm *>(modal);
        ASSERT_NE(form, nullptr);
        form->OKBtn->click();
    });
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    main->MainMenuToolsOptions->trigger();
    main->close();
    main.reset();
    boxes = Gui::TakeMessageBoxRecords();
    for (const Gui::MessageBoxRecord &box : boxes)
        EXPECT_EQ(box.text.find("settings"), std::string::npos) << box.text;
    Gui::ClearNextMessageBoxAnswer();
}

// A home whose settings folder cannot be made (full, or not writable): the databases folder
// picked at the first start cannot be stored, which is said when it is picked, once, naming the
// settings file and the reason; the program starts on the picked folder, and says nothing more
// when it closes. A plain file where the settings folder would go, and a home that is full (a
// small file system with no byte and no file left).
TEST_F(MainWindowTest, AFolderPickedAtStartUpThatCannotBeStoredIsSaidAtOnce)
{
    std::ofstream(dir / "home-file") << "not a folder";
    TestSupport::SmallVolume fullHome(256 * 1024);
    const bool full = fullHome.IsMounted() && fullHome.Fill(TestSupport::SmallVolume::Full::NoFilesEither);
    struct Case {
        const char *name;
        fs::path config;
        std::string reason;
    };
    std::vector<Case> cases{{"a file in the way", dir / "home-file" / "config", "Not a directory"}};
    if (full)
        cases.push_back({"a full home", fullHome.Path() / ".config", "No space left on device"});
    Gui::InstallUiHooks();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv blocked{"XDG_CONFIG_HOME", c.config.string()};
        const std::string file = App::IniSettings::SettingsFilePath();
        fs::remove_all(databases);
        const fs::path elsewhere = dir / "elsewhere";
        InstallReference(elsewhere);
        Gui::QueueMessageBoxAnswer(Gui::MsgResult::Yes); // the first-start box: choose a folder
        Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);  // the settings box
        WhenModalOpens([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            if (!dialog) {
                ADD_FAILURE() << "expected the folder dialog";
                modal->close();
                return;
            }
            AnswerProjectDialog("New Project", ""); // the next dialog: cancelled
            dialog->setDirectory(QString::fromStdString(elsewhere.string()));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        auto main = Start();
        ASSERT_FALSE(main->StartupFailed());
        EXPECT_EQ(main->GetReferenceDatabase()->GetPath(), (elsewhere / "EPSG" / "epsg_v10.db").string());
        auto boxes = Gui::TakeMessageBoxRecords();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].text.rfind("No EPSG reference database was found", 0), 0u) << boxes[0].text;
        EXPECT_EQ(boxes[1].kind, Gui::mkError);
        EXPECT_EQ(boxes[1].text.rfind("Unable to save the settings in the settings file:\n\n" + file + "\n\n", 0), 0u)
            << boxes[1].text;
        EXPECT_NE(boxes[1].text.find("cannot create the folder " + (c.config / "ZELQ").string() + ": " + c.reason),
                  std::string::npos)
            << boxes[1].text;

        Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
        main->close();
        main.reset();
        EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
        Gui::ClearNextMessageBoxAnswer();
        EXPECT_FALSE(fs::exists(c.config));
    }
    EXPECT_EQ(ReadFile(dir / "home-file"), "not a folder");
}

TEST(ProjectDialog, EditsACopyAndReportsOkOnlyForOk)
{
    GuiTest::EnsureApplication();
    KelvarinProject project;
    project.name = "Site";
    project.WorkFolder = "/survey";
    project.StationFile = "/survey/site.stn";
    project.ImportParms.from_crs_code = 4230;
    {
        Gui::TProjectDialogForm dialog(nullptr, nullptr, project);
        EXPECT_EQ(dialog.windowTitle(), "Edit Project");
        EXPECT_EQ(dialog.Name->text(), "Site");
        EXPECT_EQ(dialog.WorkFolder->text(), "/survey");
        EXPECT_TRUE(dialog.WorkFolder->isReadOnly());
        EXPECT_TRUE(dialog.CRS->text().isEmpty()); // no CRS without a database
        dialog.StationFile->setText("typed by hand");
        dialog.Name->setText("Renamed");
        dialog.OkBtn->click();
        EXPECT_TRUE(dialog.IsOk());
        EXPECT_EQ(dialog.GetProject().name, "Renamed");
        EXPECT_EQ(dialog.GetProject().StationFile, "typed by hand");
        EXPECT_EQ(dialog.GetProject().WorkFolder, "/survey");
    }
    {
        Gui::TProjectDialogForm dialog(nullptr, nullptr);
        EXPECT_EQ(dialog.windowTitle(), "New Project");
        EXPECT_TRUE(dialog.Name->text().isEmpty());
        dialog.Name->setText("Other");
        dialog.CancelBtn->click();
        EXPECT_FALSE(dialog.IsOk());
    }
}

// OK refuses an empty name and asks before another project's file is replaced; the edited
// project's own name asks nothing.
TEST(ProjectDialog, AnEmptyNameIsRefusedAndAnExistingProjectIsReplacedOnlyWhenConfirmed)
{
    GuiTest::EnsureApplication();
    Gui::ClearNextMessageBoxAnswer();
    TestSupport::TempDir dir;
    KelvarinProject other;
    other.name = "Other";
    other.CRS_Code = 4230;
    ASSERT_TRUE(KelvarinProjectManager(dir.Path().string()).SaveProject(other));
    const std::string otherFile = ReadFile(dir / "Other.prj");
    {
        Gui::TProjectDialogForm dialog(nullptr, nullptr);
        dialog.SetProjectsFolder(dir.Path().string());
        for (const char *blank : {"", "   "}) {
            Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
            dialog.Name->setText(blank);
            dialog.OkBtn->click();
            EXPECT_FALSE(dialog.IsOk());
            EXPECT_EQ(Gui::LastMessageBox().kind, Gui::mkError);
            EXPECT_NE(Gui::LastMessageBox().text.find("Project Name"), std::string::npos);
        }
        Gui::QueueMessageBoxAnswer(Gui::MsgResult::No);
        dialog.Name->setText("Other");
        dialog.OkBtn->click();
        EXPECT_FALSE(dialog.IsOk());
        EXPECT_EQ(Gui::LastMessageBox().kind, Gui::mkWarning);
        EXPECT_NE(Gui::LastMessageBox().text.find((dir / "Other.prj").string()), std::string::npos);
        EXPECT_EQ(Gui::LastMessageBox().buttons, Gui::MsgButtons::YesNo | Gui::MsgButtons::DefaultSecond);
        EXPECT_EQ(ReadFile(dir / "Other.prj"), otherFile);
        Gui::QueueMessageBoxAnswer(Gui::MsgResult::Yes);
        dialog.OkBtn->click();
        EXPECT_TRUE(dialog.IsOk());
        EXPECT_EQ(dialog.GetProject().name, "Other");
    }
    {
        Gui::TProjectDialogForm dialog(nullptr, nullptr, other);
        dialog.SetProjectsFolder(dir.Path().string());
        Gui::QueueMessageBoxAnswer(Gui::MsgResult::No); // must stay unused
        dialog.OkBtn->click();
        EXPECT_TRUE(dialog.IsOk());
        EXPECT_EQ(Gui::PendingMessageBoxAnswers(), 1u);
        Gui::ClearNextMessageBoxAnswer();
    }
}

TEST(EventHandlers, AnExceptionIsShownAndTheRunGoesOn)
{
    GuiTest::EnsureApplication();
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
    EXPECT_FALSE(Gui::RunEventHandler([]() -> bool { throw std::runtime_error("disk full"); }));
    EXPECT_EQ(Gui::LastMessageBox().text, "disk full");
    EXPECT_EQ(Gui::LastMessageBox().kind, Gui::mkError);
    EXPECT_TRUE(Gui::RunEventHandler([] { return true; }));
}

// The Station menu opens the import, conversion and export dialogs on the project's options and
// station file; what they hand back is stored in the project file.
// ---- Projects and station files shared, switched and damaged ----------------------------------

// Stations of the given names in a station file (made when missing), as the program writes them.
void AddStations(const fs::path &file, const std::vector<std::string> &names, int crs)
{
    StationFile stations(file.string(), nullptr);
    ASSERT_TRUE(stations.Read()) << stations.GetErrorText();
    double latitude = 0.5; // each at a place of its own, some 60 m apart
    for (const std::string &name : names) {
        KelvarinStation s;
        s.SetName(name);
        s.geog_crs_code = crs;
        s.latitude = latitude += 1e-5;
        s.longitude = 0.1;
        s.geog_uom_code = 9102;
        s.height_uom_code = s.geocen_uom_code = s.grid_uom_code = s.elevation_uom_code = 9001;
        ASSERT_GE(stations.AddStation(s), 0) << stations.GetErrorText();
    }
}

std::vector<std::string> StationNames(const fs::path &file)
{
    StationFile stations(file.string(), nullptr);
    EXPECT_TRUE(stations.Read()) << stations.GetErrorText();
    std::vector<std::string> names;
    for (const KelvarinStation &s : stations.GetRecords())
        names.push_back(s.GetName());
    return names;
}

class ProjectSwitchTest : public MainWindowTest {
protected:
    // Project A (ETRS89, converting ETRS89 to UTM 32N) with stations A01..A03 and project B
    // (NAD83, converting from NAD83) with B01, each in a work folder of its own.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (IsSkipped())
            return;
        const struct {
            const char *name;
            int crs, from, to;
            std::vector<std::string> stations;
        } projects[] = {{"A", 4258, 4258, 25832, {"A01", "A02", "A03"}}, {"B", 4269, 4269, 0, {"B01"}}};
        for (const auto &p : projects) {
            KelvarinProject project;
            project.name = p.name;
            project.CRS_Code = p.crs;
            project.WorkFolder = (dir / p.name).string();
            project.StationFile = (dir / p.name / "site.stn").string();
            project.ImportParms.from_crs_code = p.from;
            project.ImportParms.to_crs_code = p.to;
            fs::create_directories(dir / p.name);
            AddStations(dir / p.name / "site.stn", p.stations, p.crs);
            SaveProject(project);
        }
    }
    fs::path StationsOf(const char *project) const { return dir / project / "site.stn"; }
    std::string ProjectText(const char *project) const { return ReadFile(projects / (std::string(project) + ".prj")); }
};

// A switch of project asks about unsaved edits as Exit does; Cancel keeps everything as it was.
// Then the old project's windows close, handing their options to their own project, and nothing
// of A reaches B's files.
TEST_F(ProjectSwitchTest, ASwitchAsksFirstThenClosesTheOldProjectsWindows)
{
    auto main = Start({"A"});
    ASSERT_FALSE(main->StartupFailed());
    main->MainMenuStationFileConversion->trigger();
    QPointer<Gui::TImportCoordinatesDialog> conversion = main->findChild<Gui::TImportCoordinatesDialog *>();
    ASSERT_FALSE(conversion.isNull());
    EXPECT_EQ(conversion->GetInputCRSCode(), 4258);
    conversion->Format->setText("nDdz");
    ASSERT_TRUE(Gui::ShowStationForm(main.get(), 0, 2, 0, 0, main->GetActiveDatabase(), main->GetCurrentStationFile()));
    QPointer<Gui::TStationDetails> details = main->findChild<Gui::TStationDetails *>();
    ASSERT_FALSE(details.isNull());
    QTest::keyClick(details->Name, Qt::Key_End);
    QTest::keyClicks(details->Name, " pillar");
    main->MainMenuStationTable->trigger();
    QPointer<Gui::TDBTable> stationTable = main->findChild<Gui::TDBTable *>();

    Gui::TakeMessageBoxRecords();
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Cancel);
    AnswerFileDialog("Open Project", (projects / "B.prj").string());
    main->MainMenuFileOpenProject->trigger();
    auto asked = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text.rfind("Record not saved", 0), 0u) << asked[0].text;
    EXPECT_NE(asked[0].text.find("A03"), std::string::npos) << asked[0].text;
    EXPECT_EQ(main->GetProject().name, "A");
    for (QWidget *w : std::initializer_list<QWidget *>{conversion, details, stationTable})
        EXPECT_TRUE(w && w->isVisible());
    EXPECT_EQ(details->Name->text(), "A03 pillar");

    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Yes); // save the edit, then switch
    AnswerFileDialog("Open Project", (projects / "B.prj").string());
    main->MainMenuFileOpenProject->trigger();
    EXPECT_EQ(Gui::TakeMessageBoxRecords().size(), 1u);
    ASSERT_EQ(main->GetProject().name, "B");
    for (const auto &w : {QPointer<QWidget>(conversion), QPointer<QWidget>(details), QPointer<QWidget>(stationTable)})
        EXPECT_TRUE(w.isNull() || !w->isVisible());
    EXPECT_EQ(StationNames(StationsOf("A")), (std::vector<std::string>{"A01", "A02", "A03 pillar"}));
    EXPECT_EQ(StationNames(StationsOf("B")), std::vector<std::string>{"B01"});
    const std::string a = ProjectText("A"), b = ProjectText("B");
    EXPECT_NE(a.find("format_string=nDdz"), std::string::npos) << a;
    EXPECT_NE(a.find("from_crs_code=4258"), std::string::npos) << a;
    EXPECT_NE(b.find("from_crs_code=4269"), std::string::npos) << b;
    EXPECT_NE(b.find("to_crs_code=0"), std::string::npos) << b;
    EXPECT_EQ(b.find("nDdz"), std::string::npos) << b;

    // B's conversion proposes B's CRSs; its hand-back stays in B.
    main->MainMenuStationFileConversion->trigger();
    conversion = nullptr;
    for (auto *dialog : main->findChildren<Gui::TImportCoordinatesDialog *>())
        if (dialog->isVisible())
            conversion = dialog;
    ASSERT_FALSE(conversion.isNull());
    EXPECT_EQ(conversion->GetInputCRSCode(), 4269);
    EXPECT_EQ(conversion->GetOutputCRSCode(), 0);
    conversion->close();
    EXPECT_EQ(ProjectText("A"), a);
}

// Edit Project, Open Station File and Save Station File As switch the station file too: its
// windows close (without a question when nothing is edited), and a data table of another table
// stays and shows the new file's stations when it turns to them.
TEST_F(ProjectSwitchTest, EveryCommandThatChangesTheStationFileClosesItsWindows)
{
    auto main = Start({"A"});
    ASSERT_FALSE(main->StartupFailed());
    Gui::TDBTable *ellipsoids = nullptr;
    for (QAction *item : main->MainMenuDataMenu->findChildren<QAction *>())
        if (item->text().remove('&') == "Ellipsoid")
            item->trigger();
    for (Gui::TDBTable *table : main->findChildren<Gui::TDBTable *>())
        ellipsoids = table;
    ASSERT_NE(ellipsoids, nullptr);
    const int serial = main->GetProjectSerial();

    struct Step {
        const char *what;
        std::function<void()> run;
        fs::path stations; // the station file after the step
    };
    const Step steps[] = {
        {"Open Station File",
         [&] {
             AnswerFileDialog("Set default station file", StationsOf("B").string());
             main->MainMenuFileOpenStationFile->trigger();
         },
         StationsOf("B")},
        {"Save Station File As",
         [&] {
             AnswerFileDialog("Save Station File As", (dir / "A" / "copy.stn").string());
             main->MainMenuFileSaveStationFileAs->trigger();
         },
         dir / "A" / "copy.stn"},
        {"Edit Project",
         [&] {
             AnswerProjectDialog("Edit Project", "A", StationsOf("A").string());
             main->MainMenuFileEditProject->trigger();
         },
         StationsOf("A")},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        main->MainMenuStationTable->trigger();
        main->MainMenuComputeGeodeticForward->trigger();
        main->MainMenuStationExport->trigger();
        ASSERT_TRUE(Gui::ShowStationForm(main.get(), 0, 0, 0, 0, main->GetActiveDatabase(),
                                         main->GetCurrentStationFile()));
        QList<QPointer<QWidget>> bound;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && main->IsBoundToProject(w))
                bound << w;
        EXPECT_EQ(bound.size(), 4);
        EXPECT_FALSE(main->IsBoundToProject(ellipsoids));
        step.run();
        EXPECT_EQ(main->GetProject().StationFile, step.stations.string());
        for (const QPointer<QWidget> &w : bound)
            EXPECT_TRUE(w.isNull() || !w->isVisible()) << (w ? w->metaObject()->className() : "");
        EXPECT_TRUE(ellipsoids->isVisible());
        EXPECT_EQ(ellipsoids->GetStationFile(), main->GetCurrentStationFile());
    }
    EXPECT_EQ(main->GetProjectSerial(), serial + 3);
    ellipsoids->DataClick(27); // the station table
    EXPECT_EQ(ellipsoids->RecordCount(), 3);
}

// A value of the project file that does not read is named when the project opens, and the file
// keeps the user's text through the saves that follow, until the value itself is changed.
TEST_F(ProjectSwitchTest, AProjectValueThatDoesNotReadIsNamedAndKept)
{
    std::string text = ProjectText("A");
    const std::size_t at = text.find("CRS_Code=4258");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 13, "CRS_Code=43x26");
    std::ofstream(projects / "A.prj", std::ios::binary) << text;

    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
    auto main = Start({"A"});
    ASSERT_FALSE(main->StartupFailed());
    EXPECT_EQ(Gui::LastMessageBox().kind, Gui::mkError);
    const std::string said = Gui::LastMessageBox().text;
    EXPECT_NE(said.find((projects / "A.prj").string()), std::string::npos) << said;
    EXPECT_NE(said.find("CRS_Code: \"43x26\" is not a whole number"), std::string::npos) << said;
    EXPECT_EQ(main->GetProject().CRS_Code, 0);
    EXPECT_TRUE(main->DefaultGeogCRS->text().isEmpty());

    StationImportParms parms = main->GetProject().ImportParms;
    parms.format_string = "nENz";
    main->ImportParmsChanged(parms);
    AnswerFileDialog("Open Project", (projects / "B.prj").string());
    main->MainMenuFileOpenProject->trigger();
    ASSERT_EQ(main->GetProject().name, "B");
    EXPECT_NE(ProjectText("A").find("CRS_Code=43x26"), std::string::npos) << ProjectText("A");
    EXPECT_NE(ProjectText("A").find("format_string=nENz"), std::string::npos) << ProjectText("A");
    main->close();
    EXPECT_NE(ProjectText("A").find("CRS_Code=43x26"), std::string::npos) << ProjectText("A");
}

// A station file that cannot be used says which file and why when it is opened, is marked in the
// main window, shows no stations that are not stations, and the station table's commands say why
// they cannot work before they ask anything.
TEST_F(ProjectSwitchTest, AStationFileThatCannotBeUsedSaysWhichAndWhy)
{
    const struct {
        const char *what;
        std::function<void()> spoil;
        fs::path file;
        std::string reason;
    } cases[] = {
        {"work folder deleted", [&] { fs::remove_all(dir / "A"); }, StationsOf("A"),
         "the folder " + (dir / "A").string() + " does not exist"},
        {"a text file",
         [&] {
             fs::create_directories(dir / "A");
             std::ofstream(StationsOf("A")) << std::string(2000, 't') << "is a text file\n";
         },
         StationsOf("A"), "is not a station file: its record does not read as a station"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil();
        Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
        auto main = Start({"A"});
        ASSERT_FALSE(main->StartupFailed());
        const std::string said = Gui::LastMessageBox().text;
        EXPECT_EQ(said.rfind("Unable to read station file:\n\n", 0), 0u) << said;
        EXPECT_NE(said.find(c.file.string()), std::string::npos) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_NE(main->DefaultStationFile->toolTip().toStdString().find(c.reason), std::string::npos)
            << main->DefaultStationFile->toolTip().toStdString();
        EXPECT_EQ(main->WorkFolder->toolTip().contains("This folder does not exist."), !fs::exists(dir / "A"));

        main->MainMenuStationTable->trigger();
        auto *table = main->findChild<Gui::TDBTable *>();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->RecordCount(), 0);
        Gui::TakeMessageBoxRecords();
        Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
        table->NewBtn->click();
        const auto boxes = Gui::TakeMessageBoxRecords();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].kind, Gui::mkError);
        EXPECT_EQ(boxes[0].text.rfind("Unable to add a station:\n\n", 0), 0u) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find(c.reason), std::string::npos) << boxes[0].text;
        EXPECT_EQ(main->GetCurrentStationFile()->GetCount(), 0);
        main->close();
    }
}

// Stations of a file that ends in a partial record are shown but cannot be changed: every command
// that would change them says why when it is chosen, and no question is asked whose answer could
// not be carried out.
TEST_F(ProjectSwitchTest, StationsOfAReadOnlyFileSayWhyTheyCannotBeChanged)
{
    std::ofstream(StationsOf("A"), std::ios::binary | std::ios::app) << std::string(100, '\0');
    const std::string before = ReadFile(StationsOf("A"));
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
    auto main = Start({"A"});
    ASSERT_FALSE(main->StartupFailed());
    const std::string reason = "ends in 100 bytes that are not a whole station record";
    EXPECT_NE(Gui::LastMessageBox().text.find(reason), std::string::npos) << Gui::LastMessageBox().text;
    main->MainMenuStationTable->trigger();
    auto *table = main->findChild<Gui::TDBTable *>();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->RecordCount(), 3);
    ASSERT_TRUE(Gui::ShowStationForm(main.get(), 0, 0, 0, 0, main->GetActiveDatabase(), main->GetCurrentStationFile()));
    QPointer<Gui::TStationDetails> details = main->findChild<Gui::TStationDetails *>();
    ASSERT_FALSE(details.isNull());
    QTest::keyClicks(details->Name, "x");

    const struct {
        const char *what;
        std::function<void()> choose;
        const char *said; // the start of the one box shown
    } commands[] = {
        {"details Save", [&] { details->SaveBtn->click(); }, "UNABLE TO SAVE DATA\n\n"},
        {"details Delete", [&] { details->DeleteBtn->click(); }, "Unable to delete the station\n\n"},
        {"details New", [&] { details->NewBtn->click(); }, "Unable to add a station\n\n"},
        {"table Delete",
         [&] {
             table->SelectRows(1, 1);
             table->DeleteBtn->click();
         },
         "Unable to delete stations:\n\n"},
        {"table Copy",
         [&] {
             table->SelectRows(1, 1);
             table->CopyBtn->click();
         },
         "Unable to copy the station:\n\n"},
    };
    for (const auto &c : commands) {
        SCOPED_TRACE(c.what);
        Gui::TakeMessageBoxRecords();
        Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
        c.choose();
        const auto boxes = Gui::TakeMessageBoxRecords();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].kind, Gui::mkError);
        EXPECT_EQ(boxes[0].buttons, Gui::MsgButtons::Ok);
        EXPECT_EQ(boxes[0].text.rfind(c.said, 0), 0u) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find(reason), std::string::npos) << boxes[0].text;
    }
    // Closing the edited window offers to leave it without saving, not to save it.
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::No);
    details->close();
    auto boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Leave it without saving?"), std::string::npos) << boxes[0].text;
    // It names the record it would drop, and Enter keeps it.
    EXPECT_EQ(boxes[0].text.rfind("Record not saved\n\nStation ", 0), 0u) << boxes[0].text;
    EXPECT_EQ(boxes[0].buttons, Gui::MsgButtons::YesNo | Gui::MsgButtons::DefaultSecond);
    EXPECT_TRUE(details->isVisible());
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Yes);
    details->close();
    EXPECT_TRUE(details.isNull() || !details->isVisible());
    EXPECT_TRUE(ReadFile(StationsOf("A")) == before) << "the file is as it was";
}

// Another copy saved the project meanwhile: this copy's save keeps the other's values and takes
// them; a value both changed is refused with the file and the key named.
TEST_F(ProjectSwitchTest, AProjectSavedByAnotherCopyKeepsItsValues)
{
    auto main = Start({"A"});
    ASSERT_FALSE(main->StartupFailed());
    const KelvarinProjectManager manager(projects.string());
    KelvarinProject other;
    manager.LoadProject("A", other);
    other.ExportParms.delimiter = ';';
    other.ImportParms.to_crs_code = 25833;
    ASSERT_TRUE(manager.SaveProject(other));

    StationImportParms parms = main->GetProject().ImportParms;
    parms.format_string = "nENv";
    main->ImportParmsChanged(parms);
    KelvarinProject onDisk;
    manager.LoadProject("A", onDisk);
    EXPECT_EQ(onDisk.ImportParms.format_string, "nENv");
    EXPECT_EQ(onDisk.ExportParms.delimiter, ';');
    EXPECT_EQ(onDisk.ImportParms.to_crs_code, 25833);
    EXPECT_EQ(main->GetProject().ExportParms.delimiter, ';') << "this copy takes the other's values";
    EXPECT_EQ(main->GetProject().ImportParms.to_crs_code, 25833);

    manager.LoadProject("A", other);
    other.ImportParms.format_string = "nDdz";
    ASSERT_TRUE(manager.SaveProject(other));
    parms = main->GetProject().ImportParms;
    parms.format_string = "nXYZ";
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
    main->ImportParmsChanged(parms);
    EXPECT_EQ(Gui::LastMessageBox().kind, Gui::mkError);
    const std::string said = Gui::LastMessageBox().text;
    EXPECT_NE(said.find((projects / "A.prj").string()), std::string::npos) << said;
    EXPECT_NE(said.find("format_string (there \"nDdz\", here \"nXYZ\")"), std::string::npos) << said;
    manager.LoadProject("A", onDisk);
    EXPECT_EQ(onDisk.ImportParms.format_string, "nDdz");
}

// Back in front, this copy takes the project values another copy saved meanwhile: its display,
// and the default CRS of the stations it adds, are those of the project file, and nothing of
// the file changes for it.
TEST_F(ProjectSwitchTest, ACopyBackInFrontTakesTheProjectAnotherCopySaved)
{
    auto main = Start({"A"});
    ASSERT_FALSE(main->StartupFailed());
    const KelvarinProjectManager manager(projects.string());
    KelvarinProject other;
    manager.LoadProject("A", other);
    other.CRS_Code = 4269;
    other.ImportParms.format_string = "nDdz";
    ASSERT_TRUE(manager.SaveProject(other));
    const std::string written = ReadFile(projects / "A.prj");

    main->RefreshStationFiles();
    EXPECT_EQ(main->GetProject().CRS_Code, 4269);
    EXPECT_EQ(main->GetProject().ImportParms.format_string, "nDdz");
    ASSERT_NE(main->GetCurrentStationFile()->GetDefaultCRS(), nullptr);
    EXPECT_EQ(main->GetCurrentStationFile()->GetDefaultCRS()->GetCode(), 4269);
    EXPECT_EQ(ReadFile(projects / "A.prj"), written);
}

// Two copies of the program on project A: the station table shows what the other copy wrote when
// this one comes back to the front, and a details window whose station the other copy changed
// saves only after asking; a save both made is refused with the station named.
TEST_F(ProjectSwitchTest, WindowsShowWhatAnotherCopyWroteAndSaveOnlyOverWhatTheyShowed)
{
    auto main = Start({"A"});
    ASSERT_FALSE(main->StartupFailed());
    main->MainMenuStationTable->trigger();
    auto *table = main->findChild<Gui::TDBTable *>();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->RecordCount(), 3);
    ASSERT_TRUE(Gui::ShowStationForm(main.get(), 0, 1, 0, 0, main->GetActiveDatabase(), main->GetCurrentStationFile()));
    auto *details = main->findChild<Gui::TStationDetails *>();
    ASSERT_NE(details, nullptr);
    QTest::keyClick(details->Name, Qt::Key_End);
    QTest::keyClicks(details->Name, " here");

    StationFile other(StationsOf("A").string(), nullptr); // the other copy's
    ASSERT_TRUE(other.Read());
    other.EditStation(1).SetName("A02 there");
    ASSERT_TRUE(other.WriteAndNotify(1));
    KelvarinStation added = other.GetStation(0);
    ASSERT_GE(other.AddStation(added), 0);

    main->RefreshStationFiles();
    EXPECT_EQ(table->RecordCount(), 4);
    EXPECT_EQ(details->Name->text(), "A02 here") << "the window keeps what was typed";

    // Saved after the question: the window showed another record than the file holds now.
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::No);
    details->SaveBtn->click();
    auto boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("was changed by another copy of the program"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[0].buttons, Gui::MsgButtons::YesNo | Gui::MsgButtons::DefaultSecond);
    EXPECT_EQ(StationNames(StationsOf("A"))[1], "A02 there");
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Yes);
    details->SaveBtn->click();
    EXPECT_EQ(Gui::TakeMessageBoxRecords().size(), 1u);
    EXPECT_EQ(StationNames(StationsOf("A"))[1], "A02 here");

    // Both change the same station without seeing each other: the second save is refused by name.
    ASSERT_TRUE(other.Refresh());
    other.EditStation(1).SetName("A02 other");
    ASSERT_TRUE(other.WriteAndNotify(1));
    details->Name->setText("A02 mine");
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    details->SaveBtn->click();
    boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("UNABLE TO SAVE DATA", 0), 0u) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("station " + std::to_string(details->GetStationCode())), std::string::npos)
        << boxes[0].text;
    EXPECT_EQ(StationNames(StationsOf("A"))[1], "A02 other");
    EXPECT_EQ(details->Name->text(), "A02 mine");
}

// Two colleagues on project A's station file. Colleague 2 (this copy) works on without leaving
// the program, its station table open and A02 in a details window with a rename typed in;
// colleague 1 (a second file object) deletes A02 and imports S002, which takes A02's code. Within
// the look every few seconds, with no activation at all, the table shows S002 under the code and
// the details window says that it may be A02 changed or another station given its code, naming
// S002; no save from it writes over S002 while the user answers No to the question that says it
// may be another station, however often it is tried.
TEST_F(ProjectSwitchTest, AnotherCopysDeleteAndImportReachTheWindowsWithoutLeavingTheProgram)
{
    auto main = Start({"A"});
    ASSERT_FALSE(main->StartupFailed());
    main->SetRefreshInterval(50);
    main->MainMenuStationTable->trigger();
    auto *table = main->findChild<Gui::TDBTable *>();
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(Gui::ShowStationForm(main.get(), 0, 1, 0, 0, main->GetActiveDatabase(), main->GetCurrentStationFile()));
    QPointer<Gui::TStationDetails> details = main->findChild<Gui::TStationDetails *>();
    ASSERT_FALSE(details.isNull());
    const int code = details->GetStationCode();
    details->Name->setText("A02 bolt");
    // The program is at the front before the other copy writes, and stays there: only the look
    // every few seconds can show the other copy's changes.
    ASSERT_TRUE(GuiTest::WaitFor([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }));
    QCoreApplication::processEvents();
    int activations = 0;
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, main.get(), [&](Qt::ApplicationState) { ++activations; });

    StationFile other(StationsOf("A").string(), nullptr); // colleague 1's
    ASSERT_TRUE(other.Read());
    ASSERT_TRUE(other.DeleteStation(other.IndexOfCode(code)));
    {
        KelvarinStation s002 = other.GetStation(0);
        s002.SetName("S002");
        s002.latitude = 0.9;
        s002.longitude = 0.2;
        StationFile::Batch batch(other, 1);
        batch.Add(s002);
        ASSERT_GE(batch.Commit(), 0) << other.GetErrorText();
    }
    const KelvarinStation s002 = other.GetStation(other.IndexOfCode(code));
    ASSERT_EQ(s002.GetName(), "S002") << "the smallest free code";
    const std::string written = ReadFile(StationsOf("A"));

    const auto nameShownUnder = [&] {
        for (int row = 1; row <= table->RecordCount(); ++row)
            if (table->Table().Cell(row, 1) == std::to_string(code))
                return table->Table().Cell(row, 2);
        return std::string();
    };
    Gui::TakeMessageBoxRecords();
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok); // the details window's word
    ASSERT_TRUE(GuiTest::WaitFor([&] { return nameShownUnder() == "S002"; }, 60000)) << nameShownUnder();
    EXPECT_EQ(activations, 0);
    auto boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("may be the same station changed or another station given its code"),
              std::string::npos)
        << boxes[0].text;
    EXPECT_NE(boxes[0].text.find(Domain::StationDescription(s002)), std::string::npos) << boxes[0].text;
    ASSERT_FALSE(details.isNull());
    EXPECT_EQ(details->Name->text(), "A02 bolt") << "the typed rename stays in view";

    for (int attempt = 0; attempt < 2; ++attempt) {
        Gui::QueueMessageBoxAnswer(Gui::MsgResult::No);
        details->SaveBtn->click();
        boxes = Gui::TakeMessageBoxRecords();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find("It may be another station"), std::string::npos) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find(Domain::StationDescription(s002)), std::string::npos) << boxes[0].text;
        EXPECT_EQ(ReadFile(StationsOf("A")), written) << "S002 is kept";
    }
    Gui::ClearNextMessageBoxAnswer();
}

// A question waits for the user in a loop of its own, where the look at the files would come
// too: nothing is read again while it is up (the code waiting in it may hold stations), and the
// next look once it is answered shows what the other copy saved.
TEST_F(ProjectSwitchTest, NothingIsReadAgainWhileAQuestionWaits)
{
    auto main = Start({"A"});
    ASSERT_FALSE(main->StartupFailed());
    main->SetRefreshInterval(20);
    StationFile *mine = main->GetCurrentStationFile();
    ASSERT_NE(mine, nullptr);
    StationFile other(StationsOf("A").string(), nullptr);
    ASSERT_TRUE(other.Read());

    bool currentInTheQuestion = true;
    std::string nameInTheQuestion;
    GuiTest::WhenModalOf<QMessageBox>([&](QMessageBox *box) {
        other.EditStation(1).SetName("A02 there");
        ASSERT_TRUE(other.WriteAndNotify(1));
        main->RefreshStationFiles(); // as the timer calls it
        currentInTheQuestion = mine->IsCurrent();
        nameInTheQuestion = mine->GetStation(1).GetName();
        box->button(QMessageBox::Ok)->click();
    });
    Gui::ClearNextMessageBoxAnswer();
    Gui::InformationBox("A question of the user's own");
    EXPECT_FALSE(currentInTheQuestion) << "not read again while the question waits";
    EXPECT_EQ(nameInTheQuestion, "A02");
    EXPECT_TRUE(GuiTest::WaitFor([&] { return mine->GetStation(1).GetName() == "A02 there"; }));
}

TEST_F(MainWindowTest, TheStationMenuOpensTheStationDialogsOnTheProjectsOptions)
{
    KelvarinProject site;
    site.name = "Site";
    site.ImportParms.format_string = "nENz";
    site.ExportParms.delimiter = '\t';
    SaveProject(site);
    auto main = Start({"Site"});
    ASSERT_FALSE(main->StartupFailed());
    auto dialogs = [&main] { return main->findChildren<Gui::TImportCoordinatesDialog *>(); };

    ASSERT_TRUE(main->MainMenuStationImport->isEnabled());
    main->MainMenuStationImport->trigger();
    main->MainMenuStationFileConversion->trigger();
    ASSERT_EQ(dialogs().size(), 2);
    EXPECT_EQ(dialogs()[0]->windowTitle(), "Import Stations");
    EXPECT_EQ(dialogs()[1]->windowTitle(), "Coordinate File Conversion");
    EXPECT_EQ(dialogs()[0]->Format->text(), "nENz");
    dialogs()[1]->Format->setText("nDdz");
    dialogs()[1]->close();
    EXPECT_EQ(main->GetProject().ImportParms.format_string, "nDdz");
    EXPECT_NE(ReadFile(projects / "Site.prj").find("nDdz"), std::string::npos);

    main->MainMenuStationExport->trigger();
    auto exports = main->findChildren<Gui::TExportCoordinatesDialog *>();
    ASSERT_EQ(exports.size(), 1);
    EXPECT_EQ(exports[0]->FileType->ItemIndex(), 1);
    exports[0]->OutputEpoch->setChecked(true);
    exports[0]->close();
    EXPECT_TRUE(main->GetProject().ExportParms.output_epoch);
}

} // namespace

TEST_F(MainWindowTest, DatabaseCommandsOpenTheirWindowsOnTheActiveDatabase)
{
    KelvarinProject site;
    site.name = "Site";
    site.CRS_Code = 4326;
    site.WorkFolder = (dir / "work").string();
    SaveProject(site);
    fs::create_directories(dir / "work");
    auto main = Start({QString::fromStdString((projects / "Site.prj").string())});
    ASSERT_FALSE(main->StartupFailed());
    for (QAction *item : {main->MainMenuStationTable, main->MainMenuToolsCRSInspector,
                          main->MainMenuToolsCRSManager})
        EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();
    // The table items follow "DATABASE" in the Data menu.
    const QList<QAction *> data = main->MainMenuDataMenu->actions();
    ASSERT_GT(data.size(), 2);
    EXPECT_EQ(data[0]->menu(), main->MainMenuDataDatabaseMenu);
    // Each item has an underlined letter no other item of the menu has.
    QStringList captions;
    std::set<char> keys;
    for (QAction *item : data) {
        captions << QString(item->text()).remove('&');
        const char key = Gui::MenuKeyOf(item->text().toStdString());
        EXPECT_NE(key, 0) << item->text().toStdString();
        EXPECT_TRUE(keys.insert(key).second) << item->text().toStdString();
    }
    EXPECT_TRUE(captions.contains("DATA TABLE")) << captions.join("|").toStdString();

    main->StationBtn->click();
    main->CRSManagerButton->click();
    main->MainMenuToolsCRSInspector->trigger();
    auto *table = main->findChild<Gui::TDBTable *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->CurrentType(), 27);
    EXPECT_TRUE(table->isVisible());
    auto *inspector = main->findChild<Gui::TCRSInspectorForm *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(inspector, nullptr);
    EXPECT_EQ(inspector->GetDatabase(), main->GetActiveDatabase());
    EXPECT_NE(main->findChild<Gui::TCRSManagerForm *>(QString(), Qt::FindDirectChildrenOnly), nullptr);
    // The default CRS's form on a double click.
    main->DefaultCRSDblClick();
    EXPECT_NE(main->findChild<Gui::TCRSDetails *>(QString(), Qt::FindDirectChildrenOnly), nullptr);
    main.reset(); // the windows go before the databases
}

// A start with a user database prepared beforehand: the first start's project dialog is
// cancelled and the one message box expected is answered OK.
class UserDatabaseStartTest : public MainWindowTest {
protected:
    fs::path UserFile() const { return databases / "EPSG" / "epsg_user_v10.db"; }

    std::unique_ptr<TMain> StartAnsweringOneBox(std::vector<Gui::MessageBoxRecord> &boxes)
    {
        Gui::TakeMessageBoxRecords();
        Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
        AnswerProjectDialog("New Project", "");
        auto main = Start();
        boxes = Gui::TakeMessageBoxRecords();
        return main;
    }
};

// A user database of the version 9 layout (written without primary keys) is upgraded at the
// start. One message says which file, from which layout, where the backup and the list are, how
// many records of each kind came over and which did not; the next start says nothing. The own
// CRS shows its area of use as its extent in the CRS Inspector.
TEST_F(UserDatabaseStartTest, AnUpgradedUserDatabaseIsReportedOnceAndItsCRSsKeepTheirExtent)
{
    const fs::path user = UserFile();
    {
        DB::SQLite sql(user.string(), DB::SQLite::ReadWrite);
        sql.ExecuteScript(DatabaseFiles::ReadFixture("db/user_v9_nokeys.sql"));
    }
    std::vector<Gui::MessageBoxRecord> boxes;
    auto main = StartAnsweringOneBox(boxes);
    ASSERT_FALSE(main->StartupFailed());
    ASSERT_EQ(boxes.size(), 1u);
    // Records were left behind: a warning.
    EXPECT_EQ(boxes[0].kind, Gui::mkWarning);
    const std::string &text = boxes[0].text;
    for (const std::string &part :
         {user.string(), user.string() + ".v9_model.bak", user.string() + ".v9_model.bak.txt",
          std::string("from the layout of EPSG dataset version 9"),
          std::string("coordinate reference systems: 7 of 8"),
          std::string("areas of use, as extents: 3 of 4"),
          std::string("epsg_area 46003 \"Own levelling area\": a second record with this code"),
          std::string("epsg_coordinatereferencesystem 40007 \"Lost area grid\""),
          std::string("polygon files")})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    ASSERT_NE(main->GetUserDatabase(), nullptr);
    EXPECT_TRUE(main->GetUserDatabase()->IsWritable());

    main->MainMenuDataDatabaseUserClick();
    ASSERT_EQ(main->GetActiveDatabase(), main->GetUserDatabase());
    main->MainMenuToolsCRSInspector->trigger();
    auto *inspector =
        main->findChild<Gui::TCRSInspectorForm *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(inspector, nullptr);
    inspector->InspectCode(40004);
    auto &frame = *inspector->Frame();
    EXPECT_EQ(frame.ItemOfNode(0)->text(0), "CRS: Own levelling height");
    QStringList children;
    for (int i = 0; i < frame.ItemOfNode(0)->childCount(); ++i)
        children << frame.ItemOfNode(0)->child(i)->text(0);
    EXPECT_TRUE(children.contains("Extent: Own levelling area")) << children.join("|").toStdString();
    main.reset();

    Gui::TakeMessageBoxRecords();
    AnswerProjectDialog("New Project", "");
    auto again = Start();
    ASSERT_FALSE(again->StartupFailed());
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    EXPECT_TRUE(again->GetUserDatabase()->IsWritable());
}

// A user database of a newer release (schema 12: a column and a table this release does not
// know) is only read: the start says so, the CRS Manager refuses to write it with the reason,
// and the file is byte for byte what it was after the run.
TEST_F(UserDatabaseStartTest, AUserDatabaseOfANewerReleaseIsReadOnlyAndLeftByteForByte)
{
    const fs::path user = DatabaseFiles::WriteReferenceFile(databases / "EPSG", "",
                                                            UserFile().filename().string());
    {
        DB::SQLite sql(user.string(), DB::SQLite::ReadWrite);
        sql.ExecuteScript("alter table epsg_datum add column datum_frame_kind text;"
                          "create table epsg_datumrealization (code integer primary key);"
                          "pragma user_version = 12;");
    }
    const std::string bytes = ReadFile(user);
    std::vector<Gui::MessageBoxRecord> boxes;
    auto main = StartAnsweringOneBox(boxes);
    ASSERT_FALSE(main->StartupFailed());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, Gui::mkWarning);
    EXPECT_NE(boxes[0].text.find("written by a newer release of the program (schema version 12"),
              std::string::npos)
        << boxes[0].text;
    ASSERT_NE(main->GetUserDatabase(), nullptr);
    EXPECT_TRUE(main->GetUserDatabase()->IsReadOnly());

    main->CRSManagerButton->click();
    auto *manager = main->findChild<Gui::TCRSManagerForm *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(manager, nullptr);
    auto *problem = manager->findChild<QLabel *>("UserDatabaseProblem");
    ASSERT_NE(problem, nullptr);
    EXPECT_TRUE(problem->text().contains("written by a newer release")) << problem->text().toStdString();
    main.reset();
    EXPECT_TRUE(ReadFile(user) == bytes) << "the newer file was written";
}

// A work folder that is gone is marked in a warning red that reads on the window, dark or light,
// at 4.5:1 or more; once the folder is back the path takes the window's text colour again.
TEST_F(MainWindowTest, AMissingWorkFolderIsMarkedInARedThatReadsOnDarkAndLightDesktops)
{
    KelvarinProject site;
    site.name = "Site";
    site.WorkFolder = (dir / "gone").string();
    site.StationFile = (dir / "a.stn").string();
    SaveProject(site);
    for (const auto &[desktop, palette] : GuiTest::Desktops()) {
        GuiTest::ApplicationPalette applied(palette);
        auto main = Start({"Site"});
        ASSERT_FALSE(main->StartupFailed());
        main->show();
        const GuiTest::RenderedText read = GuiTest::ReadRenderedText(main->WorkFolder, 0);
        EXPECT_GE(read.contrast, Gui::MinTextContrast)
            << desktop << ": " << read.text.name().toStdString() << " on " << read.ground.name().toStdString();
        const QColor hsv = read.text.toHsv();
        EXPECT_TRUE(hsv.hue() <= 10 || hsv.hue() >= 350) << desktop << ": " << read.text.name().toStdString();
        EXPECT_GT(hsv.saturation(), 100) << desktop << ": " << read.text.name().toStdString();

        fs::create_directories(dir / "gone");
        main->UpdateProjectDisplay();
        EXPECT_EQ(main->WorkFolder->palette().color(QPalette::WindowText), palette.color(QPalette::WindowText))
            << desktop;
        fs::remove_all(dir / "gone");
    }
}

// The CRS Manager's toolbar picture is as large as the toolbar's others and has its own pixels on
// a screen at 200%: not a small picture blown up.
TEST_F(MainWindowTest, TheCRSManagerToolbarPictureIsSharpAt200Percent)
{
    KelvarinProject site;
    site.name = "Site";
    SaveProject(site);
    auto main = Start({"Site"});
    ASSERT_FALSE(main->StartupFailed());
    const QToolButton *button = main->CRSManagerButton;
    EXPECT_EQ(button->iconSize(), main->StationBtn->iconSize());
    const QSize size = button->iconSize();
    EXPECT_TRUE(button->icon().availableSizes().contains(size));
    EXPECT_TRUE(button->icon().availableSizes().contains(size * 2));
    EXPECT_EQ(button->icon().pixmap(size, 2.0).size(), size * 2);
}
