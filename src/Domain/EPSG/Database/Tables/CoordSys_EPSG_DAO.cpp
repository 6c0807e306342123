/*
 * Loads and saves coordinate systems. After a system's row is read, ResolveReferences attaches its
 * axes by asking the axis DAO for axis numbers 1 to 3, as many as the dimension allows. Update and
 * Insert write the row alone and refuse a null entity.
 */
#include "Domain/EPSG/Database/Tables/CoordSys_EPSG_DAO.h"

#include "Domain/EPSG/Database/Tables/CoordAxis_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordSys_DBMapper.h"

namespace Domain::EPSG {

CoordSys_EPSG_DAO::CoordSys_EPSG_DAO(DB::SQLite *connection, int dataModel,
                                     CoordAxis_EPSG_DAO *coordAxisDAO)
    : EPSG_Entity_DAO<CoordSys>(connection, "epsg_coordinatesystem", "coord_sys_code",
                                "coord_sys_name", "", true, 41000,
                                std::make_unique<CoordSys_DBMapper>(connection, dataModel)),
      m_coordAxisDAO(coordAxisDAO)
{
}

CoordSys_EPSG_DAO::~CoordSys_EPSG_DAO() = default;

void CoordSys_EPSG_DAO::ResolveReferences(CoordSys *entity)
{
    if (entity == nullptr)
        return;
    // Cleared first so that a re-resolved system keeps no axis beyond its dimension; with
    // dimension 2, axis3 stays null.
    entity->axis1 = nullptr;
    entity->axis2 = nullptr;
    entity->axis3 = nullptr;
    // A dimension of 0 or less leaves all three null, and anything above 3 still loads only three
    // axes.
    if (entity->dimension > 0)
        entity->axis1 = m_coordAxisDAO->GetAxisOfCoordSys(entity->code, 1);
    if (entity->dimension > 1)
        entity->axis2 = m_coordAxisDAO->GetAxisOfCoordSys(entity->code, 2);
    if (entity->dimension > 2)
        entity->axis3 = m_coordAxisDAO->GetAxisOfCoordSys(entity->code, 3);
}

bool CoordSys_EPSG_DAO::Update(CoordSys *entity)
{
    // Axes are not written here, only the coordinate system row.
    return entity != nullptr && GetMapper()->Update(*entity);
}

bool CoordSys_EPSG_DAO::Insert(CoordSys *entity)
{
    return entity != nullptr && GetMapper()->Insert(*entity);
}

} // namespace Domain::EPSG
