#include "Utils/Fileutils.h"

#include "support/FailingAllocations.h"
#include "support/KilledChild.h"
#include "support/SimulatedShare.h"
#include "support/TestSupport.h"
#include "Utils/UiHooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

using TestSupport::FolderNames;
using TestSupport::ReadBytes;
using TestSupport::WriteBytes;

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

// Streamed writes larger than the writer's buffer arrive whole, also while the file is synced as
// it grows; a writer dropped before Commit leaves the old file and no temporary file.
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
        // Past the buffer in one call, and large enough for the file to be synced while it grows.
        const std::string big(12 << 20, 'Z');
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

// A writer whose allocation fails, each one in turn, or that gets no thread to sync with, leaves
// the old file or the new one, whole, and nothing beside it: with the unnamed temporary file and
// with the named one.
TEST(AtomicFileWriter, AFailedAllocationOrThreadLeavesTheOldFileOrTheNewOneAndNothingBeside)
{
    const std::string content(9 << 20, 'N'); // past the size at which the sync thread starts
    const auto write = [&content](const std::string &path) {
        AtomicFileWriter writer(path);
        std::string error;
        return writer.Open(error) && writer.Write(content) && writer.Commit(error);
    };
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed temporary file" : "named temporary file");
        AtomicFileWriter::AllowUnnamedTemporaryFiles(unnamed);
        std::uint64_t allocations = 0;
        {
            TestSupport::TempDir dir;
            const std::string path = (dir / "f.bin").string();
            WriteBytes(path, "old");
            TestSupport::FailedAllocation counting(0);
            const bool written = write(path);
            allocations = counting.Stop();
            ASSERT_TRUE(written);
        }
        for (const std::uint64_t n : TestSupport::AllocationsToFail(allocations, 100, 0)) {
            TestSupport::TempDir dir;
            const std::string path = (dir / "f.bin").string();
            WriteBytes(path, "old");
            bool written = false;
            {
                TestSupport::FailedAllocation failing(n);
                try {
                    written = write(path);
                } catch (const std::bad_alloc &) {
                }
            }
            EXPECT_TRUE(TestSupport::AllocationWasFailed()) << n;
            const std::string now = ReadBytes(path);
            EXPECT_TRUE(written ? now == content : now == "old") << "allocation " << n << ": " << now.size() << " bytes";
            EXPECT_EQ(1, std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()))
                << "allocation " << n << ": a temporary file is left";
        }
        TestSupport::TempDir dir;
        const std::string path = (dir / "f.bin").string();
        const std::uint64_t refused = TestSupport::RefusedThreadStarts();
        {
            TestSupport::NoThreads noThreads;
            EXPECT_TRUE(write(path));
        }
        EXPECT_GT(TestSupport::RefusedThreadStarts(), refused);
        EXPECT_TRUE(ReadBytes(path) == content);
    }
    AtomicFileWriter::AllowUnnamedTemporaryFiles(true);
}

namespace {
fs::perms ModeOf(const fs::path &p) { return fs::symlink_status(p).permissions() & fs::perms::all; }
} // namespace

