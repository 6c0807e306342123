// The station windows' fixture: the reference database built once from the EPSG dataset, a
// station file in a temporary folder, the settings file kept in that folder, and the message
// boxes answered from a queue.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

#include "DB/SQLite.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Management/CRSManager.h"
#include "Domain/Stations/StationFile.h"
#include "GuiTestApp.h"
#include "Gui/MessageBoxes.h"
#include "Gui/Shell/Graphicsutils.h"
#include "StationDbFixture.h"
#include "support/TestSupport.h"

class StationWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GuiTest::EnsureApplication();
        std::string why;
        db = StationTest::ReferenceDb(&why);
        if (!db)
            GTEST_SKIP() << why;
        const char *old = std::getenv("XDG_CONFIG_HOME");
        oldConfig = old ? old : "";
        hadConfig = old != nullptr;
        setenv("XDG_CONFIG_HOME", (dir.Path() / "config").string().c_str(), 1);
        Gui::ClearNextMessageBoxAnswer();
        Gui::TakeMessageBoxRecords();
        file = std::make_unique<StationFile>(Path("stations.stn"), StationTest::Crs(4326));
        ASSERT_TRUE(file->Read());
    }
    void TearDown() override
    {
        Gui::ClearNextMessageBoxAnswer();
        CloseAll();
        // A window that would not close (an edit its read-only file cannot take, kept at "No")
        // goes now, before the station file it observes, as the main window's do at its end.
        QList<QPointer<QWidget>> observing;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *observer = dynamic_cast<StationFileObserver *>(w); observer && file && file->HasObserver(observer))
                observing << w;
        for (const QPointer<QWidget> &w : observing)
            delete w.data();
        if (hadConfig)
            setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    // Releases every window the test left open (their boxes answered No) before the file goes.
    static void CloseAll()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible()) {
                Gui::QueueMessageBoxAnswer(Gui::MsgResult::No);
                w->close();
                Gui::ClearNextMessageBoxAnswer();
            }
        }
        Flush();
    }
    static void Flush()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The message boxes the action shows, each answered OK, so that a box shows in the records
    // rather than waiting for a click.
    static std::vector<Gui::MessageBoxRecord> BoxesOf(const std::function<void()> &action)
    {
        Gui::ClearNextMessageBoxAnswer();
        Gui::TakeMessageBoxRecords();
        for (int i = 0; i < 8; ++i)
            Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
        action();
        Gui::ClearNextMessageBoxAnswer();
        return Gui::TakeMessageBoxRecords();
    }

    std::string Path(const std::string &name) const { return (dir.Path() / name).string(); }

    static void Write(const std::string &path, const std::string &text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string Read(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // A station on ED50 (degrees, metres) with ED50 / UTM zone 31N as its grid CRS.
    KelvarinStation Ed50Station(const std::string &name, double latDeg, double lonDeg, double height)
    {
        KelvarinStation s;
        s.SetName(name);
        s.geog_crs_code = 4230;
        s.geog_uom_code = 9102;
        s.latitude = latDeg * 3.14159265358979323846 / 180;
        s.longitude = lonDeg * 3.14159265358979323846 / 180;
        s.height = height;
        s.height_uom_code = 9001;
        s.geocen_uom_code = 9001;
        s.grid_crs_code = 23031;
        s.grid_uom_code = 9001;
        s.elevation_uom_code = 9001;
        s.convergence = StationNotComputed;
        s.scale_factor = StationNotComputed;
        return s;
    }
    int Add(KelvarinStation s) { return file->AddStation(s); }

    // An empty user database in the test folder; null on failure.
    std::unique_ptr<Domain::EPSG::EPSG_DB> NewUserDatabase()
    {
        const std::filesystem::path folder = dir.Path() / "user";
        std::filesystem::create_directories(folder);
        auto user = Domain::EPSG::EPSG_DB::CreateUserDB((folder / "epsg_user_v10.db").string(),
                                                        folder.string(), false);
        return user && !user->IsNotOpen() ? std::move(user) : nullptr;
    }

    // A user database in the test folder with a copy of the projected CRS, whose conversion UTM
    // zone 31N (16031) has a false easting 1 m larger than the reference's; null on failure.
    std::unique_ptr<Domain::EPSG::EPSG_DB> UserCopyWithEastingOneMetreMore(int crsCode)
    {
        auto user = NewUserDatabase();
        if (!user || Domain::EPSG::CRSManager().ImportEntity(db, user.get(), 7, crsCode) == 0)
            return nullptr;
        user->GetSQLite()->ExecuteCommand(
            "update epsg_coordoperationparamvalue set parameter_value = 500001 where "
            "coord_op_code = 16031 and parameter_code = 8806");
        user->ResetCaches();
        return user;
    }

    // The settings file must not be the user's: the windows save their placement.
    std::string oldConfig;
    bool hadConfig = false;
    TestSupport::TempDir dir;
    Domain::EPSG::EPSG_DB *db = nullptr;
    std::unique_ptr<StationFile> file;
};

// The station windows placed as the program places them: the main window stands at the top left
// as the application's main form, and the placement guard is installed.
class PlacedWindowTest : public StationWindowTest {
protected:
    void SetUp() override
    {
        StationWindowTest::SetUp();
        if (IsSkipped())
            return;
        main = new QMainWindow;
        main->setWindowTitle("Main");
        main->resize(472, 320);
        main->move(0, 0);
        SetApplicationMainForm(main);
        main->show();
        InstallWindowPlacementGuard();
    }
    void TearDown() override
    {
        StationWindowTest::TearDown();
        SetApplicationMainForm(nullptr);
        delete main;
    }

    QMainWindow *main = nullptr;
};
