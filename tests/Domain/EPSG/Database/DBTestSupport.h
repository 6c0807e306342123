// Helpers of the database tests: fixture scripts, file bytes and table layouts.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "DB/SQLite.h"

namespace DBTest {

inline std::string ReadText(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes a database file from one of the SQL fixtures under tests/data/db.
inline void MakeDatabaseFromFixture(const std::filesystem::path &file, const std::string &fixture)
{
    DB::SQLite db(file.string(), DB::SQLite::ReadWrite);
    db.ExecuteScript(ReadText(TestSupport::DataDir() / "db" / fixture));
    db.Close();
}

inline std::vector<std::string> QueryTexts(DB::SQLite &db, const std::string &sql)
{
    std::vector<std::string> rows;
    auto result = db.ExecuteQuery(sql);
    if (!result)
        return rows;
    do {
        std::string row;
        for (int i = 0; i < result->GetColumnCount(); ++i)
            row += (i ? "|" : "") + result->GetString(i);
        rows.push_back(row);
    } while (result->Next());
    return rows;
}

// "name type notnull" of every column of a table, in column order.
inline std::vector<std::string> TableLayout(DB::SQLite &db, const std::string &table)
{
    return QueryTexts(db, "select name, type, \"notnull\" from pragma_table_info('" + table +
                              "') order by cid");
}

inline int UserVersion(DB::SQLite &db) { return db.ExecuteScalar("pragma user_version"); }

} // namespace DBTest
