/*
 * Maps rows of epsg_scope to Scope entities and back. It handles the scope code, the scope text
 * and the metadata from column 2, bound in the order of the placeholders of GetInsertSQL or
 * GetUpdateSQL.
 */
#include "Domain/EPSG/Database/Tables/Scope_DBMapper.h"

#include "Domain/EPSG/Entities/EntityTypes.h"

namespace Domain::EPSG {

Scope_DBMapper::Scope_DBMapper(DB::SQLite *connection, int dataModel)
    : EntityDBMapper<Scope>(connection, dataModel)
{
}

Scope_DBMapper::~Scope_DBMapper() = default;

void Scope_DBMapper::ReadRow(const DB::SQLiteResult &result, Entity &entity)
{
    auto &e = As(entity);
    e.code = ReadIntColumn(result, 0);
    e.scope = ReadTextColumn(result, 1);
    ReadMetaData(result, e.metadata, 2, true);
}

std::string Scope_DBMapper::GetUpdateSQL() const
{
    return "update epsg_scope set scope = ?, remarks = ?, information_source = ?, "
           "data_source = ?, revision_date = ?, change_id = ?, deprecated = ? where "
           "scope_code = ? ;";
}

std::string Scope_DBMapper::GetInsertSQL() const
{
    // There are eight placeholders: the code, the scope text and the six metadata columns.
    return "insert into epsg_scope values (?,?,?,?,?,?,?,?);";
}

bool Scope_DBMapper::BindFields(const Entity &entity, DB::SQLiteQuery &query, bool isUpdate)
{
    const auto &e = As(entity);
    // Insert: the code first, as the table's first column. Update: the code last, for the
    // where clause.
    if (!isUpdate)
        query.BindInt(e.code);
    // The text goes to the scope column, which the DAO also uses as its name column.
    query.BindText(e.scope);
    BindMetaData(query, e.metadata, true);
    if (isUpdate)
        query.BindInt(e.code);
    return true;
}

} // namespace Domain::EPSG
