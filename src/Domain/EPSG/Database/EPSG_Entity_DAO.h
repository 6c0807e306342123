// Data-access template over one entity class T, with the entity cache of its table.
//
// The template turns rows into entities (through the table's row mapper) and owns what it
// loads: entities live in a cache from code to entity, and everybody else holds plain pointers
// that stay valid until the cache is cleared or the database closes. Per-table classes derive
// from one instance each; they give the table and columns, the row mapper, the resolution of
// references to other entities and the writes.
//
// Ownership, in full:
// - entities in the cache belong to it (GetByCode, GetByFilter, and Save/SaveNew of a new code
//   enter them while caching is on); a change of the cache that fails (no memory) leaves it as
//   it was and the entity with whoever held it: room among the older copies is always kept for
//   every cached entity, so that taking one out of the cache (a rollback) cannot fail;
// - an entity pushed out of the cache by a newer copy of the same code stays alive, owned by
//   the object, until the cache is next cleared, so pointers taken earlier remain valid;
// - SaveRow writes a row only: its entity never enters the cache, whatever the caching state;
// - while caching is off nothing enters the cache: an entity read or saved then belongs to the
//   caller, who deletes it; the entities read on the way as its references (which no caller
//   gets to own) are kept by their objects until the cache is next cleared;
// - an entity whose row is deleted leaves the cache but stays alive until the cache is cleared,
//   since other entities (a CRS and its projection, a concatenated operation and its steps) may
//   still point to it.
//
// Reference cycles: entities enter the cache only after their references are resolved, so a
// record that refers back to itself through others (a CRS whose base CRS has it as base, an
// ensemble whose first member leads back to it, a concatenated operation among its own steps)
// would be read again and again. The codes being resolved are therefore remembered; a lookup of
// such a code gives null, which leaves that one reference unresolved and ends the recursion.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DB/SQLite.h"
#include "Domain/EPSG/Database/EPSG_DAO.h"
#include "Domain/EPSG/Database/Entity_DBMapper.h"
#include "Domain/EPSG/Database/Filters.h"

