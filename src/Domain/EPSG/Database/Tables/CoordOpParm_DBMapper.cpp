/*
 * Maps operation-parameter rows. ReadRow takes code, name and description, then the metadata
 * without remarks from column 3. BindFields binds the same fields for the insert and update
 * statements, with the code first for insert and last for update.
 */
#include "Domain/EPSG/Database/Tables/CoordOpParm_DBMapper.h"

#include "Domain/EPSG/Entities/EntityTypes.h"

namespace Domain::EPSG {

CoordOpParm_DBMapper::CoordOpParm_DBMapper(DB::SQLite *connection, int dataModel)
    : EntityDBMapper<CoordOpParm>(connection, dataModel)
{
}

CoordOpParm_DBMapper::~CoordOpParm_DBMapper() = default;

void CoordOpParm_DBMapper::ReadRow(const DB::SQLiteResult &result, Entity &entity)
{
    auto &e = As(entity);
    e.code = ReadIntColumn(result, 0);
    e.name = ReadTextColumn(result, 1);
    e.description = ReadTextColumn(result, 2);
    ReadMetaData(result, e.metadata, 3, false);
}

std::string CoordOpParm_DBMapper::GetUpdateSQL() const
{
    return "update epsg_coordoperationparam set parameter_name = ?, description = ?, "
           "information_source = ?, data_source = ?, revision_date = ?, change_id = ?, "
           "deprecated = ? where parameter_code = ?;";
}

std::string CoordOpParm_DBMapper::GetInsertSQL() const
{
    // Eight placeholders: code, name, description and the five metadata columns (information
    // source, data source, revision date, change id, deprecated).
    return "insert into epsg_coordoperationparam values (?,?,?,?,?,?,?,?);";
}

bool CoordOpParm_DBMapper::BindFields(const Entity &entity, DB::SQLiteQuery &query, bool isUpdate)
{
    const auto &e = As(entity);
    // Insert: the code first, as the table's first column. Update: the code last, for the
    // where clause.
    if (!isUpdate)
        query.BindInt(e.code);
    query.BindText(e.name);
    query.BindText(e.description);
    BindMetaData(query, e.metadata, false);
    if (isUpdate)
        query.BindInt(e.code);
    return true;
}

} // namespace Domain::EPSG
