/*
 * Gives access to coordinate operations and the tables around them: parameter values, the paths of
 * concatenated operations, usages and replacement records. Resolving an operation links its CRSs,
 * method, units, area or extent and scope, values and steps. Writing one puts the row, values and
 * path in one transaction, and deleting one is refused while another operation uses it as a step.
 * Summary and search queries build their SQL from codes and a deprecation filter.
 */
#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"

#include "Domain/EPSG/Database/Tables/Area_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordOpMethod_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordOpParmVal_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordOp_DBMapper.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/DAOTransaction.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Database/Tables/Extent_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Scope_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Usage_EPSG_DAO.h"

namespace Domain::EPSG {

CoordOp_EPSG_DAO::CoordOp_EPSG_DAO(DB::SQLite *connection, int dataModel, Area_EPSG_DAO *areaDAO,
                                   Extent_EPSG_DAO *extentDAO, CoordRefSys_EPSG_DAO *coordRefSysDAO,
                                   CoordOpMethod_EPSG_DAO *coordOpMethodDAO,
                                   CoordOpParmVal_EPSG_DAO *coordOpParmValDAO,
                                   Scope_EPSG_DAO *scopeDAO, UOM_EPSG_DAO *uomDAO)
    : EPSG_Entity_DAO<CoordOp>(connection, "epsg_coordoperation", "coord_op_code", "coord_op_name",
                               "", true, 35000,
                               std::make_unique<CoordOp_DBMapper>(connection, dataModel)),
      m_areaDAO(areaDAO), m_extentDAO(extentDAO), m_coordRefSysDAO(coordRefSysDAO),
      m_coordOpMethodDAO(coordOpMethodDAO), m_coordOpParmValDAO(coordOpParmValDAO),
      m_scopeDAO(scopeDAO), m_uomDAO(uomDAO)
{
}

CoordOp_EPSG_DAO::~CoordOp_EPSG_DAO() = default;

void CoordOp_EPSG_DAO::ResolveReferences(CoordOp *entity)
{
    if (entity == nullptr)
        return;
    // Every reference is looked up again on each resolve, from the code fields the mapper read.
    entity->sourceCRS = m_coordRefSysDAO->GetByCode(entity->sourceCRSCode);
    entity->targetCRS = m_coordRefSysDAO->GetByCode(entity->targetCRSCode);
    entity->method = m_coordOpMethodDAO->GetByCode(entity->methodCode);
    entity->sourceDiffUOM = m_uomDAO->GetByCode(entity->sourceDiffUOMCode);
    entity->targetDiffUOM = m_uomDAO->GetByCode(entity->targetDiffUOMCode);
    // Data model 0 links the area of use through its code column; later models find extent and
    // scope through this operation's usage records.
    if (GetDataModel() == 0) {
        entity->areaOfUse = m_areaDAO->GetByCode(entity->areaOfUseCode);
    } else {
        entity->extent =
            m_extentDAO->GetExtentOfObject(Usage_EPSG_DAO::CoordOpTable, entity->code);
        entity->scope = m_scopeDAO->GetScopeOfObject(Usage_EPSG_DAO::CoordOpTable, entity->code);
    }
    // Read under the operation's own method code, so values stored under another method are not
    // found.
    m_coordOpParmValDAO->GetValuesOfOperation(entity->code, entity->methodCode,
                                              entity->parameterValues);
    // Cleared for every type, so an operation that is not concatenated never keeps steps from an
    // earlier resolve.
    entity->steps.clear();
    if (entity->type != otConcatenated)
        return;
    // select * puts the operation columns first, so each row can be read as a step operation with
    // its code in column 0; rows come in step order.
    std::unique_ptr<DB::SQLiteResult> result = m_connection->ExecuteCachedQuery(
        "select * from epsg_coordoperation co  left join epsg_coordoperationpath cop on "
        "(cop.single_operation_code = co.coord_op_code) where cop.concat_operation_code = ? "
        "order by op_path_step",
        {entity->code});
    if (!result)
        return;
    // Inside a do-while, continue goes on to result->Next(), so skipping a step does not end the
    // loop.
    do {
        // A step that leads back to an operation being resolved (a path that contains itself)
        // is left out; reading it would recurse without end.
        if (IsBeingResolved(result->GetInt(0)))
            continue;
        AdoptInto(entity->steps, ReadEntity(*result));
    } while (result->Next());
}

namespace {
// The text carries leading and trailing spaces so it can sit between the where condition and the
// order clause.
const char *DeprecatedCondition(bool includeDeprecated)
{
    return includeDeprecated ? "" : " and (deprecated = 0) ";
}

// Appends rows of code, name and deprecated flag without clearing the list; an empty result adds
// nothing, so callers clear first.
void ReadOperationSummaries(DB::SQLite &connection, const std::string &sql,
                            std::vector<EntitySummary> &list)
{
    std::unique_ptr<DB::SQLiteResult> result = connection.ExecuteQuery(sql);
    if (!result)
        return;
    do {
        EntitySummary summary;
        summary.code = result->GetInt(0);
        summary.name = result->GetString(1);
        // Any positive value counts as deprecated.
        summary.deprecated = result->GetInt(2) > 0;
        list.push_back(std::move(summary));
    } while (result->Next());
}
} // namespace

void CoordOp_EPSG_DAO::GetOperationSummariesOfCRS(int crsCode, std::vector<EntitySummary> &list,
                                                  bool includeDeprecated)
{
    list.clear();
    const std::string code = std::to_string(crsCode);
    // Operations that have the CRS as source or as target, in code order.
    ReadOperationSummaries(*m_connection,
                           "select coord_op_code, coord_op_name, deprecated from "
                           "epsg_coordoperation where (source_crs_code = " +
                               code + " or target_crs_code = " + code + ") " +
                               DeprecatedCondition(includeDeprecated) + "order by coord_op_code",
                           list);
}

void CoordOp_EPSG_DAO::GetTransformationSummariesOfCRS(int crsCode,
                                                       std::vector<EntitySummary> &list,
                                                       bool includeDeprecated)
{
    // A code of 0 lists every transformation; any other code lists all operations of that CRS,
    // whatever their type.
    if (crsCode != 0) {
        GetOperationSummariesOfCRS(crsCode, list, includeDeprecated);
        return;
    }
    list.clear();
    ReadOperationSummaries(*m_connection,
                           std::string("select coord_op_code, coord_op_name, deprecated from "
                                       "epsg_coordoperation  where (coord_op_type = "
                                       "'transformation')") +
                               DeprecatedCondition(includeDeprecated) + " order by coord_op_code",
                           list);
}

void CoordOp_EPSG_DAO::GetOperationsBetween(int firstCRSCode, int secondCRSCode,
                                            std::vector<CoordOp *> &list)
{
    list.clear();
    const std::string a = std::to_string(firstCRSCode);
    const std::string b = std::to_string(secondCRSCode);
    // Operations in both directions are fetched; the filter below decides which of them stay.
    std::unique_ptr<DB::SQLiteResult> result = m_connection->ExecuteQuery(
        "select * from epsg_coordoperation where  (source_crs_code = " + a +
        "  and target_crs_code = " + b + ") or  (source_crs_code = " + b +
        "  and target_crs_code = " + a + ") order by coord_op_code");
    if (!result)
        return;
    do {
        // One that cannot be run from the first CRS is dropped before anybody owns it; the
        // others go to the list as every read hands an entity over (Adopt).
        std::unique_ptr<CoordOp> operation = ReadEntity(*result);
        // Example: with first 10 and second 20, an operation from 10 to 20 is kept, and one from
        // 20 to 10 only when it is reversible.
        if (operation->sourceCRSCode == firstCRSCode || operation->IsReversible())
            AdoptInto(list, std::move(operation));
    } while (result->Next());
}

std::vector<int> CoordOp_EPSG_DAO::GetReplacementCodes(int code, bool *superseded)
{
    // Set to false first, so it reads false when no table names a replacement.
    if (superseded != nullptr)
        *superseded = false;
    // Each table names the replacing record in a column of its own.
    const struct {
        const char *table, *column;
    } tables[] = {{"epsg_deprecation", "replaced_by"}, {"epsg_supersession", "superseded_by"}};
    // The deprecation table is asked first. The first table that exists and gives codes wins, so
    // supersession is consulted only when deprecation has none.
    for (std::size_t i = 0; i < std::size(tables); ++i) {
        const auto &t = tables[i];
        std::vector<int> codes;
        std::unique_ptr<DB::SQLiteResult> exists = m_connection->ExecuteCachedQuery(
            "select 1 from sqlite_master where type = 'table' and name = ?", {std::string(t.table)});
        // A table absent from the database is skipped, not treated as an error.
        if (!exists)
            continue;
        exists.reset();
        std::unique_ptr<DB::SQLiteResult> rows = m_connection->ExecuteCachedQuery(
            std::string("select distinct ") + t.column + " from " + t.table +
                " where object_table_name = 'epsg_coordoperation' and object_code = ? and " + t.column +
                " is not null order by " + t.column,
            {code});
        // A null result means no rows; otherwise the result stands on its first row and Next moves
        // on until it returns false.
        for (bool more = rows != nullptr; more; more = rows->Next())
            codes.push_back(rows->GetInt(0));
        if (!codes.empty()) {
            // True only when the answer came from the supersession table, at index 1.
            if (superseded != nullptr)
                *superseded = i == 1;
            return codes;
        }
    }
    return {};
}

bool CoordOp_EPSG_DAO::SaveOperationPath(CoordOp *entity)
{
    if (entity == nullptr)
        return false;
    // The old path is deleted first for every type, so an operation that is no longer concatenated
    // loses its path rows. A refusal here is raised, not returned.
    m_connection->ExecuteCommand(
        "delete from epsg_coordoperationpath where concat_operation_code = " +
        std::to_string(entity->code));
    if (entity->type != otConcatenated)
        return true;
    const std::string sql = "insert into epsg_coordoperationpath (concat_operation_code,"
                            "single_operation_code,op_path_step) VALUES (:concat_operation_code, "
                            ":single_operation_code, :op_path_step );";
    for (std::size_t i = 0; i < entity->steps.size(); ++i) {
        const CoordOp *step = entity->steps[i];
        if (step == nullptr)
            continue; // keeps its place: the later steps keep their numbers
        try {
            std::unique_ptr<DB::SQLiteQuery> query = m_connection->GetQuery(sql);
            query->BindInt(entity->code);
            query->BindInt(step->code);
            // Steps are numbered from 1 by list position: the third entry is step 3.
            query->BindInt(static_cast<int>(i) + 1);
            m_connection->ExecutePrepared(*query);
        } catch (const DB::SQLiteException &) {
            // A refused insert ends the save with false; rows inserted before it stay until a
            // surrounding transaction rolls them back.
            return false;
        }
    }
    return true;
}

bool CoordOp_EPSG_DAO::WriteOperation(CoordOp *entity, bool isUpdate)
{
    if (entity == nullptr)
        return false;
    // A failure anywhere leaves the transaction uncommitted, which rolls it back: no operation
    // row without its values, no values of an operation that was not written.
    DAOTransaction transaction(*this);
    // Update and insert differ only in this statement; values and path are replaced the same way
    // for both.
    const bool rowWritten = isUpdate ? GetMapper()->Update(*entity) : GetMapper()->Insert(*entity);
    if (!rowWritten)
        return false;
    // Replaces all stored values of the operation with its current list, under the operation's
    // method code.
    if (!m_coordOpParmValDAO->SaveValuesOfOperation(entity->code, entity->methodCode,
                                                    entity->parameterValues))
        return false;
    if (!SaveOperationPath(entity))
        return false;
    return transaction.Commit();
}

bool CoordOp_EPSG_DAO::Update(CoordOp *entity) { return WriteOperation(entity, true); }

bool CoordOp_EPSG_DAO::Insert(CoordOp *entity) { return WriteOperation(entity, false); }

bool CoordOp_EPSG_DAO::IsStepOfConcatenatedOperation(int code)
{
    // Any path row that names the code as a single step counts.
    return m_connection->ExecuteScalar(
               "select count(*) from epsg_coordoperationpath where single_operation_code = " +
               std::to_string(code)) > 0;
}

bool CoordOp_EPSG_DAO::DeleteByCode(int code)
{
    // Returns false for an unknown code or for a step of some concatenated operation, before any
    // transaction starts.
    if (!Exists(code) || IsStepOfConcatenatedOperation(code))
        return false;
    DAOTransaction transaction(*this);
    // The base deletion runs inside this transaction, so its changes are undone together when it
    // fails.
    if (!EPSG_Entity_DAO<CoordOp>::DeleteByCode(code))
        return false;
    return transaction.Commit();
}

bool CoordOp_EPSG_DAO::DeleteDependents(int code)
{
    // A concatenated operation would be left with a hole in its path.
    if (IsStepOfConcatenatedOperation(code))
        return false;
    // Values of every method the operation had.
    m_coordOpParmValDAO->DeleteValuesOfOperation(code);
    // Only the path in which this operation is the concatenated one; paths that use it as a step
    // were ruled out above.
    m_connection->ExecuteCommand(
        "delete from epsg_coordoperationpath where concat_operation_code = " +
        std::to_string(code));
    if (GetDataModel() == 0)
        return true; // no usages in the version 9 layout
    // Through the usage data-access object when there is one, so that its cache and observers
    // learn of it; else straight on the table.
    EPSG_DB *database = GetDatabase();
    if (database != nullptr && database->UsageDAO) {
        Usage_EPSG_DAO &usages = *database->UsageDAO;
        for (int usageCode :
             usages.GetUsageCodesOfObject(Usage_EPSG_DAO::CoordOpTable, code)) {
            // The first refused usage deletion stops the loop with false; usages deleted before it
            // are not restored here.
            if (!usages.DeleteByCode(usageCode))
                return false;
        }
        return true;
    }
    // Used when there is no usage data-access object: all usage rows of this operation are deleted
    // by code and table name.
    std::unique_ptr<DB::SQLiteQuery> query = m_connection->GetQuery(
        "delete from epsg_usage where object_code = ? and object_table_name = ?");
    query->BindInt(code);
    query->BindText(Usage_EPSG_DAO::CoordOpTable);
    m_connection->ExecutePrepared(*query);
    return true;
}

} // namespace Domain::EPSG
