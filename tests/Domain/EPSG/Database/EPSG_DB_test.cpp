// Tests of the open database object: the three ways of opening, the schema of a new user
// database, the upgrades of older user files, paths, closing and the dataset version.
#include "Domain/EPSG/Database/EPSG_DB.h"

#include <functional>
#include <iterator>

#include <fcntl.h>

#include <gtest/gtest.h>

#include "support/FileSystemWithoutLocks.h"
#include "support/KilledChild.h"

#include "Domain/EPSG/Database/DBTestSupport.h"
#include "Domain/EPSG/Database/Tables/Area_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/DBVersion.h"
#include "Domain/EPSG/Database/Tables/Datum_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Extent_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/PrimeMeridian_EPSG_DAO.h"
#include "Domain/EPSG/Database/Schema.h"

using namespace Domain::EPSG;
using DBTest::MakeDatabaseFromFixture;
using DBTest::QueryTexts;
using DBTest::ReadText;
namespace fs = std::filesystem;

namespace {

// Returns each schema object SQLite records as one "type|name" text, leaving out SQLite's own
// objects such as sqlite_sequence. Ordering by type then name makes the list comparable to a
// sorted expectation: "index" sorts before "table", so index entries come first.
std::vector<std::string> SchemaObjects(DB::SQLite &db)
{
    return QueryTexts(db, "select type, name from sqlite_master where name not like 'sqlite_%' "
                          "order by type, name");
}

// Keeps each database-level notification as a short token in arrival order, so a test can compare
// the whole sequence at once. For example, a change of entity type 12 is stored as "T12".
class RecordingObserver : public EPSG_DB_Observer {
public:
    void EntityTypeChanged(int type) override { events.push_back("T" + std::to_string(type)); }
    void AllEntitiesChanged() override { events.push_back("ALL"); }
    void DatabaseClosed() override { events.push_back("CLOSED"); }
    std::vector<std::string> events;
};

} // namespace

TEST(EPSG_DB_Create, NewUserDatabaseHasTheSchemaAndVersion11)
{
    TestSupport::TempDir dir;
    const std::string path = (dir / "epsg_user_v10.db").string();
    // The third argument false opens the user file writable and creates it when it is missing;
    // with true (used below) a missing file is an error instead.
    auto db = EPSG_DB::CreateUserDB(path, dir.Path().string(), false);
    ASSERT_FALSE(db->IsNotOpen()) << db->GetErrorMessage();
    EXPECT_EQ(db->GetErrorMessage(), "");
    // A file created now is at the current model and also answers yes to the version 10 model
    // check.
    EXPECT_EQ(db->GetDataModel(), EPSG_DB::DataModelCurrent);
    EXPECT_TRUE(db->IsV10DataModel());
    EXPECT_TRUE(db->IsUser());
    EXPECT_TRUE(db->IsWritable());

    DB::SQLite &sql = *db->GetSQLite();
    // user_version 11 is the stamp that a later open reads to decide whether an upgrade is needed;
    // a version 11 file is only stamped again.
    EXPECT_EQ(DBTest::UserVersion(sql), 11);
    // The expected list holds the single index first because the query orders by type and "index"
    // sorts before "table". After it come the schema's tables in name order, and nothing else may
    // exist.
    std::vector<std::string> expected;
    expected.push_back("index|epsg_usage_index");
    std::vector<std::string> tables = GetSchemaTableNames();
    std::sort(tables.begin(), tables.end());
    for (const std::string &table : tables)
        expected.push_back("table|" + table);
    EXPECT_EQ(SchemaObjects(sql), expected);
    EXPECT_EQ(tables.size(), 18u);
    EXPECT_TRUE(fs::exists(path));

    // Every data-access object exists, indexed by entity type.
    for (int type = 0; type < EntityTypeCount; ++type)
        EXPECT_NE(db->GetDAO(type), nullptr) << type;
    // Valid types run from 0 to EntityTypeCount - 1; one past the end gives null rather than an
    // object.
    EXPECT_EQ(db->GetDAO(EntityTypeCount), nullptr);
    // GetDAO hands out the same object as the named member, not a second instance.
    EXPECT_EQ(db->GetDAO(etDatum), static_cast<EPSG_DAO *>(db->DatumDAO.get()));
}

