#include "Utils/FolderLock.h"

#include "Utils/Fileutils.h"
#include "Utils/Pathutils.h"
#include "Utils/UiHooks.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <system_error>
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
// Lock files judged in one ask when each is taken away before it could be judged.
constexpr int kMaxLockAttempts = 100;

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

// The system's calls for the lock file.
int CreateExclusively(const char *path) { return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644); }
int OpenToRead(const char *path) { return ::open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK); }
constexpr FolderLock::ShareFiles kSystemFiles{&CreateExclusively, &OpenToRead, &::close, &::unlink};

std::atomic<const FolderLock::ShareFiles *> &FilesInEffect()
{
    static std::atomic<const FolderLock::ShareFiles *> files{&kSystemFiles};
    return files;
}

// The machine name and boot id a test gives this process; empty for the system's.
struct ReplacedIds {
    std::mutex mutex;
    std::string machine;
    std::string boot;
};
ReplacedIds &Replaced()
{
    static ReplacedIds ids;
    return ids;
}

// Closes a descriptor when the scope ends (with the call that goes with it), unless it was taken
// over.
struct OwnedFd {
    int fd = -1;
    int (*close)(int) = &::close;
    ~OwnedFd()
    {
        if (fd >= 0)
            close(fd);
    }
    int Take()
    {
        const int taken = fd;
        fd = -1;
        return taken;
    }
};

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

// At most the first `most` bytes of the file open as `fd`, from its start; false on a read error.
bool ReadStart(int fd, std::string &text, std::size_t most)
{
    text.resize(most);
    std::size_t size = 0;
    while (size < most) {
        const ssize_t got = ::pread(fd, text.data() + size, most - size, static_cast<off_t>(size));
        if (got == 0)
            break;
        if (got < 0 && errno != EINTR)
            return false;
        if (got > 0)
            size += static_cast<std::size_t>(got);
    }
    text.resize(size);
    return true;
}

// ---- Processes ----

// The system's look at a process: kill(pid, 0) says whether it exists (ESRCH: it does not;
// EPERM: it does, and is another user's), /proc what it is.
int LookAtProcessOfTheSystem(long long pid, std::string &stat)
{
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return ESRCH;
    OwnedFd in{::open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC)};
    // Missing while kill found the process: /proc hides it (hidepid), or it has just ended and
    // the next look says so.
    if (in.fd < 0)
        return errno;
    if (!ReadStart(in.fd, stat, 1024))
        return errno;
    stat.resize(std::min(stat.size(), stat.find('\n')));
    return 0;
}

std::atomic<FolderLock::ProcessLookFunction> &ProcessLook()
{
    static std::atomic<FolderLock::ProcessLookFunction> look{&LookAtProcessOfTheSystem};
    return look;
}

// Whether process `pid` of this machine runs: Gone only when the system says that there is no
// such process, or that it has ended (a zombie, not yet waited for by its parent); Running (with
// its start time in clock ticks after the boot) when it can be read; Unseen when it exists but
// cannot be read, or cannot be looked at at all, which is taken for a running process too.
enum class ProcessIs { Gone, Running, Unseen };
ProcessIs LookAtProcess(long long pid, unsigned long long &started)
{
    if (pid <= 0 || pid != static_cast<pid_t>(pid))
        return ProcessIs::Unseen; // no process a file of this program names
    std::string line;
    const int answer = ProcessLook().load()(pid, line);
    if (answer == ESRCH)
        return ProcessIs::Gone;
    if (answer != 0)
        return ProcessIs::Unseen;
    // "pid (name) state ppid ..."; the name may hold spaces and brackets, so fields are counted
    // from the last bracket. The start time is the 22nd field, the 20th after the name.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos)
        return ProcessIs::Unseen;
    std::istringstream fields(line.substr(close + 1));
    std::string state, field;
    fields >> state;
    for (int i = 0; i < 18 && fields >> field;)
        ++i;
    if (!(fields >> started))
        return ProcessIs::Unseen;
    return state == "Z" || state == "X" ? ProcessIs::Gone : ProcessIs::Running;
}

// ---- This machine ----
//
// A machine is known by its host name, its machine id and the id of its current boot, and the
// processes of a boot by the namespace that numbers them (two containers of one machine number
// theirs each on their own). Machines made from one image keep its host name and machine id; only
// their boot ids are their own.

