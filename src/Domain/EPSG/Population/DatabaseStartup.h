// Opening the two EPSG databases that the program works on for its whole run.
//
// The reference database is opened read-only below the databases folder ("EPSG/epsg_v10.db",
// else "EPSG/epsg.db"). The user database ("EPSG/epsg_user_v10.db") is opened, or created with
// the current schema, and its reference rows are brought up to date by the populator. When the
// user database cannot be opened or populated, the run goes on without it and the caller shows
// the warning text; the reference database is never written.
#pragma once

#include <memory>
#include <string>

#include "Domain/EPSG/Database/EPSG_DB.h"

namespace Domain::EPSG {

struct StartupDatabases {
    std::unique_ptr<EPSG_DB> Reference; // null when it could not be opened
    std::unique_ptr<EPSG_DB> User;      // null when it could not be opened or populated
    std::string ReferencePath;
    std::string UserPath;
    std::string ReferenceError; // why the reference database is missing, empty when open
    // ReferenceDatabaseWarning of the reference database opened, empty when it is current.
    std::string ReferenceWarning;
    // "Unable to open user DB at path:\n\n" + path + the reason; for a database opened
    // read-only "The user database is opened read-only:\n\n" + path + the reason.
    std::string UserWarning;
    UpgradeReport UserUpgrade;  // what the open did to an older user file
};

// The program that builds the reference database (beside the program), and the EPSG dataset it
// is built from on Debian (package proj-data).
inline constexpr char ReferenceBuilderName[] = "zelq_build_refdb";
inline constexpr char ReferenceDataset[] = "/usr/share/proj/proj.db";

// The builder as a command names it: the one beside the running program (the builder itself,
// when it runs) when it is there, else by its name alone.
std::string ReferenceBuilderCommand();

// The words for the reference database at `path` when an older release of the builder made it
// (a layout older than ReferenceLayout, or none recorded): what it lacks, that it is used as it
// is, and how it is rebuilt. Empty for a database of the current layout (or a newer one) and for
// a file that cannot be read. See ReferenceRebuildAdvice for the command.
std::string OlderReferenceDatabaseText(const std::string &path, const std::string &builder,
                                       const std::string &dataset);

// How the reference database at `path` is rebuilt by `builder` with --force: from `dataset` when
// that holds the release the database records (or the database records none), else from the
// dataset of the database's own release, so that a newer release installed by hand never goes
// back to an older one.
std::string ReferenceRebuildAdvice(const std::string &path, const std::string &builder,
                                   const std::string &dataset);

// The start-up's warning for the reference database at `path` when an older release of the
// builder made it: headed "The EPSG reference database is of an older layout", the file, then
// OlderReferenceDatabaseText with the builder beside the program and Debian's dataset. Empty
// for a database of the current layout.
std::string ReferenceDatabaseWarning(const std::string &path);

// Opens the reference database of a databases folder. Returns null and sets `error` when the
// file is missing or cannot be opened. In the default databases folder a missing reference
// database is that of a first start: the text says how it is built (ReferenceBuilderName) or that
// another folder can be chosen. Another databases folder that does not exist at all (a share not
// connected) is named as such.
std::unique_ptr<EPSG_DB> OpenReferenceDatabase(const std::string &databasesFolder,
                                               std::string &path, std::string &error);

// Opens or creates the user database of a databases folder (and its "EPSG" folder) and runs the
// populator on it.
// Returns null and sets `warning` when either fails, naming in words what failed (a folder that
// cannot be written, say); a failed population leaves the file as it was before the run. A file
// that can only be read (read-only media), or one written by a newer release in a layout this
// one does not know, is opened read-only, not populated, and comes back with the warning set
// (headed "The user database is opened read-only"). A databases folder that does not exist is
// named, and nothing is created in its place.
std::unique_ptr<EPSG_DB> OpenUserDatabase(const std::string &databasesFolder, std::string &path,
                                          std::string &warning);
// The same; `upgrade` tells what was done to bring an older file up to the current layout, also
// when the run then goes on without the database (a failed population).
std::unique_ptr<EPSG_DB> OpenUserDatabase(const std::string &databasesFolder, std::string &path,
                                          std::string &warning, UpgradeReport &upgrade);

// Whether a user database can take copies and new records. When not, `reason` says why in
// words: what made its opening fail at start-up (a folder that cannot be written, say), that it
// can only be read, or that none is open.
bool IsUserDatabaseWritable(const EPSG_DB *user, std::string &reason);

// Both of the above, in that order; the user database is opened even when the reference one
// is missing, so that the caller decides whether to ask for another folder.
StartupDatabases OpenStartupDatabases(const std::string &databasesFolder);

} // namespace Domain::EPSG
