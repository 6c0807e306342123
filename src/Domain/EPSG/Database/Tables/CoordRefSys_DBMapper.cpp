/*
 * Maps rows of epsg_coordinatereferencesystem to CoordRefSys entities and back. ReadRow takes
 * columns by position, turning the kind text into an index with GetCRSKindIndex; BindFields does
 * the reverse with GetCRSKindName and fills the placeholders of the SQL from GetUpdateSQL or
 * GetInsertSQL. Bind order must therefore match placeholder order exactly. The two flag columns at
 * the end swap places with the data model: model 0 holds show before deprecated, every other model
 * deprecated before show, and writing binds deprecated first.
 */
#include "Domain/EPSG/Database/Tables/CoordRefSys_DBMapper.h"

#include "Domain/EPSG/Entities/EntityTypes.h"

namespace Domain::EPSG {

CoordRefSys_DBMapper::CoordRefSys_DBMapper(DB::SQLite *connection, int dataModel)
    : EntityDBMapper<CoordRefSys>(connection, dataModel)
{
}

CoordRefSys_DBMapper::~CoordRefSys_DBMapper() = default;

void CoordRefSys_DBMapper::ReadRow(const DB::SQLiteResult &result, Entity &entity)
{
    auto &e = As(entity);
    e.code = ReadIntColumn(result, 0);
    e.name = ReadTextColumn(result, 1);
    e.areaOfUseCode = ReadIntColumn(result, 2);
    // The kind column holds text; the entity keeps its index, and BindFields turns it back into
    // the name.
    e.kind = GetCRSKindIndex(ReadTextColumn(result, 3));
    e.coordSysCode = ReadIntColumn(result, 4);
    e.datumCode = ReadIntColumn(result, 5);
    e.baseCRSCode = ReadIntColumn(result, 6);
    e.projectionCode = ReadIntColumn(result, 7);
    e.horizontalCRSCode = ReadIntColumn(result, 8);
    e.verticalCRSCode = ReadIntColumn(result, 9);
    e.scopeText = ReadTextColumn(result, 10);
    e.metadata.remarks = ReadTextColumn(result, 11);
    e.metadata.informationSource = ReadTextColumn(result, 12);
    e.metadata.dataSource = ReadTextColumn(result, 13);
    e.metadata.revisionDate = ReadDateColumn(result, 14);
    e.metadata.changeId = ReadTextColumn(result, 15);
    // Model 0: show_crs in column 16, deprecated in 17. Any other model has them the other way
    // round.
    if (GetDataModel() == 0) {
        e.showCRS = ReadFlagColumn(result, 16);
        e.metadata.deprecated = ReadFlagColumn(result, 17);
    } else {
        e.metadata.deprecated = ReadFlagColumn(result, 16);
        e.showCRS = ReadFlagColumn(result, 17);
    }
}

std::string CoordRefSys_DBMapper::GetUpdateSQL() const
{
    // Seventeen set placeholders plus the code in the where clause make eighteen, the same count
    // BindFields binds for an insert.
    return "update epsg_coordinatereferencesystem set coord_ref_sys_name = ?, "
           "area_of_use_code = ?, coord_ref_sys_kind = ?, coord_sys_code = ?, datum_code = "
           "?, base_crs_code = ?, projection_conv_code = ?, cmpd_horizcrs_code = ?, "
           "cmpd_vertcrs_code = ?, crs_scope = ?, remarks = ?, information_source = ?, "
           "data_source = ?, revision_date = ?, change_id = ?, deprecated = ?, show_crs = "
           "? where coord_ref_sys_code = ?;";
}

std::string CoordRefSys_DBMapper::GetInsertSQL() const
{
    // Positional insert: the eighteen values must follow the table's column order, so the code
    // goes first.
    return "insert into epsg_coordinatereferencesystem "
           "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);";
}

bool CoordRefSys_DBMapper::BindFields(const Entity &entity, DB::SQLiteQuery &query, bool isUpdate)
{
    const auto &e = As(entity);
    // Insert: the code first, as the table's first column. Update: the code last, for the
    // where clause.
    if (!isUpdate)
        query.BindInt(e.code);
    query.BindText(e.name);
    query.BindInt(e.areaOfUseCode);
    query.BindText(GetCRSKindName(e.kind));
    query.BindInt(e.coordSysCode);
    query.BindInt(e.datumCode);
    query.BindInt(e.baseCRSCode);
    query.BindInt(e.projectionCode);
    query.BindInt(e.horizontalCRSCode);
    query.BindInt(e.verticalCRSCode);
    query.BindText(e.scopeText);
    // Must fill remarks through deprecated in the update's order, since show_crs is bound right
    // after.
    BindMetaData(query, e.metadata, true);
    query.BindBool(e.showCRS);
    if (isUpdate)
        query.BindInt(e.code);
    // No field is checked, so binding never refuses an entity.
    return true;
}

} // namespace Domain::EPSG
