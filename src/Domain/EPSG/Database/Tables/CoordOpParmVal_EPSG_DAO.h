// Data access to table epsg_coordoperationparamvalue.
//
// Parameter values of operations. The table has no code, name or description column of its own:
// its rows are read and written through the operations of this class, not by code. The cache is
// keyed by the value's code, its parameter code, so it holds under each parameter the value read
// or written last, whatever its operation; older ones stay alive until the cache is cleared.
#pragma once

#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordOpParmVal.h"
#include "Domain/EPSG/Database/EPSG_Entity_DAO.h"

#include <memory>
#include <vector>

namespace Domain::EPSG {

class CoordOpParm_EPSG_DAO;
class UOM_EPSG_DAO;

class CoordOpParmVal_EPSG_DAO : public EPSG_Entity_DAO<CoordOpParmVal> {
public:
    CoordOpParmVal_EPSG_DAO(DB::SQLite *connection, int dataModel,
                            CoordOpParm_EPSG_DAO *coordOpParmDAO, UOM_EPSG_DAO *uomDAO);
    ~CoordOpParmVal_EPSG_DAO() override;

    int GetDataModel() const { return GetMapper()->GetDataModel(); }

    // The operation's values for the method, in the method's parameter order; a value whose
    // parameter has no usage row for the method is left out.
    void GetValuesOfOperation(int operationCode, int methodCode,
                              std::vector<CoordOpParmVal *> &list);
    // Replaces the stored values of the operation by the list, all or nothing: the old rows are
    // deleted and the new ones inserted in one transaction, which a null entry or a refused
    // delete or insert rolls back (false). Each entry becomes the cached one for its code
    // (caching on). Entries that are not this object's yet become its own only while caching is
    // on: hand new values over (HandOverValues, SaveNewValuesOfOperation) to have them owned
    // either way.
    bool SaveValuesOfOperation(int operationCode, int methodCode,
                               const std::vector<CoordOpParmVal *> &list);
    // The same for new values, which this object owns from the call on, cached or not, whatever
    // the save does.
    bool SaveNewValuesOfOperation(int operationCode, int methodCode,
                                  std::vector<std::unique_ptr<CoordOpParmVal>> values);
    // Makes new values (not yet written) the operation's list of values, in their order. This
    // object owns them from here on, whether or not the operation's save is ever reached or
    // succeeds: hand them over just before that save, and hold them in their unique_ptrs until
    // then.
    void HandOverValues(CoordOp &operation, std::vector<std::unique_ptr<CoordOpParmVal>> values);
    bool HasValuesOfOperation(int operationCode);
    // Every value row of the operation, whatever its method. A refusal of SQLite (a full disk)
    // is raised as DB::SQLiteException with its reason, for the caller to report.
    void DeleteValuesOfOperation(int operationCode);

    // Values are written only by SaveValuesOfOperation: both give false.
    bool Update(CoordOpParmVal *entity) override;
    bool Insert(CoordOpParmVal *entity) override;

    void ResolveReferences(CoordOpParmVal *entity) override;

protected:
    // The new values, now this object's, in their order. A failure (no memory) part-way leaves
    // those before it with this object and frees the rest.
    std::vector<CoordOpParmVal *> KeepAll(std::vector<std::unique_ptr<CoordOpParmVal>> values);

    CoordOpParm_EPSG_DAO *m_coordOpParmDAO; // not owned
    UOM_EPSG_DAO *m_uomDAO;                 // not owned
};

} // namespace Domain::EPSG
