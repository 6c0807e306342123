#include "Domain/EPSG/Population/DatabaseStartup.h"

#include <exception>
#include <filesystem>

#include "DB/SQLiteException.h"
#include "Domain/EPSG/Entities/DataPaths.h"
#include "Domain/EPSG/Population/EPSG_DB_Populator.h"

namespace Domain::EPSG {

namespace {
const char *const UserWarningText = "Unable to open user DB at path:\n\n";

std::string WithReason(const std::string &text, const std::string &reason)
{
    return reason.empty() ? text : text + "\n\n" + reason;
}
} // namespace

std::unique_ptr<EPSG_DB> OpenReferenceDatabase(const std::string &databasesFolder,
                                               std::string &path, std::string &error)
{
    error.clear();
    path = GetEPSGDatabasePath(databasesFolder);
    auto db = EPSG_DB::CreateReferenceDB(path, databasesFolder);
    if (db->IsNotOpen()) {
        error = db->GetErrorMessage();
        return nullptr;
    }
    return db;
}

std::unique_ptr<EPSG_DB> OpenUserDatabase(const std::string &databasesFolder, std::string &path,
                                          std::string &warning)
{
    warning.clear();
    std::string reason;
    try {
        if (!GetUserDatabasePath(databasesFolder, path, reason)) {
            warning = WithReason(UserWarningText + path, reason);
            return nullptr;
        }
        // A new user has no EPSG folder yet: the user database is the first thing made there.
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        auto db = EPSG_DB::CreateUserDB(path, databasesFolder, false);
        if (db->IsNotOpen()) {
            warning = WithReason(UserWarningText + path, db->GetErrorMessage());
            return nullptr;
        }
        EPSG_DB_Populator(db.get()).Populate();
        return db;
    } catch (const std::exception &e) {
        // A failed population is rolled back: the file holds what it held before the run.
        warning = WithReason(UserWarningText + path, e.what());
        return nullptr;
    }
}

StartupDatabases OpenStartupDatabases(const std::string &databasesFolder)
{
    StartupDatabases result;
    result.Reference =
        OpenReferenceDatabase(databasesFolder, result.ReferencePath, result.ReferenceError);
    result.User = OpenUserDatabase(databasesFolder, result.UserPath, result.UserWarning);
    return result;
}

} // namespace Domain::EPSG
