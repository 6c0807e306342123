// Data access to table epsg_coordinateaxis.
//
// Coordinate axes.
#pragma once

#include "Domain/EPSG/CoordAxis.h"
#include "Domain/EPSG/EPSG_Entity_DAO.h"

namespace Domain::EPSG {

// Declared only, since the class holds nothing but pointers to them.
class CoordAxisName_EPSG_DAO;
class UOM_EPSG_DAO;

class CoordAxis_EPSG_DAO : public EPSG_Entity_DAO<CoordAxis> {
public:
    CoordAxis_EPSG_DAO(DB::SQLite *connection, int dataModel,
                       CoordAxisName_EPSG_DAO *coordAxisNameDAO, UOM_EPSG_DAO *uomDAO);
    ~CoordAxis_EPSG_DAO() override;

    // The data model as the mapper reports it.
    int GetDataModel() const { return GetMapper()->GetDataModel(); }

    // The references are left alone; writes check for null before reaching the mapper.
    void ResolveReferences(CoordAxis *entity) override;
    bool Update(CoordAxis *entity) override;
    bool Insert(CoordAxis *entity) override;

protected:
    CoordAxisName_EPSG_DAO *m_coordAxisNameDAO; // not owned
    UOM_EPSG_DAO *m_uomDAO;                     // not owned
};

} // namespace Domain::EPSG
