/*
 * Provides each EPSG table's shared queries: moving between records by code, new user codes and
 * summary lists. The constructor fixes the table and column names that every query is built from.
 * QueryFirstCode runs the single-integer queries, with 0 meaning no row. GetDatabase lets
 * DAOTransaction pick the owning database's TransactionGuard, and NotifyObservers passes a changed
 * entity type to every observer.
 */
#include "Domain/EPSG/Database/EPSG_DAO.h"

#include <memory>

#include "DB/SQLite.h"
#include "Domain/EPSG/Database/EPSG_DB.h"

namespace Domain::EPSG {

namespace {
// The CRS table keeps the dataset's own extension codes from 60000000 to 70000000 out of the
// record navigation's "last" test.
constexpr const char *kCRSTable = "epsg_coordinatereferencesystem";
constexpr int kExtensionCodesFirst = 60000000;
constexpr int kExtensionCodesLast = 70000000;

// Lowercases ASCII letters only, then looks for "where" anywhere in the text, so "WHERE code > 5"
// matches.
bool ContainsWhere(const std::string &sql)
{
    std::string lower = sql;
    for (char &c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower.find("where") != std::string::npos;
}
} // namespace

EPSG_DAO::EPSG_DAO(DB::SQLite *connection, const std::string &table, const std::string &codeColumn,
                   const std::string &nameColumn, const std::string &descriptionColumn,
                   bool hasDeprecatedColumn, int startCode)
    : m_connection(connection), m_table(table), m_codeColumn(codeColumn),
      m_nameColumn(nameColumn), m_descriptionColumn(descriptionColumn), m_orderColumn(codeColumn),
      m_hasDeprecatedColumn(hasDeprecatedColumn), m_startCode(startCode)
{
}

EPSG_DAO::~EPSG_DAO() = default;

// Gives 0 when the query yields no row; the navigation methods return that 0 to mean "none".
int EPSG_DAO::QueryFirstCode(const std::string &sql)
{
    std::unique_ptr<DB::SQLiteResult> result = m_connection->ExecuteQuery(sql);
    if (!result)
        return 0;
    int code = 0;
    result->ReadInt(0, code);
    return code;
}

// A row exists when the cached, parameterized query returns any result; the selected value is
// never read.
bool EPSG_DAO::Exists(int code)
{
    return m_connection->ExecuteCachedQuery("select 1 from " + m_table + " where " +
                                                m_codeColumn + " = ? LIMIT 1",
                                            {code}) != nullptr;
}

// Compares with the smallest code. On an empty table the query gives 0, so only code 0 counts as
// first.
bool EPSG_DAO::IsFirstCode(int code)
{
    return QueryFirstCode("select " + m_codeColumn + " from " + m_table + " order by " +
                          m_codeColumn + " LIMIT 1") == code;
}

bool EPSG_DAO::IsLastCode(int code)
{
    std::string sql;
    // For the CRS table, codes from 60000000 to 70000000 inclusive are skipped: with codes 4326
    // and 60000001, 4326 is last.
    if (m_table == kCRSTable)
        sql = "select " + m_codeColumn + " from " + m_table + " where " + m_codeColumn + " < " +
              std::to_string(kExtensionCodesFirst) + " or " + m_codeColumn + " > " +
              std::to_string(kExtensionCodesLast) + " " + " order by " + m_codeColumn +
              " desc LIMIT 1";
    else
        sql = "select " + m_codeColumn + " from " + m_table + " order by " + m_codeColumn +
              " desc LIMIT 1";
    return QueryFirstCode(sql) == code;
}

// With codes 10, 20 and 30, GetNextCode(20) gives 30 and GetNextCode(30) gives 0; GetPreviousCode
// works the same way downwards.
int EPSG_DAO::GetNextCode(int code)
{
    return QueryFirstCode("select " + m_codeColumn + " from " + m_table + " where " +
                          m_codeColumn + " > " + std::to_string(code) + " order by " +
                          m_codeColumn + " LIMIT 1");
}

int EPSG_DAO::GetPreviousCode(int code)
{
    return QueryFirstCode("select " + m_codeColumn + " from " + m_table + " where " +
                          m_codeColumn + " < " + std::to_string(code) + " order by " +
                          m_codeColumn + " desc LIMIT 1");
}

// The +1 and -1 make the user range inclusive at both ends. The result is 0 when the table holds
// no user code.
int EPSG_DAO::GetHighestUserCode()
{
    return QueryFirstCode("select " + m_codeColumn + " from " + m_table + " where " +
                          m_codeColumn + " < " + std::to_string(HighestUserCode + 1) + " and " +
                          m_codeColumn + " > " + std::to_string(LowestUserCode - 1) +
                          " order by " + m_codeColumn + " desc LIMIT 1");
}

// One above the highest user code (33004 gives 33005), or the table's start code when there is
// none.
int EPSG_DAO::GetNewCode()
{
    const int highest = GetHighestUserCode();
    return highest != 0 ? highest + 1 : m_startCode;
}

// Columns come as code and name, then deprecated and the description (named "description") when
// the table has them. whereText is appended as given.
std::string EPSG_DAO::GetSummarySQL(const std::string &whereText) const
{
    const std::string deprecatedPart = m_hasDeprecatedColumn ? ", deprecated " : "";
    const std::string descriptionPart =
        m_descriptionColumn.empty() ? "" : ", " + m_descriptionColumn + " as description ";
    std::string sql = "select " + m_codeColumn + "," + m_nameColumn + deprecatedPart +
                      descriptionPart + " from " + m_table + " " + whereText;
    // A filtered list comes in code order; the whole table in its natural order.
    if (ContainsWhere(sql))
        sql += " order by " + m_codeColumn;
    return sql;
}

void EPSG_DAO::GetSummaries(std::vector<EntitySummary> &list)
{
    QuerySummaries(list, NoFilter());
}

void EPSG_DAO::GetSummaries(std::vector<EntitySummary> &list, Filter filter)
{
    QuerySummaries(list, filter);
}

// The list is emptied before the query runs, so it stays empty when nothing matches or a later
// step throws. A non-null result is read before the first Next, the way QueryFirstCode reads its
// one row.
void EPSG_DAO::QuerySummaries(std::vector<EntitySummary> &list, const Filter &filter)
{
    const std::string sql = GetSummarySQL(filter.GetWhereClause());
    list.clear();
    std::unique_ptr<DB::SQLiteQuery> query = m_connection->GetQuery(sql);
    filter.BindValues(*query);
    std::unique_ptr<DB::SQLiteResult> result = m_connection->ExecuteQuery(*query);
    if (!result)
        return;
    do {
        EntitySummary summary;
        result->ReadInt(0, summary.code);
        result->ReadString(1, summary.name);
        if (m_hasDeprecatedColumn)
            result->ReadBool(2, summary.deprecated);
        // The one table with a description (the CRS kind) also has the deprecated column, so
        // the description is always column 3.
        if (!m_descriptionColumn.empty())
            result->ReadString(3, summary.description);
        list.push_back(std::move(summary));
    } while (result->Next());
}

// Observers are appended as given, duplicates included, and notified in that order.
void EPSG_DAO::AddObserver(EPSG_DAO_Observer *observer) { m_observers.push_back(observer); }

// The first observer that is an EPSG_DB. With null, DAOTransaction falls back to the bare
// connection.
EPSG_DB *EPSG_DAO::GetDatabase() const
{
    for (EPSG_DAO_Observer *observer : m_observers)
        if (auto *database = dynamic_cast<EPSG_DB *>(observer))
            return database;
    return nullptr;
}

void EPSG_DAO::NotifyObservers(int entityType)
{
    for (EPSG_DAO_Observer *observer : m_observers)
        observer->EntityTypeChanged(entityType);
}

} // namespace Domain::EPSG
