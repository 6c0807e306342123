// Row mapper of table epsg_coordinateaxisname.
//
// Axis names (epsg_coordinateaxisname).
#pragma once

#include "Domain/EPSG/Entities/CoordAxisName.h"
#include "Domain/EPSG/Database/Entity_DBMapper.h"

namespace Domain::EPSG {

// Gives the generic mapper this table's update and insert statements and the binding between them.
// ReadRow depends on the column order of a "select *" on the table.
class CoordAxisName_DBMapper : public EntityDBMapper<CoordAxisName> {
public:
    CoordAxisName_DBMapper(DB::SQLite *connection, int dataModel);
    ~CoordAxisName_DBMapper() override;

    void ReadRow(const DB::SQLiteResult &result, Entity &entity) override;
    std::string GetUpdateSQL() const override;
    std::string GetInsertSQL() const override;
    bool BindFields(const Entity &entity, DB::SQLiteQuery &query, bool isUpdate) override;
};

} // namespace Domain::EPSG
