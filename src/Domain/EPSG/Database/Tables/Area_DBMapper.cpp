/*
 * Fills an Area from one epsg_area row by position. The columns are: code, name, area text, the
 * south, north, west and east bounds, the polygon file reference and the three ISO codes. Column
 * 11 onward goes to ReadMetaData.
 */
#include "Domain/EPSG/Database/Tables/Area_DBMapper.h"

#include "Domain/EPSG/Entities/EntityTypes.h"

namespace Domain::EPSG {

Area_DBMapper::Area_DBMapper(DB::SQLite *connection, int dataModel)
    : EntityDBMapper<Area>(connection, dataModel)
{
}

Area_DBMapper::~Area_DBMapper() = default;

void Area_DBMapper::ReadRow(const DB::SQLiteResult &result, Entity &entity)
{
    auto &e = As(entity);
    e.code = ReadIntColumn(result, 0);
    e.name = ReadTextColumn(result, 1);
    e.areaOfUse = ReadTextColumn(result, 2);
    e.southBoundLat = ReadDoubleColumn(result, 3);
    e.northBoundLat = ReadDoubleColumn(result, 4);
    e.westBoundLon = ReadDoubleColumn(result, 5);
    e.eastBoundLon = ReadDoubleColumn(result, 6);
    e.polygonFileRef = ReadTextColumn(result, 7);
    e.isoA2Code = ReadTextColumn(result, 8);
    e.isoA3Code = ReadTextColumn(result, 9);
    e.isoNCode = ReadTextColumn(result, 10);
    ReadMetaData(result, e.metadata, 11, true);
}

} // namespace Domain::EPSG
