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

void RecordFailure(const std::weak_ptr<std::string> &record, const char *reason) noexcept
{
    if (std::shared_ptr<std::string> text = record.lock()) {
        try {
            *text = reason != nullptr ? reason : "";
        } catch (...) {
            text->clear();
        }
    }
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

constexpr const char *kRollback = "ROLLBACK TRANSACTION;";

// The URI that opens `path` read-only as a file nobody writes ("file:" + the path with every byte
// but letters, digits and "/._-~" written as %XX, so that no "?", "#" or "%" of a file name is
// read as part of the URI). An absolute path gets an empty authority ("file:///..."), so that a
// path that begins with "//" is not taken for a host name.
std::string ImmutableFileUri(const std::string &path)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string uri = !path.empty() && path.front() == '/' ? "file://" : "file:";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '/' || c == '.' || c == '_' || c == '-' || c == '~')
            uri += c;
        else
            uri += {'%', hex[byte >> 4], hex[byte & 0x0f]};
    }
    return uri + "?mode=ro&immutable=1";
}

} // namespace

// Rolls back the connection's open transaction when it goes, without raising: for the way out of
// a failed commit, whatever the failure. An undo that fails leaves the transaction to be ended
// before the next statement (EndTransactionNow).
class SQLite::RollbackOnExit {
public:
    explicit RollbackOnExit(SQLite &connection) : m_connection(connection) {}
    ~RollbackOnExit() { m_connection.EndTransactionNow(); }
    RollbackOnExit(const RollbackOnExit &) = delete;
    RollbackOnExit &operator=(const RollbackOnExit &) = delete;

private:
    SQLite &m_connection;
};

bool ParseYearMonthDay(const std::string &text, DateTime &out) { return TryParseYearMonthDay(text, out); }

// ---------------------------------------------------------------------------------------------
// SQLite

