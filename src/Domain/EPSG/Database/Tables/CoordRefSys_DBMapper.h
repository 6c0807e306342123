// Row mapper of table epsg_coordinatereferencesystem.
//
// Coordinate reference systems (epsg_coordinatereferencesystem). The version 9 layout has the
// show flag before the deprecated flag; later layouts have them the other way round. Writing
// always follows the current layout.
#pragma once

#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Database/Entity_DBMapper.h"

namespace Domain::EPSG {

class CoordRefSys_DBMapper : public EntityDBMapper<CoordRefSys> {
public:
    CoordRefSys_DBMapper(DB::SQLite *connection, int dataModel);
    ~CoordRefSys_DBMapper() override;

    void ReadRow(const DB::SQLiteResult &result, Entity &entity) override;
    std::string GetUpdateSQL() const override;
    std::string GetInsertSQL() const override;
    bool BindFields(const Entity &entity, DB::SQLiteQuery &query, bool isUpdate) override;
};

} // namespace Domain::EPSG