namespace Domain::EPSG {

namespace Detail {
// How many reference resolutions are running, over all data-access objects: an entity read
// while one runs is a reference of another entity, not an answer to a caller.
inline thread_local int resolutionDepth = 0;
} // namespace Detail

template <class T> class EPSG_Entity_DAO : public EPSG_DAO {
public:
    // The mapper is the row mapper of the table; the object owns it.
    EPSG_Entity_DAO(DB::SQLite *connection, const std::string &table,
                    const std::string &codeColumn, const std::string &nameColumn,
                    const std::string &descriptionColumn, bool hasDeprecatedColumn, int startCode,
                    std::unique_ptr<DBMapper> mapper)
        : EPSG_DAO(connection, table, codeColumn, nameColumn, descriptionColumn,
                   hasDeprecatedColumn, startCode),
          m_mapper(std::move(mapper)), m_entityType(T().GetEntityType())
    {
    }

    ~EPSG_Entity_DAO() override { DeleteCachedEntities(); }

    // The entity of a code: from the cache, else read, resolved and cached. Null for code 0 (no
    // SQL) and for a code without a row (nothing cached). Read errors raise SQLiteException.
    T *GetByCode(int code)
    {
        if (code == 0)
            return nullptr;
        if (T *cached = GetCached(code))
            return cached;
        if (IsBeingResolved(code))
            return nullptr;
        std::unique_ptr<DB::SQLiteResult> result = m_connection->ExecuteCachedQuery(
            "select * from " + m_table + " where " + m_codeColumn + " = ?", {code});
        if (!result)
            return nullptr;
        std::unique_ptr<T> entity = ReadEntity(*result);
        result.reset();
        return Adopt(std::move(entity));
    }

    // Every row the filter selects, read afresh (the cache is not consulted), in the order of
    // the order column; each new entity becomes the cached one for its code.
    void GetByFilter(std::vector<T *> &list, Filter filter)
    {
        list.clear();
        const std::string sql = "select * from " + m_table + " " + filter.GetWhereClause() + " " +
                                "order by " + m_orderColumn;
        std::unique_ptr<DB::SQLiteQuery> query = m_connection->GetQuery(sql);
        filter.BindValues(*query);
        std::unique_ptr<DB::SQLiteResult> result = m_connection->ExecuteQuery(*query);
        if (!result)
            return;
        do {
            AdoptInto(list, ReadEntity(*result));
        } while (result->Next());
    }

    void GetAll(std::vector<T *> &list) { GetByFilter(list, NoFilter()); }

    // Enters the entity under its code (caching on only), replacing an older copy, which stays
    // alive until the cache is cleared. A failure (no memory) changes nothing: the entity stays
    // with its owner.
    void AddToCache(T *entity)
    {
        if (!m_caching || entity == nullptr)
            return;
        const int code = entity->GetCode();
        auto found = m_cache.find(code);
        if (found != m_cache.end() && found->second == entity) {
            OnCached(entity); // cached already, and so not among the older copies
            return;
        }
        // What can fail comes first: room for one more among the older copies, the code's
        // entry, and what the table keeps besides.
        ReserveRetired(1);
        const bool added = found == m_cache.end();
        if (added)
            found = m_cache.emplace(code, nullptr).first;
        try {
            OnCached(entity);
        } catch (...) {
            OnUncached(entity);
            if (added)
                m_cache.erase(found);
            throw;
        }
        // From here nothing can fail.
        if (found->second != nullptr) {
            OnUncached(found->second);
            m_retired.push_back(found->second);
        }
        // The entity may be an older copy coming back; it must be owned once only.
        m_retired.erase(std::remove(m_retired.begin(), m_retired.end(), entity),
                        m_retired.end());
        found->second = entity;
    }

    // Hands a new entity to the object, which owns it from here on whether or not it is ever
    // written: it becomes the cached one for its code (caching on), else it is kept alive until
    // the cache is cleared. For entities made for another entity's save, which that save may
    // never reach.
    T *Keep(std::unique_ptr<T> entity)
    {
        if (entity == nullptr)
            return nullptr;
        if (m_caching)
            AddToCache(entity.get());
        else
            Retire(entity.get());
        return entity.release();
    }

    // Updates the row of an existing code, else inserts (and, caching on, caches the entity,
    // which the cache then owns). On success resolves references (caching on) and notifies the
    // observers; a failed write notifies nobody and gives false.
    bool Save(T *entity)
    {
        if (entity == nullptr)
            return false;
        const bool exists = Exists(entity->GetCode());
        if (!(exists ? Update(entity) : Insert(entity)))
            return false;
        // Noted before the cache is changed, so that a rollback of the write (after a failure
        // further on too) takes the entity out of it.
        RecordWrite(entity->GetCode());
        if (!exists)
            AddToCache(entity);
        if (m_caching)
            ResolveGuarded(entity);
        NotifyObservers(entity->GetEntityType());
        return true;
    }

    // Writes the entity's row (an update of an existing code, else an insert) and never hands
    // the entity over: it stays with whoever owns it, whether caching is on or off, so a record
    // on the stack or in a list of its own can be written. A cached older copy of the code
    // leaves the cache (alive until it is cleared), so that the next GetByCode reads the row
    // written. The write is recorded for a rollback and the observers hear of it; references
    // are not resolved. A failed write notifies nobody and gives false.
    bool SaveRow(T &entity)
    {
        const int code = entity.GetCode();
        if (!(Exists(code) ? Update(&entity) : Insert(&entity)))
            return false;
        RecordWrite(code);
        auto found = m_cache.find(code);
        if (found != m_cache.end() && found->second != &entity)
            RetireCached(found);
        NotifyObservers(entity.GetEntityType());
        return true;
    }

    // Save on each element in order, going on after a failure; true when all succeeded.
    bool SaveAll(const std::vector<T *> &list)
    {
        bool all = true;
        for (T *entity : list)
            all = Save(entity) && all;
        return all;
    }

    // Saves a new record: a fresh T when null, the next user code when its code is 0. The
    // entity is the object's from the call on: on failure (false from the save, or an
    // exception) it is deleted and null comes back or the exception goes on. The saved entity
    // belongs to the cache, or to the caller while caching is off. An entity whose class keeps
    // no code comes back unsaved, the caller's.
    T *SaveNew(std::unique_ptr<T> entity = nullptr)
    {
        if (entity == nullptr)
            entity = std::make_unique<T>();
        // Held until its owner has it: a failure anywhere below, reading the new code included,
        // deletes it, out of the cache too should the save have entered it.
        auto forget = [this](T *e) { DeleteEntity(e); };
        std::unique_ptr<T, decltype(forget)> held(entity.release(), forget);
        if (held->GetCode() == 0)
            held->SetCode(GetNewCode());
        if (held->GetCode() == 0)
            return held.release();
        if (!Save(held.get()))
            return nullptr;
        // Saved over an existing row, the entity was handed over all the same: it becomes the
        // cached one for its code (the older copy stays alive), rather than belonging to nobody.
        if (GetCached(held->GetCode()) != held.get())
            AddToCache(held.get());
        return held.release();
    }

    // SaveNew for a record saved for its row, whose entity no caller keeps: the saved entity
    // is the object's whether caching is on (cached) or off (kept alive until the cache is
    // cleared), so nobody has it to free. Null when the save was refused.
    T *SaveNewKept(std::unique_ptr<T> entity)
    {
        T *saved = SaveNew(std::move(entity));
        if (saved == nullptr || Owns(saved))
            return saved;
        return Keep(std::unique_ptr<T>(saved)); // caching off: it came back the caller's
    }

    // GetByCode, the entity the object's whether caching is on or off (see SaveNewKept).
    T *GetKept(int code)
    {
        T *entity = GetByCode(code);
        if (entity == nullptr || Owns(entity))
            return entity;
        return Keep(std::unique_ptr<T>(entity));
    }

    // Deletes the record of a code and what hangs on it; the cached entity leaves the cache
    // (it stays alive until the cache is cleared, for pointers that other entities hold). False
    // (and nothing done) when the code has no row or its dependents could not be deleted.
    virtual bool DeleteByCode(int code)
    {
        if (!Exists(code))
            return false;
        if (!DeleteDependents(code))
            return false;
        m_connection->ExecuteCommand("delete from " + m_table + " where " + m_codeColumn +
                                     " = " + std::to_string(code));
        ForgetDeleted(code);
        NotifyObservers(m_entityType);
        return true;
    }

    void ClearCache() noexcept override
    {
        DeleteCachedEntities();
        OnCacheCleared();
    }

    // Fills a freshly read or saved entity's pointers to the entities it refers to.
    virtual void ResolveReferences(T *entity) = 0;
    // Writes an entity whose code exists / a new entity.
    virtual bool Update(T *entity) = 0;
    virtual bool Insert(T *entity) = 0;
    // Deletes rows of other tables that hang on the record. Default: nothing to delete.
    virtual bool DeleteDependents(int /*code*/) { return true; }

    // The cached entity of a code, or null; never reads the table.
    T *GetCached(int code) const
    {
        auto found = m_cache.find(code);
        return found != m_cache.end() ? found->second : nullptr;
    }
    std::size_t GetCacheSize() const { return m_cache.size(); }
    // True when the object owns the entity: cached, or an older copy kept alive.
    bool Owns(const T *entity) const
    {
        if (entity == nullptr)
            return false;
        const auto cached = m_cache.find(entity->GetCode());
        return (cached != m_cache.end() && cached->second == entity) ||
               std::find(m_retired.begin(), m_retired.end(), entity) != m_retired.end();
    }
    DBMapper *GetMapper() const { return m_mapper.get(); }
    // The entity type number of T.
    int GetEntityType() const { return m_entityType; }

    void StartWriteTracking() noexcept override { m_written.clear(); }
    void ForgetWrittenEntities() noexcept override
    {
        // Taken out of the cache but kept alive: callers may still hold them, and the next
        // GetByCode reads what the database really holds.
        for (int code : m_written) {
            auto found = m_cache.find(code);
            if (found != m_cache.end())
                RetireCached(found);
        }
        m_written.clear();
    }

    // True while the entity of this code is having its references resolved.
    bool IsBeingResolved(int code) const { return m_resolving.count(code) > 0; }

protected:
    // The entity of a code whose row was deleted leaves the cache (kept alive for the pointers
    // others hold) and the write is recorded for a rollback.
    void ForgetDeleted(int code)
    {
        auto found = m_cache.find(code);
        if (found != m_cache.end())
            RetireCached(found);
        RecordWrite(code);
    }

    // Called at the end of every cache clearing. Default: nothing.
    virtual void OnCacheCleared() noexcept {}
    // Called after an entity entered the cache. Default: nothing.
    virtual void OnCached(T * /*entity*/) {}
    // Called when an entity leaves the cache (pushed out by a newer copy, deleted, rolled back,
    // or freed after a save that failed), and when entering it failed part-way: takes out
    // whatever OnCached entered for it, so that no index of the table keeps an entity the cache
    // no longer holds. Cannot fail. Default: nothing.
    virtual void OnUncached(T * /*entity*/) noexcept {}

    // The entity that a usage of an object (a CRS, datum or operation, named by its table)
    // refers to through this table's code column, which the usage table shares (extent_code,
    // scope_code). An object with several usages gets that of its lowest usage code, so the
    // answer does not depend on the order in which SQLite happens to return rows. Null when the
    // object has no usage. An entity already cached is returned as it is.
    T *GetByFirstUsageOf(const std::string &objectTableName, int objectCode)
    {
        std::unique_ptr<DB::SQLiteResult> result = m_connection->ExecuteCachedQuery(
            "select * from " + m_table + " where " + m_codeColumn + " = (select " +
                m_codeColumn + " from epsg_usage where object_code = ? and object_table_name = ? "
                "order by usage_code LIMIT 1)",
            {objectCode, objectTableName});
        if (!result)
            return nullptr;
        if (T *cached = GetCached(result->GetInt(0)))
            return cached;
        return Adopt(ReadEntity(*result));
    }

    // A new entity from the current row, its references resolved (unless its code is already
    // being resolved further up: then it comes back unresolved, which ends a cycle).
    std::unique_ptr<T> ReadEntity(const DB::SQLiteResult &result)
    {
        auto entity = std::make_unique<T>();
        m_mapper->ReadRow(result, *entity);
        ResolveGuarded(entity.get());
        return entity;
    }

    // ResolveReferences with the entity's code marked as being resolved meanwhile.
    void ResolveGuarded(T *entity)
    {
        const int code = entity->GetCode();
        if (!m_resolving.insert(code).second)
            return;
        struct Unmark {
            std::set<int> &codes;
            int code;
            ~Unmark() { codes.erase(code); }
        } unmark{m_resolving, code};
        struct Depth {
            Depth() { ++Detail::resolutionDepth; }
            ~Depth() { --Detail::resolutionDepth; }
        } depth;
        ResolveReferences(entity);
    }

    // Codes written inside the current transaction are taken out of the cache when it is
    // rolled back; writes that bypass Save and DeleteByCode report themselves here.
    void RecordWrite(int code)
    {
        if (m_connection->IsInTransaction())
            m_written.insert(code);
    }

    // Hands a new entity to the cache, or to the caller while caching is off.
    T *Adopt(std::unique_ptr<T> entity)
    {
        if (m_caching)
            AddToCache(entity.get());
        else if (Detail::resolutionDepth > 0)
            Retire(entity.get()); // a reference: nobody else would free it
        return entity.release();
    }

    // Adopt, the entity appended to the list; a failure (no memory) leaves the list as it was
    // and the entity with nobody but its owner.
    void AdoptInto(std::vector<T *> &list, std::unique_ptr<T> entity)
    {
        list.push_back(nullptr);
        try {
            list.back() = Adopt(std::move(entity));
        } catch (...) {
            list.pop_back();
            throw;
        }
    }

private:
    // Room among the older copies for every cached entity and `more` besides, so that moving
    // an entity out of the cache (RetireCached) never allocates.
    void ReserveRetired(std::size_t more)
    {
        const std::size_t needed = m_retired.size() + m_cache.size() + more;
        if (m_retired.capacity() < needed)
            m_retired.reserve(std::max(needed, 2 * m_retired.capacity()));
    }

    // Keeps an entity that is in no cache alive until the cache is cleared.
    void Retire(T *entity)
    {
        ReserveRetired(1);
        m_retired.push_back(entity);
    }

    // Takes a cached entity out of the cache, alive among the older copies.
    void RetireCached(typename std::map<int, T *>::iterator found) noexcept
    {
        if (found->second != nullptr) {
            OnUncached(found->second);
            m_retired.push_back(found->second); // room kept by ReserveRetired
        }
        m_cache.erase(found);
    }

    // Deletes an entity that the object may also hold, without leaving a dangling pointer: in
    // the cache, among the older copies, or in what OnCached entered for it.
    void DeleteEntity(T *entity) noexcept
    {
        OnUncached(entity);
        for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
            if (it->second == entity) {
                m_cache.erase(it);
                break;
            }
        }
        m_retired.erase(std::remove(m_retired.begin(), m_retired.end(), entity),
                        m_retired.end());
        delete entity;
    }

    void DeleteCachedEntities() noexcept
    {
        for (auto &entry : m_cache) // code order
            delete entry.second;
        m_cache.clear();
        for (T *entity : m_retired)
            delete entity;
        m_retired.clear();
    }

    std::unique_ptr<DBMapper> m_mapper;
    std::map<int, T *> m_cache; // owned
    // Owned: older copies pushed out of the cache. Its capacity covers it and the cache together.
    std::vector<T *> m_retired;
    std::set<int> m_written;    // codes written inside the current transaction
    std::set<int> m_resolving;  // codes whose references are being resolved now
    int m_entityType;
};

} // namespace Domain::EPSG
