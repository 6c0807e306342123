// Data access to table epsg_primemeridian.
//
// Prime meridians.
#pragma once

#include "Domain/EPSG/Entities/PrimeMeridian.h"
#include "Domain/EPSG/Database/EPSG_Entity_DAO.h"

namespace Domain::EPSG {

class UOM_EPSG_DAO;

// Reads and writes prime meridians through the inherited entity DAO and links each one to its unit
// of measure.
class PrimeMeridian_EPSG_DAO : public EPSG_Entity_DAO<PrimeMeridian> {
public:
    PrimeMeridian_EPSG_DAO(DB::SQLite *connection, int dataModel, UOM_EPSG_DAO *uomDAO);
    ~PrimeMeridian_EPSG_DAO() override;

    // The data model comes from the mapper.
    int GetDataModel() const { return GetMapper()->GetDataModel(); }

    void ResolveReferences(PrimeMeridian *entity) override;
    bool Update(PrimeMeridian *entity) override;
    bool Insert(PrimeMeridian *entity) override;

protected:
    // Must outlive this DAO; ResolveReferences uses it.
    UOM_EPSG_DAO *m_uomDAO; // not owned
};

} // namespace Domain::EPSG
