// Row mapper of table epsg_coordoperation.
//
// Coordinate operations (epsg_coordoperation). The show flag stands between the change id and
// the deprecated flag, so the metadata columns are read and bound one by one. Steps, parameter
// values and referenced entities are not columns of this table.
#pragma once

#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Database/Entity_DBMapper.h"

namespace Domain::EPSG {

class CoordOp_DBMapper : public EntityDBMapper<CoordOp> {
public:
    CoordOp_DBMapper(DB::SQLite *connection, int dataModel);
    ~CoordOp_DBMapper() override;

    void ReadRow(const DB::SQLiteResult &result, Entity &entity) override;
    std::string GetUpdateSQL() const override;
    std::string GetInsertSQL() const override;
    bool BindFields(const Entity &entity, DB::SQLiteQuery &query, bool isUpdate) override;
};

} // namespace Domain::EPSG
