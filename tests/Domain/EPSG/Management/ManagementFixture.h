// The databases of the CRS management tests: the reference database built once per test program
// from the EPSG dataset of Debian's proj-data by the program's own builder, a user database file
// made by EPSG_DB::CreateUserDB in a temporary folder and brought up to date by the populator,
// and an in-memory working database.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Entities/EntityOptions.h"
#include "Domain/EPSG/Entities/EntityRecords.h"
#include "support/TestSupport.h"

namespace ManagementTest {

// Null when the dataset is missing or the build failed (ReferenceError says why).
Domain::EPSG::EPSG_DB *Reference();
std::string ReferenceError();
// "EPSG " + the reference's dataset version, as copies from it are stamped.
std::string ReferenceDataSource();

int Count(Domain::EPSG::EPSG_DB &db, const std::string &fromWhere);
std::string Text(Domain::EPSG::EPSG_DB &db, const std::string &sql);
void Exec(Domain::EPSG::EPSG_DB &db, const std::string &sql);
// The where-used lines of a list, as the CRS Manager window shows them.
std::vector<std::string> FormatUsages(const std::vector<Domain::EPSG::UsageSummary> &rows);

// The rows of every table of a database, by table name.
using TableCounts = std::map<std::string, int>;
TableCounts CountEveryTable(Domain::EPSG::EPSG_DB &db);
// Every row of every table, as text, each table's rows sorted: equal when nothing was written,
// also where a row was written back with other values or deleted and written again.
using TableContents = std::map<std::string, std::vector<std::string>>;
TableContents ContentsOfEveryTable(Domain::EPSG::EPSG_DB &db);
// The tables whose rows differ between two readings.
std::vector<std::string> ChangedTables(const TableContents &before, const TableContents &after);

class RealDatabases : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Domain::EPSG::EPSG_DB &Ref() { return *Reference(); }
    Domain::EPSG::EPSG_DB &User() { return *m_user; }
    Domain::EPSG::EPSG_DB &Working() { return *m_working; }
    // A geographic 2D CRS named `name` on the reference's ED50 datum (6230) and the ellipsoidal
    // coordinate system 6422 of `coordinateSystems`, without extent or scope.
    Domain::EPSG::CRSOptions GeographicOnED50(const std::string &name,
                                              Domain::EPSG::EPSG_DB &coordinateSystems);

    std::unique_ptr<TestSupport::TempDir> m_folder;
    std::unique_ptr<Domain::EPSG::EPSG_DB> m_user;
    std::unique_ptr<Domain::EPSG::EPSG_DB> m_working;
};

} // namespace ManagementTest
