// Row mapper of table epsg_area.
//
// Areas of use of the version 9 layout (epsg_area). Read only: both statement texts are
// empty, so Insert and Update answer false without touching the database.
#pragma once

#include "Domain/EPSG/Entities/Area.h"
#include "Domain/EPSG/Database/Entity_DBMapper.h"

namespace Domain::EPSG {

class Area_DBMapper : public EntityDBMapper<Area> {
public:
    Area_DBMapper(DB::SQLite *connection, int dataModel);
    ~Area_DBMapper() override;

    void ReadRow(const DB::SQLiteResult &result, Entity &entity) override;
};

} // namespace Domain::EPSG
