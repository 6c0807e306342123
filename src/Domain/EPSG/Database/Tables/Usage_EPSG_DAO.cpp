/*
 * Reads and writes the rows of epsg_usage, each of which ties an extent and scope to one object of
 * another table by table name and code. The constructor hands the table, key and name fields and a
 * Usage_DBMapper to the generic EPSG entity DAO. Object lookups go through its filtered read,
 * while the code list uses its own SQL query on the same connection. A Usage that GetUsageOfObject
 * creates is only built in memory and is neither inserted nor cached.
 */
#include "Domain/EPSG/Database/Tables/Usage_EPSG_DAO.h"

#include "Domain/EPSG/Database/Tables/Usage_DBMapper.h"

namespace Domain::EPSG {

Usage_EPSG_DAO::Usage_EPSG_DAO(DB::SQLite *connection, int dataModel)
    : EPSG_Entity_DAO<Usage>(connection, "epsg_usage", "usage_code", "object_table_name", "", false,
                             49000, std::make_unique<Usage_DBMapper>(connection, dataModel))
{
}

Usage_EPSG_DAO::~Usage_EPSG_DAO() = default;

Usage *Usage_EPSG_DAO::GetUsageOfCRS(int crsCode) { return GetUsageOfObject(CRSTable, crsCode); }

Usage *Usage_EPSG_DAO::GetUsageOfDatum(int datumCode)
{
    return GetUsageOfObject(DatumTable, datumCode);
}

Usage *Usage_EPSG_DAO::GetUsageOfCoordOp(int coordOpCode)
{
    return GetUsageOfObject(CoordOpTable, coordOpCode);
}

Usage *Usage_EPSG_DAO::GetUsageOfObject(const std::string &objectTableName, int objectCode)
{
    // The table name is part of the condition: a datum and a CRS may share a code.
    std::vector<Usage *> usages;
    // Both conditions are combined in one filter, so only usages whose object code and table name
    // both match are read.
    GetByFilter(usages, CombinedFilter(FilterFieldByCode("object_code", objectCode),
                                       FilterFieldByString("object_table_name", objectTableName)));
    if (!usages.empty())
        return usages.front(); // usage_code order: the lowest
    // No usage exists yet: a fresh one gets the next free code from GetNewCode and points at the
    // object, with its other fields left at their defaults.
    auto usage = std::make_unique<Usage>();
    usage->code = GetNewCode();
    usage->objectTableName = objectTableName;
    usage->objectCode = objectCode;
    // release hands ownership of the new Usage to the caller, who must save or delete it.
    return usage.release();
}

std::vector<int> Usage_EPSG_DAO::GetUsageCodesOfObject(const std::string &objectTableName,
                                                       int objectCode)
{
    std::vector<int> codes;
    std::unique_ptr<DB::SQLiteQuery> query = m_connection->GetQuery(
        "select usage_code from epsg_usage where object_code = ? and object_table_name = ? "
        "order by usage_code");
    query->BindInt(objectCode);
    query->BindText(objectTableName);
    std::unique_ptr<DB::SQLiteResult> result = m_connection->ExecuteQuery(*query);
    // A null result means no row was found, and the empty list is returned.
    if (!result)
        return codes;
    // A non-null result already stands on its first row, so that row is read before Next is
    // called.
    do {
        codes.push_back(result->GetInt(0));
    } while (result->Next());
    return codes;
}

void Usage_EPSG_DAO::ResolveReferences(Usage * /*entity*/) {}

bool Usage_EPSG_DAO::Update(Usage *entity)
{
    // A null entity gives false without calling the mapper; Insert below follows the same rule.
    return entity != nullptr && GetMapper()->Update(*entity);
}

bool Usage_EPSG_DAO::Insert(Usage *entity)
{
    return entity != nullptr && GetMapper()->Insert(*entity);
}

} // namespace Domain::EPSG
