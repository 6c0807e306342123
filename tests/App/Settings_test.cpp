#include "App/Settings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ErrorBoxSpy.h"
#include "support/TestSupport.h"
#include "FileText.h"
#include "App/ApplicationConstants.h"
#include "App/IniSettings.h"
#include "support/Volumes.h"

namespace fs = std::filesystem;

namespace {

using AppTest::ReadFile;
using TestSupport::ScopedEnv;

// The settings file of the test program, below a fresh per-user config and data folder.
class SettingsTest : public ::testing::Test {
protected:
    TestSupport::TempDir dir;
    ScopedEnv config{"XDG_CONFIG_HOME", (dir / "config").string()};
    ScopedEnv data{"XDG_DATA_HOME", (dir / "data").string()};
    fs::path settingsFile = dir / "config" / "ZELQ" / "test_core.ini";
};

} // namespace

TEST_F(SettingsTest, SettingsFileIsPerUserAndNamedAfterTheProgram)
{
    EXPECT_EQ(settingsFile.string(), App::IniSettings::SettingsFilePath());
    EXPECT_EQ(settingsFile.string(), App::Settings().FilePath());
    {
        App::IniSettings ini; // empty file name: the settings file
        EXPECT_EQ(settingsFile.string(), ini.FilePath());
    }
    EXPECT_TRUE(fs::exists(settingsFile));
}

TEST_F(SettingsTest, RelativeXdgFolderIsIgnored)
{
    ScopedEnv relative{"XDG_CONFIG_HOME", "relative/config"};
    ScopedEnv home{"HOME", dir.Path().string()};
    EXPECT_EQ((dir / ".config" / "ZELQ" / "test_core.ini").string(),
              App::IniSettings::SettingsFilePath());
}

TEST_F(SettingsTest, FreshInstallationReadsDefaultsAndCreatesTheFile)
{
    App::Settings settings;
    EXPECT_EQ((dir / "data" / "ZELQ" / "Databases").string(), settings.GetDatabasesPath());
    EXPECT_TRUE(fs::exists(settingsFile)) << "the first read creates the settings file";
    EXPECT_EQ(3, settings.GetUpdateCheckFrequency());
    EXPECT_EQ("", settings.GetCurrentProject());
    const DateTime before = NowDateTime();
    const DateTime last = settings.GetLastUpdateCheck();
    const DateTime after = NowDateTime();
    EXPECT_LE(before, last);
    EXPECT_GE(after, last);
    EXPECT_EQ("", ReadFile(settingsFile)) << "reads write nothing into the file";
}

TEST_F(SettingsTest, ValuesRoundTripThroughTheFile)
{
    App::Settings settings;
    DateTime when = 0;
    ASSERT_TRUE(TryEncodeDateTime(DateTimeParts{2025, 1, 1, 12, 30, 15, 250}, when));
    EXPECT_TRUE(settings.SetVersion(2.5));
    EXPECT_TRUE(settings.SetCurrentProject("North Sea 2025"));
    EXPECT_TRUE(settings.SetDatabasesPath("/srv/geodesy/db"));
    EXPECT_TRUE(settings.SetUpdateCheckFrequency(4));
    EXPECT_TRUE(settings.SetLastUpdateCheck(when));

    App::Settings other; // no state of its own: a second accessor sees the same
    EXPECT_EQ("North Sea 2025", other.GetCurrentProject());
    EXPECT_EQ("/srv/geodesy/db", other.GetDatabasesPath());
    EXPECT_EQ(4, other.GetUpdateCheckFrequency());
    EXPECT_EQ(App::FormatIsoDateTime(when), App::FormatIsoDateTime(other.GetLastUpdateCheck()));
    EXPECT_EQ("[APPLICATION]\n"
              "Version=2.50\n"
              "CurrentProject=North Sea 2025\n"
              "DatabasesPath=/srv/geodesy/db\n"
              "UpdateCheckFrequency=4\n"
              "LastUpdateCheck=2025-01-01T12:30:15.250Z\n",
              ReadFile(settingsFile));
}

TEST_F(SettingsTest, UnreadableValuesFallBackToDefaults)
{
    fs::create_directories(settingsFile.parent_path());
    std::ofstream(settingsFile) << "[APPLICATION]\nUpdateCheckFrequency=monthly\nLastUpdateCheck=soon\n";
    App::Settings settings;
    EXPECT_EQ(3, settings.GetUpdateCheckFrequency());
    const DateTime before = NowDateTime();
    const DateTime last = settings.GetLastUpdateCheck();
    EXPECT_LE(before, last);
    EXPECT_GE(NowDateTime(), last);
}

TEST_F(SettingsTest, AnotherSettingsFileCanBeNamed)
{
    const fs::path other = dir / "elsewhere" / "tool.ini";
    App::Settings settings(other.string());
    settings.SetUpdateCheckFrequency(1);
    EXPECT_EQ(1, settings.GetUpdateCheckFrequency());
    EXPECT_EQ("[APPLICATION]\nUpdateCheckFrequency=1\n", ReadFile(other));
    EXPECT_FALSE(fs::exists(settingsFile));
}

