#include "DB/SQLite.h"

#include <sqlite3.h>

#include <cctype>
#include <charconv>
#include <utility>

namespace DB {

namespace Detail {
void ConnectionCloser::operator()(sqlite3 *connection) const noexcept
{
    // sqlite3_close_v2 never refuses: with statements still alive it turns the handle into a
    // "zombie" that SQLite frees when the last of them is finalized.
    sqlite3_close_v2(connection);
}

void StatementFinalizer::operator()(sqlite3_stmt *statement) const noexcept
{
    sqlite3_finalize(statement);
}
} // namespace Detail

namespace {
constexpr const char *kCommandFailed = "SQL command failed";

std::string Quoted(const std::string &text) { return "\"" + text + "\""; }

} // namespace

bool ParseYearMonthDay(const std::string &text, DateTime &out) { return TryParseYearMonthDay(text, out); }

// ---------------------------------------------------------------------------------------------
// SQLite

SQLite::SQLite(const std::string &path, int mode) : m_path(path), m_mode(mode)
{
    if (mode != ReadWrite && mode != ReadOnly)
        throw SQLiteException("invalid DB mode when accessing " + Quoted(path));

    sqlite3 *raw = nullptr;
    int rc = mode == ReadWrite ? sqlite3_open(path.c_str(), &raw)
                               : sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // SQLite hands back a handle even when the open fails; it carries the error and must be
    // closed, so it is owned at once.
    Detail::ConnectionHandle handle(raw);
    if (rc != SQLITE_OK)
        throw SQLiteException("Unable to open database file " + Quoted(path), raw);
    m_connection = std::move(handle);
}

SQLite::~SQLite() = default;

void SQLite::Close()
{
    if (!m_connection)
        return;
    if (sqlite3_close(m_connection.get()) != SQLITE_OK)
        throw SQLiteException(kCommandFailed, m_connection.get());
    // Closed: the handle is gone and must not reach the quiet closer.
    (void)m_connection.release();
    m_transactionDepth = 0;
}

sqlite3 *SQLite::Handle() const
{
    if (!m_connection)
        throw SQLiteException("database " + Quoted(m_path) + " is closed");
    return m_connection.get();
}

bool SQLite::IsInTransaction() const noexcept
{
    return m_connection && sqlite3_get_autocommit(m_connection.get()) == 0;
}

Detail::StatementHandle SQLite::Prepare(const std::string &sql)
{
    sqlite3 *db = Handle();
    sqlite3_stmt *raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr);
    Detail::StatementHandle statement(raw);
    if (rc != SQLITE_OK)
        throw SQLiteException(kCommandFailed, db);
    return statement;
}

void SQLite::ExecuteCommand(const std::string &sql)
{
    Detail::StatementHandle statement = Prepare(sql);
    if (!statement)
        return; // only blanks or comments: nothing to run
    int rc = sqlite3_step(statement.get());
    statement.reset();
    if (rc != SQLITE_DONE)
        throw SQLiteException(kCommandFailed, m_connection.get());
}

void SQLite::ExecuteScript(const std::string &sql)
{
    sqlite3 *db = Handle();
    char *message = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    sqlite3_free(message); // the same text stays readable through sqlite3_errmsg
    if (rc != SQLITE_OK)
        throw SQLiteException(kCommandFailed, db);
}

int SQLite::ExecuteScalar(const std::string &sql)
{
    Detail::StatementHandle statement = Prepare(sql);
    int rc = statement ? sqlite3_step(statement.get()) : SQLITE_DONE;
    if (rc != SQLITE_ROW) {
        statement.reset();
        throw SQLiteException("execute scalar sql " + Quoted(sql) + " failed", m_connection.get());
    }
    return sqlite3_column_int(statement.get(), 0);
}

std::unique_ptr<SQLiteResult> SQLite::ExecuteQuery(const std::string &sql)
{
    Detail::StatementHandle statement = Prepare(sql);
    if (!statement)
        return nullptr;
    int rc = sqlite3_step(statement.get());
    if (rc == SQLITE_ROW) {
        std::unique_ptr<SQLiteResult> result(
            new SQLiteResult(m_connection.get(), statement.get(), true));
        (void)statement.release(); // now owned by the result
        return result;
    }
    statement.reset();
    if (rc == SQLITE_DONE)
        return nullptr;
    throw SQLiteException("execute query sql " + Quoted(sql) + " failed", m_connection.get());
}

std::unique_ptr<SQLiteQuery> SQLite::GetQuery(const std::string &sql)
{
    Detail::StatementHandle statement = Prepare(sql);
    if (!statement)
        throw SQLiteException("no SQL statement in " + Quoted(sql));
    return std::unique_ptr<SQLiteQuery>(
        new SQLiteQuery(m_connection.get(), std::move(statement), sql));
}

void SQLite::ExecutePrepared(SQLiteQuery &query)
{
    int rc = sqlite3_step(query.m_statement.get());
    if (rc != SQLITE_DONE)
        throw SQLiteException(kCommandFailed, Handle());
}

