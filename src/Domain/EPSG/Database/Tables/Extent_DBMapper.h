// Row mapper of table epsg_extent.
//
// Extents (epsg_extent). The ISO numeric code is an integer column held as text by the entity.
#pragma once

#include "Domain/EPSG/Entities/Extent.h"
#include "Domain/EPSG/Database/Entity_DBMapper.h"

namespace Domain::EPSG {

class Extent_DBMapper : public EntityDBMapper<Extent> {
public:
    Extent_DBMapper(DB::SQLite *connection, int dataModel);
    ~Extent_DBMapper() override;

    void ReadRow(const DB::SQLiteResult &result, Entity &entity) override;
    std::string GetUpdateSQL() const override;
    std::string GetInsertSQL() const override;
    bool BindFields(const Entity &entity, DB::SQLiteQuery &query, bool isUpdate) override;
};

} // namespace Domain::EPSG
