// Row mapper of table epsg_usage.
//
// Usages (epsg_usage): which extent and scope apply to an object of another table.
#pragma once

#include "Domain/EPSG/Entities/Usage.h"
#include "Domain/EPSG/Database/Entity_DBMapper.h"

namespace Domain::EPSG {

class Usage_DBMapper : public EntityDBMapper<Usage> {
public:
    Usage_DBMapper(DB::SQLite *connection, int dataModel);
    ~Usage_DBMapper() override;

    void ReadRow(const DB::SQLiteResult &result, Entity &entity) override;
    std::string GetUpdateSQL() const override;
    std::string GetInsertSQL() const override;
    bool BindFields(const Entity &entity, DB::SQLiteQuery &query, bool isUpdate) override;
};

} // namespace Domain::EPSG