std::unique_ptr<SQLiteResult> SQLite::ExecuteQuery(SQLiteQuery &query)
{
    int rc = sqlite3_step(query.m_statement.get());
    if (rc == SQLITE_ROW)
        return std::unique_ptr<SQLiteResult>(
            new SQLiteResult(Handle(), query.m_statement.get(), false));
    if (rc == SQLITE_DONE)
        return nullptr;
    throw SQLiteException("execute query sql " + Quoted(query.GetSQL()) + " failed", Handle());
}

void SQLite::BeginTransaction()
{
    if (m_transactionDepth == 0) {
        try {
            ExecuteCommand("BEGIN TRANSACTION;");
        } catch (const std::exception &) {
            throw SQLiteException("begin transaction failed", m_connection.get());
        }
    }
    ++m_transactionDepth;
}

void SQLite::EndTransaction()
{
    if (m_transactionDepth <= 0)
        return;
    if (--m_transactionDepth > 0)
        return;
    try {
        ExecuteCommand("END TRANSACTION;");
    } catch (const std::exception &) {
        // Build the text before the rollback replaces SQLite's error state.
        SQLiteException failure("end transaction failed", m_connection.get());
        // A commit refused (busy, disk full) leaves the transaction open; roll it back so the
        // half-written work is not committed later by somebody else's END.
        if (IsInTransaction())
            sqlite3_exec(m_connection.get(), "ROLLBACK TRANSACTION;", nullptr, nullptr, nullptr);
        throw failure;
    }
}

void SQLite::Rollback()
{
    m_transactionDepth = 0;
    // After some errors (disk full, I/O, out of memory) SQLite has already rolled back by itself;
    // a second rollback would fail with "no transaction is active".
    if (!IsInTransaction())
        return;
    try {
        ExecuteCommand("ROLLBACK TRANSACTION;");
    } catch (const std::exception &) {
        throw SQLiteException("rollback transaction failed", m_connection.get());
    }
}

// ---------------------------------------------------------------------------------------------
// SQLiteQuery

SQLiteQuery::SQLiteQuery(sqlite3 *connection, Detail::StatementHandle statement, std::string sql)
    : m_connection(connection), m_statement(std::move(statement)), m_sql(std::move(sql))
{
}

SQLiteQuery::~SQLiteQuery() = default;

void SQLiteQuery::CheckBind(int rc)
{
    ++m_nextIndex;
    if (rc != SQLITE_OK)
        throw SQLiteException(kCommandFailed, m_connection);
}

void SQLiteQuery::BindInt(int value)
{
    CheckBind(sqlite3_bind_int(m_statement.get(), m_nextIndex, value));
}

void SQLiteQuery::BindDouble(double value)
{
    CheckBind(sqlite3_bind_double(m_statement.get(), m_nextIndex, value));
}

void SQLiteQuery::BindBool(bool value)
{
    CheckBind(sqlite3_bind_int(m_statement.get(), m_nextIndex, value ? 1 : 0));
}

void SQLiteQuery::BindText(const std::string &value)
{
    // The explicit length keeps an empty text an empty string, and SQLITE_TRANSIENT makes
    // SQLite copy it, so the caller's string may go away before the statement runs.
    CheckBind(sqlite3_bind_text(m_statement.get(), m_nextIndex, value.c_str(),
                                static_cast<int>(value.size()), SQLITE_TRANSIENT));
}

// ---------------------------------------------------------------------------------------------
// SQLiteResult

SQLiteResult::SQLiteResult(sqlite3 *connection, sqlite3_stmt *statement, bool ownsStatement)
    : m_connection(connection), m_statement(statement),
      m_owned(ownsStatement ? statement : nullptr)
{
}

SQLiteResult::~SQLiteResult() = default;

bool SQLiteResult::Next()
{
    // Stepping a finished statement again would start it over: the end stays the end.
    if (m_atEnd)
        return false;
    int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    m_atEnd = true;
    if (rc == SQLITE_DONE)
        return false;
    const char *sql = sqlite3_sql(m_statement);
    throw SQLiteException("execute query sql " + Quoted(sql != nullptr ? sql : "") + " failed",
                          m_connection);
}

int SQLiteResult::GetColumnCount() const { return sqlite3_column_count(m_statement); }

int SQLiteResult::GetInt(int column) const { return sqlite3_column_int(m_statement, column); }

double SQLiteResult::GetDouble(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

std::string SQLiteResult::GetString(int column) const
{
    const unsigned char *text = sqlite3_column_text(m_statement, column);
    if (text == nullptr)
        return {};
    return std::string(reinterpret_cast<const char *>(text),
                       static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)));
}

bool SQLiteResult::IsNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

DateTime SQLiteResult::GetDate(int column) const
{
    DateTime date = 0.0;
    if (!ParseYearMonthDay(GetString(column), date))
        return 0.0;
    return date;
}

} // namespace DB