SQLite::SQLite(const std::string &path, int mode) : m_path(path), m_mode(mode)
{
    if (mode != ReadWrite && mode != ReadOnly && mode != Immutable)
        throw SQLiteException("invalid DB mode when accessing " + Quoted(path));

    sqlite3 *raw = nullptr;
    int rc = SQLITE_OK;
    if (mode == ReadWrite)
        rc = sqlite3_open(path.c_str(), &raw);
    else if (mode == ReadOnly)
        rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    else
        rc = sqlite3_open_v2(ImmutableFileUri(path).c_str(), &raw,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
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
    m_rollback.reset();
    if (sqlite3_close(m_connection.get()) != SQLITE_OK)
        throw SQLiteException(kCommandFailed, m_connection.get());
    // Closed: the handle is gone and must not reach the quiet closer. Closing has rolled back
    // whatever was open.
    (void)m_connection.release();
    m_transactionDepth = 0;
    m_lost = false;
    m_unended = false;
}

sqlite3 *SQLite::Handle() const
{
    if (!m_connection)
        throw SQLiteException("database " + Quoted(m_path) + " is closed");
    return m_connection.get();
}

bool SQLite::IsInTransaction() const noexcept
{
    return m_connection && !m_unended && sqlite3_get_autocommit(m_connection.get()) == 0;
}

bool SQLite::HoldsTransaction() const noexcept
{
    return m_connection && sqlite3_get_autocommit(m_connection.get()) == 0;
}

bool SQLite::IsReadOnlyFile() const noexcept
{
    return m_connection && sqlite3_db_readonly(m_connection.get(), "main") == 1;
}

bool SQLite::HasLostTransaction() const noexcept
{
    return m_transactionDepth > 0 && (m_lost || !IsInTransaction());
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
    // Without a reason of its own, the transaction was ended by SQLite after the last failure
    // on the connection (a step of a result that ran out of memory, say).
    const std::string reason = !m_lostReason.empty()     ? m_lostReason
                               : !m_lastFailure->empty() ? *m_lastFailure
                                                         : std::string("the transaction was ended early");
    *m_lastFailure = reason;
    return SQLiteException::WithCode(Quoted(m_path) + " - the transaction was rolled back (" +
                                         reason + "); nothing of its work was saved",
                                     m_lostCode, reason);
}

SQLiteException SQLite::InUse(int resultCode)
{
    SQLiteException failure = SQLiteException::FileInUse(m_path, resultCode);
    *m_lastFailure = failure.GetReason();
    return failure;
}

SQLiteException SQLite::Failure(const std::string &message)
{
    sqlite3 *db = m_connection.get();
    SQLiteException failure(message, db);
    // Inside a transaction a busy file loses the work: said in words, not in SQLite's code.
    if (m_transactionDepth > 0 && SQLiteException::IsFileInUseCode(failure.GetResultCode()))
        failure = SQLiteException::FileInUse(m_path, failure.GetResultCode());
    *m_lastFailure = failure.GetReason();
    if (m_transactionDepth > 0 && !m_lost &&
        (!IsInTransaction() || EndsTransaction(failure.GetResultCode()))) {
        // What SQLite kept of the transaction is incomplete; nothing of it may be committed,
        // also when the undo fails now (it is tried again when the last level ends).
        m_lost = true;
        m_lostCode = failure.GetResultCode();
        UndoNow();
        try {
            m_lostReason = failure.GetReason();
        } catch (...) {
            // Lost all the same: the reason is then the general one (LostTransaction).
        }
    }
    return failure;
}

bool SQLite::UndoNow() noexcept
{
    sqlite3 *db = m_connection.get();
    if (db == nullptr || sqlite3_get_autocommit(db) != 0)
        return true;
    // The kept statement first: it needs no parsing, and so in general no memory. Without it
    // (a transaction begun otherwise), or when it fails, SQLite parses the text.
    if (m_rollback) {
        sqlite3_step(m_rollback.get());
        sqlite3_reset(m_rollback.get());
    }
    if (sqlite3_get_autocommit(db) == 0)
        sqlite3_exec(db, kRollback, nullptr, nullptr, nullptr);
    return sqlite3_get_autocommit(db) != 0;
}

void SQLite::EndTransactionNow() noexcept
{
    if (!UndoNow())
        m_unended = true;
}

void SQLite::EndUnendedTransaction()
{
    if (!m_unended)
        return;
    if (!UndoNow())
        throw SQLiteException("the transaction of an earlier failure could not be rolled back",
                              m_connection.get());
    m_unended = false;
}

void SQLite::BeforeStatement()
{
    if (m_transactionDepth == 0)
        EndUnendedTransaction();
    else
        CheckTransactionAlive();
}

Detail::StatementHandle SQLite::Prepare(const std::string &sql)
{
    sqlite3 *db = Handle();
    sqlite3_stmt *raw = nullptr;
    BeforeStatement();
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
    BeforeStatement();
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
        result->m_failureRecord = m_lastFailure;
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
    BeforeStatement();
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
            throw Failure(kCommandFailed);
        ++index;
    }
    const int rc = sqlite3_step(statement.get());
    if (rc == SQLITE_ROW) {
        std::unique_ptr<SQLiteResult> result(new SQLiteResult(db, statement.get(), true));
        (void)statement.release(); // now owned by the result, which hands it back
        result->m_returnTo = m_cachedStatements;
        result->m_cacheKey = sql;
        result->m_failureRecord = m_lastFailure;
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
    std::unique_ptr<SQLiteQuery> query(
        new SQLiteQuery(m_connection.get(), std::move(statement), sql));
    query->m_failureRecord = m_lastFailure;
    return query;
}

void SQLite::ExecutePrepared(SQLiteQuery &query)
{
    Handle();
    BeforeStatement();
    int rc = sqlite3_step(query.m_statement.get());
    if (rc != SQLITE_DONE)
        throw Failure(kCommandFailed);
}

std::unique_ptr<SQLiteResult> SQLite::ExecuteQuery(SQLiteQuery &query)
{
    Handle();
    BeforeStatement();
    int rc = sqlite3_step(query.m_statement.get());
    if (rc == SQLITE_ROW) {
        std::unique_ptr<SQLiteResult> result(
            new SQLiteResult(Handle(), query.m_statement.get(), false));
        result->m_failureRecord = m_lastFailure;
        return result;
    }
    if (rc == SQLITE_DONE)
        return nullptr;
    throw Failure("execute query sql " + Quoted(query.GetSQL()) + " failed");
}

void SQLite::BeginTransaction() { Begin(true); }

void SQLite::BeginDeferredTransaction() { Begin(false); }

void SQLite::Begin(bool immediate)
{
    if (m_transactionDepth == 0) {
        // A transaction whose undo failed earlier (no memory) goes first; while it cannot, no
        // other begins.
        Handle();
        EndUnendedTransaction();
        m_lost = false;
        m_lostReason.clear();
        m_lostCode = 0;
        // The program's transactions write. On a connection that can write one takes the
        // write lock at once (IMMEDIATE), so that a busy file is waited for (the busy timeout)
        // here; a deferred one that has read would ask for the lock at its first write, which
        // SQLite refuses at once, without waiting, to avoid a deadlock with the other writer.
        const bool writes = immediate && m_mode == ReadWrite && !IsReadOnlyFile();
        try {
            // The undo of this transaction is prepared before it begins, so that a lack of
            // memory while the work runs does not keep it from being undone (UndoNow).
            if (!m_rollback)
                m_rollback = Prepare(kRollback);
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
    if (m_lost || !IsInTransaction()) {
        // Lost before its end: nothing was saved, and the caller must hear so. What SQLite
        // still holds of it (an undo that failed) goes first.
        EndTransactionNow();
        m_lost = false;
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
        const RollbackOnExit undo(*this);
        const int code = sqlite3_errcode(m_connection.get());
        if (SQLiteException::IsFileInUseCode(code))
            throw InUse(code);
        throw SQLiteException("end transaction failed", m_connection.get());
    } catch (...) {
        // Not SQLite's refusal (no memory before the END ran): the depth is 0 already, so the
        // transaction must not stay open either.
        const RollbackOnExit undo(*this);
        throw;
    }
}

void SQLite::AbandonTransaction(const char *reason)
{
    if (m_transactionDepth == 0) {
        Rollback();
        return;
    }
    // Lost before the undo: an undo that fails (no memory) must not leave the work of the
    // abandoned level in place for the outer levels to commit; the end of the last level tries
    // it again. A reason that cannot be kept for want of memory leaves the general one.
    const bool first = !m_lost;
    m_lost = true;
    const bool undone = UndoNow();
    if (first) {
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
    m_lost = false;
    m_lostReason.clear();
    m_lostCode = 0;
    // After some errors (disk full, I/O, out of memory) SQLite has already rolled back by itself;
    // a second rollback would fail with "no transaction is active". An undo that fails (no
    // memory) is tried again before the next statement or begin.
    if (!UndoNow()) {
        m_unended = true;
        throw SQLiteException("rollback transaction failed", m_connection.get());
    }
    m_unended = false;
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
    if (rc != SQLITE_OK) {
        Detail::RecordFailure(m_failureRecord, sqlite3_errmsg(m_connection));
        throw SQLiteException(kCommandFailed, m_connection);
    }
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
    Detail::RecordFailure(m_failureRecord, sqlite3_errmsg(m_connection));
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
    if (sqlite3_column_type(m_statement, column) == SQLITE_NULL)
        return {};
    // A value that SQLite had no memory to turn into text reads as null: a failure, not an
    // empty text.
    const unsigned char *text = sqlite3_column_text(m_statement, column);
    if (text == nullptr) {
        if (sqlite3_errcode(m_connection) == SQLITE_NOMEM) {
            Detail::RecordFailure(m_failureRecord, sqlite3_errmsg(m_connection));
            throw SQLiteException("read of a column failed", m_connection);
        }
        return {};
    }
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
