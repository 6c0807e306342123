/*
 * Maps rows of epsg_coordinatesystem to CoordSys entities and back. ReadRow reads code, name, type
 * and dimension, then hands columns from index 4 on to ReadMetaData. BindFields mirrors the SQL
 * placeholders: the code goes first for an insert and last for an update.
 */
#include "Domain/EPSG/Database/Tables/CoordSys_DBMapper.h"

#include "Domain/EPSG/Entities/EntityTypes.h"

namespace Domain::EPSG {

CoordSys_DBMapper::CoordSys_DBMapper(DB::SQLite *connection, int dataModel)
    : EntityDBMapper<CoordSys>(connection, dataModel)
{
}

CoordSys_DBMapper::~CoordSys_DBMapper() = default;

void CoordSys_DBMapper::ReadRow(const DB::SQLiteResult &result, Entity &entity)
{
    auto &e = As(entity);
    e.code = ReadIntColumn(result, 0);
    e.name = ReadTextColumn(result, 1);
    // The type column holds text; the entity stores its index, and GetCSTypeName restores the text
    // when writing.
    e.type = GetCSTypeIndex(ReadTextColumn(result, 2));
    e.dimension = ReadIntColumn(result, 3);
    // Starts at column 4, where the six metadata columns from remarks to deprecated begin.
    ReadMetaData(result, e.metadata, 4, true);
}

std::string CoordSys_DBMapper::GetUpdateSQL() const
{
    return "update epsg_coordinatesystem set coord_sys_name = ?, coord_sys_type = ?, "
           "dimension = ?, remarks = ?, information_source = ?, data_source = ?, "
           "revision_date = ?, change_id = ?, deprecated = ? where coord_sys_code = ?;";
}

std::string CoordSys_DBMapper::GetInsertSQL() const
{
    // Ten values in column order: code, name, type, dimension, then the six metadata columns.
    return "insert into epsg_coordinatesystem values(?,?,?,?,?,?,?,?,?,?);";
}

bool CoordSys_DBMapper::BindFields(const Entity &entity, DB::SQLiteQuery &query, bool isUpdate)
{
    const auto &e = As(entity);
    // Insert: the code first, as the table's first column. Update: the code last, for the
    // where clause.
    if (!isUpdate)
        query.BindInt(e.code);
    query.BindText(e.name);
    query.BindText(GetCSTypeName(e.type));
    query.BindInt(e.dimension);
    BindMetaData(query, e.metadata, true);
    if (isUpdate)
        query.BindInt(e.code);
    return true;
}

} // namespace Domain::EPSG
