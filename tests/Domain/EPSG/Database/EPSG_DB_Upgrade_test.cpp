// What the upgrade of an older user file keeps and what it tells: every record's area of use
// comes back as an extent reached through a usage, duplicate codes of a file without primary
// keys are named instead of lost, the report counts and names what was carried over, a file of
// a newer release is never written, and an existing file that cannot be opened or upgraded is
// reported as such, unchanged.
#include "Domain/EPSG/Database/EPSG_DB.h"

#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "Domain/EPSG/Database/DBTestSupport.h"
#include "Domain/EPSG/Database/Schema.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Datum_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Extent_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Scope_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Usage_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/Datum.h"
#include "Domain/EPSG/Entities/Extent.h"
#include "Domain/EPSG/Entities/Scope.h"
#include "support/Volumes.h"

using namespace Domain::EPSG;
using DBTest::MakeDatabaseFromFixture;
using DBTest::ReadText;
namespace fs = std::filesystem;

namespace {

const UpgradeRecordCount *CountOf(const UpgradeReport &report, const std::string &table)
{
    for (const UpgradeRecordCount &count : report.counts)
        if (count.table == table)
            return &count;
    return nullptr;
}

std::vector<std::string> Named(const std::vector<UpgradeLeftRecord> &records)
{
    std::vector<std::string> names;
    for (const UpgradeLeftRecord &record : records)
        names.push_back(record.table + " " + std::to_string(record.code) + " " + record.name);
    return names;
}

// The fixture's database at `file`, changed by `sql` as an older or newer release would have left
// it, before the program opens it.
void MakeChangedDatabaseFromFixture(const fs::path &file, const char *fixture, const std::string &sql)
{
    MakeDatabaseFromFixture(file, fixture);
    DB::SQLite changed(file.string(), DB::SQLite::ReadWrite);
    changed.ExecuteScript(sql);
}

} // namespace

// Each CRS, datum and operation of the old file is found with the extent and scope it had, the
// way the windows look them up (through its first usage).
TEST(EPSG_DB_UpgradeFromV9, EveryRecordKeepsItsAreaOfUseAsExtentAndScope)
{
    TestSupport::TempDir dir;
    const fs::path file = dir / "epsg_user_v10.db";
    MakeDatabaseFromFixture(file, "user_v9_nokeys.sql");
    auto db = EPSG_DB::CreateUserDB(file.string(), dir.Path().string(), false);
    ASSERT_FALSE(db->IsNotOpen()) << db->GetErrorMessage();

    struct Case {
        const char *table;
        int code;
        int extent;
        const char *scope;
    };
    const Case cases[] = {
        {Usage_EPSG_DAO::DatumTable, 42001, 46001, "Cadastral survey."},
        {Usage_EPSG_DAO::DatumTable, 42002, 46003, "Levelling."},
        {Usage_EPSG_DAO::CRSTable, 40001, 46001, "Cadastral survey."},
        {Usage_EPSG_DAO::CRSTable, 40002, 46003, "Geodesy."}, // the first of its two rows
        {Usage_EPSG_DAO::CRSTable, 40003, 46001, "Cadastral survey."},
        {Usage_EPSG_DAO::CRSTable, 40004, 46003, "Levelling."},
        {Usage_EPSG_DAO::CRSTable, 40005, 46001, "Engineering survey."},
        {Usage_EPSG_DAO::CRSTable, 40006, 46005, "Harbour works."},
        {Usage_EPSG_DAO::CoordOpTable, 35001, 46001, "Cadastral survey."},
        {Usage_EPSG_DAO::CoordOpTable, 35002, 46001, "Approximate."},
        {Usage_EPSG_DAO::CoordOpTable, 35003, 46003, "Approximate."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + std::to_string(c.code));
        Extent *extent = db->ExtentDAO->GetExtentOfObject(c.table, c.code);
        ASSERT_NE(extent, nullptr);
        EXPECT_EQ(extent->code, c.extent);
        Scope *scope = db->ScopeDAO->GetScopeOfObject(c.table, c.code);
        ASSERT_NE(scope, nullptr);
        EXPECT_EQ(scope->scope, c.scope);
    }
    // The loaded entities carry them too, as the detail forms and searches read them.
    CoordRefSys *crs = db->CoordRefSysDAO->GetByCode(40004);
    ASSERT_NE(crs, nullptr);
    ASSERT_NE(crs->extent, nullptr);
    EXPECT_EQ(crs->extent->name, "Own levelling area");
    Datum *datum = db->DatumDAO->GetByCode(42001);
    ASSERT_NE(datum, nullptr);
    ASSERT_NE(datum->extent, nullptr);
    EXPECT_EQ(datum->extent->code, 46001);
    // An area the old file does not hold gives no usage.
    EXPECT_EQ(db->ExtentDAO->GetExtentOfObject(Usage_EPSG_DAO::CRSTable, 40007), nullptr);
    EXPECT_NE(db->CoordRefSysDAO->GetByCode(40007), nullptr);

    // Deprecation stays with the extent; equal scope texts share one scope.
    EXPECT_TRUE(db->ExtentDAO->GetByCode(46005)->metadata.deprecated);
    EXPECT_FALSE(db->ExtentDAO->GetByCode(46001)->metadata.deprecated);
    EXPECT_EQ(db->GetSQLite()->ExecuteScalar("select count(*) from epsg_scope"), 6);
    EXPECT_EQ(db->GetSQLite()->ExecuteScalar("select count(*) from epsg_usage"), 11);
}

