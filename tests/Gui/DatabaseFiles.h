// Database files for the window tests: the reference fixture (tests/data/refdb/refdb.sql, with
// optional extra rows) written to a file in a temporary folder, and files in the version 9 and
// version 10 layouts. The tests open them with EPSG_DB::CreateReferenceDB (read-only) or
// EPSG_DB::CreateUserDB.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "DB/SQLite.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "support/TestSupport.h"

namespace DatabaseFiles {

inline std::string ReadFixture(const std::filesystem::path &relative)
{
    std::ifstream in(TestSupport::DataDir() / relative, std::ios::binary);
    if (!in)
        throw std::runtime_error("missing fixture " + relative.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// World Mercator (3395) on WGS 84, for the extent map.
inline const char *WorldMercatorRows()
{
    return "INSERT INTO epsg_coordoperationmethod VALUES (9804, 'Mercator (variant A)', 1, NULL,"
           " NULL, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);"
           "INSERT INTO epsg_coordoperationparamusage VALUES (9804, 8801, 1, 'No');"
           "INSERT INTO epsg_coordoperationparamusage VALUES (9804, 8802, 2, 'No');"
           "INSERT INTO epsg_coordoperationparamusage VALUES (9804, 8805, 3, 'No');"
           "INSERT INTO epsg_coordoperationparamusage VALUES (9804, 8806, 4, 'No');"
           "INSERT INTO epsg_coordoperationparamusage VALUES (9804, 8807, 5, 'No');"
           "INSERT INTO epsg_coordoperation VALUES (19883, 'World Mercator', 'conversion', NULL,"
           " NULL, NULL, NULL, NULL, '', NULL, 9804, NULL, NULL, '', 'EPSG', 'EPSG',"
           " '2024-06-01', '', 1, 0);"
           "INSERT INTO epsg_coordoperationparamvalue VALUES (19883, 9804, 8801, 0.0, NULL, 9102);"
           "INSERT INTO epsg_coordoperationparamvalue VALUES (19883, 9804, 8802, 0.0, NULL, 9102);"
           "INSERT INTO epsg_coordoperationparamvalue VALUES (19883, 9804, 8805, 1.0, NULL, 9201);"
           "INSERT INTO epsg_coordoperationparamvalue VALUES (19883, 9804, 8806, 0.0, NULL, 9001);"
           "INSERT INTO epsg_coordoperationparamvalue VALUES (19883, 9804, 8807, 0.0, NULL, 9001);"
           "INSERT INTO epsg_coordinatereferencesystem VALUES (3395, 'WGS 84 / World Mercator',"
           " NULL, 'projected', 4400, NULL, 4326, 19883, NULL, NULL, '', NULL, 'EPSG', 'EPSG',"
           " '2024-06-01', '', 0, 1);";
}

// Writes `name` in `folder` with the current schema, the reference rows and `extraSql`.
inline std::filesystem::path WriteReferenceFile(const std::filesystem::path &folder,
                                                const std::string &extraSql = "",
                                                const std::string &name = "epsg_v10.db")
{
    const auto path = folder / name;
    {
        auto db = Domain::EPSG::EPSG_DB::CreateUserDB(path.string(), folder.string(), false);
        if (!db || db->IsNotOpen())
            throw std::runtime_error("cannot create " + path.string());
        db->GetSQLite()->ExecuteScript(ReadFixture("refdb/refdb.sql"));
        if (!extraSql.empty())
            db->GetSQLite()->ExecuteScript(extraSql);
    }
    return path;
}

inline std::unique_ptr<Domain::EPSG::EPSG_DB> OpenReference(const std::filesystem::path &path)
{
    auto db = Domain::EPSG::EPSG_DB::CreateReferenceDB(path.string(),
                                                       path.parent_path().string());
    if (!db || db->IsNotOpen())
        throw std::runtime_error("cannot open " + path.string());
    return db;
}

inline std::unique_ptr<Domain::EPSG::EPSG_DB> OpenUser(const std::filesystem::path &path)
{
    auto db = Domain::EPSG::EPSG_DB::CreateUserDB(path.string(), path.parent_path().string(),
                                                  false);
    if (!db || db->IsNotOpen())
        throw std::runtime_error("cannot open " + path.string());
    return db;
}

// A file in the version 9 layout (15 tables, areas of use), from tests/data/db/user_v9.sql.
inline std::filesystem::path WriteV9File(const std::filesystem::path &folder)
{
    const auto path = folder / "epsg_v9.db";
    DB::SQLite db(path.string(), DB::SQLite::ReadWrite);
    db.ExecuteScript(ReadFixture("db/user_v9.sql"));
    db.Close();
    return path;
}

// The reference rows in the version 10 layout: the current tables without the datum's anchor
// epoch.
inline std::filesystem::path WriteV10File(const std::filesystem::path &folder)
{
    const auto path = WriteReferenceFile(folder, "", "epsg_v10_model.db");
    DB::SQLite db(path.string(), DB::SQLite::ReadWrite);
    db.ExecuteScript("ALTER TABLE epsg_datum DROP COLUMN anchor_epoch; PRAGMA user_version = 10;");
    db.Close();
    return path;
}

} // namespace DatabaseFiles
