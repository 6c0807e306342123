#include "Utils/Fileutils.h"

#include "support/TestSupport.h"
#include "Utils/UiHooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <sys/stat.h>

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {
void WriteBytes(const fs::path &p, const std::string &bytes)
{
    std::ofstream(p, std::ios::binary) << bytes;
}
std::string ReadBytes(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
} // namespace

TEST(ReadTextFileLines, ReadsLinesWithEitherLineEnd)
{
    TestSupport::TempDir dir;
    struct Case {
        const char *content;
        Lines expected;
    } cases[] = {
        {"one\r\ntwo", {"one", "two"}},
        {"one\ntwo\n", {"one", "two"}},
        {"one\n\nthree\n", {"one", "", "three"}},
        {"", {}},
        {"\n", {""}},
    };
    for (const auto &c : cases) {
        WriteBytes(dir / "f.txt", c.content);
        Lines lines = {"kept"};
        EXPECT_TRUE(ReadTextFileLines((dir / "f.txt").string(), lines));
        Lines expected = {"kept"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(expected, lines);
    }
}

// A line longer than any fixed buffer is read whole, and the lines after it too.
TEST(ReadTextFileLines, ReadsLinesOfAnyLength)
{
    TestSupport::TempDir dir;
    const std::string longLine(250000, 'x');
    WriteBytes(dir / "long.txt", "first\n" + longLine + "\nlast\n");
    Lines lines;
    ASSERT_TRUE(ReadTextFileLines((dir / "long.txt").string(), lines));
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(longLine, lines[1]);
    EXPECT_EQ("last", lines[2]);
}

TEST(ReadTextFileLines, MissingFileLeavesTheListAlone)
{
    TestSupport::TempDir dir;
    Lines lines = {"kept"};
    EXPECT_FALSE(ReadTextFileLines((dir / "missing.txt").string(), lines));
    EXPECT_EQ(Lines{"kept"}, lines);
    // A folder opens but cannot be read: that is a failure, not an empty file.
    EXPECT_FALSE(ReadTextFileLines(dir.Path().string(), lines));
    EXPECT_EQ(Lines{"kept"}, lines);
}

TEST(FileAccessError, NamesTheFileAndTheCause)
{
    std::string shown;
    int buttons = -1;
    Utils::SetErrorBoxHook([&](const std::string &text, int b) {
        shown = text;
        buttons = b;
        return 2;
    });
    errno = ENOENT;
    EXPECT_EQ(2, ShowFileAccessError("/x/net.dat"));
    EXPECT_EQ(1, buttons);
    EXPECT_EQ(0u, shown.find("File: /x/net.dat - "));
    EXPECT_GT(shown.size(), std::string("File: /x/net.dat - ").size());
    errno = 0;
    ShowFileAccessError("/x/net.dat");
    EXPECT_EQ("Unable to access file - /x/net.dat", shown);
    Utils::SetErrorBoxHook(nullptr);
}

TEST(StripPaths, KeepsBaseNameOrFolder)
{
    char path1[] = "/data/run/net.05.dat";
    EXPECT_STREQ("net.05", StripToBaseFileName(path1));
    char path2[] = "/data/run/net.05.dat";
    EXPECT_STREQ("/data/run/", StripToFolder(path2));
    char bare[] = "net.dat";
    EXPECT_STREQ("", StripToFolder(bare));
    EXPECT_EQ(nullptr, StripToFolder(nullptr));
}

TEST(GetFileLength, MeasuresAndRestoresThePosition)
{
    TestSupport::TempDir dir;
    WriteBytes(dir / "f.bin", std::string(1234, 'a'));
    std::FILE *f = std::fopen((dir / "f.bin").string().c_str(), "rb");
    ASSERT_NE(nullptr, f);
    std::fseek(f, 100, SEEK_SET);
    EXPECT_EQ(1234, GetFileLength(f));
    EXPECT_EQ(100, std::ftell(f));
    std::fclose(f);
    EXPECT_EQ(-1, GetFileLength(nullptr));
}

TEST(ListFolder, ListsMatchingNamesIncludingFolders)
{
    TestSupport::TempDir dir;
    EXPECT_TRUE(ListFolder(dir.Path().string(), "*.*").empty());
    fs::create_directory(dir / "sub");
    EXPECT_EQ(Lines{"sub"}, ListFolder(dir.Path().string(), "*.*"));
    WriteBytes(dir / "a.gsb", "");
    WriteBytes(dir / "b.las", "");
    Lines all = ListFolder(dir.Path().string(), "*");
    std::sort(all.begin(), all.end());
    EXPECT_EQ((Lines{"a.gsb", "b.las", "sub"}), all);
    EXPECT_EQ(Lines{"a.gsb"}, ListFolder(dir.Path().string(), "*.gsb"));
    EXPECT_EQ(Lines{"b.las"}, ListFolder(dir.Path().string(), "?.las"));
    EXPECT_TRUE(ListFolder((dir / "missing").string(), "*").empty());
}

TEST(WriteFileAtomically, ReplacesTheFileOrLeavesItAlone)
{
    TestSupport::TempDir dir;
    const std::string path = (dir / "out.txt").string();
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, "first", error)) << error;
    EXPECT_EQ("first", ReadBytes(path));
    ASSERT_TRUE(WriteFileAtomically(path, "second", error)) << error;
    EXPECT_EQ("second", ReadBytes(path));
    EXPECT_EQ(1, std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()));

    EXPECT_FALSE(WriteFileAtomically((dir / "no" / "such" / "x.txt").string(), "x", error));
    EXPECT_FALSE(error.empty());
}

// A replaced file keeps its permissions; a new one gets what any new file of the user gets,
// not the owner-only mode of the temporary file it was written as.
TEST(WriteFileAtomically, GivesNewFilesTheUsualPermissionsAndKeepsOldOnes)
{
    TestSupport::TempDir dir;
    const std::string path = (dir / "shared.ini").string();
    std::string error;
    const mode_t saved = ::umask(027);
    const bool written = WriteFileAtomically(path, "new", error);
    ::umask(saved);
    ASSERT_TRUE(written) << error;
    const auto perms = [&] { return fs::status(path).permissions() & fs::perms::all; };
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read, perms());

    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(WriteFileAtomically(path, "again", error)) << error;
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write, perms());
}

// Streamed writes larger than the writer's buffer arrive whole; a writer dropped before Commit
// leaves the old file and no temporary file.
TEST(AtomicFileWriter, StreamsLargeWritesAndLeavesTheOldFileUntilCommit)
{
    TestSupport::TempDir dir;
    const std::string path = (dir / "big.bin").string();
    WriteBytes(path, "old");
    std::string expected;
    {
        AtomicFileWriter writer(path);
        std::string error;
        ASSERT_TRUE(writer.Open(error)) << error;
        for (int i = 0; i < 300; ++i) {
            const std::string piece(1000 + i * 37, static_cast<char>('a' + i % 26));
            expected += piece;
            ASSERT_TRUE(writer.Write(piece));
        }
        const std::string big(3 << 20, 'Z'); // past the buffer in one call
        expected += big;
        ASSERT_TRUE(writer.Write(big));
        EXPECT_EQ("old", ReadBytes(path));
    }
    EXPECT_EQ("old", ReadBytes(path));
    EXPECT_EQ(1, std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()));

    AtomicFileWriter writer(path);
    std::string error;
    ASSERT_TRUE(writer.Open(error)) << error;
    writer.Write(expected);
    ASSERT_TRUE(writer.Commit(error)) << error;
    EXPECT_EQ(expected, ReadBytes(path));
    EXPECT_EQ(1, std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()));
}
