// Thin C++ layer over the SQLite 3 C interface.
//
// This is the only place where the program touches SQLite. It offers one connection class with a
// handful of execute operations and a nesting transaction counter, one prepared-statement class
// for statements with bound values, and one row cursor. SQL is composed by the callers; this
// layer prepares, steps and finalizes, and turns every result other than success into a
// DB::SQLiteException. It keeps statements between calls only for ExecuteCachedQuery, whose
// lookups by code run thousands of times in a row, and the ROLLBACK of its transactions, so that
// an undo needs no parsing.
//
// Text crosses into and out of SQLite as UTF-8 everywhere (file names, SQL, bound values, column
// values, messages).
#pragma once

#include "DB/SQLiteException.h"
#include "Utils/DateTime.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace DB {

namespace Detail {
// Closes a connection without ever failing: statements still open are waited for by SQLite
// (sqlite3_close_v2), so a destructor never throws and never leaks the handle.
struct ConnectionCloser {
    void operator()(sqlite3 *connection) const noexcept;
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt *statement) const noexcept;
};
using ConnectionHandle = std::unique_ptr<sqlite3, ConnectionCloser>;
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;
// The idle statements of SQLite::ExecuteCachedQuery by their SQL text.
using StatementCache = std::unordered_map<std::string, StatementHandle>;
// The reason of the last failure on a connection (SQLite::GetLastFailure), which its queries and
// results, too, write when a bind or a step of theirs fails.
using FailureRecord = std::shared_ptr<std::string>;
// Keeps the reason of a failure in the record, if the connection still exists, without raising
// (without memory for the text, the record is emptied).
void RecordFailure(const std::weak_ptr<std::string> &record, const char *reason) noexcept;
} // namespace Detail

class SQLiteQuery;
class SQLiteResult;

// A value bound to a "?" of a cached query: an integer or a text (copied by SQLite).
using SQLiteValue = std::variant<int, std::string>;

// One open database file (or ":memory:").
class SQLite {
public:
    static constexpr int ReadWrite = 0; // opens read-write; a missing file is created
    static constexpr int ReadOnly = 1;  // opens read-only; nothing is created
    // Opens read-only a file that nobody ever writes in place, only replaces whole by a rename
    // (the reference database): SQLite takes no lock on it and looks for no writer's journal, so
    // it opens also where the file system refuses locks (a share without its lock service). A
    // file replaced while it is open is read on as the file that was opened.
    static constexpr int Immutable = 2;

    // Opens the file. Raises SQLiteException for a mode other than these ("invalid DB mode when
    // accessing \"path\"") and when SQLite refuses ("Unable to open database file \"path\"").
    SQLite(const std::string &path, int mode);
    // Closes quietly; call Close() first to learn of a failure.
    ~SQLite();
    SQLite(const SQLite &) = delete;
    SQLite &operator=(const SQLite &) = delete;

    // Closes the connection. Raises "SQL command failed" when SQLite refuses (for instance while
    // a query or result made on it is still alive); the connection then stays open. Closing a
    // closed connection does nothing.
    void Close();
    bool IsOpen() const noexcept { return m_connection != nullptr; }

    const std::string &GetPath() const noexcept { return m_path; }
    // True when the file could be opened for reading only (read-only media or a file the user
    // may not write), also when it was asked for read-write.
    bool IsReadOnlyFile() const noexcept;
    int GetMode() const noexcept { return m_mode; }

    // Runs the first statement of the text once; it must finish (a row is a failure).
    void ExecuteCommand(const std::string &sql);
    // Runs every statement of the text. Statements before a failing one stay done.
    void ExecuteScript(const std::string &sql);
    // Integer of column 0 of the first row; no row raises "execute scalar sql \"...\" failed".
    int ExecuteScalar(const std::string &sql);
    // The first row of a query, or null when there is none (never an empty result object).
    std::unique_ptr<SQLiteResult> ExecuteQuery(const std::string &sql);
    // A new prepared statement; every call prepares anew.
    std::unique_ptr<SQLiteQuery> GetQuery(const std::string &sql);
    // The first row of a query, or null when there is none, with the values bound to its "?"
    // in order. The result owns its statement, as that of ExecuteQuery does, and hands it back
    // to the connection when it goes, so a query run again and again is parsed once. While an
    // earlier result of the same text is still alive, the call prepares a statement of its own.
    std::unique_ptr<SQLiteResult> ExecuteCachedQuery(const std::string &sql,
                                                     std::initializer_list<SQLiteValue> values);
    // Steps a prepared statement once; it must finish. The statement is not reset.
    void ExecutePrepared(SQLiteQuery &query);
    // Steps a prepared statement once; the result (null when there is no row) borrows the
    // statement, so the query must outlive it.
    std::unique_ptr<SQLiteResult> ExecuteQuery(SQLiteQuery &query);

