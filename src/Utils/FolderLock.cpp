#include "Utils/FolderLock.h"

#include "Utils/Fileutils.h"
#include "Utils/Pathutils.h"
#include "Utils/UiHooks.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The pauses between two asks of a waiting writer: short, so that a waiter has the lock soon
// after its holder lets go and the writer it gave way to is not kept waiting. A writer that waits
// for the lock file waits for another machine, and each ask goes to the share's server: it asks
// less often.
constexpr auto kFirstPause = std::chrono::milliseconds(1);
constexpr auto kLongestPause = std::chrono::milliseconds(4);
constexpr auto kLongestLockFilePause = std::chrono::milliseconds(20);
// How long a writer leaves a free lock to the writers that were waiting when it came. A waiter
// asks every kLongestLockFilePause at most, and has the lock well within this even on a loaded
// machine; one that has not by then was stopped or killed, and is waited for no longer.
constexpr auto kGiveWayAtMost = std::chrono::milliseconds(250);
// How long a wait lasts before it is told (Utils::CallFolderWait): a save that waits behind a
// short one is not worth a word.
constexpr auto kToldAfter = std::chrono::milliseconds(200);
// Marks a writer puts out again in one wait when others took its mark away.
constexpr int kMaxMarks = 10;

std::atomic<FolderLock::FlockFunction> &Flock()
{
    static std::atomic<FolderLock::FlockFunction> flock{&::flock};
    return flock;
}

std::atomic<std::chrono::milliseconds::rep> &SaveWait()
{
    static std::atomic<std::chrono::milliseconds::rep> wait{FolderLock::DefaultWait.count()};
    return wait;
}

// Whether the folder open as `fd` may be shared by several machines: any file system but those of
// a machine's own disks known here (a network share, a cluster file system, a FUSE file system,
// one not known), on which the folder's flock may not reach every writer.
bool IsOnAShare(int fd)
{
    struct statfs info {};
    if (::fstatfs(fd, &info) != 0)
        return true;
    switch (static_cast<std::uint32_t>(info.f_type)) {
    case 0xEF53:     // ext2, ext3, ext4
    case 0x58465342: // xfs
    case 0x9123683E: // btrfs
    case 0x01021994: // tmpfs
    case 0x858458F6: // ramfs
    case 0xF2F52010: // f2fs
    case 0x2FC12FC1: // zfs
    case 0xCA451A4E: // bcachefs
    case 0x794C7630: // overlay (of a container, on the machine's disks)
    case 0x3153464A: // jfs
    case 0x52654973: // reiserfs
    case 0x4D44:     // vfat
    case 0x2011BAB0: // exfat
    case 0x5346544E: // ntfs
    case 0x7366746E: // ntfs3
    case 0x482B:     // hfsplus
    case 0x3434:     // nilfs2
        return false;
    default:
        return true;
    }
}

std::atomic<FolderLock::ShareFunction> &ShareCheck()
{
    static std::atomic<FolderLock::ShareFunction> check{&IsOnAShare};
    return check;
}

bool IsSharedFolder(int folder) { return ShareCheck().load()(folder); }

// Lock files made before giving up when each is taken away before it could be judged.
constexpr int kMaxLockAttempts = 100;

// The name a test gives this process as a machine of its own; empty for the host's name.
std::mutex &MachineNameMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::string &ReplacedMachineName()
{
    static std::string name;
    return name;
}

