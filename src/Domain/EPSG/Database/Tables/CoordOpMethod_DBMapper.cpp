/*
 * Reads and writes operation-method rows. ReadRow fills a CoordOpMethod from the columns code,
 * name, reverse flag, formula, example and then metadata. BindFields binds the same fields for the
 * insert and update statements, putting the code first or last to suit each one.
 */
#include "Domain/EPSG/Database/Tables/CoordOpMethod_DBMapper.h"

#include "Domain/EPSG/Entities/EntityTypes.h"

namespace Domain::EPSG {

CoordOpMethod_DBMapper::CoordOpMethod_DBMapper(DB::SQLite *connection, int dataModel)
    : EntityDBMapper<CoordOpMethod>(connection, dataModel)
{
}

CoordOpMethod_DBMapper::~CoordOpMethod_DBMapper() = default;

void CoordOpMethod_DBMapper::ReadRow(const DB::SQLiteResult &result, Entity &entity)
{
    auto &e = As(entity);
    e.code = ReadIntColumn(result, 0);
    e.name = ReadTextColumn(result, 1);
    e.reversible = ReadFlagColumn(result, 2);
    e.formula = ReadTextColumn(result, 3);
    e.example = ReadTextColumn(result, 4);
    // The metadata starts at column 5; with the flag set it takes the remarks column too, so both
    // statements get six metadata placeholders that line up.
    ReadMetaData(result, e.metadata, 5, true);
}

std::string CoordOpMethod_DBMapper::GetUpdateSQL() const
{
    return "update epsg_coordoperationmethod set coord_op_method_name = ?, reverse_op = ?, "
           "formula = ?, example = ?, remarks = ?, information_source = ?, data_source = "
           "?, revision_date = ?, change_id = ?, deprecated = ? where coord_op_method_code "
           "= ?;";
}

std::string CoordOpMethod_DBMapper::GetInsertSQL() const
{
    // Eleven placeholders in table column order: the code, the four method fields and the six
    // metadata columns.
    return "insert into epsg_coordoperationmethod values (?,?,?,?,?,?,?,?,?,?,?);";
}

bool CoordOpMethod_DBMapper::BindFields(const Entity &entity, DB::SQLiteQuery &query, bool isUpdate)
{
    const auto &e = As(entity);
    // Insert: the code first, as the table's first column. Update: the code last, for the
    // where clause.
    if (!isUpdate)
        query.BindInt(e.code);
    query.BindText(e.name);
    query.BindBool(e.reversible);
    query.BindText(e.formula);
    query.BindText(e.example);
    BindMetaData(query, e.metadata, true);
    if (isUpdate)
        query.BindInt(e.code);
    return true;
}

} // namespace Domain::EPSG
