/*
 * Gives access to operation methods through the generic entity DAO, using the method mapper for
 * rows. Resolving a method fills its parameter list from the parameter data-access object, and
 * writes go straight to the mapper after a null check.
 */
#include "Domain/EPSG/Database/Tables/CoordOpMethod_EPSG_DAO.h"

#include "Domain/EPSG/Database/Tables/CoordOpMethod_DBMapper.h"
#include "Domain/EPSG/Database/Tables/CoordOpParm_EPSG_DAO.h"

namespace Domain::EPSG {

CoordOpMethod_EPSG_DAO::CoordOpMethod_EPSG_DAO(DB::SQLite *connection, int dataModel,
                                               CoordOpParm_EPSG_DAO *coordOpParmDAO)
    : EPSG_Entity_DAO<CoordOpMethod>(
          connection, "epsg_coordoperationmethod", "coord_op_method_code", "coord_op_method_name",
          "", true, 36000, std::make_unique<CoordOpMethod_DBMapper>(connection, dataModel)),
      m_coordOpParmDAO(coordOpParmDAO)
{
}

CoordOpMethod_EPSG_DAO::~CoordOpMethod_EPSG_DAO() = default;

void CoordOpMethod_EPSG_DAO::ResolveReferences(CoordOpMethod *entity)
{
    if (entity == nullptr)
        return;
    // The list is cleared and refilled, not appended to, in the method's parameter order.
    m_coordOpParmDAO->GetParametersOfMethod(entity->code, entity->parameters);
}

bool CoordOpMethod_EPSG_DAO::Update(CoordOpMethod *entity)
{
    return entity != nullptr && GetMapper()->Update(*entity);
}

bool CoordOpMethod_EPSG_DAO::Insert(CoordOpMethod *entity)
{
    return entity != nullptr && GetMapper()->Insert(*entity);
}

} // namespace Domain::EPSG
