// Row mapper of table epsg_datum.
//
// Datums (epsg_datum). The table has 15 columns in the version 9 layout, 19 in the version 10
// layout and 20 in the current one (anchor epoch); a row is read with exactly the columns of its
// data model, the missing fields keeping the values of a new datum.
#pragma once

#include "Domain/EPSG/Entities/Datum.h"
#include "Domain/EPSG/Database/Entity_DBMapper.h"

namespace Domain::EPSG {

class Datum_DBMapper : public EntityDBMapper<Datum> {
public:
    Datum_DBMapper(DB::SQLite *connection, int dataModel);
    ~Datum_DBMapper() override;

    void ReadRow(const DB::SQLiteResult &result, Entity &entity) override;
    std::string GetUpdateSQL() const override;
    std::string GetInsertSQL() const override;
    bool BindFields(const Entity &entity, DB::SQLiteQuery &query, bool isUpdate) override;
};

} // namespace Domain::EPSG