// A usage needs an extent: a record without an area of use gets none, and a scope it had is
// named in the report rather than dropped without a word (the text stays in its own row).
TEST(EPSG_DB_UpgradeFromV9, AScopeWithoutAnAreaOfUseIsNamed)
{
    TestSupport::TempDir dir;
    const fs::path file = dir / "epsg_user_v10.db";
    MakeChangedDatabaseFromFixture(file, "user_v9.sql",
                                   "update epsg_coordinatereferencesystem set area_of_use_code = 0 where "
                                   "coord_ref_sys_code = 40001;"
                                   "update epsg_datum set area_of_use_code = 0, datum_scope = ' ' where "
                                   "datum_code = 42001;");
    auto db = EPSG_DB::CreateUserDB(file.string(), dir.Path().string(), false);
    ASSERT_FALSE(db->IsNotOpen()) << db->GetErrorMessage();
    const UpgradeReport &report = db->GetUpgradeReport();
    ASSERT_TRUE(report.upgraded);
    EXPECT_EQ(Named(report.notCarried),
              std::vector<std::string>{"epsg_coordinatereferencesystem 40001 Block K / local grid"});
    ASSERT_EQ(report.notCarried.size(), 1u);
    EXPECT_NE(report.notCarried[0].reason.find("scope \"Cadastral survey.\" has no usage"),
              std::string::npos)
        << report.notCarried[0].reason;
    EXPECT_EQ(db->GetSQLite()->ExecuteScalar("select count(*) from epsg_usage where "
                                             "object_code in (40001, 42001) or extent_code = 0"),
              0);
    EXPECT_EQ(db->CoordRefSysDAO->GetByCode(40001)->scopeText, "Cadastral survey.");
}

