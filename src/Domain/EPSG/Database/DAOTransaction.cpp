#include "Domain/EPSG/Database/DAOTransaction.h"

#include <string>

#include "DB/SQLite.h"
#include "Domain/EPSG/Database/EPSG_DAO.h"
#include "Domain/EPSG/Database/EPSG_DB.h"

namespace Domain::EPSG {

namespace {
// SQLite resolves a savepoint name to the innermost one of that name, so nested units may share
// it.
constexpr const char *kSavepoint = "dao_write_unit";
} // namespace

DAOTransaction::DAOTransaction(EPSG_DAO &dao)
{
    DB::SQLite *connection = dao.GetSQLite();
    if (connection->IsInTransaction()) {
        m_connection = connection;
        m_savepoint = true;
        m_connection->ExecuteCommand(std::string("savepoint ") + kSavepoint);
    } else if (EPSG_DB *database = dao.GetDatabase()) {
        m_guard = std::make_unique<TransactionGuard>(*database);
    } else {
        m_connection = connection;
        m_connection->BeginTransaction();
    }
}

DAOTransaction::~DAOTransaction()
{
    if (m_done)
        return;
    try {
        if (m_guard) {
            m_guard->Rollback();
        } else if (m_savepoint) {
            // Only when the enclosing transaction is still there: SQLite may have ended it.
            if (m_connection->IsInTransaction()) {
                m_connection->ExecuteCommand(std::string("rollback to savepoint ") + kSavepoint);
                m_connection->ExecuteCommand(std::string("release savepoint ") + kSavepoint);
            }
        } else {
            m_connection->Rollback();
        }
    } catch (...) {
        // A destructor must not throw. A transaction of its own whose undo failed is rolled
        // back by the connection before its next statement. A unit whose own writes cannot be
        // undone (no memory for the statement) must not leave them for the caller to commit:
        // the whole transaction goes, and the caller's levels fail.
        if (m_savepoint) {
            try {
                m_connection->AbandonTransaction("a part of the work could not be undone");
            } catch (...) {
            }
        }
    }
}

bool DAOTransaction::Commit()
{
    if (m_done)
        return false;
    // Done only once the level has ended: a commit that fails, or raises before it ran (no
    // memory for its text), leaves the undo to the destructor.
    try {
        if (m_guard) {
            m_guard->Commit();
        } else if (m_savepoint) {
            if (!m_connection->IsInTransaction())
                return false;
            m_connection->ExecuteCommand(std::string("release savepoint ") + kSavepoint);
        } else {
            if (!m_connection->IsInTransaction())
                return false;
            m_connection->EndTransaction();
        }
    } catch (const DB::SQLiteException &) {
        return false;
    }
    m_done = true;
    return true;
}

} // namespace Domain::EPSG
