// Paths of the EPSG databases and the grid folders below the databases folder.
#include "Domain/EPSG/Entities/DataPaths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace Domain::EPSG {

namespace {

// Fixed names below the databases folder; wherever a current and an older database name are both
// looked for, the current one is tried first.
constexpr char EPSGFolderName[] = "EPSG";
constexpr char ReferenceDatabaseName[] = "epsg_v10.db";
constexpr char OlderReferenceDatabaseName[] = "epsg.db";
constexpr char UserDatabaseName[] = "epsg_user_v10.db";
constexpr char OlderUserDatabaseName[] = "epsg_user.db";
constexpr char NadconFolderName[] = "Nadcon";
constexpr char NTv2FolderName[] = "NTv2";

// folder + "/" + tail; a trailing separator of the folder is not doubled. An empty folder gives
// the tail relative to the current folder.
std::string Join(const std::string &folder, const std::string &tail) {
    // Purely lexical: with tail "EPSG", "/data/" and "/data" both give "/data/EPSG", and the file
    // system is not consulted.
    return (fs::path(folder) / tail).lexically_normal().string();
}

// Any error, such as a missing file or a refused lookup, stays in ec and answers false, as does a
// directory.
bool FileExists(const std::string &path) {
    std::error_code ec;
    return fs::is_regular_file(fs::path(path), ec);
}

// The name is checked before it is joined, so a refused name never reaches the file system; a
// relative grid folder is made absolute against the current folder, and a failure there also gives
// the empty text.
std::string GridFilePath(const std::string &gridFolder, const std::string &fileName) {
    if (!IsPlainGridFileName(fileName))
        return std::string();
    std::error_code ec;
    const fs::path full = fs::absolute(fs::path(gridFolder) / fileName, ec);
    if (ec)
        return std::string();
    return full.lexically_normal().string();
}

// Whether a file can be made in a folder: one is made and removed again (permissions alone do not
// tell, since a read-only file system refuses also the superuser).
bool CanCreateFileIn(const std::string &folder, std::string &reason) {
    // mkstemp replaces the trailing XXXXXX of the buffer in place and creates that file
    // exclusively, so probe must be a writable string and the removal uses the changed name.
    std::string probe = Join(folder, ".write_test_XXXXXX");
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        reason = "the folder " + folder + " cannot be written (" + std::strerror(errno) + ")";
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

} // namespace

bool CheckDatabasesFolder(const std::string &databasesFolder, std::string &reason) {
    reason.clear();
    std::error_code ec;
    if (!fs::is_directory(fs::path(databasesFolder), ec)) {
        reason = "the folder " + databasesFolder + " does not exist";
        return false;
    }
    const std::string epsgFolder = Join(databasesFolder, EPSGFolderName);
    const bool hasEPSGFolder = fs::is_directory(fs::path(epsgFolder), ec);
    // The EPSG folder is probed when it exists, else the databases folder itself; an error from
    // the directory test counts as no EPSG folder.
    if (!CanCreateFileIn(hasEPSGFolder ? epsgFolder : databasesFolder, reason))
        return false;
    const std::string user = Join(epsgFolder, UserDatabaseName);
    if (FileExists(user)) {
        // Opening for writing without O_CREAT or O_TRUNC tests permission on the existing file and
        // leaves its contents untouched; a missing user database is no failure.
        const int fd = ::open(user.c_str(), O_WRONLY);
        if (fd < 0) {
            reason = "the user database " + user + " cannot be written (" +
                     std::strerror(errno) + ")";
            return false;
        }
        ::close(fd);
    }
    return true;
}

std::string GetEPSGDatabasePath(const std::string &databasesFolder) {
    const std::string epsgFolder = Join(databasesFolder, EPSGFolderName);
    const std::string current = Join(epsgFolder, ReferenceDatabaseName);
    const std::string older = Join(epsgFolder, OlderReferenceDatabaseName);
    // A folder holding neither names the file that is looked for, the current one.
    if (!FileExists(current) && FileExists(older))
        return older;
    return current;
}

bool GetUserDatabasePath(const std::string &databasesFolder, std::string &path,
                         std::string &error) {
    const std::string epsgFolder = Join(databasesFolder, EPSGFolderName);
    path = Join(epsgFolder, UserDatabaseName);
    error.clear();
    std::error_code ec;
    // fs::exists accepts any entry, so anything under the current name, even a directory, stops
    // the copy and the path is returned as it is.
    if (fs::exists(fs::path(path), ec))
        return true;
    const std::string older = Join(epsgFolder, OlderUserDatabaseName);
    // Nothing older to copy: success, and no file is made.
    if (!FileExists(older))
        return true;
    // Copy through a temporary name and rename it into place, so that an interrupted copy never
    // leaves a partial file under the current name (which every later start would take as the
    // user database and never copy again).
    const fs::path temporary = fs::path(path + ".copying");
    // A temporary left by an earlier interrupted copy is removed first, since copy_options::none
    // makes copy_file fail when the target exists.
    fs::remove(temporary, ec);
    if (!fs::copy_file(fs::path(older), temporary, fs::copy_options::none, ec) || ec) {
        error = "unable to copy " + older + " to " + path + ": " + ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    fs::rename(temporary, fs::path(path), ec);
    if (ec) {
        error = "unable to copy " + older + " to " + path + ": " + ec.message();
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return false;
    }
    return true;
}

// Turns a failed copy into std::runtime_error with the same reason; success returns the path even
// when no file exists there yet.
std::string GetUserDatabasePath(const std::string &databasesFolder) {
    std::string path;
    std::string error;
    if (!GetUserDatabasePath(databasesFolder, path, error))
        throw std::runtime_error(error);
    return path;
}

// Only looks: it uses the path helpers that make nothing, not the three-argument
// GetUserDatabasePath, which may copy.
std::string DescribeDatabasesFolder(const std::string &databasesFolder, bool &hasReference) {
    const std::string reference = GetEPSGDatabasePath(databasesFolder);
    hasReference = FileExists(reference);
    std::string text = hasReference ? "It holds the reference database " + reference + "."
                                    : "It holds no reference database (the program looks for " + reference +
                                          "): the next start asks for another folder.";
    const std::string epsgFolder = Join(databasesFolder, EPSGFolderName);
    const std::string user = Join(epsgFolder, UserDatabaseName);
    const std::string older = Join(epsgFolder, OlderUserDatabaseName);
    // The cases follow a start's order: a current user database, else an older one to be copied,
    // else none.
    if (FileExists(user))
        text += "\n\nIt holds the user database " + user + ", with the CRSs kept there.";
    else if (FileExists(older))
        text += "\n\nIt holds the user database " + older + ", which the next start copies to " + user + ".";
    else
        text += "\n\nIt holds no user database: the next start makes a new, empty one (" + user +
                "). The CRSs of the user database used now stay in its folder.";
    return text;
}

std::string GetNadconFolder(const std::string &databasesFolder) {
    return Join(databasesFolder, NadconFolderName);
}

std::string GetNTv2Folder(const std::string &databasesFolder) {
    return Join(databasesFolder, NTv2FolderName);
}

// Example: "ntv2_0.gsb" passes; "a..b.gsb" fails on its "..", though it names no parent folder,
// and a tab or DEL fails as a control character.
bool IsPlainGridFileName(const std::string &fileName) {
    if (fileName.empty() || fileName == "." || fileName.find("..") != std::string::npos)
        return false;
    for (const char c : fileName) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F)
            return false;
    }
    return true;
}

// Empty when the name is not plain or the path cannot be made absolute; whether the file exists is
// not checked.
std::string GetNadconFilePath(const std::string &databasesFolder, const std::string &fileName) {
    return GridFilePath(GetNadconFolder(databasesFolder), fileName);
}

std::string GetNTv2FilePath(const std::string &databasesFolder, const std::string &fileName) {
    return GridFilePath(GetNTv2Folder(databasesFolder), fileName);
}

} // namespace Domain::EPSG
