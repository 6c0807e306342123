/*
 * Maps the 20 columns of a coordinate-operation row to a CoordOp and back. ReadRow and BindFields
 * walk the same column order. The operation type is stored as text: it becomes an index on read
 * and turns back into its name on bind. The code is bound first for insert and last for update.
 */
#include "Domain/EPSG/Database/Tables/CoordOp_DBMapper.h"

#include "Domain/EPSG/Entities/EntityTypes.h"

namespace Domain::EPSG {

CoordOp_DBMapper::CoordOp_DBMapper(DB::SQLite *connection, int dataModel)
    : EntityDBMapper<CoordOp>(connection, dataModel)
{
}

CoordOp_DBMapper::~CoordOp_DBMapper() = default;

void CoordOp_DBMapper::ReadRow(const DB::SQLiteResult &result, Entity &entity)
{
    auto &e = As(entity);
    e.code = ReadIntColumn(result, 0);
    e.name = ReadTextColumn(result, 1);
    // The table holds the type as text; BindFields turns the index back into text with
    // GetOperationTypeName.
    e.type = GetOperationTypeIndex(ReadTextColumn(result, 2));
    e.sourceCRSCode = ReadIntColumn(result, 3);
    e.targetCRSCode = ReadIntColumn(result, 4);
    e.version = ReadTextColumn(result, 5);
    e.variant = ReadIntColumn(result, 6);
    // Read in every data model; the data-access object resolves it to an area only in data model
    // 0.
    e.areaOfUseCode = ReadIntColumn(result, 7);
    e.scopeText = ReadTextColumn(result, 8);
    e.accuracy = ReadDoubleColumn(result, 9);
    e.methodCode = ReadIntColumn(result, 10);
    // Units of the source and target coordinate differences; the data-access object resolves both
    // codes to unit objects.
    e.sourceDiffUOMCode = ReadIntColumn(result, 11);
    e.targetDiffUOMCode = ReadIntColumn(result, 12);
    e.metadata.remarks = ReadTextColumn(result, 13);
    e.metadata.informationSource = ReadTextColumn(result, 14);
    e.metadata.dataSource = ReadTextColumn(result, 15);
    // The revision date goes through the date helpers both ways: ReadDateColumn here, BindDate on
    // write.
    e.metadata.revisionDate = ReadDateColumn(result, 16);
    e.metadata.changeId = ReadTextColumn(result, 17);
    e.showOperation = ReadFlagColumn(result, 18);
    e.metadata.deprecated = ReadFlagColumn(result, 19);
}

std::string CoordOp_DBMapper::GetUpdateSQL() const
{
    // Nineteen set clauses, then the code in the where clause, matching the 19 fields bound in
    // order and the code bound last.
    return "update epsg_coordoperation set coord_op_name = ?, coord_op_type = ?, "
           "source_crs_code = ?, target_crs_code = ?, coord_tfm_version = ?, "
           "coord_op_variant = ?, area_of_use_code = ?, coord_op_scope = ?, "
           "coord_op_accuracy = ?, coord_op_method_code = ?, uom_code_source_coord_diff = "
           "?, uom_code_target_coord_diff = ?, remarks = ?, information_source = ?, "
           "data_source = ?, revision_date = ?, change_id = ?, show_operation = ?, "
           "deprecated = ? where coord_op_code = ?;";
}

std::string CoordOp_DBMapper::GetInsertSQL() const
{
    // Twenty placeholders: the code and the nineteen fields of BindFields, in table column order.
    return "insert into epsg_coordoperation values "
           "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);";
}

bool CoordOp_DBMapper::BindFields(const Entity &entity, DB::SQLiteQuery &query, bool isUpdate)
{
    const auto &e = As(entity);
    // Insert: the code first, as the table's first column. Update: the code last, for the
    // where clause.
    if (!isUpdate)
        query.BindInt(e.code);
    query.BindText(e.name);
    query.BindText(GetOperationTypeName(e.type));
    query.BindInt(e.sourceCRSCode);
    query.BindInt(e.targetCRSCode);
    query.BindText(e.version);
    query.BindInt(e.variant);
    query.BindInt(e.areaOfUseCode);
    query.BindText(e.scopeText);
    query.BindDouble(e.accuracy);
    query.BindInt(e.methodCode);
    query.BindInt(e.sourceDiffUOMCode);
    query.BindInt(e.targetDiffUOMCode);
    query.BindText(e.metadata.remarks);
    query.BindText(e.metadata.informationSource);
    query.BindText(e.metadata.dataSource);
    BindDate(query, e.metadata.revisionDate);
    query.BindText(e.metadata.changeId);
    query.BindBool(e.showOperation);
    query.BindBool(e.metadata.deprecated);
    if (isUpdate)
        query.BindInt(e.code);
    return true;
}

} // namespace Domain::EPSG
