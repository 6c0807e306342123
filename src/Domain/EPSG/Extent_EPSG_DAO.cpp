/*
 * Data access to extents: it sets up the generic entity base for table epsg_extent, keyed by
 * extent_code and named by extent_name, with a mapper built for the chosen data model.
 * GetExtentOfObject looks up an object's extent through epsg_usage and returns the cached extent
 * for that code before it reads and adopts a new one. Update and Insert pass any non-null extent
 * to the mapper.
 */
#include "Domain/EPSG/Extent_EPSG_DAO.h"

#include "Domain/EPSG/Extent_DBMapper.h"

namespace Domain::EPSG {

Extent_EPSG_DAO::Extent_EPSG_DAO(DB::SQLite *connection, int dataModel)
    : EPSG_Entity_DAO<Extent>(connection, "epsg_extent", "extent_code", "extent_name", "", true,
                              47000, std::make_unique<Extent_DBMapper>(connection, dataModel))
{
}

Extent_EPSG_DAO::~Extent_EPSG_DAO() = default;

Extent *Extent_EPSG_DAO::GetExtentOfObject(const std::string &objectTableName, int objectCode)
{
    // When an object has several usages, the one with the lowest usage code decides the extent.
    std::unique_ptr<DB::SQLiteQuery> query = m_connection->GetQuery(
        "select * from epsg_extent where extent_code = (select extent_code from epsg_usage "
        "where object_code = ? and object_table_name = ? order by usage_code LIMIT 1)");
    query->BindInt(objectCode);
    query->BindText(objectTableName);
    std::unique_ptr<DB::SQLiteResult> result = m_connection->ExecuteQuery(*query);
    // With no result row there is nothing to read or cache.
    if (!result)
        return nullptr;
    if (Extent *cached = GetCached(result->GetInt(0)))
        return cached;
    return Adopt(ReadEntity(*result));
}

void Extent_EPSG_DAO::ResolveReferences(Extent * /*entity*/) {}

bool Extent_EPSG_DAO::Update(Extent *entity)
{
    return entity != nullptr && GetMapper()->Update(*entity);
}

bool Extent_EPSG_DAO::Insert(Extent *entity)
{
    return entity != nullptr && GetMapper()->Insert(*entity);
}

} // namespace Domain::EPSG