// Renaming over a file needs only a writable folder, so a read-only file would silently be
// replaced; these must be refused with a reason, leaving the file, its mode and the folder as
// they were. The tests also run as root, for whom access() grants everything.
TEST(AtomicFileWriter, RefusesToReplaceWhatIsNotAWritableRegularFile)
{
    using P = fs::perms;
    const struct {
        const char *name;
        P mode;
    } readOnly[] = {
        {"all read-only", P::owner_read | P::group_read | P::others_read},
        {"owner may not write", P::owner_read | P::group_read | P::group_write | P::others_read},
        {"no bits at all", P::none},
    };
    for (const auto &row : readOnly) {
        SCOPED_TRACE(row.name);
        TestSupport::TempDir dir;
        const fs::path path = dir / "stations.stn";
        WriteBytes(path, "kept");
        fs::permissions(path, row.mode);
        std::string error;
        EXPECT_FALSE(WriteFileAtomically(path.string(), "lost", error));
        EXPECT_NE(error.find("unable to replace " + path.string()), std::string::npos) << error;
        fs::permissions(path, P::owner_read | P::owner_write);
        EXPECT_EQ("kept", ReadBytes(path));
        EXPECT_EQ(Lines{"stations.stn"}, FolderNames(dir.Path()));
    }

    TestSupport::TempDir dir;
    fs::create_directory(dir / "folder");
    std::string error;
    EXPECT_FALSE(WriteFileAtomically((dir / "folder").string(), "x", error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    EXPECT_EQ(Lines{"folder"}, FolderNames(dir.Path()));
}

// A file made read-only while the new content was being written is not replaced either.
TEST(AtomicFileWriter, ATargetMadeReadOnlyBeforeCommitIsKept)
{
    TestSupport::TempDir dir;
    const fs::path path = dir / "out.txt";
    WriteBytes(path, "old");
    AtomicFileWriter writer(path.string());
    std::string error;
    ASSERT_TRUE(writer.Open(error)) << error;
    writer.Write(std::string_view("new"));
    fs::permissions(path, fs::perms::owner_read);
    EXPECT_FALSE(writer.Commit(error));
    EXPECT_NE(error.find("read-only"), std::string::npos) << error;
    EXPECT_EQ("old", ReadBytes(path));
    EXPECT_EQ(fs::perms::owner_read, ModeOf(path));
    EXPECT_EQ(Lines{"out.txt"}, FolderNames(dir.Path()));
}

// A symbolic link stays a link: the file it names (through a chain of links, relative or not,
// also one that does not exist yet) receives the content, and its own rules apply.
TEST(AtomicFileWriter, WritesThroughSymbolicLinks)
{
    TestSupport::TempDir dir;
    fs::create_directory(dir / "data");
    const fs::path real = dir / "data" / "real.stn";
    WriteBytes(real, "old");
    fs::create_symlink(fs::path("data") / "real.stn", dir / "first.stn");
    fs::create_symlink(dir / "first.stn", dir / "second.stn");
    std::string error;
    ASSERT_TRUE(WriteFileAtomically((dir / "second.stn").string(), "new", error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir / "first.stn"));
    EXPECT_TRUE(fs::is_symlink(dir / "second.stn"));
    EXPECT_EQ("new", ReadBytes(real));
    EXPECT_EQ((Lines{"real.stn"}), FolderNames(dir / "data"));

    fs::create_symlink(dir / "data" / "later.stn", dir / "dangling.stn");
    ASSERT_TRUE(WriteFileAtomically((dir / "dangling.stn").string(), "made", error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.stn"));
    EXPECT_EQ("made", ReadBytes(dir / "data" / "later.stn"));

    fs::permissions(real, fs::perms::owner_read);
    EXPECT_FALSE(WriteFileAtomically((dir / "second.stn").string(), "lost", error));
    EXPECT_EQ("new", ReadBytes(real));
    EXPECT_TRUE(fs::is_symlink(dir / "second.stn"));

    fs::create_symlink(dir / "loop.stn", dir / "loop.stn");
    EXPECT_FALSE(WriteFileAtomically((dir / "loop.stn").string(), "x", error));
    EXPECT_TRUE(fs::is_symlink(dir / "loop.stn"));
}

// A writer killed part way leaves no file beside its target: its temporary file has no name
// where the file system allows that; where it has one, the next writer's clean-up removes it.
TEST(AtomicFileWriter, AWriterKilledPartWayLeavesNothingBehind)
{
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed temporary file" : "named temporary file");
        AtomicFileWriter::AllowUnnamedTemporaryFiles(unnamed);
        TestSupport::TempDir dir;
        const fs::path path = dir / "out.csv";
        ASSERT_TRUE(TestSupport::KillPartWay([&](const std::function<void()> &killHere) {
            AtomicFileWriter writer(path.string());
            std::string error;
            if (!writer.Open(error))
                return;
            const std::string line(1000, 'x');
            for (int i = 0; i < 3000; ++i) // past the buffer: bytes reach the file
                writer.Write(line);
            killHere();
        }));
        const Lines left = FolderNames(dir.Path());
        if (unnamed) {
            EXPECT_TRUE(left.empty()) << left.front();
        } else {
            ASSERT_EQ(left.size(), 1u);
            EXPECT_EQ(left.front().rfind(".out.csv.", 0), 0u) << left.front();
            AtomicFileWriter::RemoveStaleTemporaryFiles(path.string());
            EXPECT_TRUE(FolderNames(dir.Path()).empty());
        }
    }
    AtomicFileWriter::AllowUnnamedTemporaryFiles(true);
}

// On a share another machine's save may hold its temporary file unlocked for all this machine
// sees (its lock stays on its machine, or the share refuses locks): a temporary file there goes
// only once nobody has written it for ten minutes, by the share's clock, which this machine's may
// run ahead of or behind. On a machine's own disk an unlocked one goes at once. Before, the age
// was measured by this machine's clock: one ten minutes ahead of the server removed the file of a
// save still writing it, one behind kept a killed save's.
TEST(AtomicFileWriter, OnAShareATemporaryFileGoesOnlyOnceNobodyWritesIt)
{
    struct Case {
        std::optional<TestSupport::Share> share;
        std::chrono::minutes serverBehind;
    };
    using std::chrono::minutes;
    for (const Case &c : {Case{std::nullopt, minutes(0)}, Case{TestSupport::Shares[2], minutes(0)},
                          Case{TestSupport::Shares[2], minutes(11)}, Case{TestSupport::Shares[2], minutes(-11)},
                          Case{TestSupport::Shares[1], minutes(11)}, Case{TestSupport::Shares[3], minutes(-11)}}) {
        SCOPED_TRACE(std::string(c.share ? c.share->name : "one machine") + ", the server's clock " +
                     std::to_string(c.serverBehind.count()) + " minutes behind");
        const TestSupport::OnSimulatedShare on(c.share, "machine-a");
        const TestSupport::ServerClockBehind clock(c.serverBehind);
        TestSupport::TempDir dir;
        const fs::path path = dir / "site.stn";
        WriteBytes(path, "old");
        // Another machine's save writing now, and one killed eleven minutes ago, by the server's
        // clock.
        const fs::path running = dir / ".site.stn.Ab12Cd", killed = dir / ".site.stn.Ef34Gh";
        WriteBytes(running, "new");
        WriteBytes(killed, "new");
        timespec now = TestSupport::ServerTime(), elevenMinutesAgo = now;
        elevenMinutesAgo.tv_sec -= 11 * 60;
        const timespec written[2] = {now, now}, left[2] = {elevenMinutesAgo, elevenMinutesAgo};
        ASSERT_EQ(::utimensat(AT_FDCWD, running.c_str(), written, 0), 0);
        ASSERT_EQ(::utimensat(AT_FDCWD, killed.c_str(), left, 0), 0);

        AtomicFileWriter::RemoveStaleTemporaryFiles(path.string());
        EXPECT_EQ(fs::exists(running), c.share.has_value()) << "the file a save writes now";
        EXPECT_FALSE(fs::exists(killed)) << "the file of a save killed long ago";
        const Lines kept = c.share ? Lines{".site.stn.Ab12Cd", "site.stn"} : Lines{"site.stn"};
        EXPECT_EQ(kept, FolderNames(dir.Path())) << "the share's clock is read without leaving a file";
    }
}

// On a share a temporary file's lock is what the share makes of it: where the server keeps file
// locks, a save on another machine holds its file against this machine's clean-up however long it
// has left it unwritten; where the share keeps locks on their machine or refuses them, nothing of
// it reaches this machine, and a file that nobody has written for ten minutes (a machine put to
// sleep in the middle of a save) is taken for a killed save's. Before, the temporary files took
// the system's flock whatever the share did, and the simulated shares never reached them.
TEST(AtomicFileWriter, OnAShareATemporaryFilesLockIsTheSharesLock)
{
    AtomicFileWriter::AllowUnnamedTemporaryFiles(false);
    struct Restore {
        ~Restore() { AtomicFileWriter::AllowUnnamedTemporaryFiles(true); }
    } restore;
    for (const TestSupport::Share &share : TestSupport::Shares) {
        SCOPED_TRACE(share.name);
        const bool lockReaches = share.flock == &TestSupport::FlockOfAServerThatKeepsFileLocks;
        const TestSupport::OnSimulatedShare on(share, "machine-a");
        TestSupport::TempDir dir;
        const fs::path path = dir / "site.stn";
        WriteBytes(path, "old");
        // Another machine writes its temporary file, and holds it until told to end.
        int opened[2], end[2];
        ASSERT_EQ(::pipe(opened), 0);
        ASSERT_EQ(::pipe(end), 0);
        const pid_t other = ::fork();
        ASSERT_GE(other, 0);
        if (other == 0) {
            ::close(opened[0]);
            ::close(end[1]);
            FolderLock::ReplaceMachineName("machine-b");
            AtomicFileWriter writer(path.string());
            std::string error;
            const char word = writer.Open(error) && writer.Write(std::string_view("new")) ? 'o' : 'x';
            if (::write(opened[1], &word, 1) != 1)
                ::_exit(2);
            char ended = 0;
            ::_exit(::read(end[0], &ended, 1) >= 0 ? 0 : 3);
        }
        ::close(opened[1]);
        ::close(end[0]);
        char word = 0;
        ASSERT_EQ(::read(opened[0], &word, 1), 1);
        ::close(opened[0]);
        ASSERT_EQ(word, 'o') << "the other machine's writer did not open";
        Lines temporary = FolderNames(dir.Path());
        temporary.erase(std::remove(temporary.begin(), temporary.end(), "site.stn"), temporary.end());
        ASSERT_EQ(temporary.size(), 1u);
        timespec elevenMinutesAgo = TestSupport::ServerTime();
        elevenMinutesAgo.tv_sec -= 11 * 60;
        const timespec left[2] = {elevenMinutesAgo, elevenMinutesAgo};
        ASSERT_EQ(::utimensat(AT_FDCWD, (dir / temporary.front()).c_str(), left, 0), 0);

        AtomicFileWriter::RemoveStaleTemporaryFiles(path.string());
        EXPECT_EQ(fs::exists(dir / temporary.front()), lockReaches);
        ::close(end[1]);
        int status = 0;
        ASSERT_EQ(::waitpid(other, &status, 0), other);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}

// Temporary files left by killed saves go; the one a running writer holds, and names that are
// not the writer's own for that file, stay.
TEST(AtomicFileWriter, RemovesStaleTemporaryFilesButNotOnesARunningSaveHolds)
{
    // The named temporary files, as on a file system without unnamed ones.
    AtomicFileWriter::AllowUnnamedTemporaryFiles(false);
    struct Restore {
        ~Restore() { AtomicFileWriter::AllowUnnamedTemporaryFiles(true); }
    } restore;
    TestSupport::TempDir dir;
    const fs::path path = dir / "site.stn";
    WriteBytes(path, "old");
    const Lines others{".other.stn.Ab12Cd", ".site.stn.abc", ".site.stn.Ab12Cd.x", ".site.stn.Ab-2Cd",
                       "site.stn.Ab12Cd"};
    for (const std::string &name : others)
        WriteBytes(dir / name, "keep");
    WriteBytes(dir / ".site.stn.Ab12Cd", "stale");
    WriteBytes(dir / ".site.stn.zzzzzz", "stale");

    AtomicFileWriter running(path.string());
    std::string error;
    ASSERT_TRUE(running.Open(error)) << error;
    running.Write(std::string_view("new"));

    AtomicFileWriter::RemoveStaleTemporaryFiles(path.string());
    Lines extra;
    for (const std::string &name : FolderNames(dir.Path()))
        if (name != "site.stn" && std::find(others.begin(), others.end(), name) == others.end())
            extra.push_back(name);
    ASSERT_EQ(1u, extra.size()) << "the stale files are gone, the running writer's is kept";
    EXPECT_EQ(16u, extra.front().size());
    EXPECT_NE(".site.stn.Ab12Cd", extra.front());
    EXPECT_NE(".site.stn.zzzzzz", extra.front());
    for (const std::string &name : others)
        EXPECT_TRUE(fs::exists(dir / name)) << name;

    ASSERT_TRUE(running.Commit(error)) << error;
    EXPECT_EQ("new", ReadBytes(path));

    // Through a link, the files beside the linked file are the ones looked at.
    fs::create_directory(dir / "linked");
    WriteBytes(dir / "linked" / "real.stn", "x");
    WriteBytes(dir / "linked" / ".real.stn.QQ11ww", "stale");
    fs::create_symlink(dir / "linked" / "real.stn", dir / "link.stn");
    AtomicFileWriter::RemoveStaleTemporaryFiles((dir / "link.stn").string());
    EXPECT_EQ(Lines{"real.stn"}, FolderNames(dir / "linked"));
}

// A version tells a file that another program replaced (even by one of the same size) or wrote
// into from the one it was taken of; "no file" matches only while there is none.
TEST(FileVersion, TellsAReplacedOrWrittenFileFromTheOneItKnows)
{
    TestSupport::TempDir dir;
    const fs::path file = dir / "site.prj";
    WriteBytes(file, "CRS_Code=4258\n");
    FileVersion version;
    ASSERT_TRUE(version.Capture(file.string()));
    EXPECT_TRUE(version.Matches(file.string()));
    WriteBytes(dir / "new.prj", "CRS_Code=4269\n");
    fs::rename(dir / "new.prj", file);
    EXPECT_FALSE(version.Matches(file.string())) << "another file of the same size in its place";
    ASSERT_TRUE(version.Capture(file.string()));
    std::ofstream(file, std::ios::binary | std::ios::app) << "x";
    EXPECT_FALSE(version.Matches(file.string())) << "written into";

    FileVersion none;
    ASSERT_TRUE(none.Capture((dir / "absent.prj").string()));
    EXPECT_TRUE(none.Matches((dir / "absent.prj").string()));
    WriteBytes(dir / "absent.prj", "");
    EXPECT_FALSE(none.Matches((dir / "absent.prj").string()));
    EXPECT_FALSE(FileVersion().Matches(file.string())) << "an unknown version matches nothing";
}
