/*
 * Turns a remembered path into the folder that a dialog should start in, and for save dialogs also
 * the proposed file name. Both public functions clean their inputs the same way. They then try the
 * path as a file, as a folder and by its folder part before falling back, checking each candidate
 * on disk. Any exception ends in empty results.
 */
#include "Gui/Logic/DialogFolders.h"

#include <filesystem>
#include <system_error>

#include "App/ApplicationConstants.h"
#include "Utils/Pathutils.h"
#include "Utils/Stringutils.h"

namespace fs = std::filesystem;

namespace {

bool HasInvalidPathCharacter(const std::string &text)
{
    for (const char c : text) {
        // The unsigned cast keeps the bytes of multibyte UTF-8 characters, which are 0x80 and
        // above, from counting as control characters.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || c == '"' || c == '<' || c == '>' || c == '|' || c == '?' || c == '*')
            return true;
    }
    return false;
}

// Steps 1 to 3 shared by both functions: invalid texts emptied, the fallback made absolute,
// both trimmed.
void Clean(std::string &path, std::string &fallback)
{
    if (HasInvalidPathCharacter(path))
        path.clear();
    if (HasInvalidPathCharacter(fallback))
        fallback.clear();
    if (!fallback.empty())
        fallback = GetFullPath(fallback);
    path = TrimText(path);
    fallback = TrimText(fallback);
}

bool IsFolder(const std::string &p)
{
    std::error_code ec;
    // The error_code overload reports a missing or unreadable path as false instead of throwing.
    return !p.empty() && fs::is_directory(fs::path(p), ec);
}

bool IsFile(const std::string &p)
{
    std::error_code ec;
    return !p.empty() && fs::is_regular_file(fs::path(p), ec);
}

std::string ExistingOrEmpty(const std::string &folder) { return IsFolder(folder) ? folder : ""; }

} // namespace

std::string CutAtMarker(const std::string &path)
{
    // Only the first " >" counts: "a.prj > b >" gives "a.prj".
    const auto at = path.find(" >");
    return at == std::string::npos ? path : path.substr(0, at);
}

std::string GetDialogFolder(const std::string &pathIn, const std::string &fallbackIn)
{
    try {
        std::string path = pathIn;
        std::string fallback = fallbackIn;
        Clean(path, fallback);
        if (path.empty())
            return ExistingOrEmpty(fallback);
        // A file is tested before a folder, so an existing file gives its folder part.
        if (IsFile(path))
            return GetDirectoryName(path);
        if (IsFolder(path))
            return path;
        // A path that does not exist falls back to its folder part only one level up; a path
        // missing deeper than that goes to the fallback.
        if (const std::string part = GetDirectoryName(path); IsFolder(part))
            return part;
        return ExistingOrEmpty(fallback);
    } catch (...) {
        return std::string();
    }
}

void GetSaveDialogFolderAndName(const std::string &pathIn, const std::string &fallbackIn,
                                std::string &fileName, std::string &folder)
{
    fileName.clear();
    folder.clear();
    try {
        std::string path = pathIn;
        std::string fallback = fallbackIn;
        Clean(path, fallback);
        if (path.empty()) {
            folder = ExistingOrEmpty(fallback);
        } else if (IsFolder(path)) {
            folder = path;
        } else if (const std::string part = GetDirectoryName(path); IsFolder(part)) {
            fileName = GetFileName(path);
            folder = part;
        } else {
            // The file name is kept even when its folder is missing, so the dialog still proposes
            // it, in the fallback folder.
            fileName = GetFileName(path);
            folder = ExistingOrEmpty(fallback);
        }
    } catch (...) {
        fileName.clear();
        folder.clear();
    }
}

std::string ProjectsFolderPath()
{
    const std::string data = GetUserDataHomeFolder();
    // Without a per-user data folder, the projects live in the program's own folder.
    if (data.empty())
        return GetApplicationFolder() + "/Project";
    return data + "/" + CompanyShortName + "/Project";
}
