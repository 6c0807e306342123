/*
 * Ties the parameter-value table to the generic entity DAO through a mapper on the same connection
 * and data model. It keeps the parameter and unit DAOs it is given. Writes turn down null before
 * calling the mapper, and ResolveReferences does nothing.
 */
#include "Domain/EPSG/CoordOpParmVal_EPSG_DAO.h"

#include "Domain/EPSG/CoordOpParmVal_DBMapper.h"

namespace Domain::EPSG {

CoordOpParmVal_EPSG_DAO::CoordOpParmVal_EPSG_DAO(DB::SQLite *connection, int dataModel,
                                                 CoordOpParm_EPSG_DAO *coordOpParmDAO,
                                                 UOM_EPSG_DAO *uomDAO)
    : EPSG_Entity_DAO<CoordOpParmVal>(
          connection, "epsg_coordoperationparamvalue", "", "", "", false, -1,
          std::make_unique<CoordOpParmVal_DBMapper>(connection, dataModel)),
      m_coordOpParmDAO(coordOpParmDAO), m_uomDAO(uomDAO)
{
}

CoordOpParmVal_EPSG_DAO::~CoordOpParmVal_EPSG_DAO() = default;

void CoordOpParmVal_EPSG_DAO::ResolveReferences(CoordOpParmVal * /*entity*/) {}

bool CoordOpParmVal_EPSG_DAO::Update(CoordOpParmVal *entity)
{
    return entity != nullptr && GetMapper()->Update(*entity);
}

bool CoordOpParmVal_EPSG_DAO::Insert(CoordOpParmVal *entity)
{
    return entity != nullptr && GetMapper()->Insert(*entity);
}

} // namespace Domain::EPSG
