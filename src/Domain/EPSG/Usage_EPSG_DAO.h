// Data access to table epsg_usage.
//
// Usages: which extent and scope apply to an object of another table.
#pragma once

#include "Domain/EPSG/Usage.h"
#include "Domain/EPSG/EPSG_Entity_DAO.h"

namespace Domain::EPSG {

class Usage_EPSG_DAO : public EPSG_Entity_DAO<Usage> {
public:
    Usage_EPSG_DAO(DB::SQLite *connection, int dataModel);
    ~Usage_EPSG_DAO() override;

    int GetDataModel() const { return GetMapper()->GetDataModel(); }

    void ResolveReferences(Usage *entity) override;
    bool Update(Usage *entity) override;
    bool Insert(Usage *entity) override;
};

} // namespace Domain::EPSG
