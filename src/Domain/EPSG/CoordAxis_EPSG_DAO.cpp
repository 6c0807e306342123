/*
 * Ties the coordinate-axis table to the generic entity DAO, using a mapper built on the same
 * connection and data model. Update and Insert turn down null before calling that mapper.
 * ResolveReferences leaves the entity unchanged.
 */
#include "Domain/EPSG/CoordAxis_EPSG_DAO.h"

#include "Domain/EPSG/CoordAxis_DBMapper.h"

namespace Domain::EPSG {

CoordAxis_EPSG_DAO::CoordAxis_EPSG_DAO(DB::SQLite *connection, int dataModel,
                                       CoordAxisName_EPSG_DAO *coordAxisNameDAO,
                                       UOM_EPSG_DAO *uomDAO)
    : EPSG_Entity_DAO<CoordAxis>(connection, "epsg_coordinateaxis", "coord_axis_code",
                                 "coord_axis_name_code", "", false, 33000,
                                 std::make_unique<CoordAxis_DBMapper>(connection, dataModel)),
      m_coordAxisNameDAO(coordAxisNameDAO), m_uomDAO(uomDAO)
{
}

CoordAxis_EPSG_DAO::~CoordAxis_EPSG_DAO() = default;

void CoordAxis_EPSG_DAO::ResolveReferences(CoordAxis * /*entity*/) {}

// False for null without calling the mapper; otherwise whatever the mapper returns.
bool CoordAxis_EPSG_DAO::Update(CoordAxis *entity)
{
    return entity != nullptr && GetMapper()->Update(*entity);
}

bool CoordAxis_EPSG_DAO::Insert(CoordAxis *entity)
{
    return entity != nullptr && GetMapper()->Insert(*entity);
}

} // namespace Domain::EPSG
