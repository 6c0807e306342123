// A damaged EPSG database file opened as the reference database: the open checks (schema,
// version, data model), then every CRS and operation loaded with its tree, as a first window
// would. A damaged file must give a clear error or entities, never a crash.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "DB/SQLite.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string path = FuzzSupport::WriteInput("epsg_v10.db", data, size);
    try {
        auto db = Domain::EPSG::EPSG_DB::CreateReferenceDB(path, FuzzSupport::Folder().string());
        if (!db || db->IsNotOpen())
            return 0;
        auto codes = [&](const char *sql) {
            std::vector<int> found;
            if (auto rows = db->GetSQLite()->ExecuteQuery(sql))
                for (bool more = true; more; more = rows->Next())
                    found.push_back(rows->GetInt(0));
            return found;
        };
        for (int code : codes("select coord_ref_sys_code from epsg_coordinatereferencesystem limit 200"))
            db->CoordRefSysDAO->GetByCode(code);
        for (int code : codes("select coord_op_code from epsg_coordoperation limit 200"))
            db->CoordOpDAO->GetByCode(code);
    } catch (const DB::SQLiteException &) {
        // A clear error: what a damaged file is allowed to give.
    }
    return 0;
}
