/*
 * Splits and rebuilds paths with std::filesystem, numbers files in the form "name.NN.ext", and
 * finds the executable's folder and the per-user XDG folders. Most path helpers return empty for
 * an empty path; the others are built on GetDirectoryName and GetFileNameWithoutExtension, so the
 * extension rules of fs::path hold throughout. Filesystem calls take an error_code, so a failure
 * falls back to another text instead of throwing. The per-user folders come from environment
 * variables that must hold absolute paths, and each folder built on them stays empty when they are
 * missing.
 */
#include "Utils/Pathutils.h"

#include "Utils/Stringutils.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Whether anything (a file, folder or even a dangling link) already has this name.
bool NameTaken(const std::string &path)
{
    std::error_code ec;
    // symlink_status does not follow a link, so a dangling link still counts as taken; a status
    // that cannot be read is not "exists", so that name counts as free.
    return fs::exists(fs::symlink_status(fs::path(path), ec));
}

std::string ZeroPadded(int n, std::size_t width)
{
    std::string digits = std::to_string(n);
    // A width is a minimum and never cuts digits: 7 with width 2 gives "07", and 123 with width 2
    // stays "123".
    if (digits.size() < width)
        digits.insert(0, width - digits.size(), '0');
    return digits;
}

// An environment folder, taken only when it is an absolute path (a relative one would depend on
// the current folder, which the base-directory convention tells programs to ignore).
std::string AbsoluteEnvFolder(const char *name)
{
    const char *value = std::getenv(name);
    // An unset value and a relative one both give empty, which callers read as "not found".
    if (value == nullptr || value[0] != '/')
        return {};
    return value;
}

} // namespace

// ---- Parts of a path ---------------------------------------------------------------------------

std::string GetFileName(const std::string &path)
{
    if (path.empty())
        return {};
    // fs::path reads a trailing separator as an empty file name, so "a/b/" gives empty.
    return fs::path(path).filename().string();
}

std::string GetFileNameWithoutExtension(const std::string &path)
{
    if (path.empty())
        return {};
    // Only the last extension goes: "a.tar.gz" gives "a.tar", while ".bashrc" stays ".bashrc".
    return fs::path(path).filename().stem().string();
}

std::string GetDirectoryName(const std::string &path)
{
    if (path.empty())
        return {};
    return fs::path(path).parent_path().string();
}

std::string GetFullPath(const std::string &path)
{
    if (path.empty())
        return {};
    std::error_code ec;
    // absolute can fail, for example when the current folder cannot be read; the text is then
    // returned as given.
    const fs::path full = fs::absolute(fs::path(path), ec);
    if (ec)
        return path;
    // lexically_normal works on the text alone, without touching the disk: "/a/./b/../c" gives
    // "/a/c".
    return full.lexically_normal().string();
}