TEST(EPSG_DB_Create, SchemaColumnsMatchTheWrittenOutLayout)
{
    // The row mappers read by column position, so the column lists of the script must stay
    // exactly those of the layout (the version-11 fixture spells them out one by one).
    TestSupport::TempDir dir;
    // The version 11 fixture is the written-out reference. The fresh in-memory database is built
    // only from the current schema script, and the two are compared table by table.
    MakeDatabaseFromFixture(dir / "v11.db", "user_v11.sql");
    DB::SQLite fixture((dir / "v11.db").string(), DB::SQLite::ReadOnly);
    DB::SQLite fresh(":memory:", DB::SQLite::ReadWrite);
    fresh.ExecuteScript(GetSchemaScript());
    for (const std::string &table : GetSchemaTableNames()) {
        SCOPED_TRACE(table);
        // Without this check, a table missing from both databases would pass as two equal empty
        // layouts.
        EXPECT_FALSE(DBTest::TableLayout(fresh, table).empty());
        EXPECT_EQ(DBTest::TableLayout(fresh, table), DBTest::TableLayout(fixture, table));
    }
}

TEST(EPSG_DB_Create, SchemaScriptRunsAgainWithoutChanges)
{
    DB::SQLite db(":memory:", DB::SQLite::ReadWrite);
    db.ExecuteScript(GetSchemaScript());
    // This row proves that the second run of the script does not drop and recreate tables; if it
    // did, the count below would be 0.
    db.ExecuteScript("insert into epsg_scope (scope_code, scope) values (48001, 'kept');");
    const auto before = SchemaObjects(db);
    EXPECT_NO_THROW(db.ExecuteScript(GetSchemaScript()));
    EXPECT_EQ(SchemaObjects(db), before);
    EXPECT_EQ(db.ExecuteScalar("select count(*) from epsg_scope"), 1);
}

// Regression: the user's file ran with synchronous writes off and the rollback journal in
// memory, so a crash in the middle of a save could damage it.
TEST(EPSG_DB_Create, WritableUserFileKeepsItsJournalOnDiskAndSyncs)
{
    TestSupport::TempDir dir;
    auto db = EPSG_DB::CreateUserDB((dir / "u.db").string(), dir.Path().string(), false);
    ASSERT_FALSE(db->IsNotOpen()) << db->GetErrorMessage();
    DB::SQLite &sql = *db->GetSQLite();
    // Journal mode "delete" keeps the rollback journal as a file beside the database, so an
    // interrupted save can be rolled back on the next open.
    EXPECT_EQ(QueryTexts(sql, "pragma journal_mode"), std::vector<std::string>{"delete"});
    EXPECT_GE(sql.ExecuteScalar("pragma synchronous"), 1); // NORMAL or FULL, never OFF
    EXPECT_EQ(sql.ExecuteScalar("pragma foreign_keys"), 1);
    // With a 5000 ms busy timeout, a short lock held by another connection is waited out for up to
    // five seconds instead of failing at once.
    EXPECT_EQ(sql.ExecuteScalar("pragma busy_timeout"), 5000);
}

TEST(EPSG_DB_Open, FailuresLeaveAClosedObjectWithItsMessage)
{
    TestSupport::TempDir dir;
    const std::string missing = (dir / "nothere.db").string();
    const std::string inMissingFolder = (dir / "no" / "such" / "u.db").string();
    // Each case builds its object in a different way; all must end in the same closed state and
    // differ only in the message.
    struct Case {
        const char *name;
        std::unique_ptr<EPSG_DB> db;
        std::string message;
    };
    Case cases[] = {
        {"reference file missing", EPSG_DB::CreateReferenceDB(missing, dir.Path().string()),
         "Unable to find EPSG DB at: " + missing},
        {"user folder missing", EPSG_DB::CreateUserDB(inMissingFolder, dir.Path().string(), false),
         "cannot create DB at: \n    " + inMissingFolder + "\nfolder does not exist"},
        {"mode outside 0..2", std::make_unique<EPSG_DB>(3, missing, "", false, false),
         "could not open database"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.db->IsNotOpen());
        EXPECT_EQ(c.db->GetErrorMessage(), c.message);
        // A failed open keeps no SQLite handle and no data-access objects, so callers must check
        // IsNotOpen before using any member.
        EXPECT_EQ(c.db->GetSQLite(), nullptr);
        EXPECT_EQ(c.db->DatumDAO, nullptr);
        EXPECT_EQ(c.db->GetDAO(etArea), nullptr);
    }
    // Neither the failed reference open nor the out-of-range mode may create the missing file.
    EXPECT_FALSE(fs::exists(missing));
}

