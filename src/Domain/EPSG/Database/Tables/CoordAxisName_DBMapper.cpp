/*
 * Maps an axis name to and from an epsg_coordinateaxisname row. ReadRow reads code, name and
 * description from columns 0 to 2 and the metadata from column 3 on. BindFields fills the nine
 * placeholders of either statement.
 */
#include "Domain/EPSG/Database/Tables/CoordAxisName_DBMapper.h"

#include "Domain/EPSG/Entities/EntityTypes.h"

namespace Domain::EPSG {

CoordAxisName_DBMapper::CoordAxisName_DBMapper(DB::SQLite *connection, int dataModel)
    : EntityDBMapper<CoordAxisName>(connection, dataModel)
{
}

CoordAxisName_DBMapper::~CoordAxisName_DBMapper() = default;

void CoordAxisName_DBMapper::ReadRow(const DB::SQLiteResult &result, Entity &entity)
{
    auto &e = As(entity);
    e.code = ReadIntColumn(result, 0);
    e.name = ReadTextColumn(result, 1);
    e.description = ReadTextColumn(result, 2);
    ReadMetaData(result, e.metadata, 3, true);
}

std::string CoordAxisName_DBMapper::GetUpdateSQL() const
{
    return "update epsg_coordinateaxisname set coord_axis_name = ?, description = ?, "
           "remarks = ?, information_source = ?, data_source = ?, revision_date = ?, "
           "change_id = ?, deprecated = ? where coord_axis_name_code = ?;";
}

std::string CoordAxisName_DBMapper::GetInsertSQL() const
{
    return "insert into epsg_coordinateaxisname values (?,?,?,?,?,?,?,?,?);";
}

// Both statements take nine values. Code, name and description account for three, so BindMetaData
// with true must bind exactly six values: remarks through deprecated, in the order of the update's
// set list. Any other count or order puts values in the wrong columns or fails the bind.
bool CoordAxisName_DBMapper::BindFields(const Entity &entity, DB::SQLiteQuery &query, bool isUpdate)
{
    const auto &e = As(entity);
    // Insert: the code first, as the table's first column. Update: the code last, for the
    // where clause.
    if (!isUpdate)
        query.BindInt(e.code);
    query.BindText(e.name);
    query.BindText(e.description);
    BindMetaData(query, e.metadata, true);
    if (isUpdate)
        query.BindInt(e.code);
    return true;
}

} // namespace Domain::EPSG
