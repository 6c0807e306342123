/*
 * Maps rows of epsg_ellipsoid to Ellipsoid entities and back. ReadRow reads the fields by column
 * position, with the metadata from column 7, and BindFields binds them in the order of the
 * placeholders of GetInsertSQL or GetUpdateSQL.
 */
#include "Domain/EPSG/Database/Tables/Ellipsoid_DBMapper.h"

#include "Domain/EPSG/Entities/EntityTypes.h"

namespace Domain::EPSG {

Ellipsoid_DBMapper::Ellipsoid_DBMapper(DB::SQLite *connection, int dataModel)
    : EntityDBMapper<Ellipsoid>(connection, dataModel)
{
}

Ellipsoid_DBMapper::~Ellipsoid_DBMapper() = default;

void Ellipsoid_DBMapper::ReadRow(const DB::SQLiteResult &result, Entity &entity)
{
    auto &e = As(entity);
    e.code = ReadIntColumn(result, 0);
    e.name = ReadTextColumn(result, 1);
    e.semiMajorAxis = ReadDoubleColumn(result, 2);
    e.uomCode = ReadIntColumn(result, 3);
    e.inverseFlattening = ReadDoubleColumn(result, 4); // NULL (not given) reads as 0
    e.semiMinorAxis = ReadDoubleColumn(result, 5);     // NULL (not given) reads as 0
    // The shape column is read as a flag and written back with BindBool.
    e.shape = ReadFlagColumn(result, 6);
    ReadMetaData(result, e.metadata, 7, true);
}

std::string Ellipsoid_DBMapper::GetUpdateSQL() const
{
    return "update epsg_ellipsoid set ellipsoid_name = ?, semi_major_axis = ?, uom_code = "
           "?, inv_flattening = ?, semi_minor_axis = ?, ellipsoid_shape = ?, remarks = ?, "
           "information_source = ?, data_source = ?, revision_date = ?, change_id = ?, "
           "deprecated = ? where ellipsoid_code = ?;";
}

std::string Ellipsoid_DBMapper::GetInsertSQL() const
{
    // There are thirteen placeholders: the code, the six fields from name to shape, and the six
    // metadata columns named in the update statement.
    return "insert into epsg_ellipsoid values(?,?,?,?,?,?,?,?,?,?,?,?,?);";
}

bool Ellipsoid_DBMapper::BindFields(const Entity &entity, DB::SQLiteQuery &query, bool isUpdate)
{
    const auto &e = As(entity);
    // Insert: the code first, as the table's first column. Update: the code last, for the
    // where clause.
    if (!isUpdate)
        query.BindInt(e.code);
    query.BindText(e.name);
    query.BindDouble(e.semiMajorAxis);
    query.BindInt(e.uomCode);
    // An absent inverse flattening or semi-minor axis, read as 0, is bound here as 0.
    query.BindDouble(e.inverseFlattening);
    query.BindDouble(e.semiMinorAxis);
    query.BindBool(e.shape);
    BindMetaData(query, e.metadata, true);
    if (isUpdate)
        query.BindInt(e.code);
    return true;
}

} // namespace Domain::EPSG
