// Row mappers: the one place where entity fields meet table columns.
//
// DBMapper is the abstract base of every mapper; EntityDBMapper<T> adds the generic write path
// (Insert and Update) that every table-specific mapper (Area_DBMapper ... Usage_DBMapper) uses,
// and neutral defaults for the statement texts and the binding. A table-specific mapper supplies
// ReadRow and, where its table is written, the insert and update texts and BindFields.
//
// Statements carry positional "?" parameters and every value is bound: nothing read from an
// entity is ever pasted into SQL text.
//
// Data model of the database (0: EPSG dataset version 9 layout with epsg_area; 1: version 10
// layout without datum anchor epoch; 2: current layout). Reading adapts to it; writing always
// follows model 2, because every database that is written has been brought to it when opened.
#pragma once

#include <memory>
#include <string>

#include "DB/SQLite.h"
#include "Domain/EPSG/Entities/Entity.h"

namespace Domain::EPSG {

class DBMapper {
public:
    DBMapper(DB::SQLite *connection, int dataModel);
    virtual ~DBMapper();
    DBMapper(const DBMapper &) = delete;
    DBMapper &operator=(const DBMapper &) = delete;

    // Fills every field of `entity` (an object of the mapper's entity class) from the current
    // row of a "select *" of the table, by column position.
    virtual void ReadRow(const DB::SQLiteResult &result, Entity &entity) = 0;
    // Writes the entity as a new row / rewrites the row its code selects. SQLite failures give
    // false (the statement is released); the entity is not changed.
    virtual bool Insert(const Entity &entity) = 0;
    virtual bool Update(const Entity &entity) = 0;
    // Statement texts; the empty text means the table is not written that way.
    virtual std::string GetUpdateSQL() const = 0;
    virtual std::string GetInsertSQL() const = 0;
    // Binds the entity's values in the order of the statement's parameters: table column order
    // for an insert, the key of the where clause last for an update.
    virtual bool BindFields(const Entity &entity, DB::SQLiteQuery &query, bool isUpdate) = 0;

    int GetDataModel() const { return m_dataModel; }
    DB::SQLite *GetSQLite() const { return m_connection; }

    // Metadata columns in their fixed order: remarks (only with remarks), information_source,
    // data_source, revision_date, change_id, deprecated.
    static void ReadMetaData(const DB::SQLiteResult &result, EntityMetaData &metadata,
                             int firstColumn, bool withRemarks);
    static void BindMetaData(DB::SQLiteQuery &query, const EntityMetaData &metadata,
                             bool withRemarks);
    // "remarks = ?, " ... "deprecated = ? ", followed by "," unless it is the last part.
    static std::string GetMetaDataUpdateSQL(bool withRemarks, bool last);

protected:
    // Column reading shared by the mappers: NULL reads as 0, 0.0, "" or false.
    static int ReadIntColumn(const DB::SQLiteResult &result, int column);
    static double ReadDoubleColumn(const DB::SQLiteResult &result, int column);
    static std::string ReadTextColumn(const DB::SQLiteResult &result, int column);
    static bool ReadFlagColumn(const DB::SQLiteResult &result, int column);
    // A "yyyy-mm-dd" text; an empty, NULL or impossible date reads as the zero date.
    static DateTime ReadDateColumn(const DB::SQLiteResult &result, int column);
    static void BindDate(DB::SQLiteQuery &query, DateTime date);

private:
    DB::SQLite *m_connection; // not owned: the connection of the open database
    int m_dataModel;
};

// Generic write path for the mappers of entity class T.
template <class T> class EntityDBMapper : public DBMapper {
public:
    using DBMapper::DBMapper;

    bool Insert(const Entity &entity) override { return Write(entity, GetInsertSQL(), false); }
    bool Update(const Entity &entity) override { return Write(entity, GetUpdateSQL(), true); }
    std::string GetUpdateSQL() const override { return {}; }
    std::string GetInsertSQL() const override { return {}; }
    bool BindFields(const Entity &, DB::SQLiteQuery &, bool) override { return true; }

protected:
    static T &As(Entity &entity) { return static_cast<T &>(entity); }
    static const T &As(const Entity &entity) { return static_cast<const T &>(entity); }

private:
    bool Write(const Entity &entity, const std::string &sql, bool isUpdate)
    {
        if (sql.empty())
            return false;
        try {
            // A fresh statement per call: nothing of one write can reach the next.
            std::unique_ptr<DB::SQLiteQuery> query = GetSQLite()->GetQuery(sql);
            BindFields(entity, *query, isUpdate);
            GetSQLite()->ExecutePrepared(*query);
        } catch (const DB::SQLiteException &) {
            return false;
        }
        return true;
    }
};

} // namespace Domain::EPSG
