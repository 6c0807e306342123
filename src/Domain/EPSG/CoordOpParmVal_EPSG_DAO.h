// Data access to table epsg_coordoperationparamvalue.
//
// Parameter values of operations. The table has no code, name or description column of its own:
// its rows are read and written through the operations of this class, not by code.
#pragma once

#include "Domain/EPSG/CoordOpParmVal.h"
#include "Domain/EPSG/EPSG_Entity_DAO.h"

namespace Domain::EPSG {

class CoordOpParm_EPSG_DAO;
class UOM_EPSG_DAO;

class CoordOpParmVal_EPSG_DAO : public EPSG_Entity_DAO<CoordOpParmVal> {
public:
    CoordOpParmVal_EPSG_DAO(DB::SQLite *connection, int dataModel,
                            CoordOpParm_EPSG_DAO *coordOpParmDAO, UOM_EPSG_DAO *uomDAO);
    ~CoordOpParmVal_EPSG_DAO() override;

    int GetDataModel() const { return GetMapper()->GetDataModel(); }

    void ResolveReferences(CoordOpParmVal *entity) override;
    bool Update(CoordOpParmVal *entity) override;
    bool Insert(CoordOpParmVal *entity) override;

protected:
    CoordOpParm_EPSG_DAO *m_coordOpParmDAO; // not owned
    UOM_EPSG_DAO *m_uomDAO;                 // not owned
};

} // namespace Domain::EPSG
