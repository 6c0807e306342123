// Opening the databases at start-up: the reference database read-only, the user database
// created and populated, and a run that goes on without a user database it cannot use.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "DB/SQLite.h"
#include "Domain/EPSG/Population/DatabaseStartup.h"
#include "Domain/EPSG/Population/ReferenceDatabaseBuilder.h"
#include "support/TestSupport.h"
#include "support/Volumes.h"

namespace fs = std::filesystem;
using namespace Domain::EPSG;

namespace {

// Runs count(*) on the database's own SQLite handle; the table name is pasted into the query, so
// callers pass fixed table names only.
int CountRows(EPSG_DB &db, const std::string &table)
{
    return db.GetSQLite()->ExecuteScalar("select count(*) from " + table);
}

} // namespace

// The temporary folder starts empty, so the reference database is missing while the user database
// is still created under the EPSG subfolder and filled.
TEST(DatabaseStartup, CreatesAndPopulatesTheUserDatabaseWithoutAReferenceDatabase)
{
    TestSupport::TempDir dir;
    const std::string folder = dir.Path().string();

    StartupDatabases dbs = OpenStartupDatabases(folder);

    // A missing reference file gives a null database and an error that names the path the start-up
    // builds, folder/EPSG/epsg_v10.db.
    EXPECT_EQ(nullptr, dbs.Reference);
    // The message names the file the program looks for.
    EXPECT_EQ("Unable to find EPSG DB at: " + (dir.Path() / "EPSG" / "epsg_v10.db").string(),
              dbs.ReferenceError);
    ASSERT_NE(nullptr, dbs.User) << dbs.UserWarning;
    EXPECT_TRUE(dbs.UserWarning.empty());
    EXPECT_EQ((dir.Path() / "EPSG" / "epsg_user_v10.db").string(), dbs.UserPath);
    // The populator's figures for a new user database: 115 coordinate systems and 333 parameter
    // usages, the same counts its own tests expect.
    EXPECT_EQ(115, CountRows(*dbs.User, "epsg_coordinatesystem"));
    EXPECT_EQ(333, CountRows(*dbs.User, "epsg_coordoperationparamusage"));
}

// A databases folder that is not there (a share not connected): both opens name the folder,
// and nothing is made in its place.
TEST(DatabaseStartup, AMissingDatabasesFolderIsNamedAndNotMade)
{
    TestSupport::TempDir dir;
    // A folder two levels below the temporary one that is never created, like a share that is not
    // connected.
    const std::string folder = (dir.Path() / "share" / "Databases").string();
    StartupDatabases dbs = OpenStartupDatabases(folder);
    EXPECT_EQ(nullptr, dbs.Reference);
    EXPECT_EQ(nullptr, dbs.User);
    // Both the reference error and the user warning must carry the folder between blank lines.
    for (const std::string &text : {dbs.ReferenceError, dbs.UserWarning})
        EXPECT_NE(std::string::npos,
                  text.find("The databases folder does not exist:\n\n" + folder + "\n\n"))
            << text;
    // The missing-folder text takes the place of the missing-file text rather than being added to
    // it.
    EXPECT_EQ(std::string::npos, dbs.ReferenceError.find("Unable to find EPSG DB"));
    // Neither open created the parent folder, so no directories were made for the missing path.
    EXPECT_FALSE(fs::exists(dir.Path() / "share"));
}

