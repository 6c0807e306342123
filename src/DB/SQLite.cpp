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

// Failures after which SQLite advises to roll the transaction back, if it has not done so itself.
bool EndsTransaction(int code)
{
    switch (code & 0xff) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_NOMEM:
    case SQLITE_BUSY:
        return true;
    default:
        return false;
    }
}

// ROLLBACK straight through SQLite with a constant text, so that an undo never needs memory of
// its own; false when SQLite refuses.
bool RollBackNow(sqlite3 *connection) noexcept
{
    return sqlite3_exec(connection, "ROLLBACK TRANSACTION;", nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Rolls back the connection's open transaction when it goes, without allocating and without
// raising: for the way out of a failed commit, whatever the failure.
class RollbackOnExit {
public:
    explicit RollbackOnExit(sqlite3 *connection) : m_connection(connection) {}
    ~RollbackOnExit()
    {
        if (m_connection != nullptr && sqlite3_get_autocommit(m_connection) == 0)
            RollBackNow(m_connection);
    }
    RollbackOnExit(const RollbackOnExit &) = delete;
    RollbackOnExit &operator=(const RollbackOnExit &) = delete;

private:
    sqlite3 *m_connection;
};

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
    // The idle kept statements go; one that a live result holds keeps the connection open, as
    // any other live statement does.
    m_cachedStatements->clear();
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

bool SQLite::IsReadOnlyFile() const noexcept
{
    return m_connection && sqlite3_db_readonly(m_connection.get(), "main") == 1;
}

bool SQLite::HasLostTransaction() const noexcept
{
    return m_transactionDepth > 0 && !IsInTransaction();
}

void SQLite::CheckTransactionAlive() const
{
    if (HasLostTransaction())
        throw LostTransaction();
}

std::string SQLite::GetLostTransactionReason() const
{
    return HasLostTransaction() ? LostTransaction().GetReason() : std::string();
}

SQLiteException SQLite::LostTransaction() const
{
    // Also called once the last level has ended, when the transaction no longer counts as lost.
    const std::string reason =
        m_lostReason.empty() ? std::string("the transaction was ended early") : m_lostReason;
    m_lastFailure = reason;
    return SQLiteException::WithCode(Quoted(m_path) + " - the transaction was rolled back (" +
                                         reason + "); nothing of its work was saved",
                                     m_lostCode, reason);
}

SQLiteException SQLite::InUse(int resultCode)
{
    SQLiteException failure = SQLiteException::FileInUse(m_path, resultCode);
    m_lastFailure = failure.GetReason();
    return failure;
}

SQLiteException SQLite::Failure(const std::string &message)
{
    sqlite3 *db = m_connection.get();
    SQLiteException failure(message, db);
    // Inside a transaction a busy file loses the work: said in words, not in SQLite's code.
    if (m_transactionDepth > 0 && SQLiteException::IsFileInUseCode(failure.GetResultCode()))
        failure = SQLiteException::FileInUse(m_path, failure.GetResultCode());
    m_lastFailure = failure.GetReason();
    if (m_transactionDepth > 0 && m_lostReason.empty() &&
        (!IsInTransaction() || EndsTransaction(failure.GetResultCode()))) {
        m_lostReason = failure.GetReason();
        m_lostCode = failure.GetResultCode();
        // What SQLite kept of the transaction is incomplete; nothing of it may be committed.
        if (IsInTransaction())
            RollBackNow(db);
    }
    return failure;
}

Detail::StatementHandle SQLite::Prepare(const std::string &sql)
{
    sqlite3 *db = Handle();
    sqlite3_stmt *raw = nullptr;
    CheckTransactionAlive();
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr);
    Detail::StatementHandle statement(raw);
    if (rc != SQLITE_OK)
        throw Failure(kCommandFailed);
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
        throw Failure(kCommandFailed);
}

void SQLite::ExecuteScript(const std::string &sql)
{
    sqlite3 *db = Handle();
    CheckTransactionAlive();
    char *message = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    sqlite3_free(message); // the same text stays readable through sqlite3_errmsg
    if (rc != SQLITE_OK)
        throw Failure(kCommandFailed);
}

int SQLite::ExecuteScalar(const std::string &sql)
{
    Detail::StatementHandle statement = Prepare(sql);
    int rc = statement ? sqlite3_step(statement.get()) : SQLITE_DONE;
    if (rc != SQLITE_ROW) {
        statement.reset();
        throw Failure("execute scalar sql " + Quoted(sql) + " failed");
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
    throw Failure("execute query sql " + Quoted(sql) + " failed");
}

std::unique_ptr<SQLiteResult> SQLite::ExecuteCachedQuery(const std::string &sql,
                                                         std::initializer_list<SQLiteValue> values)
{
    sqlite3 *db = Handle();
    CheckTransactionAlive();
    Detail::StatementHandle statement;
    auto found = m_cachedStatements->find(sql);
    if (found != m_cachedStatements->end()) {
        statement = std::move(found->second);
        m_cachedStatements->erase(found);
    } else {
        statement = Prepare(sql);
        if (!statement)
            throw SQLiteException("no SQL statement in " + Quoted(sql));
    }
    int index = 1;
    for (const SQLiteValue &value : values) {
        int rc = SQLITE_OK;
        if (const int *number = std::get_if<int>(&value)) {
            rc = sqlite3_bind_int(statement.get(), index, *number);
        } else {
            const std::string &text = std::get<std::string>(value);
            rc = sqlite3_bind_text(statement.get(), index, text.c_str(),
                                   static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            throw SQLiteException(kCommandFailed, db);
        ++index;
    }
    const int rc = sqlite3_step(statement.get());
    if (rc == SQLITE_ROW) {
        std::unique_ptr<SQLiteResult> result(new SQLiteResult(db, statement.get(), true));
        (void)statement.release(); // now owned by the result, which hands it back
        result->m_returnTo = m_cachedStatements;
        result->m_cacheKey = sql;
        return result;
    }
    if (rc != SQLITE_DONE)
        throw Failure("execute query sql " + Quoted(sql) + " failed");
    sqlite3_reset(statement.get());
    m_cachedStatements->try_emplace(sql, std::move(statement));
    return nullptr;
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
    Handle();
    CheckTransactionAlive();
    int rc = sqlite3_step(query.m_statement.get());
    if (rc != SQLITE_DONE)
        throw Failure(kCommandFailed);
}

std::unique_ptr<SQLiteResult> SQLite::ExecuteQuery(SQLiteQuery &query)
{
    Handle();
    CheckTransactionAlive();
    int rc = sqlite3_step(query.m_statement.get());
    if (rc == SQLITE_ROW)
        return std::unique_ptr<SQLiteResult>(
            new SQLiteResult(Handle(), query.m_statement.get(), false));
    if (rc == SQLITE_DONE)
        return nullptr;
    throw Failure("execute query sql " + Quoted(query.GetSQL()) + " failed");
}

void SQLite::BeginTransaction() { Begin(true); }

void SQLite::BeginDeferredTransaction() { Begin(false); }

void SQLite::Begin(bool immediate)
{
    if (m_transactionDepth == 0) {
        m_lostReason.clear();
        m_lostCode = 0;
        // The program's transactions write. On a connection that can write one takes the
        // write lock at once (IMMEDIATE), so that a busy file is waited for (the busy timeout)
        // here; a deferred one that has read would ask for the lock at its first write, which
        // SQLite refuses at once, without waiting, to avoid a deadlock with the other writer.
        const bool writes = immediate && m_mode == ReadWrite && !IsReadOnlyFile();
        try {
            ExecuteCommand(writes ? "BEGIN IMMEDIATE TRANSACTION;" : "BEGIN TRANSACTION;");
        } catch (const SQLiteException &) {
            // Only SQLite's refusals: anything else (no memory) is no error of the connection
            // and goes on as it is, the transaction not begun.
            const int code = m_connection ? sqlite3_errcode(m_connection.get()) : 0;
            if (SQLiteException::IsFileInUseCode(code))
                throw InUse(code);
            throw SQLiteException("begin transaction failed", m_connection.get());
        }
    } else {
        CheckTransactionAlive();
    }
    ++m_transactionDepth;
}

void SQLite::EndTransaction()
{
    if (m_transactionDepth <= 0)
        return;
    if (--m_transactionDepth > 0) {
        CheckTransactionAlive();
        return;
    }
    if (!IsInTransaction()) {
        // Lost before its end: nothing was saved, and the caller must hear so.
        SQLiteException lost = LostTransaction();
        m_lostReason.clear();
        m_lostCode = 0;
        throw lost;
    }
    try {
        ExecuteCommand("END TRANSACTION;");
    } catch (const SQLiteException &) {
        // A commit refused (busy, disk full) leaves the transaction open: it is rolled back on
        // the way out, so the half-written work is not committed later by somebody else's END;
        // after the text is built, since the rollback replaces SQLite's error state. A commit
        // that could not get the file from its readers in time is said in words.
        const RollbackOnExit undo(m_connection.get());
        const int code = sqlite3_errcode(m_connection.get());
        if (SQLiteException::IsFileInUseCode(code))
            throw InUse(code);
        throw SQLiteException("end transaction failed", m_connection.get());
    } catch (...) {
        // Not SQLite's refusal (no memory before the END ran): the depth is 0 already, so the
        // transaction must not stay open either.
        const RollbackOnExit undo(m_connection.get());
        throw;
    }
}

void SQLite::AbandonTransaction(const char *reason)
{
    if (m_transactionDepth == 0) {
        Rollback();
        return;
    }
    // The undo first, without allocating: a reason that cannot be kept for want of memory must
    // not leave the work of the abandoned level in place for the outer levels to commit.
    const bool undone = !IsInTransaction() || RollBackNow(m_connection.get());
    if (m_lostReason.empty()) {
        m_lostCode = 0;
        try {
            m_lostReason = reason;
        } catch (...) {
            // Lost all the same: the reason is then the general one (LostTransaction).
        }
    }
    if (!undone)
        throw SQLiteException("rollback transaction failed", m_connection.get());
}

void SQLite::Rollback()
{
    m_transactionDepth = 0;
    m_lostReason.clear();
    m_lostCode = 0;
    // After some errors (disk full, I/O, out of memory) SQLite has already rolled back by itself;
    // a second rollback would fail with "no transaction is active".
    if (IsInTransaction() && !RollBackNow(m_connection.get()))
        throw SQLiteException("rollback transaction failed", m_connection.get());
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

SQLiteResult::~SQLiteResult()
{
    // A kept statement goes back, reset and unbound, for the next run of its text; one whose
    // connection is gone, or whose text has an idle statement meanwhile, is finalized.
    if (std::shared_ptr<Detail::StatementCache> cache = m_returnTo.lock()) {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
        try {
            cache->try_emplace(std::move(m_cacheKey), std::move(m_owned));
        } catch (...) {
            // No memory for the cache's entry: the statement is finalized instead (by m_owned,
            // or by the entry that took it and was dropped), and its text is prepared anew next
            // time.
        }
    }
}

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