// One flock `operation` (LOCK_EX or LOCK_SH) of `fd` without waiting, asked again when a signal
// broke in: 0 when it was given, else the errno (EWOULDBLOCK: another holds it).
int TryFlock(int fd, int operation)
{
    const FolderLock::FlockFunction flock = Flock().load();
    while (flock(fd, operation | LOCK_NB) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

// Closes a descriptor when the scope ends, unless it was taken over.
struct OwnedFd {
    int fd = -1;
    ~OwnedFd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int Take()
    {
        const int taken = fd;
        fd = -1;
        return taken;
    }
};

// ---- Who saves ----
//
// The lock file and the waiters' marks say which program on which machine made them, so that a
// writer can tell one that a killed program left from one of a program that still saves or
// waits. A machine is known by its host name and, where the system has them, its machine id and
// the id of its current boot; a process by its id and the time it started (an id is given again
// to another process in time).

struct Saver {
    std::string machine;
    std::string machineId; // empty where the system has none
    std::string boot;      // empty where the system has none
    std::string program;
    long long process = 0;
    unsigned long long started = 0; // clock ticks after the boot
    long long since = 0;            // seconds since the epoch
};

// Whether process `pid` runs: its state and start time from /proc. False when it is not there, or
// when it is a zombie (ended, and not yet waited for by its parent).
enum class ProcessIs { Gone, Running, Unknown };
ProcessIs LookAtProcess(long long pid, unsigned long long &started)
{
    if (pid <= 0)
        return ProcessIs::Gone;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return ProcessIs::Gone;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) {
        // Without /proc to read (hidden processes) the process is taken for a running one.
        return errno == ENOENT ? ProcessIs::Gone : ProcessIs::Unknown;
    }
    // "pid (name) state ppid ..."; the name may hold spaces and brackets, so fields are counted
    // from the last bracket. The start time is the 22nd field, the 20th after the name.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos)
        return ProcessIs::Unknown;
    std::istringstream fields(line.substr(close + 1));
    std::string state, field;
    fields >> state;
    for (int i = 0; i < 18 && fields >> field;)
        ++i;
    if (!(fields >> started))
        return ProcessIs::Unknown;
    return state == "Z" || state == "X" ? ProcessIs::Gone : ProcessIs::Running;
}

// The name of this machine: the host name, or the one a test gave this process.
std::string MachineName()
{
    {
        const std::lock_guard<std::mutex> lock(MachineNameMutex());
        if (!ReplacedMachineName().empty())
            return ReplacedMachineName();
    }
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return "unknown";
    return name;
}

// The first line of a small system file, read into `line` (empty when there is none), without
// taking memory: whatever the program allocates first is the same at every save.
template <std::size_t N>
void ReadFirstLine(const char *path, char (&line)[N])
{
    line[0] = '\0';
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ssize_t got;
    do
        got = ::read(fd, line, N - 1);
    while (got < 0 && errno == EINTR);
    ::close(fd);
    const std::size_t size = got > 0 ? static_cast<std::size_t>(got) : 0;
    line[size] = '\0';
    line[std::strcspn(line, "\r\n")] = '\0';
}

struct MachineIds {
    char machine[128];
    char boot[128];
};

// This machine as it runs now: its name, machine id and boot id.
Saver ThisMachine()
{
    // Read once: they do not change while the program runs.
    static const MachineIds ids = [] {
        MachineIds read {};
        ReadFirstLine("/etc/machine-id", read.machine);
        if (read.machine[0] == '\0')
            ReadFirstLine("/var/lib/dbus/machine-id", read.machine);
        ReadFirstLine("/proc/sys/kernel/random/boot_id", read.boot);
        return read;
    }();
    Saver me;
    me.machine = MachineName();
    me.machineId = ids.machine;
    me.boot = ids.boot;
    return me;
}

// This process, saving from now on.
Saver ThisSaver()
{
    Saver me = ThisMachine();
    me.program = program_invocation_short_name;
    me.process = ::getpid();
    LookAtProcess(me.process, me.started);
    me.since = static_cast<long long>(std::time(nullptr));
    return me;
}

// Whether the program that `saver` names still runs: Gone is one of this machine that no longer
// runs (or that ran before the machine last started); Elsewhere is another machine's, which is
// never taken for gone, as nothing here can tell whether it still runs.
enum class SaverIs { Gone, Running, Elsewhere };
SaverIs JudgeSaver(const Saver &saver)
{
    const Saver me = ThisMachine();
    if (saver.machine != me.machine || saver.machineId != me.machineId)
        return SaverIs::Elsewhere;
    if (saver.boot != me.boot) // this machine, started again since, or one that goes by its name
        return me.machineId.empty() || me.boot.empty() ? SaverIs::Elsewhere : SaverIs::Gone;
    unsigned long long started = 0;
    const ProcessIs is = LookAtProcess(saver.process, started);
    return is == ProcessIs::Gone || (is == ProcessIs::Running && started != saver.started) ? SaverIs::Gone
                                                                                          : SaverIs::Running;
}

// The text of a lock file or a mark: one "key: value" line each, and "end" last, so that a file
// read while it is being written is known as incomplete.
constexpr char kSaverHeading[] = "Kelvarin save";

std::string SaverText(const Saver &saver)
{
    // A line break in a name would end its line early.
    const auto line = [](std::string text) {
        std::replace(text.begin(), text.end(), '\n', ' ');
        return text;
    };
    return std::string(kSaverHeading) + "\nmachine: " + line(saver.machine) + "\nmachine id: " +
           line(saver.machineId) + "\nboot: " + line(saver.boot) + "\nprogram: " + line(saver.program) +
           "\nprocess: " + std::to_string(saver.process) + "\nprocess started: " + std::to_string(saver.started) +
           "\nsince: " + std::to_string(saver.since) + "\nend\n";
}

bool ParseSaver(const std::string &text, Saver &saver)
{
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kSaverHeading)
        return false;
    int found = 0;
    bool ended = false;
    while (std::getline(in, line)) {
        if (line == "end") {
            ended = true;
            break;
        }
        const std::size_t colon = line.find(": ");
        if (colon == std::string::npos)
            continue;
        const std::string key = line.substr(0, colon), value = line.substr(colon + 2);
        const auto number = [&value](auto &into) {
            const auto [ptr, err] = std::from_chars(value.data(), value.data() + value.size(), into);
            return err == std::errc() && ptr == value.data() + value.size();
        };
        if (key == "machine")
            saver.machine = value, ++found;
        else if (key == "machine id")
            saver.machineId = value;
        else if (key == "boot")
            saver.boot = value;
        else if (key == "program")
            saver.program = value, ++found;
        else if (key == "process" && number(saver.process))
            ++found;
        else if (key == "process started" && number(saver.started))
            ++found;
        else if (key == "since" && number(saver.since))
            ++found;
    }
    return ended && found == 5;
}