struct Machine {
    std::string name;
    std::string machineId; // empty where the system has none
    std::string boot;      // empty where the system has none
    std::string processes; // the pid namespace; empty where the system does not say
};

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
    char processes[128];
};

// This machine as it runs now.
Machine ThisMachine()
{
    // Read once: they do not change while the program runs.
    static const MachineIds ids = [] {
        MachineIds read {};
        ReadFirstLine("/etc/machine-id", read.machine);
        if (read.machine[0] == '\0')
            ReadFirstLine("/var/lib/dbus/machine-id", read.machine);
        ReadFirstLine("/proc/sys/kernel/random/boot_id", read.boot);
        const ssize_t size = ::readlink("/proc/self/ns/pid", read.processes, sizeof read.processes - 1);
        read.processes[size > 0 ? size : 0] = '\0';
        return read;
    }();
    Machine me;
    me.machineId = ids.machine;
    me.processes = ids.processes;
    {
        ReplacedIds &replaced = Replaced();
        const std::lock_guard<std::mutex> lock(replaced.mutex);
        me.name = replaced.machine;
        me.boot = replaced.boot.empty() ? std::string(ids.boot) : replaced.boot;
    }
    if (me.name.empty()) {
        char name[256] = {};
        me.name = ::gethostname(name, sizeof name - 1) == 0 ? name : "unknown";
    }
    return me;
}

// ---- This machine's boots ----
//
// A lock file of this machine's host name and machine id but of another boot was made either by
// this machine before it last started, and its maker is gone, or by another machine made from the
// same image, whose save may still run. Nothing in the file tells the two apart, and neither does
// the time the lock was taken against the time this boot began: a clone's save that began before
// this machine restarted, or that a machine put to sleep holds, looks the same. So each machine
// keeps a record, on its own disk, of the boots it has made lock files under and of when it last
// made one under each: "<boot id> <seconds since 1970>" a line. A lock file of another boot is
// this machine's when the record holds its boot, seen at or after the time the lock was taken.
// A clone's record goes its own way from the moment the image is made: it never holds the boots
// of the other machines made from that image, and a lock taken by the machine the image was made
// of, in the boot that was running then, after the image was made, is later than what the clone's
// record saw of that boot. (Only a save that was running as the image was made, and runs still,
// could be taken for the clone's own; such a save ended long ago on any machine that saves in
// seconds.) The record is kept per user in $XDG_STATE_HOME (~/.local/state), and only where that
// folder lies on this machine's own disk: a home folder on a share is one that every machine
// reaching it would write, and without a record no lock file of another boot is taken for this
// machine's.

constexpr std::size_t kSeenDigits = 20;
constexpr std::size_t kBootsKept = 64;
constexpr std::size_t kRecordAtMost = kBootsKept * 256;

// The record's path, where it may be kept (its folder made when `make`); empty elsewhere.
std::string BootRecordPath(bool make)
{
    const std::string state = GetUserStateFolder();
    if (state.empty())
        return {};
    const fs::path folder = fs::path(state) / "ZELQ";
    if (make) {
        std::error_code ec;
        fs::create_directories(folder, ec);
    }
    const OwnedFd held{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (held.fd < 0 || IsOnAShare(held.fd))
        return {};
    return (folder / "boots").string();
}

struct SeenBoot {
    std::string boot;
    long long seen = 0;
};

// The lines of a record that read whole; a line cut short by a machine that stopped as it wrote
// it is passed over.
std::vector<SeenBoot> ParseBootRecord(const std::string &text)
{
    std::vector<SeenBoot> boots;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line) && !in.eof();) {
        const std::size_t space = line.rfind(' ');
        if (space == std::string::npos || space == 0 || line.size() - space - 1 != kSeenDigits)
            continue;
        SeenBoot entry;
        const char *digits = line.data() + space + 1;
        const auto [ptr, err] = std::from_chars(digits, digits + kSeenDigits, entry.seen);
        if (err != std::errc() || ptr != digits + kSeenDigits)
            continue;
        entry.boot = line.substr(0, space);
        boots.push_back(std::move(entry));
    }
    return boots;
}

std::string BootRecordLine(const SeenBoot &entry)
{
    char seen[kSeenDigits + 2];
    std::snprintf(seen, sizeof seen, "%0*lld", static_cast<int>(kSeenDigits), entry.seen);
    return entry.boot + " " + seen + "\n";
}

