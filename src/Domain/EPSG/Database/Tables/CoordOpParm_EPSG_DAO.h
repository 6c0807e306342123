// Data access to table epsg_coordoperationparam.
//
// Operation parameters, and the parameter usages of methods (table
// epsg_coordoperationparamusage, which has no entity of its own). A parameter read for a method
// carries that method's sign reversal; the cache holds, per parameter code, the object read last.
#pragma once

#include "Domain/EPSG/Entities/CoordOpParm.h"
#include "Domain/EPSG/Database/EPSG_Entity_DAO.h"

#include <vector>

namespace Domain::EPSG {

class CoordOpParm_EPSG_DAO : public EPSG_Entity_DAO<CoordOpParm> {
public:
    CoordOpParm_EPSG_DAO(DB::SQLite *connection, int dataModel);
    ~CoordOpParm_EPSG_DAO() override;

    int GetDataModel() const { return GetMapper()->GetDataModel(); }

    // The parameters of a method in the method's sort order, each read anew with the method's
    // sign reversal ("Yes" exactly) and cached.
    void GetParametersOfMethod(int methodCode, std::vector<CoordOpParm *> &list);
    // Adds one usage row; false when SQLite refuses it.
    bool InsertParameterUsage(int methodCode, int parameterCode, int sortOrder,
                              bool signReversal);
    // Removes every usage row of the method. A refusal of SQLite is raised as
    // DB::SQLiteException with its reason.
    void DeleteParameterUsages(int methodCode);

    void ResolveReferences(CoordOpParm *entity) override;
    bool Update(CoordOpParm *entity) override;
    bool Insert(CoordOpParm *entity) override;
};

} // namespace Domain::EPSG
