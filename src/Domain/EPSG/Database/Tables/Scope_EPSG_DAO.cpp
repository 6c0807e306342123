/*
 * Gives the base DAO the scope table, with the scope column as its name column, and an owned
 * Scope_DBMapper. It finds the scopes of other objects through their first usage.
 */
#include "Domain/EPSG/Database/Tables/Scope_EPSG_DAO.h"

#include "Domain/EPSG/Database/Tables/Scope_DBMapper.h"

namespace Domain::EPSG {

Scope_EPSG_DAO::Scope_EPSG_DAO(DB::SQLite *connection, int dataModel)
    : EPSG_Entity_DAO<Scope>(connection, "epsg_scope", "scope_code", "scope", "", true, 48000,
                             std::make_unique<Scope_DBMapper>(connection, dataModel))
{
}

Scope_EPSG_DAO::~Scope_EPSG_DAO() = default;

Scope *Scope_EPSG_DAO::GetScopeOfObject(const std::string &objectTableName, int objectCode)
{
    return GetByFirstUsageOf(objectTableName, objectCode);
}

// A scope refers to no other entity, so nothing is resolved.
void Scope_EPSG_DAO::ResolveReferences(Scope * /*entity*/) {}

bool Scope_EPSG_DAO::Update(Scope *entity)
{
    return entity != nullptr && GetMapper()->Update(*entity);
}

bool Scope_EPSG_DAO::Insert(Scope *entity)
{
    return entity != nullptr && GetMapper()->Insert(*entity);
}

} // namespace Domain::EPSG
