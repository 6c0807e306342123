/*
 * Gives the base DAO the ellipsoid table, its columns and an owned Ellipsoid_DBMapper, and
 * resolves each loaded ellipsoid's unit through a borrowed UOM DAO.
 */
#include "Domain/EPSG/Database/Tables/Ellipsoid_EPSG_DAO.h"

#include "Domain/EPSG/Database/Tables/Ellipsoid_DBMapper.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"

namespace Domain::EPSG {

Ellipsoid_EPSG_DAO::Ellipsoid_EPSG_DAO(DB::SQLite *connection, int dataModel, UOM_EPSG_DAO *uomDAO)
    : EPSG_Entity_DAO<Ellipsoid>(connection, "epsg_ellipsoid", "ellipsoid_code", "ellipsoid_name",
                                 "", true, 43000,
                                 std::make_unique<Ellipsoid_DBMapper>(connection, dataModel)),
      m_uomDAO(uomDAO)
{
}

Ellipsoid_EPSG_DAO::~Ellipsoid_EPSG_DAO() = default;

void Ellipsoid_EPSG_DAO::ResolveReferences(Ellipsoid *entity)
{
    if (entity == nullptr)
        return;
    // The unit object comes from the UOM DAO by the stored uomCode, so uomCode must already be
    // read from the row when this runs.
    entity->uom = m_uomDAO->GetByCode(entity->uomCode);
}

bool Ellipsoid_EPSG_DAO::Update(Ellipsoid *entity)
{
    // Returns false for a null entity, and otherwise whatever the mapper's Update returns.
    return entity != nullptr && GetMapper()->Update(*entity);
}

bool Ellipsoid_EPSG_DAO::Insert(Ellipsoid *entity)
{
    return entity != nullptr && GetMapper()->Insert(*entity);
}

} // namespace Domain::EPSG