TEST(EPSG_DB_Open, ReadOnlyUserDatabaseIsNeitherCreatedNorUpgraded)
{
    TestSupport::TempDir dir;
    const std::string missing = (dir / "u.db").string();
    // Read-only with no file fails instead of creating one.
    auto none = EPSG_DB::CreateUserDB(missing, dir.Path().string(), true);
    EXPECT_TRUE(none->IsNotOpen());
    // rfind(prefix, 0) == 0 is a starts-with test. SQLite's cause follows the heading and is not
    // pinned.
    EXPECT_EQ(none->GetErrorMessage().rfind("error creating DB at " + missing + " :\n\n", 0), 0u)
        << none->GetErrorMessage();
    EXPECT_FALSE(fs::exists(missing));

    const fs::path v9 = dir / "v9.db";
    MakeDatabaseFromFixture(v9, "user_v9.sql");
    // A snapshot of the bytes before opening, compared once the database is closed.
    const std::string bytes = ReadText(v9);
    {
        // The inner scope destroys the database and closes the file before the bytes are compared
        // again.
        auto db = EPSG_DB::CreateUserDB(v9.string(), dir.Path().string(), true);
        ASSERT_FALSE(db->IsNotOpen()) << db->GetErrorMessage();
        // Read-only leaves the file at the version 9 model rather than upgrading it, which is why
        // the old area table can still be read.
        EXPECT_EQ(db->GetDataModel(), EPSG_DB::DataModelV9);
        EXPECT_TRUE(db->IsReadOnly());
        // The old layout is read as it stands: the area of use is there.
        Area *area = db->AreaDAO->GetByCode(46001);
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->name, "Survey block K");
    }
    EXPECT_EQ(ReadText(v9), bytes);
    // No upgrade was tried, so no backup was made.
    EXPECT_FALSE(fs::exists(v9.string() + ".v9_model.bak"));
}

TEST(EPSG_DB_Open, ReferenceDatabaseKeepsItsLayoutAndBytes)
{
    TestSupport::TempDir dir;
    const fs::path file = dir / "epsg_v10.db";
    // The reference file is built from the version 9 user fixture, so the reference path also has
    // to read the old layout.
    MakeDatabaseFromFixture(file, "user_v9.sql");
    const std::string bytes = ReadText(file);
    {
        auto db = EPSG_DB::CreateReferenceDB(file.string(), dir.Path().string());
        ASSERT_FALSE(db->IsNotOpen()) << db->GetErrorMessage();
        EXPECT_TRUE(db->IsReference());
        EXPECT_TRUE(db->IsReadOnly());
        EXPECT_EQ(db->GetDataModel(), EPSG_DB::DataModelV9);
        // Read as version 9: show flag before deprecated flag.
        CoordRefSys *crs = db->CoordRefSysDAO->GetByCode(40001);
        ASSERT_NE(crs, nullptr);
        EXPECT_TRUE(crs->showCRS);
        EXPECT_FALSE(crs->metadata.deprecated);
        EXPECT_FALSE(db->ExtentDAO->Save(nullptr));
    }
    EXPECT_EQ(ReadText(file), bytes);
}

