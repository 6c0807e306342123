// Row mapper of table epsg_scope.
//
// Scopes (epsg_scope); the scope text is the entity's name.
#pragma once

#include "Domain/EPSG/Entities/Scope.h"
#include "Domain/EPSG/Database/Entity_DBMapper.h"

namespace Domain::EPSG {

class Scope_DBMapper : public EntityDBMapper<Scope> {
public:
    Scope_DBMapper(DB::SQLite *connection, int dataModel);
    ~Scope_DBMapper() override;

    void ReadRow(const DB::SQLiteResult &result, Entity &entity) override;
    std::string GetUpdateSQL() const override;
    std::string GetInsertSQL() const override;
    bool BindFields(const Entity &entity, DB::SQLiteQuery &query, bool isUpdate) override;
};

} // namespace Domain::EPSG
