/*
 * Checks the helpers that find the EPSG reference and user databases and the Nadcon and NTv2 grid
 * files under a databases folder. Each test builds files in a fresh TestSupport::TempDir, passes
 * that folder as a string, and checks the returned paths and the files left behind. The
 * user-database tests also cover the copy of an older user file to the current name through a
 * temporary ".copying" name. A failed copy is reported through the error string of the
 * three-argument form, or as an exception from the one-argument form. The grid tests fix which
 * file names are refused.
 */
#include "Domain/EPSG/Entities/DataPaths.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "support/TestSupport.h"

using namespace Domain::EPSG;
namespace fs = std::filesystem;

namespace {

// Missing parent folders are created first, because the tests write into EPSG and nested
// subfolders of an empty directory. The stream is a temporary, so the file is closed at the end of
// the statement.
void WriteFile(const fs::path &path, const std::string &content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::string ReadFile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file gives an empty string, because the failed stream yields no characters.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool EndsWith(const std::string &text, const std::string &tail) {
    // The size check comes first, so text.size() - tail.size() cannot wrap around when the tail is
    // longer than the text.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(DataPaths, ReferenceDatabasePrefersTheCurrentName) {
    TestSupport::TempDir dir;
    const std::string folder = dir.Path().string();
    EXPECT_TRUE(EndsWith(GetEPSGDatabasePath(folder), "/EPSG/epsg_v10.db")); // neither exists
    // With only the older name present, that name is returned. Once the current name exists too,
    // the current one wins.
    WriteFile(dir / "EPSG/epsg.db", "old");
    EXPECT_EQ(GetEPSGDatabasePath(folder), (dir / "EPSG/epsg.db").string());
    WriteFile(dir / "EPSG/epsg_v10.db", "new");
    EXPECT_EQ(GetEPSGDatabasePath(folder), (dir / "EPSG/epsg_v10.db").string());
    // A trailing separator on the folder changes nothing.
    EXPECT_EQ(GetEPSGDatabasePath(folder + "/"), (dir / "EPSG/epsg_v10.db").string());
}

TEST(DataPaths, OlderUserDatabaseIsCopiedOnceAndKept) {
    TestSupport::TempDir dir;
    const std::string folder = dir.Path().string();
    const fs::path current = dir / "EPSG/epsg_user_v10.db";
    const fs::path older = dir / "EPSG/epsg_user.db";

    // Nothing there: the current name, nothing created.
    EXPECT_EQ(GetUserDatabasePath(folder), current.string());
    // Asking for the path alone creates no file.
    EXPECT_FALSE(fs::exists(current));

    WriteFile(older, "user data");
    std::string path, error;
    // The three-argument form returns true after copying the older file to the current name. The
    // older file stays, and no ".copying" leftover remains.
    EXPECT_TRUE(GetUserDatabasePath(folder, path, error)) << error;
    EXPECT_EQ(path, current.string());
    EXPECT_EQ(ReadFile(current), "user data");
    EXPECT_EQ(ReadFile(older), "user data");
    EXPECT_FALSE(fs::exists(current.string() + ".copying"));

    // Later calls never copy over the current file.
    WriteFile(current, "changed since");
    WriteFile(older, "older again");
    EXPECT_EQ(GetUserDatabasePath(folder), current.string());
    EXPECT_EQ(ReadFile(current), "changed since");
}

TEST(DataPaths, FailedUserDatabaseCopyIsReported) {
    TestSupport::TempDir dir;
    WriteFile(dir / "EPSG/epsg_user.db", "user data");
    // Something that is no file blocks the copy's temporary name.
    WriteFile(dir / "EPSG/epsg_user_v10.db.copying/blocker", "x");
    std::string path, error;
    // On failure the path is still set to the current name, and the error text names the older
    // file. No current file appears, and the older file keeps its content.
    EXPECT_FALSE(GetUserDatabasePath(dir.Path().string(), path, error));
    EXPECT_EQ(path, (dir / "EPSG/epsg_user_v10.db").string());
    EXPECT_NE(error.find("epsg_user.db"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir / "EPSG/epsg_user_v10.db"));
    EXPECT_EQ(ReadFile(dir / "EPSG/epsg_user.db"), "user data");
    // The one-argument form must not hand back a path at which an empty database would be made.
    EXPECT_THROW(GetUserDatabasePath(dir.Path().string()), std::runtime_error);
    EXPECT_FALSE(fs::exists(dir / "EPSG/epsg_user_v10.db"));
}

TEST(DataPaths, GridFoldersAndFiles) {
    TestSupport::TempDir dir;
    const std::string folder = dir.Path().string();
    // Each grid folder is the databases folder joined with a fixed subfolder. The file paths
    // append the given name, blanks included.
    EXPECT_EQ(GetNadconFolder(folder), (dir / "Nadcon").string());
    EXPECT_EQ(GetNTv2Folder(folder), (dir / "NTv2").string());
    EXPECT_EQ(GetNadconFilePath(folder, "conus.las"), (dir / "Nadcon/conus.las").string());
    EXPECT_EQ(GetNTv2FilePath(folder, "ntv2_0.gsb"), (dir / "NTv2/ntv2_0.gsb").string());
    EXPECT_EQ(GetNTv2FilePath(folder, "name with blanks.gsb"),
              (dir / "NTv2/name with blanks.gsb").string());
    // A relative databases folder still gives an absolute path.
    EXPECT_TRUE(fs::path(GetNadconFilePath("relative", "conus.las")).is_absolute());
}

TEST(DataPaths, GridFileNamesCannotLeaveTheGridFolder) {
    TestSupport::TempDir dir;
    const std::string folder = dir.Path().string();
    // Refused are the empty name, dot names, any name with either kind of separator, drive
    // prefixes, a double dot inside a name, and a control character. For each one both file-path
    // helpers return the empty string instead of a path.
    const char *refused[] = {"",          "..",          ".",        "../secret.gsb",
                             "../../etc/passwd", "/etc/passwd", "sub/file.gsb", "..\\x.gsb",
                             "C:\\grids\\x.gsb", "c:x.gsb", "x..gsb",    "a\nb.gsb"};
    for (const char *name : refused) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(IsPlainGridFileName(name));
        EXPECT_EQ(GetNadconFilePath(folder, name), "");
        EXPECT_EQ(GetNTv2FilePath(folder, name), "");
    }
}

} // namespace
