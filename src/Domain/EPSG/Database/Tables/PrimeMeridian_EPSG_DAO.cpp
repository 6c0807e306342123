/*
 * Gives the base DAO the prime meridian table, its columns and an owned PrimeMeridian_DBMapper,
 * and resolves each meridian's unit through a borrowed UOM DAO.
 */
#include "Domain/EPSG/Database/Tables/PrimeMeridian_EPSG_DAO.h"

#include "Domain/EPSG/Database/Tables/PrimeMeridian_DBMapper.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"

namespace Domain::EPSG {

PrimeMeridian_EPSG_DAO::PrimeMeridian_EPSG_DAO(DB::SQLite *connection, int dataModel,
                                               UOM_EPSG_DAO *uomDAO)
    : EPSG_Entity_DAO<PrimeMeridian>(
          connection, "epsg_primemeridian", "prime_meridian_code", "prime_meridian_name", "", true,
          44000, std::make_unique<PrimeMeridian_DBMapper>(connection, dataModel)),
      m_uomDAO(uomDAO)
{
}

PrimeMeridian_EPSG_DAO::~PrimeMeridian_EPSG_DAO() = default;

void PrimeMeridian_EPSG_DAO::ResolveReferences(PrimeMeridian *entity)
{
    if (entity == nullptr)
        return;
    // The unit gives the meaning of greenwichLongitude and is looked up by the uomCode read from
    // the row.
    entity->uom = m_uomDAO->GetByCode(entity->uomCode);
}

bool PrimeMeridian_EPSG_DAO::Update(PrimeMeridian *entity)
{
    // Returns false for a null entity, and otherwise the mapper's result.
    return entity != nullptr && GetMapper()->Update(*entity);
}

bool PrimeMeridian_EPSG_DAO::Insert(PrimeMeridian *entity)
{
    return entity != nullptr && GetMapper()->Insert(*entity);
}

} // namespace Domain::EPSG
