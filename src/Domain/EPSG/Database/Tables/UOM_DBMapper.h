// Row mapper of table epsg_unitofmeasure.
//
// Units of measure (epsg_unitofmeasure).
#pragma once

#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/EPSG/Database/Entity_DBMapper.h"

namespace Domain::EPSG {

// This is the row mapper for units of measure; unlike the other mappers shown, it goes through the
// entity's accessors.
class UOM_DBMapper : public EntityDBMapper<UOM> {
public:
    UOM_DBMapper(DB::SQLite *connection, int dataModel);
    ~UOM_DBMapper() override;

    // Fills the unit through its setters and leaves the target unit object unset.
    void ReadRow(const DB::SQLiteResult &result, Entity &entity) override;
    std::string GetUpdateSQL() const override;
    std::string GetInsertSQL() const override;
    bool BindFields(const Entity &entity, DB::SQLiteQuery &query, bool isUpdate) override;
};

} // namespace Domain::EPSG
