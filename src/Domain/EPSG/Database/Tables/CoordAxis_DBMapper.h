// Row mapper of table epsg_coordinateaxis.
//
// Coordinate axes (epsg_coordinateaxis); the table has no metadata columns.
#pragma once

#include "Domain/EPSG/Entities/CoordAxis.h"
#include "Domain/EPSG/Database/Entity_DBMapper.h"

namespace Domain::EPSG {

class CoordAxis_DBMapper : public EntityDBMapper<CoordAxis> {
public:
    CoordAxis_DBMapper(DB::SQLite *connection, int dataModel);
    ~CoordAxis_DBMapper() override;

    void ReadRow(const DB::SQLiteResult &result, Entity &entity) override;
    std::string GetUpdateSQL() const override;
    std::string GetInsertSQL() const override;
    bool BindFields(const Entity &entity, DB::SQLiteQuery &query, bool isUpdate) override;
};

} // namespace Domain::EPSG
