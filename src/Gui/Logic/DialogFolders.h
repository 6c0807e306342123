// Where a file, save or folder dialog should open, whatever path the caller remembers.
//
// Paths are UTF-8 texts; nothing throws and nothing is reported: a path that cannot be used
// gives an empty folder, and the dialog then opens where the platform chooses.
#pragma once

#include <string>

// The folder in which a dialog should open for `path`: the folder of an existing file, an
// existing folder itself, the existing folder part of a path that does not exist, else the
// fallback folder when it exists, else empty. A path or fallback holding a character that no
// path may hold (control characters, " < > | and the wildcards ? and *) counts as empty.
std::string GetDialogFolder(const std::string &path, const std::string &fallbackFolder);

// The folder and proposed file name of a save dialog for `path`: an existing folder gives that
// folder and no name; a path whose folder exists gives its name in that folder; a path whose
// folder does not exist gives its name in the fallback folder (when that exists).
void GetSaveDialogFolderAndName(const std::string &path, const std::string &fallbackFolder,
                                std::string &fileName, std::string &folder);

// The path with everything from its first " >" on cut off (lists show "file >" entries).
std::string CutAtMarker(const std::string &path);

// The projects folder: per user, as the program's folder is not writable on this platform
// (GetUserDataHomeFolder() + "/ZELQ/Project"), else the program's "Project" folder.
std::string ProjectsFolderPath();
