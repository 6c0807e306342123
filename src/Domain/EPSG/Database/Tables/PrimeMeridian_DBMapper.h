// Row mapper of table epsg_primemeridian.
//
// Prime meridians (epsg_primemeridian); the Greenwich longitude is in the meridian's own unit.
#pragma once

#include "Domain/EPSG/Entities/PrimeMeridian.h"
#include "Domain/EPSG/Database/Entity_DBMapper.h"

namespace Domain::EPSG {

class PrimeMeridian_DBMapper : public EntityDBMapper<PrimeMeridian> {
public:
    PrimeMeridian_DBMapper(DB::SQLite *connection, int dataModel);
    ~PrimeMeridian_DBMapper() override;

    void ReadRow(const DB::SQLiteResult &result, Entity &entity) override;
    std::string GetUpdateSQL() const override;
    std::string GetInsertSQL() const override;
    bool BindFields(const Entity &entity, DB::SQLiteQuery &query, bool isUpdate) override;
};

} // namespace Domain::EPSG