TEST(EPSG_DB_UpgradeFromV9, DuplicateCodesKeepTheFirstRowAndNameTheOthers)
{
    TestSupport::TempDir dir;
    const fs::path file = dir / "epsg_user_v10.db";
    MakeDatabaseFromFixture(file, "user_v9_nokeys.sql");
    auto db = EPSG_DB::CreateUserDB(file.string(), dir.Path().string(), false);
    ASSERT_FALSE(db->IsNotOpen()) << db->GetErrorMessage();

    // The first rows of 46003, 44001 and 40002 are the ones carried over; the kept meridian
    // table holds the first row alone.
    EXPECT_EQ(db->ExtentDAO->GetByCode(46003)->description, "Levelling network, first survey.");
    EXPECT_EQ(db->CoordRefSysDAO->GetByCode(40002)->metadata.remarks, "first row");
    EXPECT_EQ(DBTest::QueryTexts(*db->GetSQLite(),
                                 "select greenwich_longitude from epsg_primemeridian"),
              std::vector<std::string>{"2.5969213"});

    const UpgradeReport &report = db->GetUpgradeReport();
    ASSERT_TRUE(report.upgraded);
    EXPECT_EQ(report.path, file.string());
    EXPECT_EQ(report.fromVersion, 9);
    EXPECT_EQ(report.fromDataModel, EPSG_DB::DataModelV9);
    EXPECT_EQ(report.toVersion, SchemaVersion);
    EXPECT_EQ(report.backupPath, file.string() + ".v9_model.bak");
    EXPECT_EQ(Named(report.notCarried),
              (std::vector<std::string>{
                  "epsg_area 46003 Own levelling area",
                  "epsg_primemeridian 44001 Local meridian",
                  "epsg_coordinatereferencesystem 40002 Own DHDN geocentric",
                  "epsg_coordinatereferencesystem 40007 Lost area grid"}));
    EXPECT_NE(report.notCarried[0].reason.find("second record with this code"),
              std::string::npos);
    EXPECT_NE(report.notCarried[3].reason.find("46099 is not in the old file"),
              std::string::npos);

    struct Expected {
        const char *table;
        int read;
        int written;
    };
    const Expected counts[] = {
        {"epsg_area", 4, 3},
        {"epsg_primemeridian", 2, 1},
        {"epsg_datum", 2, 2},
        {"epsg_coordinatereferencesystem", 8, 7},
        {"epsg_coordoperation", 3, 3},
        {"epsg_usage", 12, 11},
    };
    for (const Expected &e : counts) {
        SCOPED_TRACE(e.table);
        const UpgradeRecordCount *count = CountOf(report, e.table);
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->read, e.read);
        EXPECT_EQ(count->written, e.written);
    }
    // The area fields that have no place in an extent are named per area.
    EXPECT_EQ(Named(report.droppedAreaFields),
              std::vector<std::string>{"epsg_area 46001 Survey block K"});
    EXPECT_EQ(report.droppedAreaFields[0].reason,
              "remarks, information source, change id, polygon file block_k.shp not carried over");

    // The list beside the backup names every record, as the message does.
    ASSERT_EQ(report.listPath, file.string() + ".v9_model.bak.txt");
    const std::string list = ReadText(report.listPath);
    EXPECT_EQ(list, report.ListText());
    for (const std::string &text :
         {std::string("epsg_area 46003 \"Own levelling area\": a second record"),
          std::string("epsg_coordinatereferencesystem 40007 \"Lost area grid\""),
          std::string("coordinate reference systems: 7 of 8"), report.backupPath,
          std::string("polygon files")})
        EXPECT_NE(list.find(text), std::string::npos) << text;
    const std::string message = report.Describe();
    EXPECT_NE(message.find(report.listPath), std::string::npos) << message;
    EXPECT_NE(message.find("was upgraded from the layout of EPSG dataset version 9"),
              std::string::npos)
        << message;

    // The next open finds the file current: nothing more to report.
    db.reset();
    auto again = EPSG_DB::CreateUserDB(file.string(), dir.Path().string(), false);
    ASSERT_FALSE(again->IsNotOpen()) << again->GetErrorMessage();
    EXPECT_FALSE(again->GetUpgradeReport().upgraded);
}

TEST(EPSG_DB_UpgradeFromV10, TheReportCountsTheRecordsKeptInPlaceWithoutABackup)
{
    TestSupport::TempDir dir;
    const fs::path file = dir / "u.db";
    MakeDatabaseFromFixture(file, "user_v10.sql");
    auto db = EPSG_DB::CreateUserDB(file.string(), dir.Path().string(), false);
    ASSERT_FALSE(db->IsNotOpen()) << db->GetErrorMessage();
    const UpgradeReport &report = db->GetUpgradeReport();
    ASSERT_TRUE(report.upgraded);
    EXPECT_EQ(report.fromVersion, 10);
    EXPECT_EQ(report.fromDataModel, EPSG_DB::DataModelV10);
    EXPECT_EQ(report.backupPath, "");
    EXPECT_EQ(report.listPath, "");
    EXPECT_TRUE(report.notCarried.empty());
    const UpgradeRecordCount *datums = CountOf(report, "epsg_datum");
    ASSERT_NE(datums, nullptr);
    EXPECT_EQ(datums->read, 1);
    EXPECT_EQ(datums->written, 1);
    EXPECT_NE(report.Describe().find("without the datum anchor epoch (user_version 10)"),
              std::string::npos)
        << report.Describe();
    EXPECT_FALSE(fs::exists(file.string() + ".v9_model.bak"));
}

