/*
 * Tests the path helpers: splitting a path into name, folder and extension, changing extensions
 * and suffixes, making absolute and link-resolved paths, cleaning file names, numbering files in a
 * folder, and finding the program's and the user's folders. Tests that touch the disk work inside
 * a TestSupport::TempDir. Tests that read the environment change it only through EnvVar, which
 * puts each variable back as it was when it goes out of scope, so no test leaves state behind for
 * the next.
 */
#include "Utils/Pathutils.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {
// Writes one character so that the file exists; the numbering tests look only at whether a name is
// taken.
void Touch(const fs::path &p) { std::ofstream(p) << "x"; }

// Sets an environment variable for the life of the object.
class EnvVar {
public:
    // Records whether the variable was set, and its old text, before changing it, so the
    // destructor can restore exactly that state. A null value unsets the variable rather than
    // setting it to empty text.
    EnvVar(const char *name, const char *value) : m_name(name)
    {
        if (const char *old = std::getenv(name)) {
            m_had = true;
            // Copied because the text getenv points at may be overwritten by the setenv or
            // unsetenv call below.
            m_old = old;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvVar()
    {
        // Restores the variable if it had a value, even an empty one, and otherwise removes it
        // again.
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; every caller here passes a
    // literal.
    const char *m_name;
    // Tells an unset variable from one set to empty text, so the destructor unsets the first and
    // restores the second.
    bool m_had = false;
    std::string m_old;
};
} // namespace

TEST(PathParts, SplitsPaths)
{
    // Each row gives a path and its five expected parts. For example, "/x.tar.gz" gives "x.tar"
    // without its extension because only the last dot counts, "/a/b." yields an empty extension
    // and also loses the dot, and a dot in a folder name ("/a.d/b") is no extension.
    struct Case {
        const char *path, *name, *nameNoExt, *folder, *ext, *noExt;
    } cases[] = {
        {"/a/b.TXT", "b.TXT", "b", "/a", "TXT", "/a/b"},
        {"/a/b", "b", "b", "/a", "", "/a/b"},
        {"/a/b.", "b.", "b", "/a", "", "/a/b"},
        {"/a.d/b", "b", "b", "/a.d", "", "/a.d/b"},
        {"x.txt", "x.txt", "x", "", "txt", "x"},
        {"/x.tar.gz", "x.tar.gz", "x.tar", "/", "gz", "/x.tar"},
        {"", "", "", "", "", ""},
    };
    for (const auto &c : cases) {
        // Puts the row's path into any failure message, because every row runs the same five
        // checks.
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.name, GetFileName(c.path));
        EXPECT_EQ(c.nameNoExt, GetFileNameWithoutExtension(c.path));
        EXPECT_EQ(c.folder, GetDirectoryName(c.path));
        EXPECT_EQ(c.ext, GetFileExtension(c.path));
        EXPECT_EQ(c.noExt, GetPathWithoutExtension(c.path));
    }
}

TEST(PathParts, ChangesExtensionsAndSuffixes)
{
    EXPECT_EQ("/a/b.csv", ChangeFileExtension("/a/b.txt", "csv"));
    // An empty new extension removes the dot as well, not just the old extension.
    EXPECT_EQ("/a/b", ChangeFileExtension("/a/b.txt", ""));
    EXPECT_EQ("", ChangeFileExtension("", "csv"));
    // The suffix goes before the extension, or at the end when the name has none.
    EXPECT_EQ("/a/b_1.txt", InsertFileNameSuffix("/a/b.txt", "_1"));
    EXPECT_EQ("/a/b_1", InsertFileNameSuffix("/a/b", "_1"));
}

TEST(PathParts, FullPathsAreAbsolute)
{
    const std::string cwd = fs::current_path().string();
    // A relative path is made absolute against the current working directory, which is read the
    // same way here so the test holds wherever it runs.
    EXPECT_EQ((fs::path(cwd) / "x").string(), GetFullPathWithoutExtension("x.txt"));
    // The ".." and "." steps are folded even though none of these paths exists.
    EXPECT_EQ("/a/c", GetFullPath("/a/b/../c"));
    EXPECT_EQ("/a/b", GetFullPathWithoutExtension("/a/./b.txt"));
    EXPECT_EQ("", GetFullPath(""));
}

// Every spelling of one folder, through a link too, resolves to one text; a path that does not
// exist yet resolves as far as it does.
TEST(PathParts, ResolvedPathsAreOneTextForOneFolder)
{
    TestSupport::TempDir dir;
    // The temporary folder is itself made canonical, so a link anywhere in its own path is also
    // resolved in the expected text.
    const fs::path real = fs::weakly_canonical(dir.Path()) / "data";
    fs::create_directories(real);
    fs::create_directory_symlink(real, dir / "link");
    // Trailing separators, "./", a link, and a link followed by ".." (taken after following the
    // link, so it leads to the parent of data) all give the one resolved text.
    for (const std::string &spelling : {real.string() + "/", real.string() + "/./", (dir / "link").string(),
                                        (dir / "link" / ".." / "data").string()})
        EXPECT_EQ(GetResolvedPath(spelling), real.string()) << spelling;
    // "new" does not exist: the existing part resolves through the link, the rest is appended, and
    // the trailing separator is dropped.
    EXPECT_EQ(GetResolvedPath((dir / "link" / "new" / "").string()), (real / "new").string());
    EXPECT_EQ(GetResolvedPath("/"), "/");
    EXPECT_EQ(GetResolvedPath(""), "");
}

TEST(MakeValidFileName, ReplacesReservedNamesAndCharacters)
{
    // Reserved device names are wrapped in underscores whether written in lower or upper case, but
    // only when they are the whole name; "con.txt" and "CONSOLE" stay as they are.
    EXPECT_EQ("_lpt1_", MakeValidFileName("lpt1", "-"));
    EXPECT_EQ("_CLOCK$_", MakeValidFileName("CLOCK$", "-"));
    EXPECT_EQ("con.txt", MakeValidFileName("con.txt", "-"));
    EXPECT_EQ("CONSOLE", MakeValidFileName("CONSOLE", "-"));
    // Each reserved character becomes the whole replacement text, which may be longer than one
    // character ("a?b" to "a__b").
    EXPECT_EQ("a-b-c", MakeValidFileName("a/b:c", "-"));
    EXPECT_EQ("a__b", MakeValidFileName("a?b", "__"));
    EXPECT_EQ("1_2_3_4_5_6_7_8_9_0", MakeValidFileName("1\\2/3:4*5?6\"7<8>9|0", "_"));
}

TEST(NumberedFileNames, FindsTheFirstFreeAndLastTakenNumber)
{
    TestSupport::TempDir dir;
    const std::string base = (dir / "net").string();
    // The second argument is the text after the number, and the third asks for the first free
    // number (0) or the last taken one (1). With nothing taken, both give 00.
    EXPECT_EQ(base + ".00.adjust.log", GetNumberedFileName(base, "adjust.log", 0));
    EXPECT_EQ(base + ".00.adjust.log", GetNumberedFileName(base, "adjust.log", 1));
    Touch(dir / "net.00.adjust.log");
    Touch(dir / "net.01.adjust.log");
    // With 00 and 01 on disk, the first free number is 02 and the last taken is 01.
    EXPECT_EQ(base + ".02.adjust.log", GetNumberedFileName(base, "adjust.log", 0));
    EXPECT_EQ(base + ".01.adjust.log", GetNumberedFileName(base, "adjust.log", 1));
    for (int i = 2; i <= 10; ++i)
        Touch(dir / ("net." + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".adjust.log"));
    // After every number from 00 to 10 is taken, the search goes on past 10.
    EXPECT_EQ(base + ".11.adjust.log", GetNumberedFileName(base, "adjust.log", 0));
    EXPECT_EQ(base + ".10.adjust.log", GetNumberedFileName(base, "adjust.log", 1));
}

TEST(NumberedFileNames, StepsTheNumberKeepingItsWidth)
{
    struct Case {
        const char *path;
        const char *next;
        const char *previous;
    } cases[] = {
        {"/r/net.09.log", "/r/net.10.log", "/r/net.08.log"},
        {"net.9.log", "net.10.log", "net.8.log"},
        {"net.99.log", "net.100.log", "net.98.log"},
        {"net.00.log", "net.01.log", "net.00.log"},
        {"x.log", "x.log", "x.log"},
        {"x", "x", "x"},
        {"x.run12.log", "x.013.log", "x.011.log"},
        {"net.05.adjust.log", "net.05.000.log", "net.05.adjust.log"},
        {"/home/a.b/x.log", "/home/a.b/x.log", "/home/a.b/x.log"},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.next, GetNextNumberedFileName(c.path)) << c.path;
        EXPECT_EQ(c.previous, GetPreviousNumberedFileName(c.path)) << c.path;
    }
}