TEST(DatabaseStartup, AUserDatabaseThatCannotBeOpenedGivesTheWarningAndNoDatabase)
{
    TestSupport::TempDir dir;
    // The EPSG subfolder is made first so the junk file sits exactly where the user database is
    // looked for.
    fs::create_directories(dir.Path() / "EPSG");
    const fs::path userPath = dir.Path() / "EPSG" / "epsg_user_v10.db";
    {
        // The inner scope closes the stream, so the text is on disk before the open reads it.
        std::ofstream junk(userPath, std::ios::binary);
        junk << "this is not an SQLite database, but somebody's file";
    }

    std::string path, warning;
    auto db = OpenUserDatabase(dir.Path().string(), path, warning);

    EXPECT_EQ(nullptr, db);
    // rfind(prefix, 0) returns 0 only when the warning starts with the prefix, so this is a
    // starts-with check on the text and path.
    EXPECT_EQ(0u, warning.rfind("Unable to open user DB at path:\n\n" + userPath.string(), 0))
        << warning;
    // The file is read back whole to show the failed open neither overwrote nor replaced it.
    std::ifstream again(userPath, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    EXPECT_EQ("this is not an SQLite database, but somebody's file", content)
        << "the user's file is left as it was";
}

TEST(DatabaseStartup, AReferenceFileThatIsNoDatabaseIsNamedWithWhatIsWrong)
{
    TestSupport::TempDir dir;
    fs::create_directories(dir.Path() / "EPSG");
    const fs::path file = dir.Path() / "EPSG" / "epsg_v10.db";
    // The temporary stream writes 4096 'x' bytes and is closed at the end of the statement, before
    // the open below.
    std::ofstream(file, std::ios::binary) << std::string(4096, 'x');
    std::string path, error;
    EXPECT_EQ(nullptr, OpenReferenceDatabase(dir.Path().string(), path, error));
    EXPECT_EQ("error opening Reference EPSG DB at: " + file.string() +
                  "\n\nfile is not a database",
              error);
}

TEST(DatabaseStartup, OpensTheReferenceDatabaseReadOnly)
{
    // Tests that need the installed dataset are skipped rather than failed when it is absent.
    const char *dataset = "/usr/share/proj/proj.db";
    if (!fs::exists(dataset))
        GTEST_SKIP() << dataset << " is not installed (Debian package proj-data)";
    TestSupport::TempDir dir;
    ReferenceDatabaseBuilder builder;
    const fs::path target = dir.Path() / "EPSG" / "epsg_v10.db";
    // The builder writes straight to the path the start-up looks for inside the EPSG subfolder.
    ASSERT_TRUE(builder.Build(dataset, target.string(), false)) << builder.GetError();

    std::string path, error;
    auto db = OpenReferenceDatabase(dir.Path().string(), path, error);

    ASSERT_NE(nullptr, db) << error;
    EXPECT_EQ(target.string(), path);
    EXPECT_TRUE(db->IsReadOnly());
    EXPECT_GT(CountRows(*db, "epsg_coordinatereferencesystem"), 1000);
}

// The layout the reference database records decides the start-up's warning: none for the
// current layout or a newer one; for an older one, or none recorded (every file of the builders
// before), the warning names the file, the tables it lacks (if any) and the rebuild.
TEST(DatabaseStartup, AReferenceDatabaseOfAnOlderLayoutIsWarnedOfByWhatItLacks)
{
    const char *dataset = "/usr/share/proj/proj.db";
    if (!fs::exists(dataset))
        GTEST_SKIP() << dataset << " is not installed (Debian package proj-data)";
    TestSupport::TempDir dir;
    const fs::path built = dir.Path() / "built.db";
    ReferenceDatabaseBuilder builder;
    ASSERT_TRUE(builder.Build(dataset, built.string(), false)) << builder.GetError();
    // Each case runs its SQL on a fresh copy of one built file; an empty sql runs nothing and an
    // empty expected means no warning at all.
    struct Case {
        const char *what;
        const char *sql;
        const char *expected; // empty: no warning
    } cases[] = {
        {"as built", "", ""},
        {"a newer layout", "update reference_layout set layout = 3", ""},
        {"layout 1 recorded", "update reference_layout set layout = 1",
         "(layout 1; this release builds layout 2). It is used as it is.\n\n"},
        {"no layout recorded", "drop table reference_layout",
         "(it records no layout; this release builds layout 2). It is used as it is.\n\n"},
        {"an empty layout table", "delete from reference_layout",
         "(it records no layout; this release builds layout 2). It is used as it is.\n\n"},
        {"no layout, no aliases", "drop table reference_layout; drop table epsg_alias",
         "(it records no layout; this release builds layout 2), and lacks the dataset's tables "
         "that the Data menu shows: epsg_alias. It is used as it is.\n\n"},
    };
    // n numbers one folder per case, 1 to 6, so each case opens its own copy and no case sees
    // another's changes.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = dir.Path() / std::to_string(++n);
        const fs::path reference = folder / "EPSG" / "epsg_v10.db";
        fs::create_directories(reference.parent_path());
        fs::copy_file(built, reference);
        // Only the first character is tested, so the "as built" case skips opening the copy.
        if (*c.sql != '\0') {
            // The copy is opened read-write in its own block, so the change is written and the
            // file closed before the start-up opens it.
            DB::SQLite db(reference.string(), DB::SQLite::ReadWrite);
            db.ExecuteScript(c.sql);
        }
        // Every layout still opens: the layout only decides ReferenceWarning, never
        // ReferenceError.
        StartupDatabases dbs = OpenStartupDatabases(folder.string());
        ASSERT_NE(nullptr, dbs.Reference) << dbs.ReferenceError;
        if (*c.expected == '\0') {
            EXPECT_EQ("", dbs.ReferenceWarning);
            continue;
        }
        // The warning starts with a fixed heading, the file path, the case's own middle part, and
        // then the start of the rebuild instructions.
        EXPECT_EQ(0u, dbs.ReferenceWarning.rfind(
                          "The EPSG reference database is of an older layout:\n\n" +
                              reference.string() +
                              "\n\nIt was built by an older release of the reference builder " +
                              c.expected + "To rebuild it from the same release, v",
                          0))
            << dbs.ReferenceWarning;
        // The rebuild command line has to carry --force, the dataset path and this file's path.
        EXPECT_NE(std::string::npos,
                  dbs.ReferenceWarning.find(" --force /usr/share/proj/proj.db " +
                                            reference.string() + "\n\n"))
            << dbs.ReferenceWarning;
    }
}

