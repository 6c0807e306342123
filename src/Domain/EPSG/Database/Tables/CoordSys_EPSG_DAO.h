// Data access to table epsg_coordinatesystem.
//
// Coordinate systems.
#pragma once

#include "Domain/EPSG/Entities/CoordSys.h"
#include "Domain/EPSG/Database/EPSG_Entity_DAO.h"

namespace Domain::EPSG {

class CoordAxis_EPSG_DAO;

// Adds axis loading to the generic entity access for coordinate systems.
class CoordSys_EPSG_DAO : public EPSG_Entity_DAO<CoordSys> {
public:
    CoordSys_EPSG_DAO(DB::SQLite *connection, int dataModel, CoordAxis_EPSG_DAO *coordAxisDAO);
    ~CoordSys_EPSG_DAO() override;

    // Comes from the mapper, fixed when the DAO is constructed.
    int GetDataModel() const { return GetMapper()->GetDataModel(); }

    void ResolveReferences(CoordSys *entity) override;
    bool Update(CoordSys *entity) override;
    bool Insert(CoordSys *entity) override;

protected:
    // Dereferenced without a check whenever the dimension is positive, so it must be set and
    // valid.
    CoordAxis_EPSG_DAO *m_coordAxisDAO; // not owned
};

} // namespace Domain::EPSG
