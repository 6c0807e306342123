/*
 * Ties the coordinate-operation table to the generic entity DAO and keeps pointers to the seven
 * other DAOs it is given. The constructor passes the table and its code and name column names, an
 * empty third column, true and 35000, plus a mapper on the same connection and data model. Update
 * and Insert reject null before asking the mapper, and ResolveReferences changes nothing.
 */
#include "Domain/EPSG/CoordOp_EPSG_DAO.h"

#include "Domain/EPSG/CoordOp_DBMapper.h"

namespace Domain::EPSG {

CoordOp_EPSG_DAO::CoordOp_EPSG_DAO(DB::SQLite *connection, int dataModel, Area_EPSG_DAO *areaDAO,
                                   Extent_EPSG_DAO *extentDAO, CoordRefSys_EPSG_DAO *coordRefSysDAO,
                                   CoordOpMethod_EPSG_DAO *coordOpMethodDAO,
                                   CoordOpParmVal_EPSG_DAO *coordOpParmValDAO,
                                   Scope_EPSG_DAO *scopeDAO, UOM_EPSG_DAO *uomDAO)
    : EPSG_Entity_DAO<CoordOp>(connection, "epsg_coordoperation", "coord_op_code", "coord_op_name",
                               "", true, 35000,
                               std::make_unique<CoordOp_DBMapper>(connection, dataModel)),
      m_areaDAO(areaDAO), m_extentDAO(extentDAO), m_coordRefSysDAO(coordRefSysDAO),
      m_coordOpMethodDAO(coordOpMethodDAO), m_coordOpParmValDAO(coordOpParmValDAO),
      m_scopeDAO(scopeDAO), m_uomDAO(uomDAO)
{
}

CoordOp_EPSG_DAO::~CoordOp_EPSG_DAO() = default;

void CoordOp_EPSG_DAO::ResolveReferences(CoordOp * /*entity*/) {}

bool CoordOp_EPSG_DAO::Update(CoordOp *entity)
{
    return entity != nullptr && GetMapper()->Update(*entity);
}

bool CoordOp_EPSG_DAO::Insert(CoordOp *entity)
{
    return entity != nullptr && GetMapper()->Insert(*entity);
}

} // namespace Domain::EPSG