// On a file system that refuses locks (a share without its lock service) the reference
// database, which is only read, is read; a user database, which is written, is refused for that
// reason, naming the folder, with nothing made or changed; never "database is locked".
TEST(EPSG_DB_Open, WhereTheFileSystemRefusesLocksTheReferenceIsReadAndAUserDatabaseRefused)
{
    TestSupport::TempDir dir;
    const fs::path reference = dir / "epsg_v10.db";
    MakeDatabaseFromFixture(reference, "user_v9.sql");
    const fs::path existing = dir / "epsg_user_v10.db";
    // The returned object is a temporary, so it is destroyed and the file closed at the end of
    // this statement, before the bytes are read.
    ASSERT_FALSE(EPSG_DB::CreateUserDB(existing.string(), dir.Path().string(), false)->IsNotOpen());
    const std::string referenceBytes = ReadText(reference), userBytes = ReadText(existing);
    const fs::path created = dir / "new_user.db";
    const std::string folder = dir.Path().string();
    // The same cause text must appear both when an existing file is opened and when a new one is
    // created.
    const std::string reason = "the file system of the folder " + folder + " refuses file locks";

    // From here on, the folder behaves like a share that refuses locks.
    TestSupport::FileSystemWithoutLocks share(dir.Path());
    {
        auto db = EPSG_DB::CreateReferenceDB(reference.string(), folder);
        ASSERT_FALSE(db->IsNotOpen()) << db->GetErrorMessage();
        CoordRefSys *crs = db->CoordRefSysDAO->GetByCode(40001);
        ASSERT_NE(crs, nullptr);
    }
    // An existing file gets the "could not be opened; the file is unchanged" heading followed by
    // "Cause:". A new file gets the creation heading followed directly by the reason.
    struct Case {
        const char *name;
        fs::path file;
        std::string heading;
    } cases[] = {
        {"existing", existing,
         "The existing database file " + existing.string() +
             " could not be opened; the file is unchanged.\n\nCause: " + reason},
        {"new", created, "error creating DB at " + created.string() + " :\n\n" + reason},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto db = EPSG_DB::CreateUserDB(c.file.string(), folder, false);
        EXPECT_TRUE(db->IsNotOpen());
        EXPECT_EQ(db->GetSQLite(), nullptr);
        const std::string &message = db->GetErrorMessage();
        EXPECT_EQ(message.rfind(c.heading, 0), 0u) << message;
        // The cause must be the file system's refusal, not SQLite's busy text.
        EXPECT_EQ(message.find("locked"), std::string::npos) << message;
    }
    EXPECT_EQ(ReadText(existing), userBytes);
    EXPECT_FALSE(fs::exists(created));
    EXPECT_EQ(ReadText(reference), referenceBytes);
    // The folder holds what it held: the probe left nothing.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);
}

// A user database that another program really holds locked keeps its own cause: in use by another
// program, not a file system that refuses locks.
TEST(EPSG_DB_Open, AUserDatabaseLockedByAnotherProgramIsInUse)
{
    TestSupport::TempDir dir;
    const fs::path file = dir / "epsg_user_v10.db";
    ASSERT_FALSE(EPSG_DB::CreateUserDB(file.string(), dir.Path().string(), false)->IsNotOpen());
    std::string message;
    // fcntl locks belong to a process and never conflict within it, so the lock has to be held
    // outside this process for the open to meet it. The first function takes the lock and calls
    // holding only once it has it. The second function runs while the lock is held. The result
    // says whether holding was reached, so a lock that could not be taken fails the test rather
    // than passing it vacuously.
    const bool held = TestSupport::KillPartWay(
        [&](const std::function<void()> &holding) {
            const int fd = ::open(file.c_str(), O_RDWR);
            // Value-initialisation leaves l_start and l_len at 0, and a length of 0 extends the
            // lock to the end of the file.
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET; // the whole file, SQLite's lock bytes included
            // F_SETLK does not wait: it fails at once if another process already holds a
            // conflicting lock.
            if (fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0)
                holding();
        },
        [&] {
            auto db = EPSG_DB::CreateUserDB(file.string(), dir.Path().string(), false);
            EXPECT_TRUE(db->IsNotOpen());
            message = db->GetErrorMessage();
        });
    ASSERT_TRUE(held);
    EXPECT_NE(message.find("Cause: the file is in use by another program."), std::string::npos)
        << message;
    EXPECT_EQ(message.find("refuses file locks"), std::string::npos) << message;
}

