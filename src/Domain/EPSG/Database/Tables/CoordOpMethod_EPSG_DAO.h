// Data access to table epsg_coordoperationmethod.
//
// Operation methods.
#pragma once

#include "Domain/EPSG/Entities/CoordOpMethod.h"
#include "Domain/EPSG/Database/EPSG_Entity_DAO.h"

namespace Domain::EPSG {

class CoordOpParm_EPSG_DAO;

// Resolving a method reads its parameters through the parameter data-access object, which must
// stay alive for as long as methods are resolved.
class CoordOpMethod_EPSG_DAO : public EPSG_Entity_DAO<CoordOpMethod> {
public:
    CoordOpMethod_EPSG_DAO(DB::SQLite *connection, int dataModel,
                           CoordOpParm_EPSG_DAO *coordOpParmDAO);
    ~CoordOpMethod_EPSG_DAO() override;

    int GetDataModel() const { return GetMapper()->GetDataModel(); }

    void ResolveReferences(CoordOpMethod *entity) override;
    bool Update(CoordOpMethod *entity) override;
    bool Insert(CoordOpMethod *entity) override;

protected:
    // Used only in ResolveReferences, to fill the method's parameter list.
    CoordOpParm_EPSG_DAO *m_coordOpParmDAO; // not owned
};

} // namespace Domain::EPSG
