/*
 * Maps rows of epsg_usage to Usage entities and back. A usage ties an object, named by its table
 * name and code, to an extent code and a scope code.
 */
#include "Domain/EPSG/Database/Tables/Usage_DBMapper.h"

#include "Domain/EPSG/Entities/EntityTypes.h"

namespace Domain::EPSG {

Usage_DBMapper::Usage_DBMapper(DB::SQLite *connection, int dataModel)
    : EntityDBMapper<Usage>(connection, dataModel)
{
}

Usage_DBMapper::~Usage_DBMapper() = default;

void Usage_DBMapper::ReadRow(const DB::SQLiteResult &result, Entity &entity)
{
    auto &e = As(entity);
    e.code = ReadIntColumn(result, 0);
    e.objectTableName = ReadTextColumn(result, 1);
    e.objectCode = ReadIntColumn(result, 2);
    e.extentCode = ReadIntColumn(result, 3);
    // Usage rows carry no metadata columns, so ReadRow stops at the scope code.
    e.scopeCode = ReadIntColumn(result, 4);
}

std::string Usage_DBMapper::GetUpdateSQL() const
{
    // Only the usage code is the key; the object, extent and scope columns can all be changed.
    return "update epsg_usage set object_table_name = ?, object_code = ?, extent_code = ?, "
           "scope_code = ? where usage_code = ? ;";
}

std::string Usage_DBMapper::GetInsertSQL() const
{
    // There are five placeholders: usage code, object table name, object code, extent code and
    // scope code.
    return "insert into epsg_usage values (?,?,?,?,?);";
}

bool Usage_DBMapper::BindFields(const Entity &entity, DB::SQLiteQuery &query, bool isUpdate)
{
    const auto &e = As(entity);
    // Insert: the code first, as the table's first column. Update: the code last, for the
    // where clause.
    if (!isUpdate)
        query.BindInt(e.code);
    query.BindText(e.objectTableName);
    query.BindInt(e.objectCode);
    query.BindInt(e.extentCode);
    query.BindInt(e.scopeCode);
    if (isUpdate)
        query.BindInt(e.code);
    return true;
}

} // namespace Domain::EPSG
