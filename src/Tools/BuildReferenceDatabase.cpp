// zelq_build_refdb: builds the program's read-only EPSG reference database from an EPSG dataset
// in PROJ's SQLite layout (Debian's proj-data installs one at /usr/share/proj/proj.db).
//
//   zelq_build_refdb [--force | --if-missing] <dataset.db> [<reference.db>]
//
// Without a target path the database goes to its default place,
// <default databases folder>/EPSG/epsg_v10.db. An existing target is left alone unless --force
// is given; with --if-missing an existing reference database (at the default place also one of
// the older name epsg.db, which the program opens as well) is no error: nothing is done.
// Exit status 0 on success (or nothing to do), 1 on a failed build, 2 on a usage error.
#include "App/ApplicationConstants.h"
#include "BuildInfo.h"
#include "Domain/EPSG/Entities/DataPaths.h"
#include "Domain/EPSG/Population/ReferenceDatabaseBuilder.h"

#include <filesystem>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char *kReferenceFileName = "epsg_v10.db";

void PrintUsage(std::ostream &out) {
    out << "usage: zelq_build_refdb [--force | --if-missing] <EPSG dataset in PROJ's SQLite layout> "
           "[<reference database>]\n"
           "Builds the " ZELQ_PROGRAM_NAME " EPSG reference database. Without a target it is "
           "written to\n  "
        << DefaultDatabasesPath() << "/EPSG/" << kReferenceFileName
        << "\nAn existing reference database is replaced only with --force; with --if-missing "
           "it is\nkept without an error.\n";
}

} // namespace

int main(int argc, char **argv) {
    bool force = false;
    bool ifMissing = false;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--force") {
            force = true;
        } else if (argument == "--if-missing") {
            ifMissing = true;
        } else if (argument == "--help" || argument == "-h") {
            PrintUsage(std::cout);
            return 0;
        } else if (!argument.empty() && argument[0] == '-') {
            std::cerr << "zelq_build_refdb: unknown option \"" << argument << "\"\n";
            PrintUsage(std::cerr);
            return 2;
        } else {
            paths.push_back(argument);
        }
    }
    if (paths.empty() || paths.size() > 2 || (force && ifMissing)) {
        PrintUsage(std::cerr);
        return 2;
    }
    const std::string target = paths.size() == 2
                                   ? paths[1]
                                   : DefaultDatabasesPath() + "/EPSG/" + kReferenceFileName;

    if (ifMissing) {
        std::error_code ec;
        const std::string existing = paths.size() == 2
                                         ? target
                                         : Domain::EPSG::GetEPSGDatabasePath(DefaultDatabasesPath());
        if (std::filesystem::exists(existing, ec)) {
            std::cout << "A reference database exists at " << existing << "; it is kept.\n";
            return 0;
        }
    }

    Domain::EPSG::ReferenceDatabaseBuilder builder;
    if (!builder.Build(paths[0], target, force)) {
        std::cerr << "zelq_build_refdb: " << builder.GetError() << "\n";
        return 1;
    }
    const Domain::EPSG::ReferenceDatabaseInfo &info = builder.GetInfo();
    std::cout << "Reference database written to " << target << "\n"
              << info.attribution << "\n"
              << info.crsCount << " CRSs, " << info.datumCount << " datums, "
              << info.ellipsoidCount << " ellipsoids, " << info.operationCount
              << " coordinate operations.\n";
    return 0;
}
