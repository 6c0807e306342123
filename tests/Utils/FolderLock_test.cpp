// The lock of a folder that a save holds (FolderLock): between the writers of one machine, and
// between machines on a network share simulated on a local disk (support/SimulatedShare.h).
#include "Utils/FolderLock.h"

#include "support/ErrorBoxSpy.h"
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
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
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
        TestSupport::EndDeletesOfEndedPrograms(dir.Path());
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
        TestSupport::EndDeletesOfEndedPrograms(dir.Path());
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

namespace {

// What this machine says of itself in a lock file, read as the system gives it.
std::string ThisMachineId()
{
    Lines lines;
    if (!ReadTextFileLines("/etc/machine-id", lines) || lines.empty())
        ReadTextFileLines("/var/lib/dbus/machine-id", lines);
    return lines.empty() ? std::string() : lines.front();
}
std::string ThisPidNamespace()
{
    std::error_code ec;
    return fs::read_symlink("/proc/self/ns/pid", ec).string();
}
// The start time of this process (clock ticks after the boot), the 22nd field of its /proc stat.
unsigned long long ThisProcessStarted()
{
    const std::string stat = ReadBytes("/proc/self/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 0; i < 19; ++i)
        fields >> field;
    unsigned long long started = 0;
    fields >> started;
    return started;
}

// A lock file's text, as a save of the program "zelq" writes it.
struct LockText {
    std::string machine = "machine-a";
    std::string boot = "boot-now";
    std::string pidNamespace = ThisPidNamespace();
    long long process = 0;
    unsigned long long started = 0;
    long long since = 0;

    std::string Text() const
    {
        return "Kelvarin save\nmachine: " + machine + "\nmachine id: " + ThisMachineId() + "\nboot: " + boot +
               "\npid namespace: " + pidNamespace + "\nprogram: zelq\nprocess: " + std::to_string(process) +
               "\nprocess started: " + std::to_string(started) + "\nsince: " + std::to_string(since) + "\nend\n";
    }
};

// Every other process exists and cannot be looked at: kill answers EPERM (another user's).
int OthersCannotBeSignalled(long long pid, std::string &stat)
{
    return pid == ::getpid() ? TestSupport::LookAtProcessesOfOtherUsers(pid, stat) : EPERM;
}
// Every other process is found by kill, but /proc hides it (root, where /proc is mounted with
// hidepid).
int OthersHiddenInProc(long long pid, std::string &stat)
{
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return ESRCH;
    return pid == ::getpid() ? TestSupport::LookAtProcessesOfOtherUsers(pid, stat) : ENOENT;
}

} // namespace

// A lock file is taken for one that a killed save left only when this machine can tell for
// certain that it made it and that its maker is gone: a process of this boot that the system says
// is gone, or runs under another start time, or a save of an earlier boot of this machine, which
// the machine's own record of its boots saw at the time the lock was taken or later. A machine
// made from the same image (same host name and machine id, another boot), the machine the image
// was made of (its boot in the record, but the lock taken after the record saw it), a process that
// exists but cannot be looked at, and one of another pid namespace are never judged gone: the
// save waits, and is then refused naming the lock file. Before, a lock file of another boot was
// removed whatever the record said, and a process that kill found but /proc did not show was taken
// for a gone one.
TEST(FolderLock, ALockFileIsTakenForALeftOneOnlyWhenThisMachineKnowsItMadeItAndItsMakerIsGone)
{
    if (ThisMachineId().empty() || ThisPidNamespace().empty())
        GTEST_SKIP() << "this system gives no machine id or pid namespace";
    const TestSupport::OnSimulatedShare on(TestSupport::Shares[0], "machine-a");
    TestSupport::TempDir disk;
    const TestSupport::AsClone now("boot-now", disk.Path());
    const long long since = ::time(nullptr) - 30;
    const pid_t ended = TestSupport::EndedProcessId();
    const long long me = ::getpid();
    const unsigned long long started = ThisProcessStarted();
    struct Case {
        const char *name;
        LockText lock;
        std::string record;                                     // the machine's record of its boots
        FolderLock::ProcessLookFunction look = nullptr;         // null: the system's
        bool left;                                              // taken for a left one
    };
    const std::string seenAfter = "boot-before " + std::string(20 - std::to_string(since + 5).size(), '0') +
                                  std::to_string(since + 5) + "\n";
    const std::string seenBefore = "boot-before " + std::string(20 - std::to_string(since - 60).size(), '0') +
                                   std::to_string(since - 60) + "\n";
    const std::vector<Case> cases = {
        {"a process of this boot that has ended", {.process = ended, .since = since}, "", nullptr, true},
        {"a process of this boot that runs", {.process = me, .started = started, .since = since}, "", nullptr, false},
        {"its id given to another process since", {.process = me, .started = started + 1, .since = since}, "",
         nullptr, true},
        {"a process that kill finds another user's", {.process = ended, .since = since}, "", &OthersCannotBeSignalled,
         false},
        {"a process that /proc hides", {.process = ::getppid(), .since = since}, "", &OthersHiddenInProc, false},
        {"a process of another pid namespace of this boot",
         {.pidNamespace = "pid:[1]", .process = ended, .since = since}, "", nullptr, false},
        {"an earlier boot of this machine, in its record", {.boot = "boot-before", .process = me, .since = since},
         seenAfter, nullptr, true},
        {"a clone's boot, not in the record", {.boot = "boot-other", .process = ended, .since = since}, seenAfter,
         nullptr, false},
        {"no record", {.boot = "boot-before", .process = ended, .since = since}, "", nullptr, false},
        {"the boot of the machine the image was made of, later than the record saw it",
         {.boot = "boot-before", .process = ended, .since = since}, seenBefore, nullptr, false},
        {"another machine", {.machine = "machine-b", .process = ended, .since = since}, "", nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir dir;
        const std::string file = (dir / "site.stn").string();
        const fs::path lockFile = dir / FolderLock::LockFileName;
        fs::create_directories(disk / "ZELQ");
        WriteBytes(disk / "ZELQ" / "boots", c.record);
        if (c.record.empty())
            fs::remove(disk / "ZELQ" / "boots");
        WriteBytes(lockFile, c.lock.Text());
        const FolderLock::ProcessLookFunction replaced = FolderLock::ReplaceProcessLook(c.look);
        FolderLock lock;
        std::string error;
        const bool taken = lock.Acquire(file, error, std::chrono::milliseconds(c.left ? 0 : 50));
        FolderLock::ReplaceProcessLook(replaced);
        EXPECT_EQ(taken, c.left) << error;
        if (c.left) {
            lock.Release();
            EXPECT_EQ(Lines{}, FolderNames(dir.Path()));
        } else {
            EXPECT_NE(error.find(lockFile.string()), std::string::npos) << error;
            EXPECT_EQ(ReadBytes(lockFile), c.lock.Text()) << "the lock file was taken";
        }
    }
}

// The record of this machine's boots is never waited for: a program stopped (Ctrl-Z, a debugger)
// while it holds the record's lock holds up no save of another. A lock file of an earlier boot is
// then not taken for this machine's (the record cannot be read), but named. Before, a save waited
// for the record's lock for as long as the stopped program held it (found by the sanitized run of
// the stopped-waiter test).
TEST(FolderLock, ARecordOfBootsHeldByAStoppedProgramHoldsUpNoSave)
{
    const TestSupport::OnSimulatedShare on(TestSupport::Shares[0], "machine-a");
    TestSupport::TempDir disk, dir;
    const TestSupport::AsClone now("boot-now", disk.Path());
    fs::create_directories(disk / "ZELQ");
    const long long since = ::time(nullptr) - 30;
    WriteBytes(disk / "ZELQ" / "boots", "boot-before " + std::string(10, '0') + std::to_string(since + 5) + "\n");
    const int held = ::open((disk / "ZELQ" / "boots").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0) << "the stopped program's lock";
    const std::string file = (dir / "site.stn").string();
    FolderLock save;
    std::string error;
    EXPECT_TRUE(save.Acquire(file, error, std::chrono::milliseconds(0))) << error;
    save.Release();
    const fs::path lockFile = dir / FolderLock::LockFileName;
    WriteBytes(lockFile, LockText{.boot = "boot-before", .process = 4242, .since = since}.Text());
    EXPECT_FALSE(save.Acquire(file, error, std::chrono::milliseconds(50)));
    EXPECT_NE(error.find(lockFile.string()), std::string::npos) << error;
    ::close(held);
    EXPECT_TRUE(save.Acquire(file, error, std::chrono::milliseconds(0))) << "the record read once it is free: " << error;
}

namespace {

// The exclusive creates of the lock file, the first `RefusedCreates` of which are refused with
// `CreateRefusal`; a refusal may remove the folder first (one that goes as the save asks).
std::atomic<int> g_creates{0};
int g_refusedCreates = 0;
int g_createRefusal = 0;
bool g_folderGoes = false;
int RefusedAtFirst(const char *path)
{
    if (++g_creates <= g_refusedCreates) {
        if (g_folderGoes)
            fs::remove(fs::path(path).parent_path());
        errno = g_createRefusal;
        return -1;
    }
    return TestSupport::CreateOnAShare(path);
}
constexpr FolderLock::ShareFiles FilesRefusedAtFirst{&RefusedAtFirst, &TestSupport::OpenOnAShare, &::close,
                                                     &::unlink};

} // namespace

// A create of the lock file refused for a moment (an SMB server still removing the file of the
// save before while another machine holds it open: EBUSY, or ENOENT from older clients; a share
// that asks to be asked again) is asked again within the wait, as a lock that is held, and the
// save goes through once it is made; one refused for the whole wait is refused naming the lock
// file. A lasting refusal (a full disk or quota, an error of the share, a folder that is gone)
// ends the save at the first ask, with its reason. Before, any refusal other than "exists" ended
// the save at once.
TEST(FolderLock, ACreateRefusedForAMomentIsAskedAgainAndALastingRefusalEndsTheSaveAtOnce)
{
    const TestSupport::OnSimulatedShare on(TestSupport::Shares[0], "machine-a");
    const FolderLock::ShareFiles *replaced = FolderLock::ReplaceShareFiles(&FilesRefusedAtFirst);
    struct Case {
        int refusal;
        bool folderGoes;
        bool forAMoment;
    };
    for (const Case &c : {Case{EBUSY, false, true}, Case{ENOENT, false, true}, Case{ETXTBSY, false, true},
                          Case{EAGAIN, false, true}, Case{ESTALE, false, true}, Case{ETIMEDOUT, false, true},
                          Case{ENOSPC, false, false}, Case{EDQUOT, false, false}, Case{EIO, false, false},
                          Case{ENAMETOOLONG, false, false}, Case{ENOENT, true, false}}) {
        SCOPED_TRACE(std::string(std::strerror(c.refusal)) + (c.folderGoes ? ", the folder gone" : ""));
        TestSupport::TempDir dir;
        const fs::path folder = dir / "share";
        fs::create_directory(folder);
        const std::string file = (folder / "site.stn").string();
        g_creates = 0;
        g_refusedCreates = 3;
        g_createRefusal = c.refusal;
        g_folderGoes = c.folderGoes;
        FolderLock lock;
        std::string error;
        EXPECT_EQ(lock.Acquire(file, error, std::chrono::seconds(20)), c.forAMoment) << error;
        if (c.forAMoment) {
            EXPECT_EQ(g_creates, 4);
            lock.Release();
            EXPECT_EQ(Lines{}, FolderNames(folder));
        } else {
            EXPECT_EQ(g_creates, 1) << "asked again";
            EXPECT_NE(error.find(c.folderGoes ? folder.string() : (folder / FolderLock::LockFileName).string()),
                      std::string::npos)
                << error;
            if (!c.folderGoes)
                EXPECT_EQ(Lines{}, FolderNames(folder)) << "left in the folder";
        }
    }
    // Refused for the whole wait: the lock file is named.
    TestSupport::TempDir dir;
    g_creates = 0;
    g_refusedCreates = 1 << 30;
    g_createRefusal = EBUSY;
    g_folderGoes = false;
    FolderLock lock;
    std::string error;
    EXPECT_FALSE(lock.Acquire((dir / "site.stn").string(), error, std::chrono::milliseconds(100)));
    EXPECT_GT(g_creates, 1);
    EXPECT_NE(error.find((dir / FolderLock::LockFileName).string()), std::string::npos) << error;
    EXPECT_EQ(Lines{}, FolderNames(dir.Path())) << "left in the folder";
    FolderLock::ReplaceShareFiles(replaced);
}

// A lock file that cannot be removed as the lock is released (an NFS error) is told at once,
// naming it, while the save counts as done; other machines then wait for it and are refused
// naming it, and the next save of the same program takes it for its own at once rather than wait
// for itself, and removes it as it ends. Another lock of the same program still waits while that
// save holds it. Before, the failed removal was told to nobody and the program's own next save
// waited for the whole wait and was refused, naming the program itself.
TEST(FolderLock, ALockFileThatCannotBeRemovedIsToldAtOnceAndTakenBackByItsOwnProgram)
{
    const TestSupport::OnSimulatedShare on(TestSupport::Shares[0], "machine-a");
    TestSupport::TempDir dir;
    const std::string file = (dir / "site.stn").string();
    const std::string lockFile = (dir / FolderLock::LockFileName).string();
    TestSupport::ErrorBoxSpy told;
    const TestSupport::FailingLockFileRemovals failing(1, 1, 1);
    FolderLock first;
    std::string error;
    ASSERT_TRUE(first.Acquire(file, error)) << error;
    first.Release();
    EXPECT_EQ(failing.Failed(), 1);
    ASSERT_EQ(told.texts.size(), 1u);
    EXPECT_NE(told.texts.front().find(lockFile), std::string::npos) << told.texts.front();
    EXPECT_EQ(Lines{FolderLock::LockFileName}, FolderNames(dir.Path()));

    // Another machine waits for it, and is refused naming it.
    int said[2];
    ASSERT_EQ(::pipe(said), 0);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        ::close(said[0]);
        FolderLock::ReplaceMachineName("machine-b");
        FolderLock lock;
        std::string refusal;
        const bool taken = lock.Acquire(file, refusal, std::chrono::milliseconds(100));
        const bool written = ::write(said[1], refusal.data(), refusal.size()) == static_cast<ssize_t>(refusal.size());
        ::_exit(taken ? 1 : written ? 0 : 2);
    }
    ::close(said[1]);
    std::string refusal;
    char buffer[512];
    for (ssize_t got; (got = ::read(said[0], buffer, sizeof buffer)) > 0;)
        refusal.append(buffer, static_cast<std::size_t>(got));
    ::close(said[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another machine's save went through";
    EXPECT_NE(refusal.find(lockFile), std::string::npos) << refusal;

    FolderLock second, third;
    EXPECT_TRUE(second.Acquire(file, error, std::chrono::milliseconds(0))) << error;
    EXPECT_FALSE(third.Acquire(file, error, std::chrono::milliseconds(0))) << "two locks of one program at once";
    second.Release();
    EXPECT_EQ(told.texts.size(), 1u);
    EXPECT_EQ(Lines{}, FolderNames(dir.Path()));
    EXPECT_TRUE(third.Acquire(file, error, std::chrono::milliseconds(0))) << error;
}

namespace {

// Two users that the tests' root may become, with no name on most systems.
constexpr uid_t kUserA = 64101;
constexpr uid_t kUserB = 64102;

// This process as the user `uid` (its group too, and no other); false when the system refuses.
bool BecomeUser(uid_t uid)
{
    return ::setgroups(0, nullptr) == 0 && ::setgid(uid) == 0 && ::setuid(uid) == 0;
}

// Runs `work` in a child process as the user `uid`; the child's exit status is what `work`
// returns (90: the user could not be taken), and `said` the text the work gave back.
int AsUser(uid_t uid, const std::function<int(std::string &said)> &work, std::string &said)
{
    int out[2];
    if (::pipe(out) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        ::close(out[0]);
        std::string text;
        const int result = BecomeUser(uid) ? work(text) : 90;
        const bool written = ::write(out[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::_exit(written ? result : 91);
    }
    ::close(out[1]);
    said.clear();
    char buffer[512];
    for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(got));
    ::close(out[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string OwnerOf(uid_t uid)
{
    const passwd *entry = ::getpwuid(uid);
    return entry != nullptr ? entry->pw_name : std::to_string(uid);
}

} // namespace

// The lock file of a user whose umask is 077 (a killed save's) is read by the other users who
// save in the folder: one of the same machine sees that its maker is gone and removes it at
// once; one of another machine is refused naming the machine, the program and the file. A lock
// file that others cannot read (of an earlier version) is named with its owner and its time.
// Before, the file was made readable by its owner only: every other user's save waited for the
// whole wait and was told that another program was saving, with no file to remove. Two real users
// (run as root, the tests take them).
TEST(FolderLock, ALockFileIsReadByEveryUserWhateverItsMakersUmask)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "two users are needed: run as root, the test takes them";
    const TestSupport::OnSimulatedShare on(TestSupport::Shares[0], "machine-a");
    for (const bool sameMachine : {true, false}) {
        SCOPED_TRACE(sameMachine ? "the same machine" : "another machine");
        TestSupport::TempDir dir;
        fs::permissions(dir.Path(), fs::perms::all);
        const std::string file = (dir / "site.stn").string();
        const std::string lockFile = (dir / FolderLock::LockFileName).string();
        ASSERT_TRUE(TestSupport::KillPartWay([&](const std::function<void()> &killHere) {
            if (!sameMachine)
                FolderLock::ReplaceMachineName("machine-b");
            if (!BecomeUser(kUserA))
                return;
            ::umask(077);
            FolderLock lock;
            std::string error;
            if (lock.Acquire(file, error))
                killHere();
        })) << "user A's save did not take the lock";
        std::string error;
        const int status = AsUser(
            kUserB,
            [&](std::string &said) {
                FolderLock lock;
                return lock.Acquire(file, said, std::chrono::milliseconds(sameMachine ? 0 : 100)) ? 0 : 1;
            },
            error);
        if (sameMachine) {
            EXPECT_EQ(status, 0) << error;
            EXPECT_EQ(Lines{}, FolderNames(dir.Path()));
        } else {
            EXPECT_EQ(status, 1) << error;
            for (const std::string &fact : {std::string("machine-b"), std::string(program_invocation_short_name), lockFile})
                EXPECT_NE(error.find(fact), std::string::npos) << fact << ": " << error;
        }
    }
    TestSupport::TempDir dir;
    fs::permissions(dir.Path(), fs::perms::all);
    const fs::path lockFile = dir / FolderLock::LockFileName;
    WriteBytes(lockFile, LockText{.machine = "machine-b", .process = 4242, .since = 1700000000}.Text());
    ASSERT_EQ(::chown(lockFile.c_str(), kUserA, kUserA), 0);
    fs::permissions(lockFile, fs::perms::owner_read | fs::perms::owner_write);
    const timespec made[2] = {{1700000000, 0}, {1700000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, lockFile.c_str(), made, 0), 0);
    std::string error;
    EXPECT_EQ(AsUser(
                  kUserB,
                  [&](std::string &said) {
                      FolderLock lock;
                      return lock.Acquire((dir / "site.stn").string(), said, std::chrono::milliseconds(50)) ? 0 : 1;
                  },
                  error),
              1)
        << error;
    for (const std::string &fact : {lockFile.string(), OwnerOf(kUserA), TestSupport::LocalTimeText(1700000000)})
        EXPECT_NE(error.find(fact), std::string::npos) << fact << ": " << error;
}

// The seeds of the folder lock's fuzz target: this machine's record of its boots, a NUL byte, and
// a lock file (fuzz/FolderLockFiles_fuzzer.cpp).
TEST(FuzzSeeds, FolderLockFiles)
{
    const fs::path folder = TestSupport::FuzzSeedFolder("FolderLockFiles_fuzzer");
    if (folder.empty())
        GTEST_SKIP() << "ZELQ_FUZZ_SEED_DIR is not set";
    const std::string record = "boot-before 00000000001700000000\nboot-now 00000000001700000100\n";
    WriteBytes(folder / "earlier_boot", record + std::string(1, '\0') +
                                            LockText{.boot = "boot-before", .process = 4242, .since = 1700000000}.Text());
    WriteBytes(folder / "this_boot", record + std::string(1, '\0') +
                                         LockText{.process = 4242, .started = 7, .since = 1700000000}.Text());
    WriteBytes(folder / "another_machine", std::string(1, '\0') +
                                               LockText{.machine = "machine-b", .process = 1, .since = 1}.Text());
    WriteBytes(folder / "half_written", std::string(1, '\0') + "Kelvarin save\nmachine: machine-a\nboot: ");
}