std::string GetResolvedPath(const std::string &path)
{
    if (path.empty())
        return {};
    std::error_code ec;
    // weakly_canonical resolves links in the part of the path that exists and appends the rest
    // unchanged.
    std::string text = fs::weakly_canonical(fs::absolute(fs::path(path), ec), ec).lexically_normal().string();
    if (ec)
        text = GetFullPath(path);
    // A normalised folder path can keep its trailing "/", so it is trimmed here; the loop stops at
    // one character, so "/" survives.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

std::string GetFileExtension(const std::string &path)
{
    if (path.empty())
        return {};
    std::string ext = fs::path(path).filename().extension().string();
    // extension() includes the dot, and a name ending in "." gives just ".", so after the erase
    // "a." has an empty extension.
    if (!ext.empty() && ext[0] == '.')
        ext.erase(0, 1);
    return ext;
}

std::string GetPathWithoutExtension(const std::string &path)
{
    if (path.empty())
        return {};
    const std::string folder = GetDirectoryName(path);
    const std::string name = GetFileNameWithoutExtension(path);
    if (folder.empty())
        return name;
    // The / operator inserts one separator: "/a" and "b" give "/a/b".
    return (fs::path(folder) / name).string();
}

std::string GetFullPathWithoutExtension(const std::string &path)
{
    if (path.empty())
        return {};
    return GetFullPath(GetPathWithoutExtension(path));
}

std::string ChangeFileExtension(const std::string &path, const std::string &extension)
{
    if (path.empty())
        return {};
    const std::string stem = GetPathWithoutExtension(path);
    // "x/y.txt" with "csv" gives "x/y.csv"; with "" it gives "x/y".
    return extension.empty() ? stem : stem + "." + extension;
}

std::string InsertFileNameSuffix(const std::string &path, const std::string &suffix)
{
    if (path.empty())
        return {};
    const std::string ext = GetFileExtension(path);
    // The suffix goes before the extension: "a/b.txt" with "_1" gives "a/b_1.txt".
    std::string out = GetPathWithoutExtension(path) + suffix;
    if (!ext.empty())
        out += "." + ext;
    return out;
}

std::string MakeValidFileName(const std::string &name, const std::string &replacement)
{
    static const std::array<const char *, 25> reserved = {
        "CON",  "PRN",  "AUX",  "CLOCK$", "NUL",  "COM0", "COM1", "COM2", "COM3",
        "COM4", "COM5", "COM6", "COM7",   "COM8", "COM9", "LPT0", "LPT1", "LPT2",
        "LPT3", "LPT4", "LPT5", "LPT6",   "LPT7", "LPT8", "LPT9"};
    std::string out = name;
    // The upper-cased whole name is compared, so "con" becomes "_con_" but "con.txt" is kept; the
    // output keeps the name's original case.
    const std::string upper = ToUpperText(name);
    for (const char *device : reserved) {
        if (upper == device) {
            out = "_" + name + "_";
            break;
        }
    }
    return ReplaceCharacters(out, "\\/:*?\"<>|", replacement);
}

std::string GetNumberedFileName(const std::string &basePath, const std::string &extension,
                                int last)
{
    auto nameOf = [&](int i) { return basePath + "." + ZeroPadded(i, 2) + "." + extension; };
    int i = 0;
    // Numbers are tried upward from 0, with at most a million probes. If net.00.log and net.01.log
    // exist, last 0 gives net.02.log and last 1 gives net.01.log.
    while (i < 1000000 && NameTaken(nameOf(i)))
        ++i;
    if (last == 1 && i > 0)
        return nameOf(i - 1);
    return nameOf(i);
}

std::string StepNumberedFileName(const std::string &path, int step)
{
    if (path.empty())
        return {};
    // Only the file name counts: a "." in a folder name is no part of the numbering.
    if (GetFileName(path).find('.') == std::string::npos)
        return path;
    // The file name needs two dots: the last part is the kept extension and the part before it is
    // the number text.
    const std::string ext = GetFileExtension(path);
    const std::string stem = GetPathWithoutExtension(path);
    if (GetFileName(stem).find('.') == std::string::npos)
        return path;
    const std::string numberText = GetFileExtension(stem);
    // A number text of one or two characters keeps its width; any other length gets width 3, and
    // that width is only a minimum.
    const std::size_t width = numberText.size() == 1 ? 1 : numberText.size() == 2 ? 2 : 3;
    // The sum is in long long, so a large step cannot overflow; a result outside 0 to the int
    // range returns the path unchanged.
    const long long n = static_cast<long long>(TrailingNumber(numberText)) + step;
    if (n < 0 || n > 2147483647LL)
        return path;
    return GetPathWithoutExtension(stem) + "." + ZeroPadded(static_cast<int>(n), width) + "." + ext;
}

std::string GetNextNumberedFileName(const std::string &path) { return StepNumberedFileName(path, 1); }

std::string GetPreviousNumberedFileName(const std::string &path)
{
    return StepNumberedFileName(path, -1);
}

// ---- The program's folders ---------------------------------------------------------------------

std::string GetProgramFilePath()
{
    std::error_code ec;
    // On Linux /proc/self/exe is a link to the running executable; when it cannot be read, the
    // result is empty.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    return GetFullPath(exe.string());
}

std::string GetProgramBaseName() { return GetFileNameWithoutExtension(GetProgramFilePath()); }

std::string GetProgramFolder() { return GetDirectoryName(GetProgramFilePath()); }

std::string GetApplicationFolder() { return GetProgramFolder(); }

namespace {

// A per-user folder of the XDG places: the one `variable` names when it is an absolute path, else
// `inHome` in $HOME; empty when neither can be found.
std::string UserFolder(const char *variable, const fs::path &inHome)
{
    // For example, with XDG_CONFIG_HOME unset or relative and HOME=/home/u, the config folder is
    // /home/u/.config.
    std::string folder = AbsoluteEnvFolder(variable);
    if (!folder.empty())
        return folder;
    const std::string home = AbsoluteEnvFolder("HOME");
    return home.empty() ? std::string() : (fs::path(home) / inHome).string();
}

} // namespace

std::string GetUserConfigFolder() { return UserFolder("XDG_CONFIG_HOME", ".config"); }

std::string GetUserDataHomeFolder() { return UserFolder("XDG_DATA_HOME", fs::path(".local") / "share"); }

std::string GetUserStateFolder() { return UserFolder("XDG_STATE_HOME", fs::path(".local") / "state"); }

std::string GetAppDataFolder() { return GetUserConfigFolder(); }

std::string GetUserDataFolder(const std::string &name)
{
    const std::string appData = GetAppDataFolder();
    // Empty is passed on, so a caller never builds a folder relative to the current folder.
    if (appData.empty())
        return {};
    return (fs::path(appData) / "ZELQ" / name).string();
}

std::string GetDefaultDatabasesFolder()
{
    const std::string dataHome = GetUserDataHomeFolder();
    // As above, a missing data folder gives empty rather than a relative "ZELQ/Databases".
    if (dataHome.empty())
        return {};
    return (fs::path(dataHome) / "ZELQ" / "Databases").string();
}