    // Nesting transactions: only the outermost begin and the end that brings the depth back to
    // 0 issue SQL; surplus ends are ignored. On a connection that can write, the outermost begin
    // takes the write lock at once (BEGIN IMMEDIATE), waiting up to the busy timeout for another
    // connection's write to end. A begin, statement or end that still finds the file held by
    // another connection raises SQLiteException::FileInUse, which names the file and says that
    // nothing was saved.
    //
    // A transaction can end before its owner ends it: SQLite rolls the whole transaction back by
    // itself after some failures (a full disk, an I/O error, no memory), and after those and a
    // lock that could not be had (busy) the connection rolls back what SQLite kept, since the
    // work is lost in part already. The connection then stays "lost" until the depth is back at
    // 0: every statement, begin and inner end raises the reason of the first failure, so that
    // no later statement of the work runs outside a transaction and is kept on its own.
    //
    // An undo can fail too: ROLLBACK needs memory of SQLite's heap when SQLite has to parse it
    // again. A transaction whose undo failed counts as ended for its owners (IsInTransaction is
    // false), and nothing of it is committed; the connection rolls it back before its next
    // statement or begin, which raises while that still fails. So with memory back the next
    // work runs as if nothing had happened.
    void BeginTransaction();
    // The same, but the outermost begin takes no lock until the work reads or writes (BEGIN
    // DEFERRED): for work on a file of its own that reads another database attached to the
    // connection, whose write lock an immediate begin would take as well.
    void BeginDeferredTransaction();
    // Commits at depth 0. When the commit fails the transaction is rolled back, so that the
    // connection is never left inside a transaction that nobody will end. A lost transaction
    // raises at every level: at an inner one the work of that level is gone too.
    void EndTransaction();
    // Undoes the whole transaction, whatever the depth, and sets the depth to 0. Does nothing
    // outside a transaction (also when SQLite has already rolled back by itself after an error).
    // Raises "rollback transaction failed" when the undo fails (see BeginTransaction); the
    // depth is 0 all the same.
    void Rollback();
    // Undoes the transaction now but keeps the depth: the levels still open are lost (above)
    // until their owners end them. The reason is what a later statement reports.
    void AbandonTransaction(const char *reason);
    int GetTransactionDepth() const noexcept { return m_transactionDepth; }
    // True while SQLite holds an open transaction on this connection, except one whose undo
    // failed and which waits to be rolled back before the next statement (BeginTransaction).
    bool IsInTransaction() const noexcept;
    // True while SQLite holds an open transaction on this connection, that one included
    // (sqlite3_get_autocommit): the connection then keeps the write lock of the file.
    bool HoldsTransaction() const noexcept;
    // True when a transaction was begun here and has not been ended by its owner, but SQLite
    // holds none any more (sqlite3_get_autocommit), or the connection has given it up after a
    // failure (its undo may have failed; nothing of it is committed).
    bool HasLostTransaction() const noexcept;
    // Raises the reason of the loss when the transaction is lost.
    void CheckTransactionAlive() const;
    // Why the transaction was lost, in words ("database or disk is full"); empty while it is
    // not lost.
    std::string GetLostTransactionReason() const;
    // The reason, in words, of the last statement that failed on this connection ("database or
    // disk is full", a constraint's text); empty after ClearLastFailure and until a failure. A
    // window that only learns that a save failed reads it here to say why.
    const std::string &GetLastFailure() const noexcept { return *m_lastFailure; }
    void ClearLastFailure() noexcept { m_lastFailure->clear(); }

private:
    class RollbackOnExit;

    sqlite3 *Handle() const;
    Detail::StatementHandle Prepare(const std::string &sql);
    // Rolls back SQLite's open transaction, if any, without raising; true when none is open
    // afterwards.
    bool UndoNow() noexcept;
    // UndoNow, for a transaction that its owners have ended: when the undo fails, the
    // transaction is left for EndUnendedTransaction.
    void EndTransactionNow() noexcept;
    // Rolls back a transaction whose undo failed earlier; raises while that still fails.
    void EndUnendedTransaction();
    // What every statement checks first: outside a transaction, one whose undo failed is ended;
    // inside one, it must not be lost.
    void BeforeStatement();
    // The exception of a failed statement. Inside a transaction, a failure that SQLite answers
    // by a rollback of its own, or one after which it should not go on (full, I/O, no memory,
    // busy), loses the transaction (see BeginTransaction) and is kept as its reason.
    SQLiteException Failure(const std::string &message);
    SQLiteException LostTransaction() const;
    // The failure of a write that another connection kept from the file; kept as the last one.
    SQLiteException InUse(int resultCode);
    void Begin(bool immediate);

