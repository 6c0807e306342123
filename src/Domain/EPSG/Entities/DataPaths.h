// Where the EPSG databases and the grid files lie below the databases folder.
//
//   <databases folder>/EPSG/epsg_v10.db       reference database (else the older epsg.db)
//   <databases folder>/EPSG/epsg_user_v10.db  user database (an older epsg_user.db is copied
//                                             to this name once)
//   <databases folder>/Nadcon                 NADCON grid file pairs (.las/.los)
//   <databases folder>/NTv2                   NTv2 grid files (.gsb/.gsa)
//
// Paths are UTF-8 texts joined with "/". The databases folder is given without a trailing
// separator (one is tolerated).
#pragma once

#include <string>

namespace Domain::EPSG {

// The current reference database, or the older name when only that file exists; a folder that
// holds neither gets the current name, so that a message about the missing file names the file
// the program looks for.
std::string GetEPSGDatabasePath(const std::string &databasesFolder);

// Always the current user database name. When no file of that name exists but the older
// epsg_user.db does, the older file is copied to the new name first (never overwriting; the
// older file stays). A failed copy is reported as false with a reason in `error`; the path is
// still set. The one-argument form throws std::runtime_error with that reason instead: handing
// back the path after a failed copy would let the database layer create an empty user database
// there, and every later start would take that empty file for the user's records.
std::string GetUserDatabasePath(const std::string &databasesFolder);
bool GetUserDatabasePath(const std::string &databasesFolder, std::string &path,
                         std::string &error);

// Whether the program can keep its databases in a databases folder: the folder exists, a file
// can be made in its EPSG folder (in the folder itself while that does not exist yet) and an
// existing user database can be written. False with the reason in words otherwise ("the folder
// ... cannot be written (Read-only file system)").
bool CheckDatabasesFolder(const std::string &databasesFolder, std::string &reason);

// What a databases folder holds, in words for the user who picks it (nothing is made or copied):
// its reference database, or that it holds none; its user database (also one under the older
// name, which a start copies), or that a start makes a new, empty one. `hasReference` tells
// whether a reference database file is there.
std::string DescribeDatabasesFolder(const std::string &databasesFolder, bool &hasReference);

std::string GetNadconFolder(const std::string &databasesFolder);
std::string GetNTv2Folder(const std::string &databasesFolder);

// The absolute path of a grid file in its folder. The file name comes from database records,
// so it must be a plain name: one with a path separator ("/" or "\"), a drive colon, a ".."
// or "." name, a control character or an empty name is refused with the empty text, so that
// no stored name can reach outside the grid folder.
std::string GetNadconFilePath(const std::string &databasesFolder, const std::string &fileName);
std::string GetNTv2FilePath(const std::string &databasesFolder, const std::string &fileName);

// True when `fileName` is a plain file name as the two functions above accept it.
bool IsPlainGridFileName(const std::string &fileName);

} // namespace Domain::EPSG