TEST(EPSG_DB_Upgrade, Version9FileIsUpgradedWithItsRecordsAndABackup)
{
    TestSupport::TempDir dir;
    const fs::path file = dir / "epsg_user_v10.db";
    // The version 9 fixture is placed under the user file name, so the writable open upgrades it.
    MakeDatabaseFromFixture(file, "user_v9.sql");
    const std::string oldBytes = ReadText(file);

    auto db = EPSG_DB::CreateUserDB(file.string(), dir.Path().string(), false);
    ASSERT_FALSE(db->IsNotOpen()) << db->GetErrorMessage();
    EXPECT_EQ(db->GetDataModel(), EPSG_DB::DataModelCurrent);
    DB::SQLite &sql = *db->GetSQLite();
    EXPECT_EQ(DBTest::UserVersion(sql), 11);
    // After the upgrade the old area table is gone, and the table count equals that of a freshly
    // created file.
    EXPECT_EQ(sql.ExecuteScalar("select count(*) from sqlite_master where name = 'epsg_area'"), 0);
    EXPECT_EQ(sql.ExecuteScalar("select count(*) from sqlite_master where type = 'table' and "
                                "name like 'epsg_%'"),
              18);

    // The backup beside it holds the old content.
    const fs::path backup = file.string() + ".v9_model.bak";
    ASSERT_TRUE(fs::exists(backup));
    // The backup holds exactly the old bytes, so it was taken before any change to the file.
    EXPECT_EQ(ReadText(backup), oldBytes);

    // The area became an extent: code, name, text, bounds and country codes; nothing else.
    Extent *extent = db->ExtentDAO->GetByCode(46001);
    ASSERT_NE(extent, nullptr);
    EXPECT_EQ(extent->name, "Survey block K");
    EXPECT_EQ(extent->description, "Kelvarin survey block, onshore.");
    EXPECT_EQ(extent->southBoundLat, 51.25);
    EXPECT_EQ(extent->northBoundLat, 52.5);
    EXPECT_EQ(extent->westBoundLon, -1.75);
    EXPECT_EQ(extent->eastBoundLon, 0.5);
    EXPECT_EQ(extent->isoA2Code, "GB");
    EXPECT_EQ(extent->isoA3Code, "GBR");
    EXPECT_EQ(extent->isoNCode, "826");
    // The version 9 row held a polygon file reference and a remark (the area test in the DAO tests
    // reads them), but the extent receives neither.
    EXPECT_EQ(extent->polygonFileRef, "");
    EXPECT_EQ(extent->metadata.remarks, "");
    EXPECT_EQ(extent->metadata.dataSource, "USER");

    PrimeMeridian *meridian = db->PrimeMeridianDAO->GetByCode(44001);
    ASSERT_NE(meridian, nullptr);
    // The prime meridian row is copied unchanged, so an exact floating-point comparison holds.
    EXPECT_EQ(meridian->greenwichLongitude, 2.5969213);

    Datum *datum = db->DatumDAO->GetByCode(42001);
    ASSERT_NE(datum, nullptr);
    EXPECT_EQ(datum->name, "Block K datum");
    EXPECT_EQ(datum->originDescription, "Pillar 7");
    EXPECT_EQ(datum->primeMeridianCode, 44001);
    EXPECT_EQ(datum->areaOfUseCode, 46001);
    EXPECT_EQ(datum->metadata.remarks, "datum remark");
    // The column did not exist in version 9, so it is read as 0.
    EXPECT_EQ(datum->anchorEpoch, 0.0);

    CoordRefSys *crs = db->CoordRefSysDAO->GetByCode(40001);
    ASSERT_NE(crs, nullptr);
    EXPECT_EQ(crs->name, "Block K / local grid");
    EXPECT_EQ(crs->baseCRSCode, 40002);
    EXPECT_EQ(crs->projectionCode, 35001);
    EXPECT_EQ(crs->datumCode, 0); // NULL in the old row
    // The version 9 row had show 1, deprecated 0; read in the new order they must stay so.
    EXPECT_TRUE(crs->showCRS);
    EXPECT_FALSE(crs->metadata.deprecated);

    // Tables that were not dropped keep their rows.
    EXPECT_NE(db->CoordOpDAO->GetByCode(35001), nullptr);
    // The upgraded database still caches datums, as a freshly opened one does.
    EXPECT_TRUE(db->DatumDAO->IsCaching());
}