// A newer release added a column to the datum table and a table of its own: this release reads
// the file, but never stamps or writes it.
TEST(EPSG_DB_NewerFile, IsOpenedReadOnlyAndStaysByteForByte)
{
    TestSupport::TempDir dir;
    const fs::path file = dir / "epsg_user_v10.db";
    MakeChangedDatabaseFromFixture(file, "user_v11.sql",
                                   "alter table epsg_datum add column datum_frame_kind text;"
                                   "create table epsg_datumrealization (code integer primary key);"
                                   "pragma user_version = 12;");
    const std::string bytes = ReadText(file);
    {
        auto db = EPSG_DB::CreateUserDB(file.string(), dir.Path().string(), false);
        ASSERT_FALSE(db->IsNotOpen()) << db->GetErrorMessage();
        EXPECT_TRUE(db->IsReadOnly());
        EXPECT_TRUE(db->IsWrittenByNewerRelease());
        EXPECT_EQ(db->GetFileVersion(), 12);
        EXPECT_FALSE(db->GetUpgradeReport().upgraded);
        // Its records are read.
        Datum *datum = db->DatumDAO->GetByCode(42001);
        ASSERT_NE(datum, nullptr);
        // A save is refused by the connection itself.
        datum->name = "changed";
        EXPECT_FALSE(db->DatumDAO->Save(datum));
        Extent extent;
        extent.code = 47999;
        extent.name = "new";
        EXPECT_FALSE(db->ExtentDAO->Save(&extent));
    }
    EXPECT_EQ(ReadText(file), bytes);
}

// An existing file that cannot be opened or upgraded says so, with the cause in words and
// SQLite's or the system's own text, and is left as it was.
TEST(EPSG_DB_OpenFailure, AnExistingFileIsReportedUnchangedWithTheCause)
{
    TestSupport::TempDir dir;
    struct Case {
        const char *name;
        std::function<void(const fs::path &)> make;
        const char *cause;
    };
    const Case cases[] = {
        {"not a database",
         [](const fs::path &file) { std::ofstream(file) << "somebody's notes, not a database"; },
         "Cause: the file is not a database.\n\nfile is not a database"},
        {"backup cannot be written",
         [](const fs::path &file) {
             MakeDatabaseFromFixture(file, "user_v9.sql");
             fs::create_directories(file.string() + ".v9_model.bak/in the way");
         },
         "Cause: the backup of the old file could not be written.\n\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / (std::string(c.name) + ".db");
        c.make(file);
        const std::string bytes = ReadText(file);
        auto db = EPSG_DB::CreateUserDB(file.string(), dir.Path().string(), false);
        EXPECT_TRUE(db->IsNotOpen());
        const std::string message = db->GetErrorMessage();
        EXPECT_EQ(message.rfind("The existing database file " + file.string() +
                                    " could not be opened or upgraded; the file is unchanged.\n\n",
                                0),
                  0u)
            << message;
        EXPECT_NE(message.find(c.cause), std::string::npos) << message;
        db.reset();
        EXPECT_EQ(ReadText(file), bytes);
    }
}

TEST(EPSG_DB_OpenFailure, AFullDiskDuringTheUpgradeLeavesTheFileAndSaysTheDiskIsFull)
{
    TestSupport::TempDir source;
    const fs::path original = source / "old.db";
    MakeDatabaseFromFixture(original, "user_v9_nokeys.sql");
    const std::size_t size = fs::file_size(original);
    TestSupport::SmallVolume volume(size + 64 * 1024);
    if (!volume.IsMounted())
        GTEST_SKIP() << volume.Why();
    const fs::path file = volume.Path() / "epsg_user_v10.db";
    fs::copy_file(original, file);
    {
        // Every byte left is taken: the backup cannot be written.
        std::ofstream filler(volume.Path() / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), block.size()))
            ;
    }
    const std::string bytes = ReadText(file);
    auto db = EPSG_DB::CreateUserDB(file.string(), volume.Path().string(), false);
    EXPECT_TRUE(db->IsNotOpen());
    const std::string message = db->GetErrorMessage();
    EXPECT_NE(message.find("could not be opened or upgraded; the file is unchanged"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("Cause: the disk is full"), std::string::npos) << message;
    db.reset();
    EXPECT_EQ(ReadText(file), bytes);
    EXPECT_FALSE(fs::exists(file.string() + ".v9_model.bak"));
}
