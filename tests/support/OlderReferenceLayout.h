// A reference database as an older release of the builder left it: built from the same dataset
// (the same version row), without the dataset's tables and without a recorded layout.
#pragma once

#include "DB/SQLite.h"
#include "Domain/EPSG/Population/ReferenceDatabaseBuilder.h"

#include <string>

namespace TestSupport {

inline void MakeOlderReferenceLayout(const std::string &path)
{
    DB::SQLite db(path, DB::SQLite::ReadWrite);
    for (const std::string &table : Domain::EPSG::DatasetTableNames())
        db.ExecuteCommand("drop table " + table);
    db.ExecuteCommand(std::string("drop table ") + Domain::EPSG::ReferenceLayoutTable);
}

} // namespace TestSupport
