/*
 * Loads and saves coordinate reference systems through their row mapper and links each loaded CRS
 * to what it refers to. ResolveReferences fills the coordinate system, datum and projection, then
 * either the area of use (data model 0) or the extent and scope found through the usage rows.
 * Base, horizontal and vertical CRSs are then loaded through this same DAO, which resolves them in
 * turn. The projection is loaded only once SetCoordOpDAO has been called.
 */
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"

#include "Domain/EPSG/Database/Tables/Area_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_DBMapper.h"
#include "Domain/EPSG/Database/Tables/CoordSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Datum_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Extent_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Scope_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Usage_EPSG_DAO.h"

namespace Domain::EPSG {

// The mapper is created here and moved into the base. The other DAOs are only stored and must stay
// valid while this one resolves references.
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

void CoordRefSys_EPSG_DAO::ResolveReferences(CoordRefSys *entity)
{
    // A null entity is left alone: nothing is loaded and no error is reported.
    if (entity == nullptr)
        return;
    entity->coordSys = m_coordSysDAO->GetByCode(entity->coordSysCode);
    entity->datum = m_datumDAO->GetByCode(entity->datumCode);
    // Before SetCoordOpDAO the projection pointer is not touched, so it keeps whatever it held.
    if (m_coordOpDAO != nullptr)
        entity->projection = m_coordOpDAO->GetByCode(entity->projectionCode);
    // Model 0 keeps one area-of-use code on the row; later models link extent and scope through
    // usage rows keyed by the CRS table and code.
    if (GetDataModel() == 0) {
        entity->areaOfUse = m_areaDAO->GetByCode(entity->areaOfUseCode);
    } else {
        entity->extent = m_extentDAO->GetExtentOfObject(Usage_EPSG_DAO::CRSTable, entity->code);
        entity->scope = m_scopeDAO->GetScopeOfObject(Usage_EPSG_DAO::CRSTable, entity->code);
    }
    // A reference to itself is skipped; a longer cycle (A based on B based on A) ends at the
    // CRS being resolved, which GetByCode leaves null.
    if (entity->baseCRSCode != entity->code)
        entity->baseCRS = GetByCode(entity->baseCRSCode);
    if (entity->horizontalCRSCode != entity->code)
        entity->horizontalCRS = GetByCode(entity->horizontalCRSCode);
    if (entity->verticalCRSCode != entity->code)
        entity->verticalCRS = GetByCode(entity->verticalCRSCode);
}

bool CoordRefSys_EPSG_DAO::Update(CoordRefSys *entity)
{
    // Only the CRS row is written; a null entity gives false before the mapper is reached.
    return entity != nullptr && GetMapper()->Update(*entity);
}

bool CoordRefSys_EPSG_DAO::Insert(CoordRefSys *entity)
{
    return entity != nullptr && GetMapper()->Insert(*entity);
}

} // namespace Domain::EPSG