TEST(EPSG_DB_Upgrade, FailedVersion9UpgradeLeavesTheFileAsItWas)
{
    TestSupport::TempDir dir;
    const fs::path file = dir / "u.db";
    MakeDatabaseFromFixture(file, "user_v9.sql");
    const std::string oldBytes = ReadText(file);
    // The backup cannot be written (a folder stands in its place): the upgrade fails.
    const fs::path backup = file.string() + ".v9_model.bak";
    // A non-empty folder at the backup path cannot be replaced by a file, so writing the backup
    // fails before the original is touched.
    fs::create_directories(backup / "in the way");

    {
        auto db = EPSG_DB::CreateUserDB(file.string(), dir.Path().string(), false);
        EXPECT_TRUE(db->IsNotOpen());
        EXPECT_EQ(db->GetErrorMessage().rfind("The existing database file " + file.string() +
                                                  " could not be opened or upgraded",
                                              0),
                  0u)
            << db->GetErrorMessage();
        // The failed upgrade leaves no data-access objects behind.
        EXPECT_EQ(db->DatumDAO, nullptr);
    }
    EXPECT_EQ(ReadText(file), oldBytes);
    {
        DB::SQLite check(file.string(), DB::SQLite::ReadOnly);
        // The stamp stays at 9, so the next open attempts the upgrade again.
        EXPECT_EQ(DBTest::UserVersion(check), 9);
    }

    // With the folder gone the next open upgrades normally.
    fs::remove_all(backup);
    auto db = EPSG_DB::CreateUserDB(file.string(), dir.Path().string(), false);
    ASSERT_FALSE(db->IsNotOpen()) << db->GetErrorMessage();
    EXPECT_NE(db->CoordRefSysDAO->GetByCode(40001), nullptr);
}

// A backup left by an earlier attempt may hold older records (here: none at all); the upgrade
// makes a fresh one from the file as it is and copies the records from that (it once reused the
// old backup and brought its records back).
TEST(EPSG_DB_Upgrade, ALeftoverBackupIsReplacedByAFreshOne)
{
    TestSupport::TempDir dir;
    const fs::path file = dir / "u.db";
    MakeDatabaseFromFixture(file, "user_v9.sql");
    const std::string oldBytes = ReadText(file);
    const fs::path backup = file.string() + ".v9_model.bak";
    { std::ofstream(backup) << "left by an earlier attempt"; }
    auto db = EPSG_DB::CreateUserDB(file.string(), dir.Path().string(), false);
    ASSERT_FALSE(db->IsNotOpen()) << db->GetErrorMessage();
    // The leftover text has been replaced by the file's current bytes.
    EXPECT_EQ(ReadText(backup), oldBytes);
    EXPECT_NE(db->CoordRefSysDAO->GetByCode(40001), nullptr);
    EXPECT_NE(db->ExtentDAO->GetByCode(46001), nullptr);
}

