// Row mapper of table epsg_coordoperationparamvalue.
//
// Parameter values (epsg_coordoperationparamvalue). Rows are read through the data-access
// object's own query, which joins the method's parameter usage and orders the columns as:
// parameter_code, coord_op_code, coord_op_method_code, parameter_value, param_value_file_ref,
// uom_code, param_sign_reversal. Values are replaced by delete and insert, so there is no update
// statement.
#pragma once

#include "Domain/EPSG/Entities/CoordOpParmVal.h"
#include "Domain/EPSG/Database/Entity_DBMapper.h"

namespace Domain::EPSG {

class CoordOpParmVal_DBMapper : public EntityDBMapper<CoordOpParmVal> {
public:
    CoordOpParmVal_DBMapper(DB::SQLite *connection, int dataModel);
    ~CoordOpParmVal_DBMapper() override;

    void ReadRow(const DB::SQLiteResult &result, Entity &entity) override;
    std::string GetInsertSQL() const override;
    bool BindFields(const Entity &entity, DB::SQLiteQuery &query, bool isUpdate) override;
};

} // namespace Domain::EPSG
