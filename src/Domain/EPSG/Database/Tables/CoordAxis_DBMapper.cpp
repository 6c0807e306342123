/*
 * Maps a coordinate axis to and from an epsg_coordinateaxis row. The seven columns are: code,
 * coordinate system code, axis name code, orientation, abbreviation, unit code and order. ReadRow
 * reads them by position from a "select *" row. BindFields binds them to the update or insert
 * statement, and this table has no metadata to add.
 */
#include "Domain/EPSG/Database/Tables/CoordAxis_DBMapper.h"

#include "Domain/EPSG/Entities/EntityTypes.h"

namespace Domain::EPSG {

CoordAxis_DBMapper::CoordAxis_DBMapper(DB::SQLite *connection, int dataModel)
    : EntityDBMapper<CoordAxis>(connection, dataModel)
{
}

CoordAxis_DBMapper::~CoordAxis_DBMapper() = default;

void CoordAxis_DBMapper::ReadRow(const DB::SQLiteResult &result, Entity &entity)
{
    auto &e = As(entity);
    e.code = ReadIntColumn(result, 0);
    e.coordSysCode = ReadIntColumn(result, 1);
    e.axisNameCode = ReadIntColumn(result, 2);
    e.orientation = ReadTextColumn(result, 3);
    e.abbreviation = ReadTextColumn(result, 4);
    e.uomCode = ReadIntColumn(result, 5);
    e.order = ReadIntColumn(result, 6);
}

std::string CoordAxis_DBMapper::GetUpdateSQL() const
{
    return "update epsg_coordinateaxis set coord_sys_code = ?, coord_axis_name_code = ?, "
           "coord_axis_orientation = ?, coord_axis_abbreviation = ?, uom_code = ?, "
           "coord_axis_order = ? where coord_axis_code = ? ;";
}

std::string CoordAxis_DBMapper::GetInsertSQL() const
{
    return "insert into epsg_coordinateaxis values (?,?,?,?,?,?,?);";
}

// Both statements take seven values. The insert follows the table's column order; the update binds
// the six set columns and then the code. Reordering these binds without changing the statements
// would store values in the wrong columns.
bool CoordAxis_DBMapper::BindFields(const Entity &entity, DB::SQLiteQuery &query, bool isUpdate)
{
    const auto &e = As(entity);
    // Insert: the code first, as the table's first column. Update: the code last, for the
    // where clause.
    if (!isUpdate)
        query.BindInt(e.code);
    query.BindInt(e.coordSysCode);
    query.BindInt(e.axisNameCode);
    query.BindText(e.orientation);
    query.BindText(e.abbreviation);
    query.BindInt(e.uomCode);
    query.BindInt(e.order);
    if (isUpdate)
        query.BindInt(e.code);
    return true;
}

} // namespace Domain::EPSG
