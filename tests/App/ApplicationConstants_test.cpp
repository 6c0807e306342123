/*
 * Tests the application constants and records. The file filter strings join by plain
 * concatenation, and the arc-second factors are the stored literals rather than values computed
 * from Pi. The settings and window records have their stated defaults. A wait cursor restores the
 * previous cursor when its scope ends, including during exception unwinding. The default databases
 * folder is built under XDG_DATA_HOME.
 */
#include "App/ApplicationConstants.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

TEST(ApplicationConstants, FiltersJoinByPlainConcatenation)
{
    const std::string joined = std::string(GeodeticParameterFilesFilter) + AllFilesFilter;
    EXPECT_EQ("Geodetic parameter files|*.geo|All files|*.*|", joined);
}

TEST(ApplicationConstants, ArcSecondFactorsAreTheStoredLiterals)
{
    // The two literals are reciprocals to within about one unit in the last place, even though
    // neither equals the value computed from Pi.
    EXPECT_NEAR(1.0, ArcSecondsPerRadian * RadiansPerArcSecond, 2.3e-16);
    // The literal differs from pi/648000 in the ninth significant digit.
    const double relative = std::fabs(RadiansPerArcSecond / (Pi / 648000.0) - 1.0);
    EXPECT_GT(relative, 1e-9);
    EXPECT_LT(relative, 1e-8);
    EXPECT_NE(648000.0 / Pi, ArcSecondsPerRadian);
    EXPECT_DOUBLE_EQ(Pi / 180.0, RadiansPerDegree);
    EXPECT_DOUBLE_EQ(180.0 / Pi, DegreesPerRadian);
}

TEST(ApplicationConstants, RecordDefaults)
{
    const App::WindowParms w;
    EXPECT_EQ((App::WindowParms{0, 0, 0, 0, 0, true}), w);

    const App::ApplicationSettings s;
    EXPECT_TRUE(s.ShowDatabasesPanel);
    EXPECT_FALSE(s.ShowAppDataPanel);
    EXPECT_FALSE(s.ShowLaunchOnStartupPanel);
    EXPECT_FALSE(s.ShowDiskUsagePanel);
    EXPECT_FALSE(s.UseAppDataPath);
    EXPECT_FALSE(s.RunApplicationAtWindowsStartup);
    EXPECT_TRUE(s.DiskSpaceWarningActive);
    EXPECT_EQ(3, s.UpdateCheckFrequency);
    EXPECT_EQ(95, s.DiskSpaceWarningThreshold);
    EXPECT_EQ("", s.DatabasesPath);
}

TEST(ApplicationConstants, NestedWaitCursorsRestoreInReverseOrder)
{
    std::vector<int> shown;
    // The hook records every cursor that is set, in order: the initial default, the outer
    // hourglass, the inner hourglass, the inner one restoring the hourglass, and the outer one
    // restoring the default.
    App::SetScreenCursorHook([&](int c) { shown.push_back(c); });
    App::SetScreenCursor(App::crDefault);
    {
        TWaitCursor outer;
        EXPECT_EQ(App::crHourGlass, App::GetScreenCursor());
        {
            TWaitCursor inner;
        }
        EXPECT_EQ(App::crHourGlass, App::GetScreenCursor()) << "inner restores the hourglass";
    }
    EXPECT_EQ(App::crDefault, App::GetScreenCursor());
    // The hook is cleared before the check so that later cursor changes are not pushed into this
    // local vector after it goes out of scope.
    App::SetScreenCursorHook(nullptr);
    EXPECT_EQ((std::vector<int>{App::crDefault, App::crHourGlass, App::crHourGlass,
                                App::crHourGlass, App::crDefault}),
              shown);
}

TEST(ApplicationConstants, WaitCursorRestoresWhenAnExceptionPasses)
{
    App::SetScreenCursor(App::crDefault);
    try {
        TWaitCursor wait;
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(App::crDefault, App::GetScreenCursor());
}

TEST(ApplicationConstants, DefaultDatabasesFolderIsPerUser)
{
    // The old value is copied before setenv, which may invalidate the pointer getenv returned. It
    // is restored afterwards so other tests see the environment unchanged.
    const char *old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", "/tmp/zelq-data-home", 1);
    EXPECT_EQ("/tmp/zelq-data-home/ZELQ/Databases", DefaultDatabasesPath());
    if (old)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}
