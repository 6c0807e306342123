#include "Domain/EPSG/Database/DBVersion.h"

#include "DB/SQLite.h"
#include "Domain/EPSG/Database/EPSG_DB.h"

namespace Domain {

std::unique_ptr<DB::SQLiteResult> NewestReleaseRow(DB::SQLite &connection)
{
    if (connection.ExecuteScalar("select count(*) from sqlite_master where type = 'table' and name = "
                                 "'epsg_versionhistory'") <= 0)
        return nullptr;
    return connection.ExecuteQuery("select version_number, version_date from epsg_versionhistory order by "
                                   "version_history_code desc limit 1");
}

DBVersion::DBVersion(const EPSG::EPSG_DB *database)
{
    if (database == nullptr)
        return;
    switch (database->GetMode()) {
    case EPSG::EPSG_DB::ReferenceMode: {
        DB::SQLite *connection = database->GetSQLite();
        if (connection == nullptr)
            return;
        try {
            auto result = NewestReleaseRow(*connection);
            if (!result)
                return;
            VersionNumber = result->GetString(0);
            VersionDate = result->ReadDate(1);
            Authority = "EPSG";
        } catch (const DB::SQLiteException &failure) {
            // A damaged version table leaves the version unknown. A failure of the moment (no
            // memory, the disk, a busy file) says nothing of the table: it is the caller's, as
            // a copy stamped with the version must not be made without it.
            if (!DB::SQLiteException::IsDamagedDataCode(failure.GetResultCode()))
                throw;
            VersionNumber.clear();
            VersionDate = 0;
            Authority.clear();
        }
        break;
    }
    case EPSG::EPSG_DB::UserMode:
        VersionNumber = "USER";
        break;
    case EPSG::EPSG_DB::WorkingMode:
        VersionNumber = "WORKING";
        break;
    default:
        break;
    }
}

} // namespace Domain