TEST(ProgramFolders, ComeFromTheRunningExecutable)
{
    // Read from the running test binary, so it must name a file that exists.
    const std::string exe = GetProgramFilePath();
    ASSERT_FALSE(exe.empty());
    EXPECT_TRUE(fs::exists(exe));
    EXPECT_EQ(fs::path(exe).parent_path().string(), GetApplicationFolder());
    EXPECT_EQ(GetProgramFolder(), GetApplicationFolder());
    // Holds only when the suite runs from the test_core executable.
    EXPECT_EQ("test_core", GetProgramBaseName());
}

TEST(ProgramFolders, PerUserFoldersFollowTheBaseDirectoryConvention)
{
    {
        EnvVar home("HOME", "/home/u");
        EnvVar config("XDG_CONFIG_HOME", "/cfg");
        EnvVar data("XDG_DATA_HOME", "/dat");
        EXPECT_EQ("/cfg", GetUserConfigFolder());
        EXPECT_EQ("/cfg", GetAppDataFolder());
        // The file name is joined under the config folder and the program's folder name, while the
        // databases go under the data folder instead.
        EXPECT_EQ("/cfg/ZELQ/Kelvarin.ini", GetUserDataFolder("Kelvarin.ini"));
        EXPECT_EQ("/dat/ZELQ/Databases", GetDefaultDatabasesFolder());
    }
    {
        EnvVar home("HOME", "/home/u");
        EnvVar config("XDG_CONFIG_HOME", "relative/cfg"); // not absolute: ignored
        EnvVar data("XDG_DATA_HOME", nullptr);
        // With no usable XDG_CONFIG_HOME, the config folder falls back to ".config" under HOME,
        // and the data folder falls back to ".local/share".
        EXPECT_EQ("/home/u/.config", GetUserConfigFolder());
        EXPECT_EQ("/home/u/.local/share", GetUserDataHomeFolder());
        EXPECT_EQ("/home/u/.local/share/ZELQ/Databases", GetDefaultDatabasesFolder());
    }
    {
        EnvVar home("HOME", nullptr);
        EnvVar config("XDG_CONFIG_HOME", nullptr);
        EnvVar data("XDG_DATA_HOME", nullptr);
        // With neither HOME nor the XDG variables set, no folder can be formed, and each call
        // gives empty text rather than a relative path.
        EXPECT_EQ("", GetAppDataFolder());
        EXPECT_EQ("", GetUserDataFolder("x"));
        EXPECT_EQ("", GetDefaultDatabasesFolder());
    }
}