TEST_F(SettingsTest, UnusableSettingsFileGivesDefaults)
{
    fs::create_directories(settingsFile); // a folder where the file should be
    App::Settings settings;
    // Every setter reports the failed save (once dropped): the caller sees that "DatabasesPath"
    // was not kept.
    std::string error;
    EXPECT_FALSE(settings.SetDatabasesPath("/srv/geodesy/db", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(settings.SetUpdateCheckFrequency(0));
    EXPECT_FALSE(settings.SetVersion(2.5));
    EXPECT_FALSE(settings.SetCurrentProject("North Sea 2025"));
    EXPECT_FALSE(settings.SetLastUpdateCheck(1.0));
    EXPECT_EQ(3, settings.GetUpdateCheckFrequency());
    EXPECT_EQ(DefaultDatabasesPath(), settings.GetDatabasesPath());
}

// On a full disk the first value the settings file cannot take is said at once, naming the file
// and the reason, and only once in the run: later setters, the window placements and the
// destructors' second tries say nothing more. Other ini files (a project's) are their callers'
// to report.
TEST_F(SettingsTest, ALostValueIsSaidOnceWithTheFileAndTheReason)
{
    TestSupport::ErrorBoxSpy boxes;
    std::vector<std::string> &said = boxes.texts;
    App::Settings settings;
    ASSERT_TRUE(settings.SetVersion(1.0)); // the file is there, with room for no more
    {
        TestSupport::FullDisk full;
        ASSERT_TRUE(full.IsReady());
        std::string error;
        EXPECT_FALSE(settings.SetDatabasesPath("/srv/geodesy/db", &error));
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0], App::IniSettings::LostSettingsText(settingsFile.string(), error));
        EXPECT_EQ(said[0].rfind("Unable to save the settings in the settings file:\n\n" + settingsFile.string() +
                                    "\n\nunable to write " + settingsFile.string() + ": File too large\n",
                                0),
                  0u)
            << said[0];

        EXPECT_FALSE(settings.SetCurrentProject("North Sea"));
        {
            App::IniSettings ini;
            ini.WriteWindowParms("WINDOWS", "Main", 1, 2, 3, 4, 0, true);
        }
        App::IniSettings project((dir / "North Sea.prj").string());
        project.WriteString("PROJECT", "WorkFolder", "/survey");
        EXPECT_FALSE(project.UpdateFile());
    }
    EXPECT_EQ(said.size(), 1u);
    EXPECT_EQ(ReadFile(settingsFile).find("DatabasesPath"), std::string::npos);
}

// The same on a home that is really full (a small file system): at a first start, where the
// settings folder cannot be made (no file can be made) or its file cannot be written (no byte is
// left), and later, where the settings file is there and cannot be rewritten. The first lost
// value is said at once with the file (or folder) and the reason; nothing more is said in the
// run, the file keeps what it held (at most an empty one is made), and no temporary file is left.
TEST_F(SettingsTest, ALostValueOnAFullFileSystemIsSaidOnceWithTheFileAndTheReason)
{
    TestSupport::ErrorBoxSpy boxes;
    std::vector<std::string> &said = boxes.texts;
    using Full = TestSupport::SmallVolume::Full;
    struct Case {
        const char *name;
        bool fileThere;
        Full how;
    };
    for (const Case &c : {Case{"first start, no file can be made", false, Full::NoFilesEither},
                          Case{"first start, no byte left", false, Full::Bytes},
                          Case{"a settings file there, no byte left", true, Full::Bytes}}) {
        SCOPED_TRACE(c.name);
        said.clear();
        TestSupport::SmallVolume home(256 * 1024);
        if (!home.IsMounted())
            GTEST_SKIP() << home.Why();
        ScopedEnv onHome{"XDG_CONFIG_HOME", (home.Path() / ".config").string()};
        const fs::path file = home.Path() / ".config" / "ZELQ" / "test_core.ini";
        ASSERT_EQ(App::IniSettings::SettingsFilePath(), file.string());
        if (c.fileThere) {
            ASSERT_TRUE(App::Settings().SetVersion(1.0));
        }
        const std::string before = c.fileThere ? ReadFile(file) : std::string();
        ASSERT_TRUE(home.Fill(c.how));

        App::Settings settings;
        std::string error;
        EXPECT_FALSE(settings.SetDatabasesPath("/srv/geodesy/db", &error));
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0], App::IniSettings::LostSettingsText(file.string(), error));
        const fs::path named = c.how == Full::NoFilesEither ? file.parent_path() : file;
        EXPECT_NE(said[0].find(" " + named.string() + ": No space left on device\n"), std::string::npos) << said[0];

        EXPECT_FALSE(settings.SetCurrentProject("North Sea"));
        {
            App::IniSettings ini;
            ini.WriteWindowParms("WINDOWS", "Main", 1, 2, 3, 4, 0, true);
        }
        EXPECT_EQ(said.size(), 1u);
        EXPECT_EQ(fs::exists(file) ? ReadFile(file) : std::string(), before);
        std::vector<std::string> names;
        if (fs::exists(file.parent_path()))
            for (const auto &entry : fs::directory_iterator(file.parent_path()))
                names.push_back(entry.path().filename().string());
        if (fs::exists(file))
            EXPECT_EQ(names, std::vector<std::string>{"test_core.ini"});
        else
            EXPECT_EQ(names, std::vector<std::string>{});
    }
}