    std::string m_path;
    int m_mode = ReadWrite;
    Detail::ConnectionHandle m_connection;
    int m_transactionDepth = 0;
    // Whether the open transaction was given up after a failure, and why (empty when the reason
    // could not be kept).
    bool m_lost = false;
    std::string m_lostReason;
    int m_lostCode = 0;
    // Whether SQLite still holds a transaction that its owners have ended, since its undo failed.
    bool m_unended = false;
    // ROLLBACK, prepared at the first begin and kept, so that an undo needs no parsing.
    Detail::StatementHandle m_rollback;
    // Shared with the queries and results made here (Detail::FailureRecord).
    Detail::FailureRecord m_lastFailure = std::make_shared<std::string>();
    // The idle statements of ExecuteCachedQuery; declared after the connection so that they
    // are finalized before it closes. Results hold it weakly: one that outlives the connection
    // finalizes its statement itself.
    std::shared_ptr<Detail::StatementCache> m_cachedStatements =
        std::make_shared<Detail::StatementCache>();
};

// One prepared statement with positional "?" parameters, bound in order from 1.
class SQLiteQuery {
public:
    ~SQLiteQuery();
    SQLiteQuery(const SQLiteQuery &) = delete;
    SQLiteQuery &operator=(const SQLiteQuery &) = delete;

    // Each bind takes the next parameter number and raises "SQL command failed" when SQLite
    // refuses (for instance a number beyond the statement's parameters).
    void BindInt(int value);
    void BindDouble(double value);
    void BindBool(bool value);            // 1 or 0
    void BindText(const std::string &value); // copied; an empty text binds '' (never NULL)

    const std::string &GetSQL() const noexcept { return m_sql; }

private:
    friend class SQLite;
    SQLiteQuery(sqlite3 *connection, Detail::StatementHandle statement, std::string sql);
    void CheckBind(int rc);

    sqlite3 *m_connection;
    Detail::StatementHandle m_statement;
    std::string m_sql;
    int m_nextIndex = 1;
    std::weak_ptr<std::string> m_failureRecord;
};

// A statement positioned on a row. Columns are addressed from 0. NULL reads as 0, 0.0 or "".
class SQLiteResult {
public:
    // Never raises: a statement that cannot go back to its cache is finalized.
    ~SQLiteResult();
    SQLiteResult(const SQLiteResult &) = delete;
    SQLiteResult &operator=(const SQLiteResult &) = delete;

    // Steps to the next row: true when there is one, false at the end. A step error raises
    // "execute query sql \"...\" failed" rather than passing for the end of the rows, which
    // would silently cut a list short.
    bool Next();

    int GetColumnCount() const;
    int GetInt(int column) const;
    double GetDouble(int column) const;
    std::string GetString(int column) const;
    // A "year-month-day" text as a date (month and day of one or two digits); the zero date
    // (0.0) when the text holds no such three numbers or they form no calendar day.
    DateTime GetDate(int column) const;
    DateTime ReadDate(int column) const { return GetDate(column); }
    bool IsNull(int column) const;

    void ReadBool(int column, bool &out) const { out = GetInt(column) > 0; }
    void ReadInt(int column, int &out) const { out = GetInt(column); }
    void ReadDouble(int column, double &out) const { out = GetDouble(column); }
    void ReadString(int column, std::string &out) const { out = GetString(column); }

private:
    friend class SQLite;
    SQLiteResult(sqlite3 *connection, sqlite3_stmt *statement, bool ownsStatement);

    sqlite3 *m_connection;
    sqlite3_stmt *m_statement;
    Detail::StatementHandle m_owned; // set when the result owns the statement
    bool m_atEnd = false;
    // For a statement of ExecuteCachedQuery: the cache it goes back to, under its text.
    std::weak_ptr<Detail::StatementCache> m_returnTo;
    std::string m_cacheKey;
    std::weak_ptr<std::string> m_failureRecord;
};

// Parses "year-month-day" (month and day of one or two digits) into a date; false when the text
// does not start with three such numbers or they form no calendar day (TryParseYearMonthDay).
bool ParseYearMonthDay(const std::string &text, DateTime &out);

} // namespace DB
