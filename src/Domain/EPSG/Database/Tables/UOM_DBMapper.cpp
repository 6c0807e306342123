/*
 * Maps rows of epsg_unitofmeasure to UOM entities and back through the entity's setters and
 * getters. ReadRow reads the unit by column position, with the metadata from column 6, and
 * BindFields binds it in the order of the placeholders of GetInsertSQL or GetUpdateSQL. The unit
 * type is text in the table and an index in the entity.
 */
#include "Domain/EPSG/Database/Tables/UOM_DBMapper.h"

#include "Domain/EPSG/Entities/EntityTypes.h"

namespace Domain::EPSG {

UOM_DBMapper::UOM_DBMapper(DB::SQLite *connection, int dataModel)
    : EntityDBMapper<UOM>(connection, dataModel)
{
}

UOM_DBMapper::~UOM_DBMapper() = default;

void UOM_DBMapper::ReadRow(const DB::SQLiteResult &result, Entity &entity)
{
    auto &e = As(entity);
    e.SetCode(ReadIntColumn(result, 0));
    e.SetName(ReadTextColumn(result, 1));
    e.SetType(GetUOMTypeIndex(ReadTextColumn(result, 2)));
    // Only the target code is read here. The target unit object is set later by
    // UOM_EPSG_DAO::ResolveReferences, which makes a unit whose target code equals its own code
    // its own target.
    e.SetTargetUOMCode(ReadIntColumn(result, 3));
    e.SetFactorB(ReadDoubleColumn(result, 4));
    e.SetFactorC(ReadDoubleColumn(result, 5));
    ReadMetaData(result, e.metadata, 6, true);
}

std::string UOM_DBMapper::GetUpdateSQL() const
{
    return "update epsg_unitofmeasure set unit_of_meas_name = ?, unit_of_meas_type = ?, "
           "target_uom_code = ?, factor_b = ?, factor_c = ?, remarks = ?, "
           "information_source = ?, data_source = ?, revision_date = ?, change_id = ?, "
           "deprecated = ? where uom_code = ?;";
}

std::string UOM_DBMapper::GetInsertSQL() const
{
    return "insert into epsg_unitofmeasure values (?,?,?,?,?,?,?,?,?,?,?,?);";
}

bool UOM_DBMapper::BindFields(const Entity &entity, DB::SQLiteQuery &query, bool isUpdate)
{
    const auto &e = As(entity);
    // Insert: the code first, as the table's first column. Update: the code last, for the
    // where clause.
    if (!isUpdate)
        query.BindInt(e.GetCode());
    query.BindText(e.GetName());
    query.BindText(GetUOMTypeName(e.GetType()));
    query.BindInt(e.GetTargetUOMCode());
    query.BindDouble(e.GetFactorB());
    query.BindDouble(e.GetFactorC());
    BindMetaData(query, e.metadata, true);
    if (isUpdate)
        query.BindInt(e.GetCode());
    return true;
}

} // namespace Domain::EPSG
