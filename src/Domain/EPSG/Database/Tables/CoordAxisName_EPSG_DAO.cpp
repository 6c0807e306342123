/*
 * Connects epsg_coordinateaxisname to the generic DAO through a CoordAxisName_DBMapper. Axis names
 * name no other records, so ResolveReferences does nothing. Update and Insert answer false for a
 * null entity and otherwise return the mapper's answer.
 */
#include "Domain/EPSG/Database/Tables/CoordAxisName_EPSG_DAO.h"

#include "Domain/EPSG/Database/Tables/CoordAxisName_DBMapper.h"

namespace Domain::EPSG {

CoordAxisName_EPSG_DAO::CoordAxisName_EPSG_DAO(DB::SQLite *connection, int dataModel)
    : EPSG_Entity_DAO<CoordAxisName>(
          connection, "epsg_coordinateaxisname", "coord_axis_name_code", "coord_axis_name", "",
          true, 34000, std::make_unique<CoordAxisName_DBMapper>(connection, dataModel))
{
}

CoordAxisName_EPSG_DAO::~CoordAxisName_EPSG_DAO() = default;

void CoordAxisName_EPSG_DAO::ResolveReferences(CoordAxisName * /*entity*/) {}

bool CoordAxisName_EPSG_DAO::Update(CoordAxisName *entity)
{
    return entity != nullptr && GetMapper()->Update(*entity);
}

bool CoordAxisName_EPSG_DAO::Insert(CoordAxisName *entity)
{
    return entity != nullptr && GetMapper()->Insert(*entity);
}

} // namespace Domain::EPSG
