/*
 * Reads scope records from the epsg_scope table through a Scope_DBMapper and the generic entity
 * DAO. It also finds the scope attached to another object through that object's earliest usage
 * record. Lookups reuse cached entities, and updates and inserts are passed straight to the
 * mapper.
 */
#include "Domain/EPSG/Scope_EPSG_DAO.h"

#include "Domain/EPSG/Scope_DBMapper.h"

namespace Domain::EPSG {

Scope_EPSG_DAO::Scope_EPSG_DAO(DB::SQLite *connection, int dataModel)
    : EPSG_Entity_DAO<Scope>(connection, "epsg_scope", "scope_code", "scope", "", true, 48000,
                             std::make_unique<Scope_DBMapper>(connection, dataModel))
{
}

Scope_EPSG_DAO::~Scope_EPSG_DAO() = default;

Scope *Scope_EPSG_DAO::GetScopeOfObject(const std::string &objectTableName, int objectCode)
{
    // The subquery takes the object's usage with the lowest usage_code, so an object with several
    // usages gets the scope of the first one, and an object with none gets no row.
    std::unique_ptr<DB::SQLiteQuery> query = m_connection->GetQuery(
        "select * from epsg_scope where scope_code = (select scope_code from epsg_usage "
        "where object_code = ? and object_table_name = ? order by usage_code LIMIT 1)");
    // The binds follow placeholder order: the object code first, then the table name.
    query->BindInt(objectCode);
    query->BindText(objectTableName);
    std::unique_ptr<DB::SQLiteResult> result = m_connection->ExecuteQuery(*query);
    if (!result)
        return nullptr;
    // The first column is used as the cache key, so a scope already loaded is returned as the same
    // object.
    if (Scope *cached = GetCached(result->GetInt(0)))
        return cached;
    return Adopt(ReadEntity(*result));
}

void Scope_EPSG_DAO::ResolveReferences(Scope * /*entity*/) {}

bool Scope_EPSG_DAO::Update(Scope *entity)
{
    // A null entity gives false without reaching the mapper.
    return entity != nullptr && GetMapper()->Update(*entity);
}

bool Scope_EPSG_DAO::Insert(Scope *entity)
{
    return entity != nullptr && GetMapper()->Insert(*entity);
}

} // namespace Domain::EPSG
