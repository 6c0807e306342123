// Data access to table epsg_coordoperation.
//
// Coordinate operations, with their parameter values and, for concatenated operations, their
// steps (table epsg_coordoperationpath, read and written here). Loading an operation loads what
// the coordinate engine needs to run it: CRSs, method with parameters, values with units, the
// units of coordinate differences, area or extent and scope, and the steps, each loaded alike.
#pragma once

#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Database/EPSG_Entity_DAO.h"

#include <vector>

namespace Domain::EPSG {

class Area_EPSG_DAO;
class Extent_EPSG_DAO;
class CoordRefSys_EPSG_DAO;
class CoordOpMethod_EPSG_DAO;
class CoordOpParmVal_EPSG_DAO;
class Scope_EPSG_DAO;
class UOM_EPSG_DAO;

class CoordOp_EPSG_DAO : public EPSG_Entity_DAO<CoordOp> {
public:
    CoordOp_EPSG_DAO(DB::SQLite *connection, int dataModel, Area_EPSG_DAO *areaDAO,
                     Extent_EPSG_DAO *extentDAO, CoordRefSys_EPSG_DAO *coordRefSysDAO,
                     CoordOpMethod_EPSG_DAO *coordOpMethodDAO,
                     CoordOpParmVal_EPSG_DAO *coordOpParmValDAO, Scope_EPSG_DAO *scopeDAO,
                     UOM_EPSG_DAO *uomDAO);
    ~CoordOp_EPSG_DAO() override;

    int GetDataModel() const { return GetMapper()->GetDataModel(); }

    // Summaries of the operations that have the CRS as source or target, in code order.
    void GetOperationSummariesOfCRS(int crsCode, std::vector<EntitySummary> &list,
                                    bool includeDeprecated);
    // With 0 every transformation; with a CRS code as GetOperationSummariesOfCRS.
    void GetTransformationSummariesOfCRS(int crsCode, std::vector<EntitySummary> &list,
                                         bool includeDeprecated);
    // The operations from the first CRS to the second, and the reversible ones from the second
    // to the first, each read anew, in code order; each listed one is handed over as GetByCode
    // hands it (the cache's, or the caller's while caching is off), and one not listed is freed.
    void GetOperationsBetween(int firstCRSCode, int secondCRSCode, std::vector<CoordOp *> &list);
    // The operations the dataset puts in place of one it deprecated, in code order: those its
    // deprecation table names as replacements, else those its supersession table names as
    // superseding it (`*superseded` then true). None when it names none, or when the database
    // holds neither table (a user database).
    std::vector<int> GetReplacementCodes(int code, bool *superseded = nullptr);
    // Rewrites the path rows of the operation (none unless it is concatenated). A null step
    // writes nothing but keeps its place number. False when a step row is refused.
    bool SaveOperationPath(CoordOp *entity);

    // Row, parameter values and path rows in one transaction: all written or none.
    bool Update(CoordOp *entity) override;
    bool Insert(CoordOp *entity) override;
    // The values, path rows and usages go with the operation, in one transaction. Refused
    // (false, nothing deleted) while a concatenated operation uses it as a step.
    bool DeleteByCode(int code) override;
    bool DeleteDependents(int code) override;
    // True when a concatenated operation has the operation among its steps.
    bool IsStepOfConcatenatedOperation(int code);

    void ResolveReferences(CoordOp *entity) override;

protected:
    // Writes the row with the mapper's insert or update, then values and path rows.
    bool WriteOperation(CoordOp *entity, bool isUpdate);

    Area_EPSG_DAO *m_areaDAO;                     // not owned
    Extent_EPSG_DAO *m_extentDAO;                 // not owned
    CoordRefSys_EPSG_DAO *m_coordRefSysDAO;       // not owned
    CoordOpMethod_EPSG_DAO *m_coordOpMethodDAO;   // not owned
    CoordOpParmVal_EPSG_DAO *m_coordOpParmValDAO; // not owned
    Scope_EPSG_DAO *m_scopeDAO;                   // not owned
    UOM_EPSG_DAO *m_uomDAO;                       // not owned
};

} // namespace Domain::EPSG
