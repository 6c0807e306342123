// A temporary folder of a benchmark run with the reference database built in it from
// /usr/share/proj/proj.db; both go when the object does.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Population/ReferenceDatabaseBuilder.h"

namespace BenchSupport {

struct ScratchFolder {
    ~ScratchFolder()
    {
        db.reset();
        if (!folder.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }
    }
    std::filesystem::path folder;
    std::unique_ptr<Domain::EPSG::EPSG_DB> db;
    std::string error;
};

// The reference database in `folder`/EPSG; null with the reason when it cannot be built.
inline std::unique_ptr<Domain::EPSG::EPSG_DB> BuildReferenceDb(const std::filesystem::path &folder,
                                                               std::string &error)
{
    Domain::EPSG::ReferenceDatabaseBuilder builder;
    const std::string dbPath = (folder / "EPSG" / "epsg_v10.db").string();
    if (!builder.Build("/usr/share/proj/proj.db", dbPath, true)) {
        error = "no reference database: " + builder.GetError();
        return nullptr;
    }
    return Domain::EPSG::EPSG_DB::CreateReferenceDB(dbPath, folder.string());
}

} // namespace BenchSupport