namespace {

// A populated user database in `folder`, closed again.
fs::path MakeUserDatabase(const fs::path &folder)
{
    // The database returned here is destroyed when the function returns, so the file is closed;
    // path holds where it was written.
    std::string path, warning;
    auto db = OpenUserDatabase(folder.string(), path, warning);
    EXPECT_NE(nullptr, db) << warning;
    return path;
}

std::string Bytes(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

TEST(DatabaseStartup, OpeningAnUpToDateUserDatabaseWritesNothing)
{
    TestSupport::TempDir dir;
    const fs::path file = MakeUserDatabase(dir.Path());
    // The write time is moved a day back, so any write during the next open would leave a newer
    // time than the one checked below.
    const auto past = fs::last_write_time(file) - std::chrono::hours(24);
    fs::last_write_time(file, past);
    const std::string bytes = Bytes(file);

    std::string path, warning;
    auto db = OpenUserDatabase(dir.Path().string(), path, warning);
    ASSERT_NE(nullptr, db) << warning;
    EXPECT_TRUE(warning.empty()) << warning;
    EXPECT_TRUE(db->IsWritable());
    db.reset();

    // An unchanged write time and identical bytes together show that opening an up-to-date file
    // wrote nothing.
    EXPECT_EQ(past, fs::last_write_time(file));
    EXPECT_TRUE(bytes == Bytes(file)) << "the file's bytes changed";
}

TEST(DatabaseStartup, AUserDatabaseOnAFullDiskOrOnReadOnlyMediaStillOpens)
{
    TestSupport::TempDir dir;
    const fs::path original = MakeUserDatabase(dir.Path());
    const std::size_t size = fs::file_size(original);
    // The volume is sized to the file plus 64 KiB and is skipped where it cannot be mounted.
    TestSupport::SmallVolume volume(size + 64 * 1024);
    if (!volume.IsMounted())
        GTEST_SKIP() << volume.Why();
    fs::create_directories(volume.Path() / "EPSG");
    fs::copy_file(original, volume.Path() / "EPSG" / "epsg_user_v10.db");
    {
        // Every byte left is taken.
        std::ofstream filler(volume.Path() / "filler", std::ios::binary);
        // 4 KiB blocks are written until a write fails, which leaves the volume with no free
        // space.
        const std::string block(4096, 'x');
        while (filler.write(block.data(), block.size()))
            ;
    }
    std::string path, warning, reason;
    {
        // The first open, on the full volume, must still succeed with no warning and read rows;
        // its block closes it before the remount.
        auto db = OpenUserDatabase(volume.Path().string(), path, warning);
        ASSERT_NE(nullptr, db) << warning;
        EXPECT_TRUE(warning.empty()) << warning;
        EXPECT_GT(CountRows(*db, "epsg_coordinatesystem"), 0);
    }

    // Read-only media: the user's records are read, and the database says it takes no copies.
    ASSERT_TRUE(volume.Remount(size + 64 * 1024, true));
    // After the volume is remounted read-only, the same file is opened again.
    auto db = OpenUserDatabase(volume.Path().string(), path, warning);
    ASSERT_NE(nullptr, db) << warning;
    EXPECT_TRUE(db->IsReadOnly());
    EXPECT_GT(CountRows(*db, "epsg_coordinatesystem"), 0);
    // The warning starts with the read-only heading and the path, and then gives the reason with
    // the folder and the system's error text.
    EXPECT_EQ(0u, warning.rfind("The user database is opened read-only:\n\n" + path, 0)) << warning;
    EXPECT_NE(std::string::npos, warning.find("The user database can only be read: the folder " +
                                              (volume.Path() / "EPSG").string() +
                                              " cannot be written (Read-only file system)."))
        << warning;
    // The writability query used by the windows agrees with the open and returns the same kind of
    // reason.
    EXPECT_FALSE(IsUserDatabaseWritable(db.get(), reason));
    EXPECT_NE(std::string::npos, reason.find("can only be read")) << reason;
}

TEST(DatabaseStartup, AUserDatabaseThatCannotBeCreatedIsExplainedInWords)
{
    // The folder is made unwritable for the test; where the platform cannot do that, the test is
    // skipped.
    TestSupport::UnwritableFolder folder;
    if (!folder.IsReady())
        GTEST_SKIP() << folder.Why();
    std::string path, warning, reason;
    auto db = OpenUserDatabase(folder.Path().string(), path, warning);
    EXPECT_EQ(nullptr, db);
    // The path is filled in even though the open fails.
    EXPECT_EQ((folder.Path() / "EPSG" / "epsg_user_v10.db").string(), path);
    // Only the text up to "(" is checked, because the system's error text that follows can differ.
    EXPECT_EQ(0u, warning.rfind("Unable to open user DB at path:\n\n" + path +
                                    "\n\nThe user database cannot be created: the folder " +
                                    folder.Path().string() + " cannot be written (",
                                0))
        << warning;
    // The state the windows ask for carries the same reason.
    EXPECT_FALSE(IsUserDatabaseWritable(nullptr, reason));
    // With no database at all, the query reports the creation failure instead.
    EXPECT_EQ(0u, reason.rfind("The user database cannot be created: the folder ", 0)) << reason;
}

// A populated user database that a newer release stamped 12 after adding a column and a table:
// it opens for reading only, the warning and the state the windows ask for say why, nothing is
// populated into it, and its bytes stay as they were.
TEST(DatabaseStartup, AUserDatabaseOfANewerReleaseIsOnlyReadAndNeverWritten)
{
    TestSupport::TempDir dir;
    const fs::path file = MakeUserDatabase(dir.Path());
    {
        // The file is made to look like a newer release's: an added column, an added table,
        // emptied coordinate systems and user_version 12.
        DB::SQLite sql(file.string(), DB::SQLite::ReadWrite);
        sql.ExecuteScript("alter table epsg_datum add column datum_frame_kind text;"
                          "create table epsg_datumrealization (code integer primary key);"
                          "delete from epsg_coordinatesystem;"
                          "pragma user_version = 12;");
    }
    // The bytes are taken after the stamping and before the open, so any write by the open shows
    // up at the end.
    const std::string bytes = Bytes(file);
    std::string path, warning, reason;
    // This overload also reports whether an upgrade ran; here none may run.
    UpgradeReport upgrade;
    {
        auto db = OpenUserDatabase(dir.Path().string(), path, warning, upgrade);
        ASSERT_NE(nullptr, db) << warning;
        EXPECT_TRUE(db->IsReadOnly());
        EXPECT_FALSE(upgrade.upgraded);
        // The populator did not run: the emptied table stays empty.
        EXPECT_EQ(0, CountRows(*db, "epsg_coordinatesystem"));
        EXPECT_EQ(0u, warning.rfind("The user database is opened read-only:\n\n" + path, 0))
            << warning;
        // The warning gives both schema versions, the file's 12 and the highest this release
        // knows, 11.
        EXPECT_NE(std::string::npos,
                  warning.find("The user database can only be read: it was written by a newer "
                               "release of the program (schema version 12; this release knows "
                               "up to 11)"))
            << warning;
        EXPECT_FALSE(IsUserDatabaseWritable(db.get(), reason));
        EXPECT_NE(std::string::npos, reason.find("newer release")) << reason;
    }
    // The comparison is made after the database is closed, so writes done while closing would be
    // seen too.
    EXPECT_TRUE(bytes == Bytes(file)) << "the newer file was written";
}

// The upgrade of an older user file reaches the caller of the start-up, which shows it once.
TEST(DatabaseStartup, TheUpgradeOfAnOlderUserDatabaseIsHandedToTheCaller)
{
    TestSupport::TempDir dir;
    fs::create_directories(dir.Path() / "EPSG");
    const fs::path file = dir.Path() / "EPSG" / "epsg_user_v10.db";
    {
        DB::SQLite sql(file.string(), DB::SQLite::ReadWrite);
        // A version-9 user file is built from the SQL script kept with the test data.
        std::ifstream in(TestSupport::DataDir() / "db" / "user_v9.sql", std::ios::binary);
        sql.ExecuteScript(std::string((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>()));
    }
    StartupDatabases dbs = OpenStartupDatabases(dir.Path().string());
    ASSERT_NE(nullptr, dbs.User) << dbs.UserWarning;
    EXPECT_TRUE(dbs.UserUpgrade.upgraded);
    EXPECT_EQ(file.string(), dbs.UserUpgrade.path);
    // The backup sits beside the file, with ".v9_model.bak" added to its name.
    EXPECT_EQ(file.string() + ".v9_model.bak", dbs.UserUpgrade.backupPath);
    EXPECT_TRUE(dbs.UserUpgrade.notCarried.empty());
    dbs.User.reset();

    // The second start-up finds the file already upgraded and reports no upgrade, so the caller
    // shows it only once.
    StartupDatabases again = OpenStartupDatabases(dir.Path().string());
    ASSERT_NE(nullptr, again.User) << again.UserWarning;
    EXPECT_FALSE(again.UserUpgrade.upgraded);
}
