#include "StationDbFixture.h"

#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Population/ReferenceDatabaseBuilder.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <memory>

namespace StationTest {

namespace {
struct Shared {
    Shared()
    {
        const char *dataset = "/usr/share/proj/proj.db";
        if (!std::filesystem::exists(dataset)) {
            why = std::string(dataset) + " is not installed (apt-get install proj-data)";
            return;
        }
        const std::string path = (folder.Path() / "EPSG" / "epsg_v10.db").string();
        Domain::EPSG::ReferenceDatabaseBuilder builder;
        if (!builder.Build(dataset, path, false)) {
            why = builder.GetError();
            return;
        }
        db = Domain::EPSG::EPSG_DB::CreateReferenceDB(path, folder.Path().string());
        if (db && db->IsNotOpen()) {
            why = db->GetErrorMessage();
            db.reset();
        }
    }
    TestSupport::TempDir folder;
    std::unique_ptr<Domain::EPSG::EPSG_DB> db;
    std::string why;
};
Shared &TheShared()
{
    static Shared shared;
    return shared;
}
} // namespace

Domain::EPSG::EPSG_DB *ReferenceDb(std::string *why)
{
    Shared &s = TheShared();
    if (why != nullptr)
        *why = s.why;
    return s.db.get();
}

Domain::EPSG::CoordRefSys *Crs(int code)
{
    auto *db = ReferenceDb();
    return db == nullptr ? nullptr : db->CoordRefSysDAO->GetByCode(code);
}

Domain::EPSG::CoordOp *Operation(int code)
{
    auto *db = ReferenceDb();
    return db == nullptr ? nullptr : db->CoordOpDAO->GetByCode(code);
}

} // namespace StationTest
