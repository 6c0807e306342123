#include "Domain/EPSG/Database/Tables/CoordOpParmVal_DBMapper.h"

#include "Domain/EPSG/Entities/EntityTypes.h"

namespace Domain::EPSG {

CoordOpParmVal_DBMapper::CoordOpParmVal_DBMapper(DB::SQLite *connection, int dataModel)
    : EntityDBMapper<CoordOpParmVal>(connection, dataModel)
{
}

CoordOpParmVal_DBMapper::~CoordOpParmVal_DBMapper() = default;

void CoordOpParmVal_DBMapper::ReadRow(const DB::SQLiteResult &result, Entity &entity)
{
    auto &e = As(entity);
    e.parameterCode = ReadIntColumn(result, 0);
    e.operationCode = ReadIntColumn(result, 1);
    e.methodCode = ReadIntColumn(result, 2);
    e.value = ReadDoubleColumn(result, 3);
    e.fileName = ReadTextColumn(result, 4);
    e.uomCode = ReadIntColumn(result, 5);
    // The dataset writes "Yes" exactly; any other text, empty or NULL means no reversal.
    e.signReversal = ReadTextColumn(result, 6) == "Yes";
}

std::string CoordOpParmVal_DBMapper::GetInsertSQL() const
{
    return "insert into epsg_coordoperationparamvalue values (?,?,?,?,?,?);";
}

bool CoordOpParmVal_DBMapper::BindFields(const Entity &entity, DB::SQLiteQuery &query,
                                         bool isUpdate)
{
    if (isUpdate)
        return true; // no update statement
    const auto &e = As(entity);
    // The table's own column order, which puts the operation code first.
    query.BindInt(e.operationCode);
    query.BindInt(e.methodCode);
    query.BindInt(e.parameterCode);
    query.BindDouble(e.value);
    query.BindText(e.fileName);
    query.BindInt(e.uomCode);
    return true;
}

} // namespace Domain::EPSG
