/*
 * Ties the operation-parameter table to the generic entity DAO through a mapper on the same
 * connection and data model. Update and Insert return false for null and otherwise the mapper's
 * result; ResolveReferences changes nothing.
 */
#include "Domain/EPSG/CoordOpParm_EPSG_DAO.h"

#include "Domain/EPSG/CoordOpParm_DBMapper.h"

namespace Domain::EPSG {

CoordOpParm_EPSG_DAO::CoordOpParm_EPSG_DAO(DB::SQLite *connection, int dataModel)
    : EPSG_Entity_DAO<CoordOpParm>(connection, "epsg_coordoperationparam", "parameter_code",
                                   "parameter_name", "", true, 37000,
                                   std::make_unique<CoordOpParm_DBMapper>(connection, dataModel))
{
}

CoordOpParm_EPSG_DAO::~CoordOpParm_EPSG_DAO() = default;

void CoordOpParm_EPSG_DAO::ResolveReferences(CoordOpParm * /*entity*/) {}

bool CoordOpParm_EPSG_DAO::Update(CoordOpParm *entity)
{
    return entity != nullptr && GetMapper()->Update(*entity);
}

bool CoordOpParm_EPSG_DAO::Insert(CoordOpParm *entity)
{
    return entity != nullptr && GetMapper()->Insert(*entity);
}

} // namespace Domain::EPSG
