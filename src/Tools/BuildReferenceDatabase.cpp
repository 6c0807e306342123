// zelq_build_refdb: builds the program's read-only EPSG reference database from an EPSG dataset
// in PROJ's SQLite layout (Debian's proj-data installs one at /usr/share/proj/proj.db).
//
//   zelq_build_refdb [--force | --if-missing] <dataset.db> [<reference.db>]
//
// Without a target path the database goes to its default place,
// <default databases folder>/EPSG/epsg_v10.db. An existing target is left alone unless --force
// is given; with --if-missing an existing reference database (at the default place also one of
// the older name epsg.db, which the program opens as well) is no error: nothing is done, and one
// that an older release of the builder made is named as such, with the --force command that
// rebuilds it from the same release.
// A replacement names the release it replaced and the new one; the replaced file is not kept.
// Every run first removes what killed builds for the target left; one ended by SIGINT, SIGTERM
// or SIGHUP removes its own file before it goes.
// Exit status 0 on success (or nothing to do), 1 on a failed build, 2 on a usage error.
#include "App/ApplicationConstants.h"
#include "BuildInfo.h"
#include "Domain/EPSG/Entities/DataPaths.h"
#include "Domain/EPSG/Population/DatabaseStartup.h"
#include "Domain/EPSG/Population/ReferenceDatabaseBuilder.h"

#include <filesystem>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <signal.h>
#include <unistd.h>

namespace {

constexpr const char *kReferenceFileName = "epsg_v10.db";

// The file of the running build, removed by the handler of the signals that end a run.
char g_building[4096];
char g_buildingJournal[4096 + 16];

// The signal raised again stays pending until the handler returns: errno, which unlink may have
// changed, is given back to the code the signal interrupted.
extern "C" void RemoveBuildingFileAndEnd(int signal) {
    const int savedErrno = errno;
    ::unlink(g_building);
    ::unlink(g_buildingJournal);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    errno = savedErrno;
}

void RemoveBuildingFileWhenEnded(const std::string &target) {
    const std::string building = Domain::EPSG::ReferenceBuildingPath(target);
    const std::string journal = building + "-journal";
    if (journal.size() >= sizeof g_building)
        return;
    std::memcpy(g_building, building.c_str(), building.size() + 1);
    std::memcpy(g_buildingJournal, journal.c_str(), journal.size() + 1);
    struct sigaction action = {};
    action.sa_handler = RemoveBuildingFileAndEnd;
    sigemptyset(&action.sa_mask);
    // A signal the run was started to ignore (nohup's hangup, a background job's interrupt)
    // stays ignored: it ends no build.
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before = {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
}

void PrintUsage(std::ostream &out) {
    out << "usage: " << Domain::EPSG::ReferenceBuilderName << " [--force | --if-missing] <EPSG dataset in PROJ's SQLite layout> "
           "[<reference database>]\n"
           "Builds the " ZELQ_PROGRAM_NAME " EPSG reference database. Without a target it is "
           "written to\n  "
        << DefaultDatabasesPath() << "/EPSG/" << kReferenceFileName
        << "\nAn existing reference database is replaced only with --force; with --if-missing "
           "it is\nkept without an error (one built by an older release of this builder is "
           "named, with\nthe command that rebuilds it).\n";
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
            std::cerr << Domain::EPSG::ReferenceBuilderName << ": unknown option \"" << argument << "\"\n";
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
            Domain::EPSG::RemoveStaleReferenceBuilds(target);
            std::cout << "A reference database exists at " << existing << "; it is kept.\n";
            // One of an older builder is kept too (a newer release installed by hand must not
            // go back to the dataset given here), but said, with the command that rebuilds it.
            const std::string older = Domain::EPSG::OlderReferenceDatabaseText(
                existing, Domain::EPSG::ReferenceBuilderCommand(), paths[0]);
            if (!older.empty())
                std::cout << older << "\n";
            return 0;
        }
    }

    RemoveBuildingFileWhenEnded(target);
    Domain::EPSG::ReferenceDatabaseBuilder builder;
    if (!builder.Build(paths[0], target, force)) {
        std::cerr << Domain::EPSG::ReferenceBuilderName << ": " << builder.GetError();
        if (builder.GetFailure() == Domain::EPSG::ReferenceDatabaseBuilder::Failure::TargetExists)
            std::cerr << ". To replace it, run again with --force (the file replaced is not kept)";
        std::cerr << "\n";
        return 1;
    }
    const Domain::EPSG::ReferenceDatabaseInfo &info = builder.GetInfo();
    const std::string release = Domain::EPSG::ReleaseText(info.versionNumber, info.versionDate);
    if (!info.replacedFile) {
        std::cout << "Reference database " << release << " written to " << target << "\n";
    } else if (!info.replacedVersionNumber.empty()) {
        std::cout << "Reference database at " << target << ": "
                  << Domain::EPSG::ReleaseText(info.replacedVersionNumber,
                                               info.replacedVersionDate)
                  << " replaced by " << release << "\n";
    } else {
        std::cout << "Reference database at " << target
                  << ": a file that named no EPSG release replaced by " << release << "\n";
    }
    std::cout << info.attribution << "\n"
              << info.crsCount << " CRSs, " << info.datumCount << " datums, "
              << info.ellipsoidCount << " ellipsoids, " << info.operationCount
              << " coordinate operations.\n";
    if (info.replacedFile)
        std::cout << "The replaced file is not kept: to go back, build again with --force from "
                     "the older dataset.\n";
    return 0;
}