// What a lock file or a mark open as `fd` says of its maker (at most a few kilobytes are read).
bool ReadSaver(int fd, Saver &saver)
{
    char buffer[4096];
    std::size_t size = 0;
    while (size < sizeof buffer) {
        const ssize_t got = ::pread(fd, buffer + size, sizeof buffer - size, static_cast<off_t>(size));
        if (got == 0)
            break;
        if (got < 0 && errno != EINTR)
            return false;
        if (got > 0)
            size += static_cast<std::size_t>(got);
    }
    return ParseSaver(std::string(buffer, size), saver);
}

// Writes all of `text` to `fd`; false with errno set when it could not.
bool WriteText(int fd, const std::string &text)
{
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// A time as the user reads it, in the machine's time zone.
std::string LocalTimeText(long long seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local {};
    char text[64] = {};
    if (::localtime_r(&t, &local) == nullptr || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0)
        return std::to_string(seconds) + " seconds after 1970";
    return text;
}

// ---- The lock file ----
//
// The folder's flock excludes the writers of one machine only: on a network share a lock on a
// folder is kept by the machine that takes it, and some shares keep no locks across machines or
// refuse them. So a writer that has the folder's flock also makes the lock file in the folder,
// with O_CREAT | O_EXCL, which the share's server makes in one step for all its machines, and
// removes it when it lets go. What the file says tells a killed program's file from a running
// one's.

enum class LockFile { Taken, Busy, Unmakeable, Failed };

// Takes the lock file at `lockPath` once: Taken (its device and inode set), Busy (another
// program's, running or of another machine), Unmakeable (the folder takes no new file: the save
// cannot write there either) or Failed (`error` set). A file that a gone program of this machine
// left is removed, and the lock taken in its place.
LockFile TakeLockFile(const std::string &lockPath, std::uint64_t &device, std::uint64_t &inode,
                      std::string &error)
{
    const std::string text = SaverText(ThisSaver());
    for (int attempt = 0; attempt < kMaxLockAttempts; ++attempt) {
        OwnedFd made{::open(lockPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644)};
        if (made.fd >= 0) {
            struct stat info {};
            // Written at once, in one write: a file without its text stands for nobody known.
            const bool written = WriteText(made.fd, text) && ::fstat(made.fd, &info) == 0;
            const int failure = errno;
            // Closed before anything else: a share keeps a file that is removed while open.
            ::close(made.Take());
            if (!written) {
                ::unlink(lockPath.c_str());
                error = "unable to write the lock file " + lockPath + ": " + std::strerror(failure);
                return LockFile::Failed;
            }
            device = static_cast<std::uint64_t>(info.st_dev);
            inode = static_cast<std::uint64_t>(info.st_ino);
            return LockFile::Taken;
        }
        if (errno == EINTR)
            continue;
        if (errno == EACCES || errno == EPERM || errno == EROFS)
            return LockFile::Unmakeable;
        if (errno != EEXIST) {
            error = "unable to make the lock file " + lockPath + ": " + std::strerror(errno);
            return LockFile::Failed;
        }
        OwnedFd there{::open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK)};
        if (there.fd < 0) {
            if (errno == ENOENT)
                continue; // let go of meanwhile
            return LockFile::Busy;
        }
        Saver holder;
        if (!ReadSaver(there.fd, holder) || JudgeSaver(holder) != SaverIs::Gone)
            return LockFile::Busy;
        // Left by a killed program of this machine. Only this machine's writers remove such a
        // file, and they do it holding the folder's flock, one at a time: the file is still the
        // one judged.
        if (IsStillNamed(there.fd, lockPath))
            ::unlink(lockPath.c_str());
    }
    return LockFile::Busy;
}

