/*
 * Maps rows of epsg_primemeridian to PrimeMeridian entities and back. ReadRow reads the name,
 * Greenwich longitude and unit by column position, with the metadata from column 4, and BindFields
 * binds them in the order of the placeholders in GetInsertSQL or GetUpdateSQL.
 */
#include "Domain/EPSG/Database/Tables/PrimeMeridian_DBMapper.h"

#include "Domain/EPSG/Entities/EntityTypes.h"

namespace Domain::EPSG {

PrimeMeridian_DBMapper::PrimeMeridian_DBMapper(DB::SQLite *connection, int dataModel)
    : EntityDBMapper<PrimeMeridian>(connection, dataModel)
{
}

PrimeMeridian_DBMapper::~PrimeMeridian_DBMapper() = default;

void PrimeMeridian_DBMapper::ReadRow(const DB::SQLiteResult &result, Entity &entity)
{
    auto &e = As(entity);
    e.code = ReadIntColumn(result, 0);
    e.name = ReadTextColumn(result, 1);
    // The longitude is kept as stored, paired with uomCode; no unit conversion happens here.
    e.greenwichLongitude = ReadDoubleColumn(result, 2);
    e.uomCode = ReadIntColumn(result, 3);
    ReadMetaData(result, e.metadata, 4, true);
}

std::string PrimeMeridian_DBMapper::GetUpdateSQL() const
{
    return "update epsg_primemeridian set prime_meridian_name = ?, greenwich_longitude = "
           "?, uom_code = ?, remarks = ?, information_source = ?, data_source = ?, "
           "revision_date = ?, change_id = ?, deprecated = ? where prime_meridian_code = "
           "?;";
}

std::string PrimeMeridian_DBMapper::GetInsertSQL() const
{
    // There are ten placeholders: the code, the three fields from name to unit, and the six
    // metadata columns.
    return "insert into epsg_primemeridian values(?,?,?,?,?,?,?,?,?,?);";
}

bool PrimeMeridian_DBMapper::BindFields(const Entity &entity, DB::SQLiteQuery &query, bool isUpdate)
{
    const auto &e = As(entity);
    // Insert: the code first, as the table's first column. Update: the code last, for the
    // where clause.
    if (!isUpdate)
        query.BindInt(e.code);
    query.BindText(e.name);
    query.BindDouble(e.greenwichLongitude);
    query.BindInt(e.uomCode);
    // The metadata follows the unit, matching the run from remarks to deprecated in the update
    // statement.
    BindMetaData(query, e.metadata, true);
    if (isUpdate)
        query.BindInt(e.code);
    return true;
}

} // namespace Domain::EPSG
