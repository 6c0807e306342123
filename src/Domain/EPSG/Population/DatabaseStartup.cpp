#include "Domain/EPSG/Population/DatabaseStartup.h"

#include <exception>
#include <filesystem>
#include <vector>

#include "App/ApplicationConstants.h"
#include "DB/SQLiteException.h"
#include "Domain/EPSG/Database/Schema.h"
#include "Domain/EPSG/Entities/DataPaths.h"
#include "Domain/EPSG/Population/EPSG_DB_Populator.h"
#include "Domain/EPSG/Population/ReferenceDatabaseBuilder.h"
#include "Utils/Pathutils.h"
#include "Utils/Stringutils.h"

namespace Domain::EPSG {

namespace {
const char *const UserWarningText = "Unable to open user DB at path:\n\n";

const char *const ReadOnlyHeadline = "The user database is opened read-only:\n\n";

bool FolderExists(const std::string &path)
{
    std::error_code ec;
    return std::filesystem::is_directory(std::filesystem::path(path), ec);
}

bool FileExists(const std::string &path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}

// A databases folder that is not there at all: a network share that is not connected, or a
// folder moved or renamed. Said of the folder, not of a file in it.
std::string MissingFolderText(const std::string &databasesFolder)
{
    return "The databases folder does not exist:\n\n" + databasesFolder +
           "\n\nIs it on a network share that is not connected, or was it moved or renamed?";
}

// How the reference database is made where the default databases folder has none (the first
// start: it was never built): by the builder beside the program; or another folder is chosen.
std::string BuildReferenceDatabaseHint()
{
    return "The EPSG reference database is built once, from the EPSG dataset (Debian's proj-data "
           "package installs it), by the program's builder:\n\n    " +
           ReferenceBuilderCommand() + " --if-missing " + ReferenceDataset +
           "\n\nOr choose another databases folder that holds one.";
}

bool IsDefaultDatabasesFolder(const std::string &databasesFolder)
{
    const std::filesystem::path given(databasesFolder), standard(DefaultDatabasesPath());
    // With or without a separator at the end.
    return (given / "").lexically_normal() == (standard / "").lexically_normal();
}

std::string WithReason(const std::string &text, const std::string &reason)
{
    return reason.empty() ? text : text + "\n\n" + reason;
}

// Why the last start-up has no writable user database, in words; empty when it has one.
std::string &UserDatabaseProblem()
{
    static std::string problem;
    return problem;
}

// A word of a command as a shell takes it: quoted where it holds more than letters, digits and
// the usual signs of paths.
std::string ShellWord(const std::string &word)
{
    if (!word.empty() && word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                "0123456789_./+-=:,@%") == std::string::npos)
        return word;
    std::string quoted = "'";
    for (const char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

std::string ReferenceBuilderCommand()
{
    const std::string builder = GetProgramFolder() + "/" + ReferenceBuilderName;
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::path(builder), ec)
               ? ShellWord(builder)
               : std::string(ReferenceBuilderName);
}

std::string ReferenceRebuildAdvice(const std::string &path, const std::string &builder,
                                   const std::string &dataset)
{
    std::string number, date, datasetNumber, datasetDate;
    const bool named = ReadReferenceRelease(path, number, date);
    const bool datasetRead = ReadDatasetRelease(dataset, datasetNumber, datasetDate);
    const std::string command = "    " + builder + " --force ";
    if (!named || (datasetRead && datasetNumber == number))
        return "To rebuild it" +
               (named ? " from the same release, " + ReleaseText(number, date) + "," : std::string()) +
               " run:\n\n" + command + ShellWord(dataset) + " " + ShellWord(path) +
               "\n\nThe file it replaces is not kept.";
    return "It holds release " + ReleaseText(number, date) + ", and " + dataset +
           (datasetRead ? " holds " + ReleaseText(datasetNumber, datasetDate)
                        : std::string(" is no EPSG dataset that can be read")) +
           ": to keep its release, rebuild it from the EPSG dataset of that release:\n\n" +
           command + "<EPSG dataset v" + number + "> " + ShellWord(path) +
           "\n\nThe file it replaces is not kept.";
}

std::string OlderReferenceDatabaseText(const std::string &path, const std::string &builder,
                                       const std::string &dataset)
{
    std::vector<std::string> missing;
    const int layout = ReadReferenceLayout(path, missing);
    if (layout < 0 || layout >= ReferenceLayout)
        return std::string();
    std::string text = "It was built by an older release of the reference builder (" +
                       (layout == 0 ? std::string("it records no layout")
                                    : "layout " + std::to_string(layout)) +
                       "; this release builds layout " + std::to_string(ReferenceLayout) + ")";
    if (!missing.empty())
        text += ", and lacks the dataset's tables that the Data menu shows: " +
                JoinTexts(missing, ", ");
    return text + ". It is used as it is.\n\n" + ReferenceRebuildAdvice(path, builder, dataset);
}

std::string ReferenceDatabaseWarning(const std::string &path)
{
    const std::string older =
        OlderReferenceDatabaseText(path, ReferenceBuilderCommand(), ReferenceDataset);
    return older.empty() ? older
                         : "The EPSG reference database is of an older layout:\n\n" + path +
                               "\n\n" + older;
}

std::unique_ptr<EPSG_DB> OpenReferenceDatabase(const std::string &databasesFolder,
                                               std::string &path, std::string &error)
{
    error.clear();
    path = GetEPSGDatabasePath(databasesFolder);
    // The default folder is never a share that is not connected: without it, this is the first
    // start, before the reference database was built.
    const bool standard = IsDefaultDatabasesFolder(databasesFolder);
    if (!FolderExists(databasesFolder)) {
        error = standard ? "No EPSG reference database was found in the databases folder:\n\n" +
                               databasesFolder + "\n\n" + BuildReferenceDatabaseHint()
                         : MissingFolderText(databasesFolder);
        return nullptr;
    }
    auto db = EPSG_DB::CreateReferenceDB(path, databasesFolder);
    if (db->IsNotOpen()) {
        error = db->GetErrorMessage();
        if (standard && !FileExists(path))
            error += "\n\n" + BuildReferenceDatabaseHint();
        return nullptr;
    }
    return db;
}

std::unique_ptr<EPSG_DB> OpenUserDatabase(const std::string &databasesFolder, std::string &path,
                                          std::string &warning)
{
    UpgradeReport upgrade;
    return OpenUserDatabase(databasesFolder, path, warning, upgrade);
}

std::unique_ptr<EPSG_DB> OpenUserDatabase(const std::string &databasesFolder, std::string &path,
                                          std::string &warning, UpgradeReport &upgrade)
{
    warning.clear();
    upgrade = UpgradeReport();
    UserDatabaseProblem().clear();
    std::string reason;
    auto fail = [&](const std::string &why) {
        warning = WithReason(UserWarningText + path, why);
        UserDatabaseProblem() = why;
        return nullptr;
    };
    try {
        // Nothing is made in place of a missing databases folder (an unconnected share would
        // get an empty database of its own on the local disk).
        if (!GetUserDatabasePath(databasesFolder, path, reason))
            return fail(reason);
        if (!FolderExists(databasesFolder))
            return fail(MissingFolderText(databasesFolder));
        // A new user has no EPSG folder yet: the user database is the first thing made there.
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        const bool existed = FileExists(path);
        if (!existed && !CheckDatabasesFolder(databasesFolder, reason))
            return fail("The user database cannot be created: " + reason + ".");
        auto db = EPSG_DB::CreateUserDB(path, databasesFolder, false);
        if (db->IsNotOpen())
            return fail(db->GetErrorMessage());
        upgrade = db->GetUpgradeReport();
        if (db->IsReadOnly()) {
            // The user's records are still read; nothing is added to a file that cannot take it.
            std::string why;
            if (db->IsWrittenByNewerRelease())
                why = "it was written by a newer release of the program (schema version " +
                      std::to_string(db->GetFileVersion()) + "; this release knows up to " +
                      std::to_string(SchemaVersion) + "), and is left as it is";
            else if (CheckDatabasesFolder(databasesFolder, why))
                why = "the file cannot be written";
            UserDatabaseProblem() = "The user database can only be read: " + why + ".";
            warning = ReadOnlyHeadline + path + "\n\n" + UserDatabaseProblem() +
                      "\n\nIts records can be viewed and used; nothing can be saved to it.";
            return db;
        }
        EPSG_DB_Populator(db.get()).Populate();
        return db;
    } catch (const std::exception &e) {
        // A failed population is rolled back: the file holds what it held before the run.
        return fail(DB::DescribeFailure(e));
    }
}

bool IsUserDatabaseWritable(const EPSG_DB *user, std::string &reason)
{
    reason.clear();
    if (user != nullptr && !user->IsNotOpen() && user->IsWritable())
        return true;
    if (user != nullptr && !user->IsNotOpen())
        reason = "the user database can only be read";
    else if (user != nullptr)
        reason = user->GetErrorMessage();
    if (!UserDatabaseProblem().empty())
        reason = UserDatabaseProblem();
    if (reason.empty())
        reason = "no user database is open";
    return false;
}

StartupDatabases OpenStartupDatabases(const std::string &databasesFolder)
{
    StartupDatabases result;
    result.Reference =
        OpenReferenceDatabase(databasesFolder, result.ReferencePath, result.ReferenceError);
    if (result.Reference)
        result.ReferenceWarning = ReferenceDatabaseWarning(result.ReferencePath);
    result.User = OpenUserDatabase(databasesFolder, result.UserPath, result.UserWarning,
                                   result.UserUpgrade);
    return result;
}

} // namespace Domain::EPSG
