// The lock of a folder that a save holds (FolderLock): between the writers of one machine, and
// between machines on a network share simulated on a local disk (support/SimulatedShare.h).
#include "Utils/FolderLock.h"

#include "support/FailingAllocations.h"
#include "support/KilledChild.h"
#include "support/SimulatedShare.h"
#include "support/TestSupport.h"
#include "support/Volumes.h"
#include "Utils/Fileutils.h"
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
using TestSupport::FolderNames;
using TestSupport::ReadBytes;
using TestSupport::WriteBytes;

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
