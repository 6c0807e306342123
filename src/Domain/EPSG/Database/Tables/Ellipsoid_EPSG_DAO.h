// Data access to table epsg_ellipsoid.
//
// Ellipsoids.
#pragma once

#include "Domain/EPSG/Entities/Ellipsoid.h"
#include "Domain/EPSG/Database/EPSG_Entity_DAO.h"

namespace Domain::EPSG {

class UOM_EPSG_DAO;

// Reads and writes ellipsoids through the inherited entity DAO and links each one to its unit of
// measure.
class Ellipsoid_EPSG_DAO : public EPSG_Entity_DAO<Ellipsoid> {
public:
    Ellipsoid_EPSG_DAO(DB::SQLite *connection, int dataModel, UOM_EPSG_DAO *uomDAO);
    ~Ellipsoid_EPSG_DAO() override;

    // The data model is held by the mapper.
    int GetDataModel() const { return GetMapper()->GetDataModel(); }

    void ResolveReferences(Ellipsoid *entity) override;
    bool Update(Ellipsoid *entity) override;
    bool Insert(Ellipsoid *entity) override;

protected:
    // Must outlive this DAO; ResolveReferences uses it.
    UOM_EPSG_DAO *m_uomDAO; // not owned
};

} // namespace Domain::EPSG
