#include "Utils/Fileutils.h"

#include "support/FailingAllocations.h"
#include "support/KilledChild.h"
#include "support/SimulatedShare.h"
#include "support/TestSupport.h"
#include "support/Volumes.h"
#include "Utils/UiHooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
std::vector<std::string> FolderNames(const fs::path &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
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

// On a share whose locks stay on their machine, another machine's save holds its temporary file
// unlocked for all this machine sees: a temporary file there goes only once nobody has written
// it for ten minutes. On a machine's own disk an unlocked one goes at once.
TEST(AtomicFileWriter, OnAShareATemporaryFileGoesOnlyOnceNobodyWritesIt)
{
    for (const std::optional<TestSupport::Share> &share :
         {std::optional<TestSupport::Share>{}, std::optional<TestSupport::Share>{TestSupport::Shares[2]}}) {
        SCOPED_TRACE(share ? share->name : "one machine");
        const TestSupport::OnSimulatedShare on(share, "machine-a");
        TestSupport::TempDir dir;
        const fs::path path = dir / "site.stn";
        WriteBytes(path, "old");
        // Another machine's save writing now, and one killed eleven minutes ago.
        const fs::path running = dir / ".site.stn.Ab12Cd", killed = dir / ".site.stn.Ef34Gh";
        WriteBytes(running, "new");
        WriteBytes(killed, "new");
        const timespec elevenMinutesAgo{::time(nullptr) - 11 * 60, 0};
        const timespec times[2] = {elevenMinutesAgo, elevenMinutesAgo};
        ASSERT_EQ(::utimensat(AT_FDCWD, killed.c_str(), times, 0), 0);

        AtomicFileWriter::RemoveStaleTemporaryFiles(path.string());
        EXPECT_EQ(fs::exists(running), share.has_value()) << "the file a save writes now";
        EXPECT_FALSE(fs::exists(killed)) << "the file of a save killed long ago";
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

// Two writers' locks on one folder exclude each other, also in one process: the second is told
// which folder is busy once its wait is over, and gets the lock when the first lets it go. A
// writer that asks without waiting leaves nothing waiting behind it (a waiter that took the lock
// after it had given up would hold it for a moment). A folder that is not there is named.
TEST(FolderLock, ExcludesASecondWriterOfTheFolderUntilReleased)
{
    TestSupport::TempDir dir;
    const std::string file = (dir / "site.stn").string();
    FolderLock first, second;
    std::string error;
    ASSERT_TRUE(first.Acquire(file, error)) << error;
    EXPECT_TRUE(first.IsHeld());
    {
        TestSupport::NoThreads noThreads;
        const std::uint64_t refused = TestSupport::RefusedThreadStarts();
        EXPECT_FALSE(second.Acquire((dir / "other.prj").string(), error, std::chrono::milliseconds(0)));
        EXPECT_EQ(TestSupport::RefusedThreadStarts(), refused) << "a waiter was started";
    }
    EXPECT_NE(error.find(dir.Path().string()), std::string::npos) << error;
    EXPECT_FALSE(second.IsHeld());
    first.Release();
    EXPECT_TRUE(second.Acquire(file, error, std::chrono::milliseconds(0))) << error;

    FolderLock missing;
    EXPECT_FALSE(missing.Acquire((dir / "gone" / "site.stn").string(), error));
    EXPECT_NE(error.find("gone does not exist"), std::string::npos) << error;
}

namespace {
using Clock = std::chrono::steady_clock;

// The waiters' marks in `folder`.
std::vector<std::string> WaitMarks(const fs::path &folder)
{
    std::vector<std::string> marks;
    for (const std::string &name : FolderNames(folder))
        if (name.rfind(".kelvarin-waiting-to-save.", 0) == 0)
            marks.push_back(name);
    return marks;
}

// Whether one of the marks in `folder` is held locked by its writer.
bool AMarkIsHeld(const fs::path &folder)
{
    for (const std::string &name : WaitMarks(folder)) {
        const int fd = ::open((folder / name).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        if (held)
            return true;
    }
    return false;
}

// Whether a mark in `folder` names its writer whole: it is out, whether or not it can be locked.
bool AMarkIsOut(const fs::path &folder)
{
    for (const std::string &name : WaitMarks(folder)) {
        const std::string text = ReadBytes(folder / name);
        if (text.size() >= 4 && text.compare(text.size() - 4, 4, "end\n") == 0)
            return true;
    }
    return false;
}

// Entries of a folder of /proc/self: the process's descriptors or threads.
std::size_t ProcEntries(const char *folder)
{
    const auto entries = fs::directory_iterator(fs::path("/proc/self") / folder);
    return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
}

// One machine's local disk (none), and the three kinds of network share.
std::vector<std::optional<TestSupport::Share>> OneMachineAndTheShares()
{
    std::vector<std::optional<TestSupport::Share>> places{std::nullopt};
    for (const TestSupport::Share &share : TestSupport::Shares)
        places.emplace_back(share);
    return places;
}

// A file system that locks folders but not the files in them (NFS without its lock manager).
std::atomic<int> g_fileLocksRefused{0};
int FlockRefusedOnFiles(int fd, int operation)
{
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        ++g_fileLocksRefused;
        errno = ENOLCK;
        return -1;
    }
    return ::flock(fd, operation);
}
struct FileLocksRefused {
    FolderLock::FlockFunction replaced = FolderLock::ReplaceFlock(FlockRefusedOnFiles);
    ~FileLocksRefused() { FolderLock::ReplaceFlock(replaced); }
};
// A lock that the other process of a turn test took: when, and whether the waiter's mark was out
// when it asked for it.
struct Taken {
    Clock::rep when = 0;
    Clock::rep markOut = 0; // a whole word, so that the record has no padding to write
};
} // namespace

// A writer that waits for the lock has its turn after the save in progress, also when another
// process saves over and over and asks for the lock again the instant it lets go: the system
// gives a lock to whoever asks first, and without the waiter's turn the other process took it
// back tens of times before the waiter had it, or for the whole wait. Each wait is counted in the
// locks the other process took from the moment this one asked to the moment it had the lock, by
// the times the other process gives, so that the time this process takes to ask again (which a
// loaded machine draws out) is not counted; of those, only the ones the other process asked for
// once this one's mark was out count: until then it cannot know of the waiter, and on a loaded
// machine the waiter may be put aside for a while before its mark is out. The two never hold the
// lock at once. So on one machine, and between two machines on a network share, whatever the
// share does with locks.
TEST(FolderLock, AWaitingWriterHasItsTurnAfterTheSaveInProgress)
{
    for (const std::optional<TestSupport::Share> &share : OneMachineAndTheShares()) {
        SCOPED_TRACE(share ? share->name : "one machine");
        const TestSupport::OnSimulatedShare on(share, "machine-a");
        TestSupport::TempDir dir;
        const std::string file = (dir / "site.stn").string();
        const std::string content(256 * 1024, 'x'); // a save of some 150 stations
        int stop[2], took[2];
        ASSERT_EQ(::pipe(stop), 0);
        ASSERT_EQ(::pipe2(took, O_NONBLOCK), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves until the parent closes its end of `stop`; on `took`, for each lock taken, its
            // time and whether the parent's mark was out when this process asked for it.
            if (share)
                FolderLock::ReplaceMachineName("machine-b");
            ::close(stop[1]);
            ::close(took[0]);
            for (pollfd stopped{stop[0], POLLIN, 0}; ::poll(&stopped, 1, 0) == 0;) {
                const bool markOut = AMarkIsOut(dir.Path());
                FolderLock lock;
                std::string error;
                if (!lock.Acquire(file, error))
                    ::_exit(2);
                const Taken taken{Clock::now().time_since_epoch().count(), markOut ? 1 : 0};
                // One write of a few bytes is whole or not at all; a full pipe drops it, which the
                // parent, reading between its waits, never lets happen.
                if (::write(took[1], &taken, sizeof taken) != static_cast<ssize_t>(sizeof taken))
                    ::_exit(4);
                if (!WriteFileAtomically(file, content, error))
                    ::_exit(3);
            }
            ::_exit(0);
        }
        ::close(stop[0]);
        ::close(took[1]);
        // The locks the other process took since the last call (whole records: each was written
        // in one write).
        const auto locksTold = [&] {
            std::vector<Taken> times;
            Taken read[64];
            for (ssize_t got; (got = ::read(took[0], read, sizeof read)) > 0;)
                times.insert(times.end(), read, read + got / static_cast<ssize_t>(sizeof read[0]));
            return times;
        };
        // Waits until the other process has taken a lock.
        const auto aLockTaken = [&] {
            for (;;) {
                if (!locksTold().empty())
                    return true;
                pollfd more{took[0], POLLIN, 0};
                if (::poll(&more, 1, 60000) != 1)
                    return false;
            }
        };
        std::vector<int> others; // the locks the other process took while each wait ran
        std::ptrdiff_t overlapping = 0; // those it took while this one held the lock
        ASSERT_TRUE(aLockTaken()) << "the other process does not save";
        for (int i = 0; i < 40; ++i) {
            FolderLock lock;
            std::string error;
            const Clock::rep asked = Clock::now().time_since_epoch().count();
            EXPECT_TRUE(lock.Acquire(file, error, std::chrono::seconds(20))) << "wait " << i << ": " << error;
            const Clock::rep had = Clock::now().time_since_epoch().count();
            // Read while the lock is held: the other process told each lock it took before this one
            // had it (it tells before it saves), and can take none now.
            const std::vector<Taken> times = locksTold();
            others.push_back(static_cast<int>(std::count_if(times.begin(), times.end(), [&](const Taken &t) {
                return t.markOut && t.when > asked && t.when < had;
            })));
            // This one saves too while it holds the lock: the other process takes none meanwhile.
            EXPECT_TRUE(WriteFileAtomically(file, content, error)) << error;
            overlapping += std::count_if(times.begin(), times.end(), [&](const Taken &t) { return t.when >= had; }) +
                           static_cast<std::ptrdiff_t>(locksTold().size());
            lock.Release();
            ASSERT_TRUE(aLockTaken()) << "the other process stopped saving";
        }
        ::close(stop[1]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(took[0]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        // None: the other gave way to the mark each time, and had the lock next only after this one.
        // A give-way runs out only when this process was not run for a quarter of a second while
        // the lock was free, which a loaded machine may do once or twice, but not more.
        EXPECT_LE(*std::max_element(others.begin(), others.end()), 2) << ::testing::PrintToString(others);
        EXPECT_EQ(overlapping, 0) << "locks taken by both at once";
        EXPECT_EQ(Lines{"site.stn"}, FolderNames(dir.Path())) << "left in the folder";
    }
}

// A waiter that is stopped (Ctrl-Z, a debugger, a machine put to sleep) holds up nobody once the
// lock is free: the next save gives way to its mark for a moment and then takes the lock, long
// before its own wait is over. The mark that the waiter leaves when it is killed goes with the
// next save. So on one machine, and for a waiter of another machine on a network share, whatever
// the share does with locks (there the mark of a waiter that left the free lock alone for that
// moment goes too). With the folder's lock alone, the other machine's waiter had the lock at once,
// as if nobody held it.
TEST(FolderLock, AStoppedWaiterDoesNotKeepTheNextSaveFromTheFreeLock)
{
    for (const std::optional<TestSupport::Share> &share : OneMachineAndTheShares()) {
        SCOPED_TRACE(share ? share->name : "one machine");
        const TestSupport::OnSimulatedShare on(share, "machine-a");
        TestSupport::TempDir dir;
        const std::string file = (dir / "site.stn").string();
        // The waiter starts before the lock is taken: a child made later would hold the lock with it.
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (share)
                FolderLock::ReplaceMachineName("machine-b");
            ::close(go[1]);
            char word = 0;
            if (::read(go[0], &word, 1) != 1)
                ::_exit(3);
            FolderLock lock;
            std::string childError;
            ::_exit(lock.Acquire(file, childError, std::chrono::seconds(60)) ? 0 : 2);
        }
        ::close(go[0]);
        FolderLock holder;
        std::string error;
        ASSERT_TRUE(holder.Acquire(file, error)) << error;
        ASSERT_EQ(::write(go[1], "g", 1), 1);
        ::close(go[1]);
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (!AMarkIsOut(dir.Path()) && Clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_TRUE(AMarkIsOut(dir.Path())) << "the waiter put out no mark";
        if (!share)
            EXPECT_TRUE(AMarkIsHeld(dir.Path())) << "the waiter does not hold its mark";
        ASSERT_EQ(::kill(child, SIGSTOP), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
        ASSERT_TRUE(WIFSTOPPED(status));
        holder.Release();

        FolderLock next;
        EXPECT_TRUE(next.Acquire(file, error, std::chrono::seconds(3))) << error;
        next.Release();
        ::kill(child, SIGKILL);
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        if (!share)
            EXPECT_EQ(WaitMarks(dir.Path()).size(), 1u) << "the killed waiter's mark";
        ASSERT_TRUE(next.Acquire(file, error, std::chrono::seconds(3))) << error;
        if (!share)
            EXPECT_EQ(Lines{}, FolderNames(dir.Path()));
        next.Release();
        EXPECT_EQ(Lines{}, FolderNames(dir.Path())) << "left in the folder";
    }
}

// A refused wait leaves nothing behind: no mark in the folder, no descriptor and no thread in
// the program (a holder that never lets go would otherwise gather one of each per refused save).
// Also where the folder can be locked but its files cannot:
// a waiter's mark then stands for it by what it says, and it does not ask again to lock it. A
// mark that says nothing of its writer, and whose writer leaves the free lock to others for a
// whole give-way, is removed.
TEST(FolderLock, ARefusedWaitLeavesNoMarkDescriptorOrThread)
{
    for (const bool fileLocks : {true, false}) {
        SCOPED_TRACE(fileLocks ? "file locks" : "file locks refused");
        std::optional<FileLocksRefused> refusing;
        if (!fileLocks)
            refusing.emplace();
        TestSupport::TempDir dir;
        const std::string file = (dir / "site.stn").string();
        std::ofstream(dir / ".kelvarin-waiting-to-save.Left01"); // a killed writer's
        FolderLock holder;
        std::string error;
        ASSERT_TRUE(holder.Acquire(file, error)) << error;
        EXPECT_EQ(Lines{}, FolderNames(dir.Path())) << "a mark nobody waits behind was kept";
        const std::size_t descriptors = ProcEntries("fd"), threads = ProcEntries("task");
        for (int i = 0; i < 3; ++i) {
            g_fileLocksRefused = 0;
            FolderLock refused;
            EXPECT_FALSE(refused.Acquire(file, error, std::chrono::milliseconds(20)));
            EXPECT_FALSE(refused.IsHeld());
            EXPECT_EQ(Lines{}, FolderNames(dir.Path())) << "left in the folder";
            EXPECT_LE(g_fileLocksRefused, 1) << "marks locked again in one wait";
        }
        EXPECT_EQ(ProcEntries("fd"), descriptors);
        EXPECT_LE(ProcEntries("task"), threads);
    }
}

// A lock file that does not say who made it (a program killed in the instant it made it, or
// another program's file of that name) is never taken for one that a killed program left: the
// save waits, and is then refused naming the time the file was made and the file to remove. A
// lock file of another machine is named with the machine, the program and its process. A folder
// on a share that takes no new file (read-only) has no lock file: the save goes on, and fails as
// it writes.
TEST(FolderLock, ALockFileThatCannotBeJudgedIsNamedOnceTheWaitIsOver)
{
    const TestSupport::OnSimulatedShare on(TestSupport::Shares[0], "machine-a");
    TestSupport::TempDir dir;
    const std::string file = (dir / "site.stn").string();
    const fs::path lockFile = dir / FolderLock::LockFileName;
    const std::string machine = "Kelvarin save\nmachine: far-away\nmachine id: 1\nboot: 2\nprogram: zelq\n"
                                "process: 4242\nprocess started: 7\nsince: 1700000000\nend\n";
    for (const std::string &text : {std::string(), std::string("Kelvarin save\nmachine: half"), machine}) {
        SCOPED_TRACE(text);
        WriteBytes(lockFile, text);
        FolderLock waiting;
        std::string error;
        EXPECT_FALSE(waiting.Acquire(file, error, std::chrono::milliseconds(50)));
        EXPECT_NE(error.find(lockFile.string()), std::string::npos) << error;
        if (text == machine) {
            for (const char *fact : {"far-away", "zelq", "4242"})
                EXPECT_NE(error.find(fact), std::string::npos) << fact << ": " << error;
        }
        EXPECT_EQ(Lines{FolderLock::LockFileName}, FolderNames(dir.Path())) << "the lock file was removed";
        fs::remove(lockFile);
        EXPECT_TRUE(waiting.Acquire(file, error, std::chrono::milliseconds(50))) << error;
    }
    const TestSupport::UnwritableFolder readOnly;
    if (!readOnly.IsReady())
        GTEST_SKIP() << readOnly.Why();
    const std::string unwritable = (readOnly.Path() / "site.stn").string();
    FolderLock unlocked;
    std::string error;
    EXPECT_TRUE(unlocked.Acquire(unwritable, error, std::chrono::milliseconds(50))) << error;
    EXPECT_FALSE(WriteFileAtomically(unwritable, "x", error));
}

// A wait that lasts is told (the windows say so and are painted) after a moment and at each pause
// of it, with the folder, and once more when it is over; a short one is not told.
TEST(FolderLock, ALastingWaitIsToldWithItsFolderAndItsEnd)
{
    TestSupport::TempDir dir;
    const std::string file = (dir / "site.stn").string();
    std::vector<std::pair<std::string, bool>> told;
    FolderLock holder;
    std::string error;
    ASSERT_TRUE(holder.Acquire(file, error)) << error;
    const Utils::FolderWaitHook replaced =
        Utils::SetFolderWaitHook([&](const std::string &folder, bool ended) {
            told.emplace_back(folder, ended);
            if (told.size() == 3)
                holder.Release();
        });
    FolderLock waiting;
    EXPECT_TRUE(waiting.Acquire(file, error, std::chrono::seconds(20))) << error;
    waiting.Release();
    const std::vector<std::pair<std::string, bool>> lasting = told;
    told.clear();
    EXPECT_TRUE(waiting.Acquire(file, error, std::chrono::seconds(20))) << error;
    Utils::SetFolderWaitHook(replaced);
    const std::vector<std::pair<std::string, bool>> expected = {
        {dir.Path().string(), false}, {dir.Path().string(), false}, {dir.Path().string(), false},
        {dir.Path().string(), true}};
    EXPECT_EQ(lasting, expected);
    EXPECT_TRUE(told.empty()) << "a wait for a free lock was told";
}

// A hook that fails as it tells a wait (no memory for the text it shows), at its start or at its
// end, changes nothing of the save: the lock is had once it is free, and nothing is raised (the
// end is told as the wait's scope ends).
TEST(FolderLock, AHookThatFailsToTellAWaitLeavesTheSaveAlone)
{
    TestSupport::TempDir dir;
    const std::string file = (dir / "site.stn").string();
    for (const bool failAtEnd : {false, true}) {
        SCOPED_TRACE(failAtEnd ? "failing at the end" : "failing while it waits");
        FolderLock holder;
        std::string error;
        ASSERT_TRUE(holder.Acquire(file, error)) << error;
        int calls = 0;
        const Utils::FolderWaitHook replaced =
            Utils::SetFolderWaitHook([&](const std::string &, bool ended) {
                if (++calls == 2)
                    holder.Release();
                if (ended == failAtEnd)
                    throw std::bad_alloc();
            });
        FolderLock waiting;
        bool taken = false;
        EXPECT_NO_THROW(taken = waiting.Acquire(file, error, std::chrono::seconds(20)));
        Utils::SetFolderWaitHook(replaced);
        EXPECT_TRUE(taken) << error;
        EXPECT_TRUE(waiting.IsHeld());
        EXPECT_GE(calls, 3) << "the end of the wait was told";
    }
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
