// The dataset version of one open EPSG database.
#pragma once

#include <string>

#include "Utils/DateTime.h"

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
    // is not open or cannot be read.
    explicit DBVersion(const EPSG::EPSG_DB *database);
};

} // namespace Domain
