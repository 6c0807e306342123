// One all-or-nothing unit of writes made by a data-access object.
//
// Writes that belong together (an operation's row, its parameter values and its path rows; a
// record and the rows that hang on it) must not be left half done. Outside a transaction the
// unit is a transaction of the owning database (its TransactionGuard, so that change notices and
// the entity caches follow the commit or rollback), or of the bare connection when the object
// was made without a database. Inside the caller's transaction it is a savepoint: a failed unit
// undoes only its own writes and the caller's transaction goes on, so that the caller can decide
// what a failed save means for the rest of its work.
#pragma once

#include <memory>

namespace DB {
class SQLite;
}

namespace Domain::EPSG {

class EPSG_DAO;
class TransactionGuard;

class DAOTransaction {
public:
    // Begins (or nests) the transaction. Raises DB::SQLiteException when SQLite refuses.
    explicit DAOTransaction(EPSG_DAO &dao);
    ~DAOTransaction();
    DAOTransaction(const DAOTransaction &) = delete;
    DAOTransaction &operator=(const DAOTransaction &) = delete;

    // Ends this level; false when the commit failed or an inner failure rolled the transaction
    // back already (nothing of it is saved then). Until it returns true, the destructor undoes
    // the level, also after a lack of memory that Commit lets through.
    bool Commit();

private:
    std::unique_ptr<TransactionGuard> m_guard;
    DB::SQLite *m_connection = nullptr; // the connection, when no guard is used
    bool m_savepoint = false;           // nested in a transaction that is already open
    bool m_done = false;
};

} // namespace Domain::EPSG
