/*
 * Sets up the databases the CRS management tests run on, plus SQL helpers for checking them. A
 * reference database is built once per test program on first use and shared by every test. Each
 * test then gets a fresh user database file in its own temporary folder, filled by the populator,
 * and a working database opened with an empty path. The table snapshot helpers read every row of a
 * database so that readings taken before and after an operation can be compared.
 */
#include "ManagementFixture.h"

#include <algorithm>
#include <filesystem>

#include "DB/SQLite.h"
#include "Domain/EPSG/Database/DBVersion.h"
#include "Domain/EPSG/Management/CRSManager.h"
#include "Domain/EPSG/Population/EPSG_DB_Populator.h"
#include "Domain/EPSG/Population/ReferenceDatabaseBuilder.h"

namespace ManagementTest {

using Domain::EPSG::EPSG_DB;
namespace fs = std::filesystem;

namespace {

// Members are destroyed in reverse order, so the database closes before the temporary folder
// holding its file is removed.
struct SharedReference {
    std::unique_ptr<TestSupport::TempDir> folder;
    std::unique_ptr<EPSG_DB> db;
    std::string error;

    SharedReference()
    {
        const char *dataset = "/usr/share/proj/proj.db";
        // On any failure `error` is set and `db` stays null, so `Reference()` returns null and
        // every fixture test is skipped with this reason.
        if (!fs::exists(dataset)) {
            error = std::string(dataset) + " is not installed (apt-get install proj-data)";
            return;
        }
        folder = std::make_unique<TestSupport::TempDir>();
        const std::string path = (folder->Path() / "EPSG" / "epsg_v10.db").string();
        Domain::EPSG::ReferenceDatabaseBuilder builder;
        if (!builder.Build(dataset, path, false)) {
            error = builder.GetError();
            return;
        }
        db = EPSG_DB::CreateReferenceDB(path, folder->Path().string());
        if (db->IsNotOpen()) {
            error = db->GetErrorMessage();
            db.reset();
        }
    }
};

SharedReference &Shared()
{
    // A function-local static, so the reference is built on the first call only; a failed build is
    // also kept and reported to every later test.
    static SharedReference shared;
    return shared;
}

} // namespace

EPSG_DB *Reference() { return Shared().db.get(); }
std::string ReferenceError() { return Shared().error; }

std::string ReferenceDataSource()
{
    return "EPSG " + Domain::DBVersion(Reference()).VersionNumber;
}

// `fromWhere` follows "from" as written, so it may be a table name or a filter, e.g.
// "epsg_ellipsoid where uom_code = 9001".
int Count(EPSG_DB &db, const std::string &fromWhere)
{
    return db.GetSQLite()->ExecuteScalar("select count(*) from " + fromWhere);
}

std::string Text(EPSG_DB &db, const std::string &sql)
{
    auto result = db.GetSQLite()->ExecuteQuery(sql);
    // "<no row>" makes a missing row show up in a comparison instead of passing as an empty value.
    return result ? result->GetString(0) : std::string("<no row>");
}

void Exec(EPSG_DB &db, const std::string &sql) { db.GetSQLite()->ExecuteScript(sql); }

std::vector<std::string> FormatUsages(const std::vector<Domain::EPSG::UsageSummary> &rows)
{
    std::vector<std::string> lines;
    for (const Domain::EPSG::UsageSummary &row : rows)
        lines.push_back(Domain::EPSG::CRSManager::FormatUsage(row));
    return lines;
}

TableCounts CountEveryTable(EPSG_DB &db)
{
    std::vector<std::string> tables;
    {
        auto row = db.GetSQLite()->ExecuteQuery(
            "select name from sqlite_master where type = 'table' order by name");
        // A null result means no rows; otherwise the first row is already current and `Next` moves
        // on until it returns false.
        for (bool more = row != nullptr; more; more = row->Next())
            tables.push_back(row->GetString(0));
    }
    TableCounts counts;
    for (const std::string &table : tables)
        counts[table] = Count(db, table);
    return counts;
}

TableContents ContentsOfEveryTable(EPSG_DB &db)
{
    TableContents contents;
    // The counts are not used here; the call only supplies every table name.
    for (const auto &[table, count] : CountEveryTable(db)) {
        std::vector<std::string> &rows = contents[table];
        auto row = db.GetSQLite()->ExecuteQuery("select * from " + table);
        for (bool more = row != nullptr; more; more = row->Next()) {
            std::string text;
            for (int c = 0; c < row->GetColumnCount(); ++c)
                text += (row->IsNull(c) ? std::string("NULL") : "'" + row->GetString(c) + "'") + "|";
            rows.push_back(text);
        }
        // Sorting makes the result independent of the order in which rows are stored.
        std::sort(rows.begin(), rows.end());
    }
    return contents;
}

std::vector<std::string> ChangedTables(const TableContents &before, const TableContents &after)
{
    std::vector<std::string> changed;
    for (const auto &[table, rows] : after) {
        const auto found = before.find(table);
        // Only tables present in `after` are checked, so a table that was dropped is not reported.
        if (found == before.end() || found->second != rows)
            changed.push_back(table);
    }
    return changed;
}

void RealDatabases::SetUp()
{
    if (Reference() == nullptr)
        GTEST_SKIP() << ReferenceError();
    m_folder = std::make_unique<TestSupport::TempDir>();
    fs::create_directories(m_folder->Path() / "EPSG");
    m_user = EPSG_DB::CreateUserDB((m_folder->Path() / "EPSG" / "epsg_user_v10.db").string(),
                                   m_folder->Path().string(), false);
    ASSERT_FALSE(m_user->IsNotOpen()) << m_user->GetErrorMessage();
    // The user database is populated before the working database is opened.
    Domain::EPSG::EPSG_DB_Populator(m_user.get()).Populate();
    m_working = std::make_unique<EPSG_DB>(EPSG_DB::WorkingMode, "", m_folder->Path().string(),
                                          true, false);
    ASSERT_FALSE(m_working->IsNotOpen()) << m_working->GetErrorMessage();
}

Domain::EPSG::CRSOptions RealDatabases::GeographicOnED50(const std::string &name,
                                                        Domain::EPSG::EPSG_DB &coordinateSystems)
{
    Domain::EPSG::CRSOptions options;
    options.kind = Domain::EPSG::crsGeographic2D;
    options.name = name;
    // The datum always comes from the reference database; only the coordinate system's source is
    // chosen by the caller.
    options.geodeticDatum = Domain::EPSG::EntitySource(6230, &Ref());
    options.coordinateSystem = Domain::EPSG::EntitySource(6422, &coordinateSystems);
    return options;
}

void RealDatabases::TearDown()
{
    // The databases are released before the folder, so their files are closed before the folder is
    // removed.
    m_working.reset();
    m_user.reset();
    m_folder.reset();
}

} // namespace ManagementTest