// Why a writer that waited for the lock of `folder` for the whole `wait` saves nothing: the
// program, machine and time that the lock file names and the file to remove when that program no
// longer runs, or, without a lock file to read, that another program saves there.
std::string BusyText(const std::string &folder, const std::string &lockPath, std::chrono::milliseconds wait)
{
    const std::string seconds = std::to_string(std::chrono::duration_cast<std::chrono::seconds>(wait).count());
    const std::string remove = "If that program no longer runs (it was killed, or its machine stopped), remove the file " +
                               lockPath + " and save again.";
    OwnedFd there{::open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK)};
    struct stat info {};
    if (there.fd >= 0 && ::fstat(there.fd, &info) == 0) {
        Saver holder;
        if (ReadSaver(there.fd, holder))
            return "the folder " + folder + " is locked by a save of the program " + holder.program + " (process " +
                   std::to_string(holder.process) + ") on the machine " + holder.machine + " since " +
                   LocalTimeText(holder.since) + ", which has not ended in " + seconds + " seconds. " + remove;
        return "the folder " + folder + " is locked by a save that began at " +
               LocalTimeText(static_cast<long long>(info.st_mtim.tv_sec)) +
               " and did not say which program or machine made it; it has not ended in " + seconds +
               " seconds. If no program saves there any longer, remove the file " + lockPath + " and save again.";
    }
    return "another program has been saving in the folder " + folder + " for " + seconds +
           " seconds; try again when it has ended";
}

// ---- Turns ----
//
// A writer that waits for the lock of a folder says so with a mark in the folder: a file that
// names it as the lock file does, that it holds locked while it waits where the file system
// allows it, and that it removes once it has the lock (or gave up). A writer that comes later
// leaves the free lock to it for a moment, so that it cannot take the lock back and forth past
// one that waits: the system gives a free lock to whoever asks first, and a writer that saves
// over and over asks again at once.
constexpr char kWaitMarkPrefix[] = ".kelvarin-waiting-to-save.";

// What a mark stands for: nobody (gone, or removed as a killed program's), a writer that waits
// (one that holds it locked, or a running program of this machine), or a writer of another
// machine that may still wait, or may have stopped: it is judged by whether it takes a free lock.
enum class MarkIs { Nobody, Waiting, Unknown };

MarkIs JudgeMark(const std::string &mark)
{
    OwnedFd held{::open(mark.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK)};
    if (held.fd < 0)
        return MarkIs::Nobody; // its writer has had the lock, or gave up
    if (TryFlock(held.fd, LOCK_SH) == EWOULDBLOCK)
        return MarkIs::Waiting;
    Saver waiter;
    if (!ReadSaver(held.fd, waiter))
        return MarkIs::Unknown; // being written, or made by a writer that does not say who it is
    switch (JudgeSaver(waiter)) {
    case SaverIs::Running:
        return MarkIs::Waiting;
    case SaverIs::Elsewhere:
        return MarkIs::Unknown;
    case SaverIs::Gone:
        break;
    }
    if (IsStillNamed(held.fd, mark))
        ::unlink(mark.c_str());
    return MarkIs::Nobody;
}

// Removes the mark at `mark` if it still stands for a writer that may have stopped: one whose
// writer did not take the lock while it was free for a whole give-way.
void RemoveStoppedWaitersMark(const std::string &mark)
{
    OwnedFd held{::open(mark.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK)};
    if (held.fd >= 0 && JudgeMark(mark) == MarkIs::Unknown && IsStillNamed(held.fd, mark))
        ::unlink(mark.c_str());
}

// The marks of the writers waiting for the lock of `folder` now; those of killed programs of this
// machine are removed.
std::vector<std::string> WaitersMarks(const std::string &folder)
{
    std::vector<std::string> marks;
    for (const std::string &name : ListFolder(folder, std::string(kWaitMarkPrefix) + "*")) {
        std::string mark = (fs::path(folder) / name).string();
        if (JudgeMark(mark) != MarkIs::Nobody)
            marks.push_back(std::move(mark));
    }
    return marks;
}