// Notes that this machine makes a lock file under `boot` at `seen` (seconds since 1970). Done
// as well as it can be: a record not written is a lock file that this machine will not take for
// its own after a restart, and names to the user instead.
void RecordBoot(const std::string &boot, long long seen)
{
    if (boot.empty() || boot.find_first_of(" \n") != std::string::npos)
        return;
    // Once a second at most: the record keeps whole seconds.
    static std::mutex mutex;
    static std::string recordedBoot;
    static long long recordedSeen = 0;
    const std::lock_guard<std::mutex> lock(mutex);
    if (boot == recordedBoot && seen <= recordedSeen)
        return;
    const std::string path = BootRecordPath(true);
    if (path.empty())
        return;
    const OwnedFd record{::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)};
    // One process of this user at a time (a lock of this machine's own disk), and never waited
    // for: a program stopped (Ctrl-Z) while it holds the lock would hold up every save.
    if (record.fd < 0 || ::flock(record.fd, LOCK_EX | LOCK_NB) != 0)
        return;
    recordedBoot = boot;
    recordedSeen = seen;
    std::string text;
    if (!ReadStart(record.fd, text, kRecordAtMost))
        return;
    std::vector<SeenBoot> boots = ParseBootRecord(text);
    const auto it = std::find_if(boots.begin(), boots.end(), [&boot](const SeenBoot &e) { return e.boot == boot; });
    if (it != boots.end() && it->seen >= seen)
        return;
    std::string line = BootRecordLine({boot, seen});
    // The usual case, the boot's own line made later: only its time is written, in place.
    const std::size_t at = it == boots.end() ? std::string::npos : text.find(BootRecordLine(*it));
    if (at != std::string::npos && (at == 0 || text[at - 1] == '\n')) {
        const std::size_t digits = at + boot.size() + 1;
        ::pwrite(record.fd, line.data() + boot.size() + 1, kSeenDigits, static_cast<off_t>(digits));
        return;
    }
    if (it != boots.end())
        boots.erase(it);
    if (boots.size() >= kBootsKept)
        boots.erase(boots.begin(), boots.end() - static_cast<std::ptrdiff_t>(kBootsKept - 1));
    std::string whole;
    for (const SeenBoot &entry : boots)
        whole += BootRecordLine(entry);
    whole += line;
    if (::ftruncate(record.fd, 0) == 0)
        ::pwrite(record.fd, whole.data(), whole.size(), 0);
}

