/*
 * Gives access to operation parameters and to the usage rows that tie them to methods. A method's
 * parameters are read by a hand-written join rather than the mapper, because the sign reversal
 * comes from the usage table. Usage rows are added one at a time and deleted per method, and a
 * parameter has no references to resolve.
 */
#include "Domain/EPSG/Database/Tables/CoordOpParm_EPSG_DAO.h"

#include "Domain/EPSG/Database/Tables/CoordOpParm_DBMapper.h"

namespace Domain::EPSG {

CoordOpParm_EPSG_DAO::CoordOpParm_EPSG_DAO(DB::SQLite *connection, int dataModel)
    : EPSG_Entity_DAO<CoordOpParm>(connection, "epsg_coordoperationparam", "parameter_code",
                                   "parameter_name", "", true, 37000,
                                   std::make_unique<CoordOpParm_DBMapper>(connection, dataModel))
{
}

CoordOpParm_EPSG_DAO::~CoordOpParm_EPSG_DAO() = default;

void CoordOpParm_EPSG_DAO::GetParametersOfMethod(int methodCode, std::vector<CoordOpParm *> &list)
{
    list.clear();
    // Column 3 is the usage's sign reversal, so the metadata starts at column 4 here, not at 3 as
    // in the mapper's ReadRow.
    std::unique_ptr<DB::SQLiteResult> result = m_connection->ExecuteCachedQuery(
        "select p.parameter_code, p.parameter_name, p.description, u.param_sign_reversal, "
        "p.information_source, p.data_source, p.revision_date, p.change_id, p.deprecated from "
        "epsg_coordoperationparamusage u join epsg_coordoperationparam p on (p.parameter_code = "
        "u.parameter_code) where u.coord_op_method_code = ? order by u.sort_order",
        {methodCode});
    if (!result)
        return;
    do {
        auto parameter = std::make_unique<CoordOpParm>();
        parameter->code = result->GetInt(0);
        parameter->name = result->GetString(1);
        parameter->description = result->GetString(2);
        // The dataset writes "Yes" exactly; "yes", "No", empty and NULL mean no reversal.
        parameter->signReversal = result->GetString(3) == "Yes";
        DBMapper::ReadMetaData(*result, parameter->metadata, 4, false);
        AdoptInto(list, std::move(parameter));
    } while (result->Next());
}

bool CoordOpParm_EPSG_DAO::InsertParameterUsage(int methodCode, int parameterCode, int sortOrder,
                                                bool signReversal)
{
    try {
        std::unique_ptr<DB::SQLiteQuery> query =
            m_connection->GetQuery("insert into epsg_coordoperationparamusage values (?,?,?,?);");
        // Bound in the usage table's column order: method, parameter, sort order, sign reversal.
        query->BindInt(methodCode);
        query->BindInt(parameterCode);
        query->BindInt(sortOrder);
        // Written as "Yes" or "No", so reading it back through GetParametersOfMethod gives the
        // same flag.
        query->BindText(signReversal ? "Yes" : "No");
        m_connection->ExecutePrepared(*query);
    } catch (const DB::SQLiteException &) {
        // Only SQLite exceptions become false; any other exception passes on to the caller.
        return false;
    }
    return true;
}

void CoordOpParm_EPSG_DAO::DeleteParameterUsages(int methodCode)
{
    m_connection->ExecuteCommand(
        "delete from epsg_coordoperationparamusage where coord_op_method_code = " +
        std::to_string(methodCode));
}

void CoordOpParm_EPSG_DAO::ResolveReferences(CoordOpParm * /*entity*/) {}

bool CoordOpParm_EPSG_DAO::Update(CoordOpParm *entity)
{
    return entity != nullptr && GetMapper()->Update(*entity);
}

bool CoordOpParm_EPSG_DAO::Insert(CoordOpParm *entity)
{
    return entity != nullptr && GetMapper()->Insert(*entity);
}

} // namespace Domain::EPSG