// This writer's mark, removed when the object goes.
struct WaitMark {
    int fd = -1;
    std::string name;
    bool locked = false;
    bool lockable = true; // false once the file system refused a lock on it
    int made = 0;
    bool refused = false; // the folder takes no mark

    WaitMark() = default;
    WaitMark(const WaitMark &) = delete;
    WaitMark &operator=(const WaitMark &) = delete;
    ~WaitMark() { Remove(); }

    void Remove()
    {
        if (fd < 0)
            return;
        // Before its lock goes: a writer that finds the mark then takes it for a live one.
        if (IsStillNamed(fd, name))
            ::unlink(name.c_str());
        ::close(fd);
        fd = -1;
        locked = false;
    }

    // Puts the mark out in `folder`, or again when another writer took it for a stopped
    // writer's. Without one (a folder that cannot take it) the wait goes on all the same,
    // without its turn.
    void PutOut(const std::string &folder)
    {
        if (fd >= 0) {
            if (!IsStillNamed(fd, name))
                Remove();
            else if (!locked && lockable)
                Lock(); // a reader held it for a moment
            if (fd >= 0)
                return;
        }
        if (refused || made >= kMaxMarks)
            return;
        ++made;
        std::string candidate = (fs::path(folder) / (std::string(kWaitMarkPrefix) + "XXXXXX")).string();
        OwnedFd mark{::mkostemp(candidate.data(), O_CLOEXEC)};
        if (mark.fd < 0) {
            refused = true;
            return;
        }
        // Read by the other users of the folder, who look whose it is.
        ::fchmod(mark.fd, 0644);
        if (!WriteText(mark.fd, SaverText(ThisSaver()))) {
            ::unlink(candidate.c_str());
            refused = true;
            return;
        }
        // Where files cannot be locked (or the lock is kept by this machine only), the mark
        // stands for its writer by what it says.
        fd = mark.Take();
        name.swap(candidate);
        Lock();
    }

    void Lock()
    {
        const int refused = TryFlock(fd, LOCK_EX);
        locked = refused == 0;
        lockable = refused == 0 || refused == EWOULDBLOCK;
    }
};

// Tells the user, once a wait has lasted a moment, that the save waits, and that it has ended.
struct WaitNotice {
    const std::string &folder;
    Clock::time_point started = Clock::now();
    bool told = false;

    explicit WaitNotice(const std::string &waitedFolder) : folder(waitedFolder) {}
    WaitNotice(const WaitNotice &) = delete;
    WaitNotice &operator=(const WaitNotice &) = delete;
    ~WaitNotice()
    {
        if (told)
            Utils::CallFolderWait(folder, true);
    }
    void Pausing(Clock::time_point now)
    {
        if (!told && now - started < kToldAfter)
            return;
        told = true;
        Utils::CallFolderWait(folder, false);
    }
};

// How a wait for the lock ended.
enum class LockWait { Taken, TimedOut, Failed };

} // namespace

FolderLock::FlockFunction FolderLock::ReplaceFlock(FlockFunction flock)
{
    return Flock().exchange(flock ? flock : &::flock);
}

FolderLock::ShareFunction FolderLock::ReplaceShareCheck(ShareFunction check)
{
    return ShareCheck().exchange(check ? check : &IsOnAShare);
}

void FolderLock::ReplaceMachineName(const std::string &name)
{
    const std::lock_guard<std::mutex> lock(MachineNameMutex());
    ReplacedMachineName() = name;
}

bool FolderLock::IsShared(int folder) { return IsSharedFolder(folder); }

std::chrono::milliseconds FolderLock::ReplaceWait(std::chrono::milliseconds wait)
{
    return std::chrono::milliseconds(SaveWait().exchange(wait.count()));
}

bool FolderLock::Acquire(const std::string &path, std::string &error)
{
    return Acquire(path, error, std::chrono::milliseconds(SaveWait().load()));
}

