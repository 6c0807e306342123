// Data access to table epsg_coordoperationparam.
//
// Operation parameters.
#pragma once

#include "Domain/EPSG/CoordOpParm.h"
#include "Domain/EPSG/EPSG_Entity_DAO.h"

namespace Domain::EPSG {

// Unlike the axis and value DAOs, this one holds no other DAOs: its constructor takes only the
// connection and data model.
class CoordOpParm_EPSG_DAO : public EPSG_Entity_DAO<CoordOpParm> {
public:
    CoordOpParm_EPSG_DAO(DB::SQLite *connection, int dataModel);
    ~CoordOpParm_EPSG_DAO() override;

    int GetDataModel() const { return GetMapper()->GetDataModel(); }

    void ResolveReferences(CoordOpParm *entity) override;
    bool Update(CoordOpParm *entity) override;
    bool Insert(CoordOpParm *entity) override;
};

} // namespace Domain::EPSG
