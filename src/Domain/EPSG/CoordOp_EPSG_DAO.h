// Data access to table epsg_coordoperation.
//
// Coordinate operations.
#pragma once

#include "Domain/EPSG/CoordOp.h"
#include "Domain/EPSG/EPSG_Entity_DAO.h"

namespace Domain::EPSG {

// Forward declarations are enough, since only pointers to these DAOs are stored.
class Area_EPSG_DAO;
class Extent_EPSG_DAO;
class CoordRefSys_EPSG_DAO;
class CoordOpMethod_EPSG_DAO;
class CoordOpParmVal_EPSG_DAO;
class Scope_EPSG_DAO;
class UOM_EPSG_DAO;

class CoordOp_EPSG_DAO : public EPSG_Entity_DAO<CoordOp> {
public:
    // Takes seven other DAOs besides the connection and data model. Each pointer is stored as
    // given; the shown code never checks them.
    CoordOp_EPSG_DAO(DB::SQLite *connection, int dataModel, Area_EPSG_DAO *areaDAO,
                     Extent_EPSG_DAO *extentDAO, CoordRefSys_EPSG_DAO *coordRefSysDAO,
                     CoordOpMethod_EPSG_DAO *coordOpMethodDAO,
                     CoordOpParmVal_EPSG_DAO *coordOpParmValDAO, Scope_EPSG_DAO *scopeDAO,
                     UOM_EPSG_DAO *uomDAO);
    ~CoordOp_EPSG_DAO() override;

    // Answers with the mapper's data model.
    int GetDataModel() const { return GetMapper()->GetDataModel(); }

    // ResolveReferences leaves the entity as it is. Update and Insert return false for null and
    // otherwise the mapper's result.
    void ResolveReferences(CoordOp *entity) override;
    bool Update(CoordOp *entity) override;
    bool Insert(CoordOp *entity) override;

protected:
    Area_EPSG_DAO *m_areaDAO;                     // not owned
    Extent_EPSG_DAO *m_extentDAO;                 // not owned
    CoordRefSys_EPSG_DAO *m_coordRefSysDAO;       // not owned
    CoordOpMethod_EPSG_DAO *m_coordOpMethodDAO;   // not owned
    CoordOpParmVal_EPSG_DAO *m_coordOpParmValDAO; // not owned
    Scope_EPSG_DAO *m_scopeDAO;                   // not owned
    UOM_EPSG_DAO *m_uomDAO;                       // not owned
};

} // namespace Domain::EPSG
