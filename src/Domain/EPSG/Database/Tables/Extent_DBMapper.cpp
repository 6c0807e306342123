/*
 * Maps rows of epsg_extent to Extent entities and back. ReadRow takes the bounding box, the ISO
 * codes and the vertical and temporal ranges by column position, with the metadata from column 16.
 * BindFields binds the same fields in the order of the placeholders in GetInsertSQL or
 * GetUpdateSQL.
 */
#include "Domain/EPSG/Database/Tables/Extent_DBMapper.h"

#include "Domain/EPSG/Entities/EntityTypes.h"

namespace Domain::EPSG {

Extent_DBMapper::Extent_DBMapper(DB::SQLite *connection, int dataModel)
    : EntityDBMapper<Extent>(connection, dataModel)
{
}

Extent_DBMapper::~Extent_DBMapper() = default;

void Extent_DBMapper::ReadRow(const DB::SQLiteResult &result, Entity &entity)
{
    auto &e = As(entity);
    e.code = ReadIntColumn(result, 0);
    e.name = ReadTextColumn(result, 1);
    e.description = ReadTextColumn(result, 2);
    // The box columns come in the order south, west, north, east, and the entity fields are filled
    // and bound in that same order.
    e.southBoundLat = ReadDoubleColumn(result, 3);
    e.westBoundLon = ReadDoubleColumn(result, 4);
    e.northBoundLat = ReadDoubleColumn(result, 5);
    e.eastBoundLon = ReadDoubleColumn(result, 6);
    e.polygonFileRef = ReadTextColumn(result, 7);
    e.isoA2Code = ReadTextColumn(result, 8);
    e.isoA3Code = ReadTextColumn(result, 9);
    e.isoNCode = ReadTextColumn(result, 10);
    e.verticalMin = ReadDoubleColumn(result, 11);
    e.verticalMax = ReadDoubleColumn(result, 12);
    // This is kept as a bare code, because Extent_EPSG_DAO resolves no references.
    e.verticalCRSCode = ReadIntColumn(result, 13);
    e.temporalBegin = ReadTextColumn(result, 14);
    e.temporalEnd = ReadTextColumn(result, 15);
    ReadMetaData(result, e.metadata, 16, true);
}

std::string Extent_DBMapper::GetUpdateSQL() const
{
    return "update epsg_extent set extent_name = ?, extent_description = ?, "
           "bbox_south_bound_lat = ?, bbox_west_bound_lon = ?, bbox_north_bound_lat = ?, "
           "bbox_east_bound_lon = ?, area_polygon_file_ref = ?, iso_a2_code = ?, "
           "iso_a3_code = ?, iso_n_code = ?, vertical_extent_min = ?, vertical_extent_max "
           "= ?, vertical_extent_crs_code = ?, temporal_extent_begin = ?, "
           "temporal_extent_end = ?, remarks = ?, information_source = ?, data_source = ?, "
           "revision_date = ?, change_id = ?, deprecated = ? where extent_code = ? ;";
}

std::string Extent_DBMapper::GetInsertSQL() const
{
    // There are twenty-two placeholders: the code, the fifteen fields from name to temporal end,
    // and the six metadata columns.
    return "insert into epsg_extent values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);";
}

bool Extent_DBMapper::BindFields(const Entity &entity, DB::SQLiteQuery &query, bool isUpdate)
{
    const auto &e = As(entity);
    // Insert: the code first, as the table's first column. Update: the code last, for the
    // where clause.
    if (!isUpdate)
        query.BindInt(e.code);
    query.BindText(e.name);
    query.BindText(e.description);
    query.BindDouble(e.southBoundLat);
    query.BindDouble(e.westBoundLon);
    query.BindDouble(e.northBoundLat);
    query.BindDouble(e.eastBoundLon);
    query.BindText(e.polygonFileRef);
    query.BindText(e.isoA2Code);
    query.BindText(e.isoA3Code);
    query.BindText(e.isoNCode);
    query.BindDouble(e.verticalMin);
    query.BindDouble(e.verticalMax);
    query.BindInt(e.verticalCRSCode);
    // The temporal bounds are text in both directions, so whatever form the table holds is passed
    // through unchanged.
    query.BindText(e.temporalBegin);
    query.BindText(e.temporalEnd);
    BindMetaData(query, e.metadata, true);
    if (isUpdate)
        query.BindInt(e.code);
    return true;
}

} // namespace Domain::EPSG
