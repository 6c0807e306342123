// Row mapper of table epsg_coordoperationmethod.
//
// Operation methods (epsg_coordoperationmethod).
#pragma once

#include "Domain/EPSG/Entities/CoordOpMethod.h"
#include "Domain/EPSG/Database/Entity_DBMapper.h"

namespace Domain::EPSG {

// Maps one method row to a CoordOpMethod and back: code, name, reversal flag, formula and example,
// then the metadata columns including remarks, read and bound in the same order.
class CoordOpMethod_DBMapper : public EntityDBMapper<CoordOpMethod> {
public:
    CoordOpMethod_DBMapper(DB::SQLite *connection, int dataModel);
    ~CoordOpMethod_DBMapper() override;

    void ReadRow(const DB::SQLiteResult &result, Entity &entity) override;
    std::string GetUpdateSQL() const override;
    std::string GetInsertSQL() const override;
    bool BindFields(const Entity &entity, DB::SQLiteQuery &query, bool isUpdate) override;
};

} // namespace Domain::EPSG
