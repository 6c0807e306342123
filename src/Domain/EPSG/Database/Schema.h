// Layout of every EPSG database this program creates or upgrades.
//
// Eighteen "epsg_" tables in the layout of the EPSG dataset version 10 (with usage, extent and
// scope tables; the CRS, datum and operation tables keep an area-of-use code and a scope text of
// their own) and one index. Every statement is "CREATE ... IF NOT EXISTS", so running the script
// on a database that already has some of the tables creates only what is missing and leaves the
// existing tables, columns and rows alone.
//
// The row mappers read rows with "select *" and the reference-data batches insert whole rows, so
// both rely on the column order given here.
#pragma once

#include <string>
#include <vector>

namespace Domain::EPSG {

// Written to "pragma user_version" after every create, upgrade or writable open.
inline constexpr int SchemaVersion = 11;

// The whole script: the 18 table statements and the index statement, each ending in ";".
const std::string &GetSchemaScript();

// The 18 table names in script order.
const std::vector<std::string> &GetSchemaTableNames();

// Name of the one index (on epsg_usage(object_code)).
inline constexpr const char *SchemaIndexName = "epsg_usage_index";

} // namespace Domain::EPSG
