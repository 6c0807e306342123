// Row mapper of table epsg_ellipsoid.
//
// Ellipsoids (epsg_ellipsoid). The derived constants are computed by the entity, not stored.
#pragma once

#include "Domain/EPSG/Entities/Ellipsoid.h"
#include "Domain/EPSG/Database/Entity_DBMapper.h"

namespace Domain::EPSG {

class Ellipsoid_DBMapper : public EntityDBMapper<Ellipsoid> {
public:
    Ellipsoid_DBMapper(DB::SQLite *connection, int dataModel);
    ~Ellipsoid_DBMapper() override;

    void ReadRow(const DB::SQLiteResult &result, Entity &entity) override;
    std::string GetUpdateSQL() const override;
    std::string GetInsertSQL() const override;
    bool BindFields(const Entity &entity, DB::SQLiteQuery &query, bool isUpdate) override;
};

} // namespace Domain::EPSG
