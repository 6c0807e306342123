/*
 * Maps rows of epsg_datum to Datum entities and back. ReadRow fills a datum by column position and
 * reads the columns after the metadata only when the data model is new enough to have them.
 * GetInsertSQL and GetUpdateSQL give the statement text, and BindFields binds the entity's fields
 * in the same order as the placeholders. The datum type is text in the table and an index in the
 * entity, converted with GetDatumTypeIndex and GetDatumTypeName.
 */
#include "Domain/EPSG/Database/Tables/Datum_DBMapper.h"

#include "Domain/EPSG/Entities/EntityTypes.h"

namespace Domain::EPSG {

Datum_DBMapper::Datum_DBMapper(DB::SQLite *connection, int dataModel)
    : EntityDBMapper<Datum>(connection, dataModel)
{
}

Datum_DBMapper::~Datum_DBMapper() = default;

void Datum_DBMapper::ReadRow(const DB::SQLiteResult &result, Entity &entity)
{
    auto &e = As(entity);
    e.code = ReadIntColumn(result, 0);
    e.name = ReadTextColumn(result, 1);
    e.type = GetDatumTypeIndex(ReadTextColumn(result, 2));
    e.originDescription = ReadTextColumn(result, 3);
    e.realizationEpoch = ReadTextColumn(result, 4);
    e.ellipsoidCode = ReadIntColumn(result, 5);
    e.primeMeridianCode = ReadIntColumn(result, 6);
    e.areaOfUseCode = ReadIntColumn(result, 7);
    e.scopeText = ReadTextColumn(result, 8);
    // The metadata block starts at column 9, and the version 10 columns start at 15, directly
    // after it.
    ReadMetaData(result, e.metadata, 9, true);
    // For data model 0, the fields read in this block and the next are left as they were in the
    // entity.
    if (GetDataModel() >= 1) {
        e.conventionalRSCode = ReadIntColumn(result, 15);
        e.publicationDate = ReadTextColumn(result, 16);
        e.frameReferenceEpoch = ReadDoubleColumn(result, 17);
        e.realizationMethodCode = ReadIntColumn(result, 18);
    }
    if (GetDataModel() >= 2)
        e.anchorEpoch = ReadDoubleColumn(result, 19);
}

std::string Datum_DBMapper::GetUpdateSQL() const
{
    // The placeholder order must stay in step with BindFields: name through scope, then the
    // metadata columns, then the five later columns, then the code.
    return "update epsg_datum set datum_name = ?, datum_type = ?, origin_description = ?, "
           "realization_epoch = ?, ellipsoid_code = ?, prime_meridian_code = ?, "
           "area_of_use_code = ?, datum_scope = ?, " +
           GetMetaDataUpdateSQL(true, false) +
           "conventional_rs_code = ?, publication_date = ?, frame_reference_epoch = ?, "
           "realization_method_code = ?, anchor_epoch = ? where datum_code = ?;";
}

std::string Datum_DBMapper::GetInsertSQL() const
{
    return "insert into epsg_datum values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);";
}

bool Datum_DBMapper::BindFields(const Entity &entity, DB::SQLiteQuery &query, bool isUpdate)
{
    const auto &e = As(entity);
    // Insert: the code first, as the table's first column. Update: the code last, for the
    // where clause.
    if (!isUpdate)
        query.BindInt(e.code);
    query.BindText(e.name);
    query.BindText(GetDatumTypeName(e.type));
    query.BindText(e.originDescription);
    query.BindText(e.realizationEpoch);
    query.BindInt(e.ellipsoidCode);
    query.BindInt(e.primeMeridianCode);
    query.BindInt(e.areaOfUseCode);
    query.BindText(e.scopeText);
    BindMetaData(query, e.metadata, true);
    query.BindInt(e.conventionalRSCode);
    query.BindText(e.publicationDate);
    query.BindDouble(e.frameReferenceEpoch);
    query.BindInt(e.realizationMethodCode);
    query.BindDouble(e.anchorEpoch);
    if (isUpdate)
        query.BindInt(e.code);
    return true;
}

} // namespace Domain::EPSG
