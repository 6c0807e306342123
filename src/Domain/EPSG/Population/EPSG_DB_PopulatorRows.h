// The reference rows that the populator writes into a user database, as ready SQL statements.
//
// The rows are generated from the EPSG Geodetic Parameter Dataset by
// tools/generate_populator_rows.py into EPSG_DB_PopulatorRows.cpp; nothing here reads a file at
// run time. Each table is a list of statements in the order in which they are appended to the
// table's script, each with the code that the populator's guard looks up before appending it.
// Statements are UTF-8, end with ";" and carry no line break after it, so that they can be
// appended back to back.
#pragma once

#include <span>

namespace Domain::EPSG::PopulatorRows {

struct Statement {
    int key;         // the code that decides whether the statement is appended
    const char *sql; // one complete SQL statement, UTF-8
};

// epsg_coordinateaxis, 297 axes of 141 coordinate systems; key: coord_sys_code.
std::span<const Statement> CoordAxisStatements();
// epsg_coordinateaxisname, 36 axis names; key: coord_axis_name_code.
std::span<const Statement> CoordAxisNameStatements();
// epsg_coordoperationmethod, the 45 methods that the coordinate operations compute;
// key: coord_op_method_code.
std::span<const Statement> CoordOpMethodStatements();
// epsg_coordoperationparam: one statement per parameter usage (333), in the order of the usages,
// so a parameter of several methods comes several times with the same text (85 codes);
// key: parameter_code.
std::span<const Statement> CoordOpParamStatements();
// epsg_coordinatesystem, 115 coordinate systems; key: coord_sys_code.
std::span<const Statement> CoordSystemStatements();
// epsg_unitofmeasure, 95 units; key: uom_code.
std::span<const Statement> UnitOfMeasureStatements();
// epsg_coordoperationparamusage: for each of the 45 methods a DELETE of its usages followed by
// its INSERTs (333 in all); key: coord_op_method_code. Appended without a guard.
std::span<const Statement> ParamUsageStatements();

} // namespace Domain::EPSG::PopulatorRows