// Whether the record says that this machine made lock files under `boot` until `since` or later.
bool RecordHolds(const std::string &boot, long long since)
{
    const std::string path = BootRecordPath(false);
    if (path.empty())
        return false;
    const OwnedFd record{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
    std::string text;
    // Not waited for either (see RecordBoot): a record held by a stopped program tells nothing.
    if (record.fd < 0 || ::flock(record.fd, LOCK_SH | LOCK_NB) != 0 || !ReadStart(record.fd, text, kRecordAtMost))
        return false;
    for (const SeenBoot &entry : ParseBootRecord(text))
        if (entry.boot == boot && entry.seen >= since)
            return true;
    return false;
}

// ---- Who saves ----
//
// The lock file and the waiters' marks say which program on which machine made them, so that a
// writer can tell one that a killed program left from one of a program that still saves or
// waits: the machine (see above), the program, its process by its id and the time it started (an
// id is given again to another process in time), and the time the file was made.

struct Saver {
    Machine machine;
    std::string program;
    long long process = 0;
    unsigned long long started = 0; // clock ticks after the boot; 0 when not known
    long long since = 0;            // seconds since the epoch
};

// This process, saving from now on.
Saver ThisSaver()
{
    Saver me;
    me.machine = ThisMachine();
    me.program = program_invocation_short_name;
    me.process = ::getpid();
    if (LookAtProcess(me.process, me.started) != ProcessIs::Running)
        me.started = 0;
    me.since = static_cast<long long>(std::time(nullptr));
    return me;
}

// Whether the program that `saver` names still runs: Gone only when this machine can tell for
// certain that it made the file and that its maker no longer runs; Running for a program of this
// boot that runs, or that exists and cannot be looked at; Elsewhere for another machine's, or one
// this machine cannot tell from another's (a clone of this one), which is never taken for gone,
// as nothing here can tell whether it still runs.
enum class SaverIs { Gone, Running, Elsewhere };
SaverIs JudgeSaver(const Saver &saver)
{
    const Machine me = ThisMachine();
    const Machine &maker = saver.machine;
    if (maker.name != me.name || maker.machineId != me.machineId || maker.boot.empty() || me.boot.empty())
        return SaverIs::Elsewhere;
    if (maker.boot != me.boot) // this machine before it started again, or a clone of it
        return RecordHolds(maker.boot, saver.since) ? SaverIs::Gone : SaverIs::Elsewhere;
    if (maker.processes.empty() || maker.processes != me.processes)
        return SaverIs::Elsewhere; // another container of this machine, whose processes are not seen here
    unsigned long long started = 0;
    switch (LookAtProcess(saver.process, started)) {
    case ProcessIs::Gone:
        return SaverIs::Gone;
    case ProcessIs::Running:
        // Its id given to another process since (a maker that did not know its own start time is
        // judged by its id alone).
        return saver.started != 0 && started != saver.started ? SaverIs::Gone : SaverIs::Running;
    case ProcessIs::Unseen:
        break;
    }
    return SaverIs::Running;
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
    return std::string(kSaverHeading) + "\nmachine: " + line(saver.machine.name) + "\nmachine id: " +
           line(saver.machine.machineId) + "\nboot: " + line(saver.machine.boot) +
           "\npid namespace: " + line(saver.machine.processes) + "\nprogram: " + line(saver.program) +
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
            saver.machine.name = value, ++found;
        else if (key == "machine id")
            saver.machine.machineId = value;
        else if (key == "boot")
            saver.machine.boot = value;
        else if (key == "pid namespace")
            saver.machine.processes = value;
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
    std::string text;
    return ReadStart(fd, text, 4096) && ParseSaver(text, saver);
}

// ---- The lock file ----
//
// The folder's flock excludes the writers of one machine only: on a network share a lock on a
// folder is kept by the machine that takes it, and some shares keep no locks across machines or
// refuse them. So a writer that has the folder's flock also makes the lock file in the folder,
// with O_CREAT | O_EXCL, which the share's server makes in one step for all its machines, and
// removes it when it lets go. What the file says tells a killed program's file from a running
// one's.

// The lock files that this process made and could not remove as it let the lock go: its next
// save in their folder takes them as its own.
struct LeftLockFile {
    std::string path;
    std::uint64_t device = 0, inode = 0;
};
struct LeftLockFiles {
    std::mutex mutex;
    std::vector<LeftLockFile> files;
};
LeftLockFiles &Left()
{
    static LeftLockFiles left;
    return left;
}

bool IsLeftHere(const std::string &lockPath)
{
    LeftLockFiles &left = Left();
    const std::lock_guard<std::mutex> lock(left.mutex);
    return std::any_of(left.files.begin(), left.files.end(),
                       [&lockPath](const LeftLockFile &file) { return file.path == lockPath; });
}

// Takes back the lock file at `lockPath`, open as `fd`, if it is one that this very process left:
// the one it could not remove, still naming this process.
bool TakeBackLeft(const std::string &lockPath, int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return false;
    LeftLockFiles &left = Left();
    const std::lock_guard<std::mutex> lock(left.mutex);
    const auto it = std::find_if(left.files.begin(), left.files.end(), [&](const LeftLockFile &file) {
        return file.path == lockPath && file.device == static_cast<std::uint64_t>(info.st_dev) &&
               file.inode == static_cast<std::uint64_t>(info.st_ino);
    });
    if (it == left.files.end())
        return false;
    // A process made by fork keeps the list of the one it was made from, whose files are not its.
    Saver holder;
    const Saver me = ThisSaver();
    if (!ReadSaver(fd, holder) || holder.process != me.process || holder.started != me.started ||
        holder.machine.boot != me.machine.boot || holder.machine.name != me.machine.name)
        return false;
    left.files.erase(it);
    return true;
}

// Tells the user of the lock file `lockPath` that this writer could not remove, and keeps it in
// mind. Done as well as memory allows.
void TellLeftLockFile(const std::string &lockPath, std::uint64_t device, std::uint64_t inode, int error) noexcept
{
    try {
        {
            LeftLockFiles &left = Left();
            const std::lock_guard<std::mutex> lock(left.mutex);
            left.files.push_back({lockPath, device, inode});
        }
        Utils::CallErrorBox("The save is done, but its lock file " + lockPath + " could not be removed: " +
                                std::strerror(error) +
                                ".\n\nWhile it is there, other programs wait for it and are refused when they "
                                "save in its folder. The next save of this program there takes it over and "
                                "removes it; if this program ends before that, remove the file.",
                            0);
    } catch (...) {
    }
}

// How an exclusive create of the lock file, refused for another reason than that the file is
// there, is taken: Again, asked again within the wait as a lock that is held; NoFile, the folder
// takes no new file, and the save cannot write there either (its own write then says why);
// Lasting, the save ends at once with the reason.
enum class Refusal { Again, NoFile, Lasting };
Refusal JudgeRefusal(int error, const std::string &folder)
{
    switch (error) {
    case EINTR: // a signal broke in
    case EBUSY: // an SMB server refuses the name of a removed file that another machine still
                // holds open ("delete pending": a waiting save reads who holds the lock) until it
                // is closed
    case ETXTBSY:   // the same, from clients that take the server's sharing violation for it
    case EAGAIN:    // the server asks to be asked again (NFS, while it takes back a delegation)
    case ESTALE:    // the folder's handle went stale (the server restarted, or the share was
                    // mounted again): the next ask looks the name up afresh
    case ETIMEDOUT: // a share mounted "soft" that did not answer in time
        return Refusal::Again;
    case ENOENT:
        // Said of the same delete-pending name by older SMB clients; a folder that is gone is
        // gone for good.
        return ::access(folder.c_str(), F_OK) == 0 ? Refusal::Again : Refusal::Lasting;
    case EACCES: // not the user's to write
    case EPERM:  // the folder or its file system forbids new files
    case EROFS:  // mounted read-only
        return Refusal::NoFile;
    default:
        // A full disk or quota (ENOSPC, EDQUOT), an error of the share or its disk (EIO), a name
        // the file system does not take (ENAMETOOLONG), a folder that is not one (ENOTDIR,
        // ELOOP), no descriptor or memory left (EMFILE, ENFILE, ENOMEM): none ends by waiting.
        return Refusal::Lasting;
    }
}

enum class LockFile { Taken, Busy, Unmakeable, Failed };

// Takes the lock file at `lockPath` of `folder` once: Taken (its device and inode set), Busy
// (another program's, running, of another machine or not to be judged; or refused for a moment,
// with the errno in `refused`), Unmakeable (the folder takes no new file: the save cannot write
// there either) or Failed (`error` set). A file that a gone program of this machine left is
// removed, and the lock taken in its place; one that this process left is taken back.
LockFile TakeLockFile(const std::string &folder, const std::string &lockPath, std::uint64_t &device,
                      std::uint64_t &inode, int &refused, std::string &error)
{
    const FolderLock::ShareFiles &files = FolderLock::Files();
    const Saver me = ThisSaver();
    // Before the file is made: a lock file this machine does not know it made after a restart is
    // one it never takes over.
    RecordBoot(me.machine.boot, me.since);
    const std::string text = SaverText(me);
    refused = 0;
    for (int attempt = 0; attempt < kMaxLockAttempts; ++attempt) {
        OwnedFd made{files.create(lockPath.c_str()), files.close};
        if (made.fd >= 0) {
            // Readable by every user who may save in the folder, whatever this one's umask: a file
            // that the others cannot read they cannot judge, and can name only by its owner.
            ::fchmod(made.fd, 0644);
            struct stat info {};
            // Written at once, in one write: a file without its text stands for nobody known.
            const bool written = WriteText(made.fd, text) && ::fstat(made.fd, &info) == 0;
            const int failure = errno;
            // Closed before anything else: a share keeps a file that is removed while open.
            files.close(made.Take());
            if (!written) {
                error = "unable to write the lock file " + lockPath + ": " + std::strerror(failure);
                if (files.remove(lockPath.c_str()) != 0 && errno != ENOENT)
                    error += "; it could not be removed either (" + std::string(std::strerror(errno)) +
                             "): remove it, and save again";
                return LockFile::Failed;
            }
            device = static_cast<std::uint64_t>(info.st_dev);
            inode = static_cast<std::uint64_t>(info.st_ino);
            return LockFile::Taken;
        }
        if (errno != EEXIST) {
            const int failure = errno;
            switch (JudgeRefusal(failure, folder)) {
            case Refusal::Again:
                refused = failure;
                return LockFile::Busy;
            case Refusal::NoFile:
                return LockFile::Unmakeable;
            case Refusal::Lasting:
                error = failure == ENOENT ? "the folder " + folder + " does not exist"
                                          : "unable to make the lock file " + lockPath + ": " + std::strerror(failure);
                return LockFile::Failed;
            }
        }
        OwnedFd there{files.open(lockPath.c_str()), files.close};
        if (there.fd < 0) {
            if (errno == ENOENT)
                continue; // let go of meanwhile
            return LockFile::Busy;
        }
        if (TakeBackLeft(lockPath, there.fd)) {
            struct stat info {};
            if (::fstat(there.fd, &info) == 0) {
                device = static_cast<std::uint64_t>(info.st_dev);
                inode = static_cast<std::uint64_t>(info.st_ino);
                return LockFile::Taken;
            }
            return LockFile::Busy;
        }
        Saver holder;
        if (!ReadSaver(there.fd, holder) || JudgeSaver(holder) != SaverIs::Gone)
            return LockFile::Busy;
        // Left by a killed program of this machine. Only this machine's writers remove such a
        // file, and they do it holding the folder's flock, one at a time: the file is still the
        // one judged.
        if (IsStillNamed(there.fd, lockPath))
            files.remove(lockPath.c_str());
    }
    return LockFile::Busy;
}

// The owner of a file, by name where the system knows one.
std::string OwnerText(uid_t uid)
{
    struct passwd entry {};
    struct passwd *found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_name != nullptr)
        return "the user " + std::string(found->pw_name);
    return "the user with id " + std::to_string(uid);
}

