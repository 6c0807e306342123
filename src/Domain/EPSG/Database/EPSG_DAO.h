// Base of every data-access object: one object per table of an open EPSG database.
//
// The base knows the table's name and key columns and answers everything that needs no entity
// class: whether a code exists, neighbouring codes for record navigation, the code for a new
// user record and the summary rows of entity lists. It keeps the observers that hear of changes
// to the table and the caching flag that the entity template obeys.
//
// SQL is composed only from the table and column names given to the constructor, decimal codes
// and a Filter's where text; a filter's values are bound, never pasted.
#pragma once

#include <string>
#include <vector>

#include "Domain/EPSG/Entities/EntityRecords.h"
#include "Domain/EPSG/Database/Filters.h"

namespace DB {
class SQLite;
}

namespace Domain::EPSG {

class EPSG_DB;

// Hears that an entity of one type (0 Area .. 16 Usage) was inserted, updated or deleted.
class EPSG_DAO_Observer {
public:
    virtual ~EPSG_DAO_Observer() = default;
    virtual void EntityTypeChanged(int entityType) = 0;
};

class EPSG_DAO {
public:
    // User records have codes from 33000 to 59999999; the EPSG dataset keeps below 33000 and
    // uses 60000000 and above for its own extensions.
    static constexpr int LowestUserCode = 33000;
    static constexpr int HighestUserCode = 59999999;

    EPSG_DAO(DB::SQLite *connection, const std::string &table, const std::string &codeColumn,
             const std::string &nameColumn, const std::string &descriptionColumn,
             bool hasDeprecatedColumn, int startCode);
    virtual ~EPSG_DAO();
    EPSG_DAO(const EPSG_DAO &) = delete;
    EPSG_DAO &operator=(const EPSG_DAO &) = delete;

    // Deletes every cached entity and empties the cache (the entity template does the work).
    virtual void ClearCache() noexcept = 0;
    // The summary statement for a where text (see GetSummaries).
    virtual std::string GetSummarySQL(const std::string &whereText) const;

    void SetOrderColumn(const std::string &column) { m_orderColumn = column; }

    bool Exists(int code);
    bool IsFirstCode(int code);
    // For the CRS table the codes 60000000 to 70000000 are left out.
    bool IsLastCode(int code);
    int GetNextCode(int code);     // 0 when there is none
    int GetPreviousCode(int code); // 0 when there is none
    int GetHighestUserCode();      // 0 when the table has no user record
    // The highest user code + 1, else the start code; reserved nowhere, so two calls without a
    // save in between give the same code.
    int GetNewCode();

    // Summaries of every row (table order) or of the rows a filter selects (code order).
    void GetSummaries(std::vector<EntitySummary> &list);
    void GetSummaries(std::vector<EntitySummary> &list, Filter filter);
    void QuerySummaries(std::vector<EntitySummary> &list, const Filter &filter);

    // Observers are kept for the life of the object, in registration order, duplicates kept.
    void AddObserver(EPSG_DAO_Observer *observer);
    void NotifyObservers(int entityType);
    // The open database that owns this object (it registers itself as an observer), or null
    // for an object made on a bare connection.
    EPSG_DB *GetDatabase() const;

    void DisableCaching() { m_caching = false; }
    void EnableCaching() { m_caching = true; }
    bool IsCaching() const { return m_caching; }

    // Written-entity bookkeeping for transactions: the database starts it when a transaction
    // begins and, when the transaction is rolled back, has every entity written since taken out
    // of the cache, so that nothing that the rollback undid is served from memory. Neither
    // can fail: they run on the way out of a failure.
    virtual void StartWriteTracking() noexcept = 0;
    virtual void ForgetWrittenEntities() noexcept = 0;

    DB::SQLite *GetSQLite() const { return m_connection; }
    const std::string &GetTable() const { return m_table; }
    const std::string &GetCodeColumn() const { return m_codeColumn; }
    const std::string &GetNameColumn() const { return m_nameColumn; }
    const std::string &GetDescriptionColumn() const { return m_descriptionColumn; }
    const std::string &GetOrderColumn() const { return m_orderColumn; }
    bool HasDeprecatedColumn() const { return m_hasDeprecatedColumn; }
    int GetStartCode() const { return m_startCode; }

protected:
    // The first code of a one-column query, 0 when it yields no row.
    int QueryFirstCode(const std::string &sql);

    DB::SQLite *m_connection; // not owned: the connection of the open database
    std::string m_table;
    std::string m_codeColumn;
    std::string m_nameColumn;
    std::string m_descriptionColumn;
    std::string m_orderColumn;
    bool m_hasDeprecatedColumn;
    int m_startCode;
    bool m_caching = true;
    std::vector<EPSG_DAO_Observer *> m_observers; // not owned
};

} // namespace Domain::EPSG
