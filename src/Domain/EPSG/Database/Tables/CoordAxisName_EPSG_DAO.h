// Data access to table epsg_coordinateaxisname.
//
// Axis names.
#pragma once

#include "Domain/EPSG/Entities/CoordAxisName.h"
#include "Domain/EPSG/Database/EPSG_Entity_DAO.h"

namespace Domain::EPSG {

// Data access for axis names. CoordAxis_EPSG_DAO keeps a pointer to one of these and uses it in
// ResolveReferences to fill each axis's axisName.
class CoordAxisName_EPSG_DAO : public EPSG_Entity_DAO<CoordAxisName> {
public:
    CoordAxisName_EPSG_DAO(DB::SQLite *connection, int dataModel);
    ~CoordAxisName_EPSG_DAO() override;

    int GetDataModel() const { return GetMapper()->GetDataModel(); }

    void ResolveReferences(CoordAxisName *entity) override;
    bool Update(CoordAxisName *entity) override;
    bool Insert(CoordAxisName *entity) override;
};

} // namespace Domain::EPSG