TEST(EPSG_DB_Upgrade, Version10FileGainsTheAnchorEpochAndKeepsItsRows)
{
    TestSupport::TempDir dir;
    const fs::path file = dir / "u.db";
    MakeDatabaseFromFixture(file, "user_v10.sql");

    auto db = EPSG_DB::CreateUserDB(file.string(), dir.Path().string(), false);
    ASSERT_FALSE(db->IsNotOpen()) << db->GetErrorMessage();
    EXPECT_EQ(db->GetDataModel(), EPSG_DB::DataModelCurrent);
    DB::SQLite &sql = *db->GetSQLite();
    EXPECT_EQ(DBTest::UserVersion(sql), 11);
    const auto layout = DBTest::TableLayout(sql, "epsg_datum");
    // Version 10 had 19 datum columns. The new one is appended last, so positional readers of the
    // older columns still line up.
    ASSERT_EQ(layout.size(), 20u);
    EXPECT_EQ(layout.back(), "anchor_epoch|REAL|0");
    // The one existing datum row receives NULL in the new column.
    EXPECT_EQ(sql.ExecuteScalar("select count(*) from epsg_datum where anchor_epoch is null"), 1);
    EXPECT_EQ(sql.ExecuteScalar("select count(*) from sqlite_master where type = 'table' and "
                                "name like 'epsg_%'"),
              18);

    Datum *datum = db->DatumDAO->GetByCode(42001);
    ASSERT_NE(datum, nullptr);
    EXPECT_EQ(datum->type, dtDynamicGeodetic);
    EXPECT_EQ(datum->conventionalRSCode, 1027);
    EXPECT_EQ(datum->publicationDate, "2016-08-15");
    EXPECT_EQ(datum->frameReferenceEpoch, 2016.5);
    EXPECT_EQ(datum->realizationMethodCode, 1028);
    // The NULL anchor epoch is read as 0.0.
    EXPECT_EQ(datum->anchorEpoch, 0.0);
    CoordRefSys *crs = db->CoordRefSysDAO->GetByCode(40001);
    ASSERT_NE(crs, nullptr);
    EXPECT_FALSE(crs->metadata.deprecated);
    EXPECT_TRUE(crs->showCRS);
    EXPECT_NE(db->ExtentDAO->GetByCode(47001), nullptr);
}

TEST(EPSG_DB_Upgrade, Version11FileIsOnlyStamped)
{
    TestSupport::TempDir dir;
    const fs::path file = dir / "u.db";
    MakeDatabaseFromFixture(file, "user_v11.sql");
    std::vector<std::string> before;
    {
        DB::SQLite sql(file.string(), DB::SQLite::ReadOnly);
        // Captured in its own scope so that this connection is closed before the user open.
        before = SchemaObjects(sql);
    }
    auto db = EPSG_DB::CreateUserDB(file.string(), dir.Path().string(), false);
    ASSERT_FALSE(db->IsNotOpen()) << db->GetErrorMessage();
    // A version 11 file gains no objects and loses none; only its stamp is written.
    EXPECT_EQ(SchemaObjects(*db->GetSQLite()), before);
    Datum *datum = db->DatumDAO->GetByCode(42001);
    ASSERT_NE(datum, nullptr);
    // Both epoch values come through unchanged from the fixture rows.
    EXPECT_EQ(datum->anchorEpoch, 2019.75);
    EXPECT_EQ(datum->frameReferenceEpoch, 2020.0);
}

TEST(EPSG_DB_Paths, FullPathsRecentCodesAndSameDatabase)
{
    TestSupport::TempDir dir;
    fs::create_directories(dir / "sub");
    const std::string plain = (dir / "u.db").string();
    const std::string roundabout = (dir / "sub" / ".." / "u.db").string();
    auto a = EPSG_DB::CreateUserDB(plain, dir.Path().string(), false);
    auto b = EPSG_DB::CreateUserDB(roundabout, dir.Path().string(), false);
    ASSERT_FALSE(a->IsNotOpen());
    // The path passing through "sub/.." resolves to the plain path, so both objects report the
    // same file.
    EXPECT_EQ(b->GetPath(), plain);
    EXPECT_TRUE(a->IsSameDatabase(b.get()));
    EXPECT_FALSE(a->IsOtherDatabase(b.get()));
    // The recent-codes file lives in the database folder given as the second argument.
    EXPECT_EQ(a->GetRecentCodesPath(), (dir / "recent_codes.ini").string());
    EXPECT_EQ(a->GetV9BackupPath(), plain + ".v9_model.bak");
    EXPECT_EQ(a->GetDatabaseFolder(), dir.Path().string());

    // With an empty path, two objects with identical arguments still count as different databases,
    // so sameness is not decided by the path string alone here.
    EPSG_DB m1(EPSG_DB::UserMode, "", "", true, false);
    EPSG_DB m2(EPSG_DB::UserMode, "", "", true, false);
    ASSERT_FALSE(m1.IsNotOpen()) << m1.GetErrorMessage();
    EXPECT_EQ(m1.GetDataModel(), EPSG_DB::DataModelCurrent);
    EXPECT_TRUE(m1.IsSameDatabase(&m1));
    EXPECT_FALSE(m1.IsSameDatabase(&m2));
    EXPECT_FALSE(m1.IsSameDatabase(a.get()));
    EXPECT_FALSE(m1.IsSameDatabase(nullptr));
    // With an empty folder, the recent-codes path is the bare file name.
    EXPECT_EQ(m1.GetRecentCodesPath(), "recent_codes.ini");
}

