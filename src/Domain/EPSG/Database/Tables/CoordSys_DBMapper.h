// Row mapper of table epsg_coordinatesystem.
//
// Coordinate systems (epsg_coordinatesystem); the axes are rows of epsg_coordinateaxis.
#pragma once

#include "Domain/EPSG/Entities/CoordSys.h"
#include "Domain/EPSG/Database/Entity_DBMapper.h"

namespace Domain::EPSG {

class CoordSys_DBMapper : public EntityDBMapper<CoordSys> {
public:
    CoordSys_DBMapper(DB::SQLite *connection, int dataModel);
    ~CoordSys_DBMapper() override;

    void ReadRow(const DB::SQLiteResult &result, Entity &entity) override;
    std::string GetUpdateSQL() const override;
    std::string GetInsertSQL() const override;
    bool BindFields(const Entity &entity, DB::SQLiteQuery &query, bool isUpdate) override;
};

} // namespace Domain::EPSG
