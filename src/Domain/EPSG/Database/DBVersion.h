// The dataset version of one open EPSG database.
#pragma once

#include <memory>
#include <string>

#include "Utils/DateTime.h"

namespace DB {
class SQLite;
class SQLiteResult;
}

namespace Domain {

namespace EPSG {
class EPSG_DB;
}

struct DBVersion {
    std::string VersionNumber; // "USER" / "WORKING" for those databases
    DateTime VersionDate = 0;  // 0 when the database has no version row
    std::string Authority;     // "EPSG" for a reference database with a version row

    // Reference database: the newest row of epsg_versionhistory, when the table exists.
    // User and working databases: "USER" and "WORKING". Nothing is filled for a database that
    // is not open, or whose version table is missing or damaged (a column missing, a value of
    // another type, a damaged page). Any other failure of the read (no memory, an I/O error, a
    // busy file) raises DB::SQLiteException, or std::bad_alloc.
    explicit DBVersion(const EPSG::EPSG_DB *database);
};

// The newest row of a reference database's epsg_versionhistory: its version number and date, in
// that order; null where the database has no such table or no row. Throws as the connection's
// queries do.
std::unique_ptr<DB::SQLiteResult> NewestReleaseRow(DB::SQLite &connection);

} // namespace Domain