TEST(EPSG_DB_Close, ObserversHearTheCloseAndAFailedCloseIsReported)
{
    TestSupport::TempDir dir;
    const std::string path = (dir / "u.db").string();
    auto db = EPSG_DB::CreateUserDB(path, dir.Path().string(), false);
    ASSERT_FALSE(db->IsNotOpen());
    RecordingObserver observer;
    db->AddObserver(&observer);
    // A result still alive keeps SQLite from closing the file.
    auto result = db->GetSQLite()->ExecuteQuery("select name from sqlite_master");
    ASSERT_NE(result, nullptr);
    EXPECT_FALSE(db->Close());
    // Observers are told of the close even though it failed, and the object then counts as closed.
    EXPECT_EQ(observer.events, std::vector<std::string>{"CLOSED"});
    EXPECT_TRUE(db->IsNotOpen());
    EXPECT_EQ(db->GetErrorMessage(), "error closing EPSG DB at: " + path);
    EXPECT_EQ(db->DatumDAO, nullptr);
    db.reset(); // a second close in the destructor: quiet
    result.reset();
    // The destructor's second close sends no second notification.
    EXPECT_EQ(observer.events.size(), 1u);
}

TEST(EPSG_DB_Version, ReferenceUserAndWorkingDatabases)
{
    TestSupport::TempDir dir;
    const fs::path file = dir / "epsg_v10.db";
    {
        DB::SQLite sql(file.string(), DB::SQLite::ReadWrite);
        // The second row has both the higher code and the later date, so it is the newest row
        // however the history is ordered. The first row's date is deliberately not zero-padded.
        sql.ExecuteScript("create table epsg_versionhistory (version_history_code integer, "
                          "version_date date, version_number text);"
                          "insert into epsg_versionhistory values (1, '2021-1-4', '10.008');"
                          "insert into epsg_versionhistory values (2, '2023-03-07', '10.088');");
    }
    auto reference = EPSG_DB::CreateReferenceDB(file.string(), dir.Path().string());
    ASSERT_FALSE(reference->IsNotOpen());
    Domain::DBVersion version(reference.get());
    EXPECT_EQ(version.VersionNumber, "10.088");
    DateTime expected = 0;
    // The expected value is built with the same date encoding used for the stored version date.
    ASSERT_TRUE(TryEncodeDate(2023, 3, 7, expected));
    EXPECT_EQ(version.VersionDate, expected);
    EXPECT_EQ(version.Authority, "EPSG");

    // A reference database without the history table has no version.
    const fs::path bare = dir / "bare.db";
    // The version 11 user fixture has no history table, yet it still opens as a reference
    // database.
    MakeDatabaseFromFixture(bare, "user_v11.sql");
    auto bareDb = EPSG_DB::CreateReferenceDB(bare.string(), dir.Path().string());
    Domain::DBVersion none(bareDb.get());
    EXPECT_EQ(none.VersionNumber, "");
    EXPECT_EQ(none.VersionDate, 0.0);
    EXPECT_EQ(none.Authority, "");

    // User and working databases report a fixed label as their version and read no table.
    EPSG_DB user(EPSG_DB::UserMode, "", "", true, false);
    EXPECT_EQ(Domain::DBVersion(&user).VersionNumber, "USER");
    EPSG_DB working(EPSG_DB::WorkingMode, "", "", true, false);
    EXPECT_EQ(Domain::DBVersion(&working).VersionNumber, "WORKING");
}
