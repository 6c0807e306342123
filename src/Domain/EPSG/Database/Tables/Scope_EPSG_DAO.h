// Data access to table epsg_scope.
//
// Scopes. The scope of an object comes from its first usage (lowest usage code), as its extent.
#pragma once

#include "Domain/EPSG/Entities/Scope.h"
#include "Domain/EPSG/Database/EPSG_Entity_DAO.h"

namespace Domain::EPSG {

class Scope_EPSG_DAO : public EPSG_Entity_DAO<Scope> {
public:
    Scope_EPSG_DAO(DB::SQLite *connection, int dataModel);
    ~Scope_EPSG_DAO() override;

    int GetDataModel() const { return GetMapper()->GetDataModel(); }

    // The scope of the object's first usage (lowest usage code), or null when it has none. A
    // cached scope is returned as it is.
    Scope *GetScopeOfObject(const std::string &objectTableName, int objectCode);

    void ResolveReferences(Scope *entity) override;
    bool Update(Scope *entity) override;
    bool Insert(Scope *entity) override;
};

} // namespace Domain::EPSG
