/*
 * Reads and writes an operation's parameter values as a group. GetValuesOfOperation reads them
 * with a join on the method's parameter usages. SaveValuesOfOperation replaces them by delete and
 * insert inside a transaction, and the Keep helpers take ownership of newly made values.
 * Single-entity Insert and Update refuse, so every write goes through the group save; each value's
 * reference resolves to its unit.
 */
#include "Domain/EPSG/Database/Tables/CoordOpParmVal_EPSG_DAO.h"

#include "Domain/EPSG/Database/Tables/CoordOpParmVal_DBMapper.h"
#include "Domain/EPSG/Database/DAOTransaction.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"

namespace Domain::EPSG {

CoordOpParmVal_EPSG_DAO::CoordOpParmVal_EPSG_DAO(DB::SQLite *connection, int dataModel,
                                                 CoordOpParm_EPSG_DAO *coordOpParmDAO,
                                                 UOM_EPSG_DAO *uomDAO)
    : EPSG_Entity_DAO<CoordOpParmVal>(
          connection, "epsg_coordoperationparamvalue", "", "", "", false, -1,
          std::make_unique<CoordOpParmVal_DBMapper>(connection, dataModel)),
      m_coordOpParmDAO(coordOpParmDAO), m_uomDAO(uomDAO)
{
}

CoordOpParmVal_EPSG_DAO::~CoordOpParmVal_EPSG_DAO() = default;

void CoordOpParmVal_EPSG_DAO::GetValuesOfOperation(int operationCode, int methodCode,
                                                   std::vector<CoordOpParmVal *> &list)
{
    // Cleared first, so a query with no rows leaves an empty list.
    list.clear();
    std::unique_ptr<DB::SQLiteResult> result = m_connection->ExecuteCachedQuery(
        "select pv.parameter_code as parameter_code, pv.coord_op_code as coord_op_code, "
        "pv.coord_op_method_code as coord_op_method_code, pv.parameter_value as "
        "parameter_value, pv.param_value_file_ref as param_value_file_ref, pv.uom_code as "
        "uom_code, pu.param_sign_reversal as param_sign_reversal from "
        "epsg_coordoperationparamvalue pv inner join epsg_coordoperationparamusage pu on "
        "(pu.parameter_code = pv.parameter_code and pu.coord_op_method_code = "
        "pv.coord_op_method_code) where pv.coord_op_code = ? and pv.coord_op_method_code = ? "
        "order by pu.sort_order",
        {operationCode, methodCode});
    if (!result)
        return;
    // A non-null result stands on its first row, hence the do-while; each row is read as an entity
    // and adopted into the list.
    do {
        AdoptInto(list, ReadEntity(*result));
    } while (result->Next());
}

bool CoordOpParmVal_EPSG_DAO::SaveValuesOfOperation(int operationCode, int methodCode,
                                                    const std::vector<CoordOpParmVal *> &list)
{
    // Caching comes before the transaction, so every entry stays cached, and owned while caching
    // is on, even when the save below returns false.
    for (CoordOpParmVal *value : list)
        AddToCache(value);
    DAOTransaction transaction(*this);
    // The old rows go whatever method they had, so an operation whose method changed keeps no
    // stale values.
    if (HasValuesOfOperation(operationCode))
        DeleteValuesOfOperation(operationCode);
    for (CoordOpParmVal *value : list) {
        if (value == nullptr)
            return false;
        // The codes are set here, so callers may leave them unset; the mapper's Insert writes the
        // row, not this object's Insert, which refuses.
        value->operationCode = operationCode;
        value->methodCode = methodCode;
        if (!GetMapper()->Insert(*value))
            return false;
        ResolveGuarded(value);
    }
    // Any earlier return of false skips the commit, and the transaction rolls back the delete and
    // every row inserted so far.
    return transaction.Commit();
}

bool CoordOpParmVal_EPSG_DAO::SaveNewValuesOfOperation(
    int operationCode, int methodCode, std::vector<std::unique_ptr<CoordOpParmVal>> values)
{
    return SaveValuesOfOperation(operationCode, methodCode, KeepAll(std::move(values)));
}

std::vector<CoordOpParmVal *>
CoordOpParmVal_EPSG_DAO::KeepAll(std::vector<std::unique_ptr<CoordOpParmVal>> values)
{
    std::vector<CoordOpParmVal *> kept;
    // Reserved once, so the push_back calls cannot fail after a value has already been kept.
    kept.reserve(values.size());
    for (auto &value : values)
        kept.push_back(Keep(std::move(value)));
    return kept;
}

void CoordOpParmVal_EPSG_DAO::HandOverValues(CoordOp &operation,
                                             std::vector<std::unique_ptr<CoordOpParmVal>> values)
{
    // The operation's previous list is replaced, not appended to.
    operation.parameterValues = KeepAll(std::move(values));
}

bool CoordOpParmVal_EPSG_DAO::HasValuesOfOperation(int operationCode)
{
    // Any row at all counts: a non-null result means the operation has at least one value.
    return m_connection->ExecuteQuery(
               "select 1 from epsg_coordoperationparamvalue where coord_op_code = " +
               std::to_string(operationCode)) != nullptr;
}

void CoordOpParmVal_EPSG_DAO::DeleteValuesOfOperation(int operationCode)
{
    m_connection->ExecuteCommand("delete from epsg_coordoperationparamvalue where coord_op_code = " +
                                 std::to_string(operationCode));
}

void CoordOpParmVal_EPSG_DAO::ResolveReferences(CoordOpParmVal *entity)
{
    if (entity == nullptr)
        return;
    entity->uom = m_uomDAO->GetByCode(entity->uomCode);
}

bool CoordOpParmVal_EPSG_DAO::Update(CoordOpParmVal * /*entity*/) { return false; }

bool CoordOpParmVal_EPSG_DAO::Insert(CoordOpParmVal * /*entity*/) { return false; }

} // namespace Domain::EPSG