// Why a writer that waited for the lock of `folder` for the whole `wait` saves nothing, and what
// the user may do: the lock file to remove and what is known of its maker (what it says, or its
// owner and time), to be removed only once its maker is known to be gone (a machine asleep is
// not, and saves when it wakes); a lock file that the share kept refusing to make (`refused`);
// or, without a lock file, another program of this machine that holds the folder's flock, which
// goes when that program ends.
std::string BusyText(const std::string &folder, const std::string &lockPath, std::chrono::milliseconds wait,
                     int refused)
{
    const FolderLock::ShareFiles &files = FolderLock::Files();
    const std::string seconds = std::to_string(std::chrono::duration_cast<std::chrono::seconds>(wait).count());
    OwnedFd there{files.open(lockPath.c_str()), files.close};
    const int unreadable = there.fd < 0 ? errno : 0;
    struct stat info {};
    // The name itself (a link is not followed, as the open does not): whatever stands there is
    // what the user is to remove.
    if (there.fd >= 0 ? ::fstat(there.fd, &info) == 0 : unreadable != ENOENT && ::lstat(lockPath.c_str(), &info) == 0) {
        Saver holder;
        if (there.fd >= 0 && ReadSaver(there.fd, holder))
            return "the folder " + folder + " is locked by a save of the program " + holder.program + " (process " +
                   std::to_string(holder.process) + ") on the machine " + holder.machine.name + " since " +
                   LocalTimeText(holder.since) + ", which has not ended in " + seconds +
                   " seconds. Remove its lock file " + lockPath +
                   " only once that machine was switched off or restarted, or that program ended (a machine put "
                   "to sleep still holds the lock, and goes on saving when it wakes); then save again.";
        const std::string why = there.fd >= 0 ? "does not say which program or machine made it"
                                              : "cannot be read here (" + std::string(std::strerror(unreadable)) + ")";
        return "the folder " + folder + " is locked by the lock file " + lockPath + ", made by " +
               OwnerText(info.st_uid) + " at " + LocalTimeText(static_cast<long long>(info.st_mtim.tv_sec)) +
               ", which " + why + "; it has not gone in " + seconds +
               " seconds. Remove it only once the program that made it has ended, or its machine was switched "
               "off or restarted; then save again.";
    }
    if (refused != 0)
        return "the lock file " + lockPath + " could not be made in " + seconds + " seconds: " +
               std::strerror(refused) +
               " (a share refuses the name for a moment while it removes the lock file of a save that has "
               "ended); save again in a moment";
    return "another program on this machine has been saving in the folder " + folder + " for " + seconds +
           " seconds (it holds the lock of the folder, which goes when its save or the program ends); save "
           "again once it has ended";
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
    if (FolderLock::TryFlock(held.fd, LOCK_SH) == EWOULDBLOCK)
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
        // Locked before it says whose it is, so that a mark read whole is one its writer already
        // holds. Where files cannot be locked (or the lock is kept by this machine only), the
        // mark stands for its writer by what it says.
        fd = mark.Take();
        Lock();
        if (!WriteText(fd, SaverText(ThisSaver()))) {
            ::unlink(candidate.c_str());
            ::close(fd);
            fd = -1;
            locked = false;
            refused = true;
            return;
        }
        name.swap(candidate);
    }

    void Lock()
    {
        const int refused = FolderLock::TryFlock(fd, LOCK_EX);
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

int FolderLock::TryFlock(int fd, int operation)
{
    const FlockFunction flock = Flock().load();
    while (flock(fd, operation | LOCK_NB) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

FolderLock::ShareFunction FolderLock::ReplaceShareCheck(ShareFunction check)
{
    return ShareCheck().exchange(check ? check : &IsOnAShare);
}

bool FolderLock::IsShared(int folder) { return IsSharedFolder(folder); }

const FolderLock::ShareFiles *FolderLock::ReplaceShareFiles(const ShareFiles *files)
{
    return FilesInEffect().exchange(files ? files : &kSystemFiles);
}

const FolderLock::ShareFiles &FolderLock::Files() { return *FilesInEffect().load(); }

FolderLock::ProcessLookFunction FolderLock::ReplaceProcessLook(ProcessLookFunction look)
{
    return ProcessLook().exchange(look ? look : &LookAtProcessOfTheSystem);
}

void FolderLock::ReplaceMachineName(const std::string &name)
{
    ReplacedIds &replaced = Replaced();
    const std::lock_guard<std::mutex> lock(replaced.mutex);
    replaced.machine = name;
}

void FolderLock::ReplaceBoot(const std::string &boot)
{
    ReplacedIds &replaced = Replaced();
    const std::lock_guard<std::mutex> lock(replaced.mutex);
    replaced.boot = boot;
}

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
        const int failure = errno;
        error = failure == ENOENT ? "the folder " + folder + " does not exist"
                                  : "unable to open the folder " + folder + ": " + std::strerror(failure);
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
    int createRefused = 0; // the errno of a create of the lock file last refused for a moment
    auto longest = kLongestPause;
    for (auto pause = kFirstPause;; pause = std::min(pause * 2, longest)) {
        const Clock::time_point now = Clock::now();
        earlier.erase(std::remove_if(earlier.begin(), earlier.end(),
                                     [](const std::string &other) { return JudgeMark(other) == MarkIs::Nobody; }),
                      earlier.end());
        bool givingWay = false;
        // No way is given while the lock file is one that this process could not remove: nobody
        // else can have the lock until this process takes it back.
        if (!earlier.empty() && now < deadline && !(onAShare && IsLeftHere(lockPath))) {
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
                const LockFile taken = TakeLockFile(folder, lockPath, lockDevice, lockInode, createRefused, error);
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
    error = BusyText(folder, lockPath, wait, createRefused);
    return false;
}

void FolderLock::Release()
{
    // The lock file before the folder's flock, and only while it is still this writer's. One that
    // cannot be removed, or looked at to tell, is told once the flock is let go.
    std::string left;
    int leftError = 0;
    if (!m_lockFile.empty()) {
        struct stat info {};
        if (::lstat(m_lockFile.c_str(), &info) != 0) {
            if (errno != ENOENT)
                leftError = errno;
        } else if (static_cast<std::uint64_t>(info.st_dev) == m_lockDevice &&
                   static_cast<std::uint64_t>(info.st_ino) == m_lockInode) {
            if (Files().remove(m_lockFile.c_str()) != 0 && errno != ENOENT)
                leftError = errno;
        }
        if (leftError != 0)
            left.swap(m_lockFile);
        m_lockFile.clear();
    }
    if (m_fd >= 0)
        ::close(m_fd); // closing the only descriptor of the lock releases it
    m_fd = -1;
    m_held = false;
    if (leftError != 0)
        TellLeftLockFile(left, m_lockDevice, m_lockInode, leftError);
}
