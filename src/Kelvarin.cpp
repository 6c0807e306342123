// Program entry.
//
// Until the main window exists the program opens its databases as the window will at start-up
// (the reference database read-only, the user database created or upgraded and its reference
// rows brought up to date) and reports what it found.
#include <cstdio>

#include "App/Settings.h"
#include "BuildInfo.h"
#include "Domain/EPSG/Database/DBVersion.h"
#include "Domain/EPSG/Population/DatabaseStartup.h"

int main(int /*argc*/, char ** /*argv*/)
{
    const App::Settings settings;
    const std::string folder = settings.GetDatabasesPath();
    std::printf("%s %s\nDatabases folder: %s\n", ZELQ_PROGRAM_NAME, ZELQ_PROGRAM_VERSION,
                folder.c_str());

    const Domain::EPSG::StartupDatabases dbs = Domain::EPSG::OpenStartupDatabases(folder);
    if (dbs.Reference) {
        const Domain::DBVersion version(dbs.Reference.get());
        std::printf("Reference database: %s (EPSG %s)\n", dbs.ReferencePath.c_str(),
                    version.VersionNumber.c_str());
    } else {
        std::fprintf(stderr, "Reference database: %s\n", dbs.ReferenceError.c_str());
    }
    if (dbs.User)
        std::printf("User database: %s\n", dbs.UserPath.c_str());
    else
        std::fprintf(stderr, "%s\n", dbs.UserWarning.c_str());

    std::printf("The program has no main window yet.\n");
    return 0;
}
