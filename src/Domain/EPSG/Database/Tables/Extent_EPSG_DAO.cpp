/*
 * Gives the base DAO the extent table, its columns and an owned Extent_DBMapper, and looks up the
 * extents of other objects through their first usage.
 */
#include "Domain/EPSG/Database/Tables/Extent_EPSG_DAO.h"

#include "Domain/EPSG/Database/Tables/Extent_DBMapper.h"

namespace Domain::EPSG {

Extent_EPSG_DAO::Extent_EPSG_DAO(DB::SQLite *connection, int dataModel)
    : EPSG_Entity_DAO<Extent>(connection, "epsg_extent", "extent_code", "extent_name", "", true,
                              47000, std::make_unique<Extent_DBMapper>(connection, dataModel))
{
}

Extent_EPSG_DAO::~Extent_EPSG_DAO() = default;

Extent *Extent_EPSG_DAO::GetExtentOfObject(const std::string &objectTableName, int objectCode)
{
    // The lookup by usage is done entirely by the base class.
    return GetByFirstUsageOf(objectTableName, objectCode);
}

// An extent links to no other entity that needs resolving, so nothing is done.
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