bool FolderLock::Acquire(const std::string &path, std::string &error, std::chrono::milliseconds wait)
{
    Release();
    std::string target;
    if (!ResolveWriteTarget(path, target, error))
        return false;
    std::string folder = GetDirectoryName(target);
    if (folder.empty())
        folder = ".";
    OwnedFd held{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (held.fd < 0) {
        error = errno == ENOENT ? "the folder " + folder + " does not exist"
                                : "unable to open the folder " + folder + ": " + std::strerror(errno);
        return false;
    }
    const std::string lockPath = (fs::path(folder) / LockFileName).string();
    // Made before the lock file is: once it is, nothing may fail before this object holds it.
    std::string heldLockFile = lockPath;
    // On one machine's own disk the folder's flock keeps out every other writer: no lock file
    // is made there (each file made and removed costs a save some time).
    const bool onAShare = IsSharedFolder(held.fd);
    WaitNotice notice{folder};
    const Clock::time_point deadline = notice.started + wait;
    // The writers that were waiting when this one came have the lock first; a writer that comes
    // later waits behind this one's mark in turn.
    std::vector<std::string> earlier = WaitersMarks(folder);
    std::optional<Clock::time_point> givingWaySince;
    bool freeWhileGivingWay = true;
    WaitMark mark;
    // The folder's flock first (the turns of this machine's writers), then the lock file (those
    // of every machine). A folder that cannot be locked is left unlocked: the lock file alone
    // guards it.
    bool folderLocked = false, folderUnlockable = false;
    LockWait outcome = LockWait::TimedOut;
    bool lockFileTaken = false;
    std::uint64_t lockDevice = 0, lockInode = 0;
    auto longest = kLongestPause;
    for (auto pause = kFirstPause;; pause = std::min(pause * 2, longest)) {
        const Clock::time_point now = Clock::now();
        earlier.erase(std::remove_if(earlier.begin(), earlier.end(),
                                     [](const std::string &other) { return JudgeMark(other) == MarkIs::Nobody; }),
                      earlier.end());
        bool givingWay = false;
        if (!earlier.empty() && now < deadline) {
            if (!givingWaySince)
                givingWaySince = now;
            givingWay = now - *givingWaySince < kGiveWayAtMost;
            if (givingWay) {
                if (freeWhileGivingWay && ::access(lockPath.c_str(), F_OK) == 0)
                    freeWhileGivingWay = false;
            } else {
                // Given way long enough: from now on the lock is asked for. A mark of another
                // machine whose writer did not take the lock, free all that time, is a stopped
                // or killed writer's, and goes: it would hold up every later save.
                if (freeWhileGivingWay)
                    for (const std::string &other : earlier)
                        RemoveStoppedWaitersMark(other);
                earlier.clear();
            }
        }
        if (!givingWay) {
            if (!folderLocked && !folderUnlockable) {
                const int refused = TryFlock(held.fd, LOCK_EX);
                if (refused == 0)
                    folderLocked = true;
                else if (refused != EWOULDBLOCK)
                    folderUnlockable = true;
                else if (now >= deadline)
                    break; // held by another at every ask
            }
            if (folderLocked && !onAShare) {
                outcome = LockWait::Taken;
                break;
            }
            if (folderLocked || folderUnlockable) {
                const LockFile taken = TakeLockFile(lockPath, lockDevice, lockInode, error);
                if (taken == LockFile::Taken || taken == LockFile::Unmakeable) {
                    lockFileTaken = taken == LockFile::Taken;
                    outcome = LockWait::Taken;
                    break;
                }
                if (taken == LockFile::Failed) {
                    outcome = LockWait::Failed;
                    break;
                }
                if (now >= deadline)
                    break;
                longest = kLongestLockFilePause;
            }
        }
        mark.PutOut(folder);
        notice.Pausing(now);
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    }
    switch (outcome) {
    case LockWait::Taken:
        if (lockFileTaken) {
            m_lockFile.swap(heldLockFile);
            m_lockDevice = lockDevice;
            m_lockInode = lockInode;
        }
        // On a file system without locks the lock file alone guards the save.
        if (folderLocked)
            m_fd = held.Take();
        m_held = folderLocked || lockFileTaken;
        return true;
    case LockWait::Failed:
        return false;
    case LockWait::TimedOut:
        break;
    }
    error = BusyText(folder, lockPath, wait);
    return false;
}

void FolderLock::Release()
{
    // The lock file before the folder's flock, and only while it is still this writer's.
    if (!m_lockFile.empty()) {
        struct stat info {};
        if (::lstat(m_lockFile.c_str(), &info) == 0 && static_cast<std::uint64_t>(info.st_dev) == m_lockDevice &&
            static_cast<std::uint64_t>(info.st_ino) == m_lockInode)
            ::unlink(m_lockFile.c_str());
        m_lockFile.clear();
    }
    if (m_fd >= 0)
        ::close(m_fd); // closing the only descriptor of the lock releases it
    m_fd = -1;
    m_held = false;
}
