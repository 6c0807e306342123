// Path helpers on std::filesystem, and the program's own and per-user folders.
//
// Paths are UTF-8 texts with the platform separator ("/" here). An empty path gives an empty
// result throughout; nothing throws.
#pragma once

#include <string>

// ---- Parts of a path ---------------------------------------------------------------------------

// The part after the last separator.
std::string GetFileName(const std::string &path);
// That part without its extension (from its last "." on; a leading "." of a hidden file's name
// is not an extension).
std::string GetFileNameWithoutExtension(const std::string &path);
// The folder part, without a trailing separator (the root stays "/"); empty for a bare name.
std::string GetDirectoryName(const std::string &path);
// The absolute, lexically normalised path, a relative path taken against the current folder.
std::string GetFullPath(const std::string &path);
// GetFullPath with symbolic links resolved as far as the path exists and no separator at its end
// (but for the root), so that two spellings of one file or folder ("a/b", "a/./b/", a link to
// it) give one text. GetFullPath where the links cannot be followed.
std::string GetResolvedPath(const std::string &path);

// The extension without its leading "." ("TXT" of "/a/b.TXT"); empty when the file name has
// none or ends in a lone ".".
std::string GetFileExtension(const std::string &path);
// Folder + separator + name without extension, or just the name without extension when the
// path has no folder part.
std::string GetPathWithoutExtension(const std::string &path);
// GetFullPath(GetPathWithoutExtension(path)): a bare name is taken in the current folder.
std::string GetFullPathWithoutExtension(const std::string &path);
// GetPathWithoutExtension(path) + "." + extension; with an empty extension just the former.
std::string ChangeFileExtension(const std::string &path, const std::string &extension);
// GetPathWithoutExtension(path) + suffix, then "." + extension when the path has one.
std::string InsertFileNameSuffix(const std::string &path, const std::string &suffix);

// A name usable as a file name on every platform the files travel to: a reserved device name
// ("CON", "PRN", "AUX", "CLOCK$", "NUL", "COM0".."COM9", "LPT0".."LPT9", compared without case,
// whole name only) becomes "_" + name + "_", and each of \ / : * ? " < > | is replaced by
// `replacement`.
std::string MakeValidFileName(const std::string &name, const std::string &replacement);

// The first free name base + "." + number + "." + extension for number = 0, 1, 2, ... (at least
// two digits: "net.00.adjust.log"); with last == 1 the last taken one before the first gap
// (the first free one when none is taken).
std::string GetNumberedFileName(const std::string &basePath, const std::string &extension,
                                int last);
// For a name stem + "." + number + "." + extension: the same name with the number moved by
// `step`, keeping at least the width of the number text ("0", "00", or "000" for any other
// width). The path unchanged when it is not of that form or the number would drop below 0.
std::string StepNumberedFileName(const std::string &path, int step);
std::string GetNextNumberedFileName(const std::string &path);
std::string GetPreviousNumberedFileName(const std::string &path);

// ---- The program's folders ---------------------------------------------------------------------

// The absolute path of the running executable (from /proc/self/exe); empty when unknown.
std::string GetProgramFilePath();
// Its file name without extension ("kelvarin").
std::string GetProgramBaseName();
// Its folder, without a trailing separator.
std::string GetProgramFolder();
// The same as GetProgramFolder: the name the windows use.
std::string GetApplicationFolder();

// The per-user configuration folder: $XDG_CONFIG_HOME when it is an absolute path, else
// $HOME/.config; empty when neither can be found.
std::string GetUserConfigFolder();
// The per-user data folder: $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share; empty when neither can be found.
std::string GetUserDataHomeFolder();
// The per-user state folder (what a program keeps from one run to the next that is neither
// settings nor data): $XDG_STATE_HOME when it is an absolute path, else $HOME/.local/state; empty
// when neither can be found.
std::string GetUserStateFolder();
// The per-user application-data folder, where the settings file lives: GetUserConfigFolder().
std::string GetAppDataFolder();
// GetAppDataFolder() + "/ZELQ/" + name; empty when there is no application-data folder.
std::string GetUserDataFolder(const std::string &name);
// The default databases folder: GetUserDataHomeFolder() + "/ZELQ/Databases"; empty when there
// is no per-user data folder.
std::string GetDefaultDatabasesFolder();
