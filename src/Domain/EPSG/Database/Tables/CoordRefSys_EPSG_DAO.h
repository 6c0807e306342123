// Data access to table epsg_coordinatereferencesystem.
//
// Coordinate reference systems. The operation data-access object, through which the projection
// of a projected CRS is loaded, is handed over after both exist (SetCoordOpDAO), because it is
// created after this one and itself refers to it.
#pragma once

#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Database/EPSG_Entity_DAO.h"

namespace Domain::EPSG {

class Area_EPSG_DAO;
class Extent_EPSG_DAO;
class CoordSys_EPSG_DAO;
class Datum_EPSG_DAO;
class Scope_EPSG_DAO;
class CoordOp_EPSG_DAO;

class CoordRefSys_EPSG_DAO : public EPSG_Entity_DAO<CoordRefSys> {
public:
    CoordRefSys_EPSG_DAO(DB::SQLite *connection, int dataModel, Area_EPSG_DAO *areaDAO,
                         Extent_EPSG_DAO *extentDAO, CoordSys_EPSG_DAO *coordSysDAO,
                         Datum_EPSG_DAO *datumDAO, Scope_EPSG_DAO *scopeDAO);
    ~CoordRefSys_EPSG_DAO() override;

    int GetDataModel() const { return GetMapper()->GetDataModel(); }

    // Hands over the operation data-access object (not owned); called once, after both exist.
    void SetCoordOpDAO(CoordOp_EPSG_DAO *coordOpDAO) { m_coordOpDAO = coordOpDAO; }
    CoordOp_EPSG_DAO *GetCoordOpDAO() const { return m_coordOpDAO; }

    void ResolveReferences(CoordRefSys *entity) override;
    bool Update(CoordRefSys *entity) override;
    bool Insert(CoordRefSys *entity) override;

protected:
    Area_EPSG_DAO *m_areaDAO;                 // not owned
    Extent_EPSG_DAO *m_extentDAO;             // not owned
    CoordSys_EPSG_DAO *m_coordSysDAO;         // not owned
    Datum_EPSG_DAO *m_datumDAO;               // not owned
    Scope_EPSG_DAO *m_scopeDAO;               // not owned
    CoordOp_EPSG_DAO *m_coordOpDAO = nullptr; // not owned
};

} // namespace Domain::EPSG
