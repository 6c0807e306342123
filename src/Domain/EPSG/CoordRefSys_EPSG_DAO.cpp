/*
 * Ties the CRS table to the generic entity DAO and keeps pointers to the area, extent,
 * coordinate-system, datum and scope DAOs. Besides the code and name columns it passes
 * coord_ref_sys_kind, the only non-empty third column among these DAOs. Its table name is the one
 * EPSG_DAO::IsLastCode treats differently. Update and Insert return false for null and otherwise
 * whatever the mapper returns.
 */
#include "Domain/EPSG/CoordRefSys_EPSG_DAO.h"

#include "Domain/EPSG/CoordRefSys_DBMapper.h"

namespace Domain::EPSG {

CoordRefSys_EPSG_DAO::CoordRefSys_EPSG_DAO(DB::SQLite *connection, int dataModel,
                                           Area_EPSG_DAO *areaDAO, Extent_EPSG_DAO *extentDAO,
                                           CoordSys_EPSG_DAO *coordSysDAO, Datum_EPSG_DAO *datumDAO,
                                           Scope_EPSG_DAO *scopeDAO)
    : EPSG_Entity_DAO<CoordRefSys>(connection, "epsg_coordinatereferencesystem",
                                   "coord_ref_sys_code", "coord_ref_sys_name", "coord_ref_sys_kind",
                                   true, 40000,
                                   std::make_unique<CoordRefSys_DBMapper>(connection, dataModel)),
      m_areaDAO(areaDAO), m_extentDAO(extentDAO), m_coordSysDAO(coordSysDAO), m_datumDAO(datumDAO),
      m_scopeDAO(scopeDAO)
{
}

CoordRefSys_EPSG_DAO::~CoordRefSys_EPSG_DAO() = default;

void CoordRefSys_EPSG_DAO::ResolveReferences(CoordRefSys * /*entity*/) {}

bool CoordRefSys_EPSG_DAO::Update(CoordRefSys *entity)
{
    return entity != nullptr && GetMapper()->Update(*entity);
}

bool CoordRefSys_EPSG_DAO::Insert(CoordRefSys *entity)
{
    return entity != nullptr && GetMapper()->Insert(*entity);
}

} // namespace Domain::EPSG
