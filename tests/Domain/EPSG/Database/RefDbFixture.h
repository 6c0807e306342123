// A small reference database for the data-access tests: an in-memory database with the current
// schema and the real EPSG records of tests/data/refdb/refdb.sql (WGS 84, ED50, ED87, OSGB36,
// the UTM zone 31N and British National Grid projections, and the transformations between
// them).
#pragma once

#include <memory>
#include <string>

#include "Domain/EPSG/Database/EPSG_DB.h"

namespace RefDb {

// A writable in-memory database holding the reference records.
std::unique_ptr<Domain::EPSG::EPSG_DB> Open();

// An in-memory database with the schema only.
std::unique_ptr<Domain::EPSG::EPSG_DB> OpenEmpty();

// Runs SQL on the database's connection (fixture rows of a single test).
void Exec(Domain::EPSG::EPSG_DB &db, const std::string &sql);

// Counts the rows a query selects.
int Count(Domain::EPSG::EPSG_DB &db, const std::string &fromWhere);

} // namespace RefDb
