// Opening the databases at start-up: the reference database read-only, the user database
// created and populated, and a run that goes on without a user database it cannot use.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DB/SQLite.h"
#include "Domain/EPSG/Population/DatabaseStartup.h"
#include "Domain/EPSG/Population/ReferenceDatabaseBuilder.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using namespace Domain::EPSG;

namespace {

int CountRows(EPSG_DB &db, const std::string &table)
{
    return db.GetSQLite()->ExecuteScalar("select count(*) from " + table);
}

} // namespace

TEST(DatabaseStartup, CreatesAndPopulatesTheUserDatabaseWithoutAReferenceDatabase)
{
    TestSupport::TempDir dir;
    const std::string folder = dir.Path().string();

    StartupDatabases dbs = OpenStartupDatabases(folder);

    EXPECT_EQ(nullptr, dbs.Reference);
    EXPECT_NE(std::string::npos, dbs.ReferenceError.find("EPSG/epsg.db")) << dbs.ReferenceError;
    ASSERT_NE(nullptr, dbs.User) << dbs.UserWarning;
    EXPECT_TRUE(dbs.UserWarning.empty());
    EXPECT_EQ((dir.Path() / "EPSG" / "epsg_user_v10.db").string(), dbs.UserPath);
    EXPECT_EQ(115, CountRows(*dbs.User, "epsg_coordinatesystem"));
    EXPECT_EQ(333, CountRows(*dbs.User, "epsg_coordoperationparamusage"));
}

TEST(DatabaseStartup, AUserDatabaseThatCannotBeOpenedGivesTheWarningAndNoDatabase)
{
    TestSupport::TempDir dir;
    fs::create_directories(dir.Path() / "EPSG");
    const fs::path userPath = dir.Path() / "EPSG" / "epsg_user_v10.db";
    {
        std::ofstream junk(userPath, std::ios::binary);
        junk << "this is not an SQLite database, but somebody's file";
    }

    std::string path, warning;
    auto db = OpenUserDatabase(dir.Path().string(), path, warning);

    EXPECT_EQ(nullptr, db);
    EXPECT_EQ(0u, warning.rfind("Unable to open user DB at path:\n\n" + userPath.string(), 0))
        << warning;
    std::ifstream again(userPath, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    EXPECT_EQ("this is not an SQLite database, but somebody's file", content)
        << "the user's file is left as it was";
}

TEST(DatabaseStartup, OpensTheReferenceDatabaseReadOnly)
{
    const char *dataset = "/usr/share/proj/proj.db";
    if (!fs::exists(dataset))
        GTEST_SKIP() << dataset << " is not installed (Debian package proj-data)";
    TestSupport::TempDir dir;
    ReferenceDatabaseBuilder builder;
    const fs::path target = dir.Path() / "EPSG" / "epsg_v10.db";
    ASSERT_TRUE(builder.Build(dataset, target.string(), false)) << builder.GetError();

    std::string path, error;
    auto db = OpenReferenceDatabase(dir.Path().string(), path, error);

    ASSERT_NE(nullptr, db) << error;
    EXPECT_EQ(target.string(), path);
    EXPECT_TRUE(db->IsReadOnly());
    EXPECT_GT(CountRows(*db, "epsg_coordinatereferencesystem"), 1000);
}
