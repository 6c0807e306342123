// Row mapper of table epsg_coordoperationparam.
//
// Operation parameters (epsg_coordoperationparam); the table has no remarks column. The sign
// reversal comes from the method's parameter usage, not from this table.
#pragma once

#include "Domain/EPSG/Entities/CoordOpParm.h"
#include "Domain/EPSG/Database/Entity_DBMapper.h"

namespace Domain::EPSG {

class CoordOpParm_DBMapper : public EntityDBMapper<CoordOpParm> {
public:
    CoordOpParm_DBMapper(DB::SQLite *connection, int dataModel);
    ~CoordOpParm_DBMapper() override;

    void ReadRow(const DB::SQLiteResult &result, Entity &entity) override;
    std::string GetUpdateSQL() const override;
    std::string GetInsertSQL() const override;
    bool BindFields(const Entity &entity, DB::SQLiteQuery &query, bool isUpdate) override;
};

} // namespace Domain::EPSG
