// A network share simulated on a local disk, with each process as a machine of its own: the
// folder lock (FolderLock) takes every folder for one on a share, its flock (which the atomic
// writer's temporary files take too) is replaced by what a share does with locks, the calls by
// which it makes, reads and removes its lock file by what a share does with files, and the process
// goes by a machine name of its own in lock files and marks. No NFS or SMB share can be mounted
// where the tests run; what a share does with locks is one of:
// - its server keeps file locks: a lock on a file reaches every machine, as NFS with its lock
//   service and SMB do, and needs the file open for what it locks (an exclusive lock on a file
//   open read-only is refused with EBADF, as NFS refuses it); a lock on a folder is kept by the
//   machine that takes it and excludes no other;
// - it refuses locks (no lock service): every lock fails with ENOLCK;
// - its locks stay on their machines (NFS mounted with "nolock" or "local_lock", SMB with
//   "nobrl"): every lock succeeds and excludes no other machine;
// and with files, an SMB server keeps a removed file "delete pending" while another machine still
// has it open, and refuses its name to a new exclusive create meanwhile (EBUSY).
//
// Beside the shares: machines made from one image (clones, which differ by their boot only),
// other users' processes hidden from this one, a server whose clock runs behind this machine's,
// and removals of the lock file that fail.
#pragma once

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Utils/FolderLock.h"
#include "support/TestSupport.h"

namespace TestSupport {

inline int FlockOfAServerThatKeepsFileLocks(int fd, int operation)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return -1;
    if (!S_ISREG(info.st_mode))
        return 0;
    const int access = ::fcntl(fd, F_GETFL) & O_ACCMODE;
    if (((operation & LOCK_EX) != 0 && access == O_RDONLY) || ((operation & LOCK_SH) != 0 && access == O_WRONLY)) {
        errno = EBADF;
        return -1;
    }
    return ::flock(fd, operation);
}

inline int FlockOfAShareThatRefusesLocks(int, int)
{
    errno = ENOLCK;
    return -1;
}

inline int FlockOfAShareWhoseLocksStayLocal(int, int) { return 0; }

// ---- What a share does with files ----

// How far the server's clock runs behind this machine's (negative: ahead). The times of the files
// made on the share are the server's; one that a test writes itself takes the server's time
// from ServerTime.
inline std::atomic<long long> ServerClockBehindSeconds{0};

inline timespec ServerTime()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    now.tv_sec -= static_cast<time_t>(ServerClockBehindSeconds.load());
    return now;
}

// The server's clock `behind` this machine's until the object goes.
class ServerClockBehind {
public:
    explicit ServerClockBehind(std::chrono::seconds behind) { ServerClockBehindSeconds = behind.count(); }
    ~ServerClockBehind() { ServerClockBehindSeconds = 0; }
    ServerClockBehind(const ServerClockBehind &) = delete;
    ServerClockBehind &operator=(const ServerClockBehind &) = delete;
};

// The server's time on a file made on the share.
inline void StampWithServerTime(int fd)
{
    if (ServerClockBehindSeconds.load() == 0)
        return;
    const timespec times[2] = {ServerTime(), ServerTime()};
    ::futimens(fd, times);
}

inline int CreateOnAShare(const char *path)
{
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0)
        StampWithServerTime(fd);
    return fd;
}

inline int OpenOnAShare(const char *path) { return ::open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK); }

inline constexpr FolderLock::ShareFiles FilesOfAShare{&CreateOnAShare, &OpenOnAShare, &::close, &::unlink};

// An SMB server's delete pending. A file open on the share holds a shared flock of the local disk
// while it is open; a removal while another holds it renames it to its name + ".delete-pending",
// which refuses the name to a create (with SmbDeletePendingRefusal: EBUSY, or ENOENT as older
// clients say) until the last one open closes it, when the server removes it. As the Linux client
// does with a file it may cache (its deferred close), a handle that the program closes is closed
// on the share at the program's next call there, or by the client a second later (closetimeo)
// when the program makes none (it was stopped): a save that waits holds the lock file it read open
// between two asks.
inline constexpr char DeletePendingSuffix[] = ".delete-pending";
inline std::atomic<int> SmbDeletePendingRefusal{EBUSY};
inline constexpr std::chrono::seconds SmbCloseTimeout{1};

// Removes the file at `pending` once nobody holds it open; false while somebody does.
inline bool EndDeleteOnceClosed(const std::string &pending)
{
    const int held = ::open(pending.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (held < 0)
        return true;
    // Renamed (its change time) longer ago than a client keeps a closed handle.
    struct stat info {};
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const bool timedOut = ::fstat(held, &info) == 0 && now.tv_sec - info.st_ctim.tv_sec > SmbCloseTimeout.count();
    const bool closed = ::flock(held, LOCK_EX | LOCK_NB) == 0 || timedOut;
    if (closed)
        ::unlink(pending.c_str());
    ::close(held);
    return closed;
}

// The handle this process closed last, still open on the share.
inline std::atomic<int> SmbDeferredClose{-1};

// Closes the handle this process closed last, and ends the delete that waited for it.
inline void SmbCloseDeferred()
{
    const int fd = SmbDeferredClose.exchange(-1);
    if (fd < 0)
        return;
    char name[PATH_MAX] = {};
    const ssize_t size = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), name, sizeof name - 1);
    ::close(fd);
    const std::string_view held(name, size > 0 ? static_cast<std::size_t>(size) : 0);
    if (held.ends_with(DeletePendingSuffix))
        EndDeleteOnceClosed(std::string(held));
}

inline int SmbCreate(const char *path)
{
    SmbCloseDeferred();
    if (!EndDeleteOnceClosed(std::string(path) + DeletePendingSuffix)) {
        errno = SmbDeletePendingRefusal.load();
        return -1;
    }
    const int fd = CreateOnAShare(path);
    if (fd >= 0)
        ::flock(fd, LOCK_SH | LOCK_NB);
    return fd;
}

inline int SmbOpen(const char *path)
{
    SmbCloseDeferred();
    const int fd = OpenOnAShare(path);
    if (fd >= 0)
        ::flock(fd, LOCK_SH | LOCK_NB);
    return fd;
}

inline int SmbClose(int fd)
{
    SmbCloseDeferred();
    SmbDeferredClose = fd;
    return 0;
}

inline int SmbRemove(const char *path)
{
    SmbCloseDeferred();
    const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    const int removed = ::flock(fd, LOCK_EX | LOCK_NB) == 0
                            ? ::unlink(path)
                            : ::rename(path, (std::string(path) + DeletePendingSuffix).c_str());
    ::close(fd);
    return removed;
}

// What the server does once every program that held a file of `folder` open has ended: the
// deletes that waited for them end (this process's last handle is closed first).
inline void EndDeletesOfEndedPrograms(const std::filesystem::path &folder)
{
    SmbCloseDeferred();
    for (const std::string &name : FolderNames(folder))
        if (std::string_view(name).ends_with(DeletePendingSuffix))
            EndDeleteOnceClosed((folder / name).string());
}

inline constexpr FolderLock::ShareFiles FilesOfAnSmbServer{&SmbCreate, &SmbOpen, &SmbClose, &SmbRemove};

struct Share {
    const char *name;
    FolderLock::FlockFunction flock;
    const FolderLock::ShareFiles *files;
};

// The shares.
inline constexpr Share Shares[] = {
    {"the server keeps file locks", &FlockOfAServerThatKeepsFileLocks, &FilesOfAShare},
    {"the share refuses locks", &FlockOfAShareThatRefusesLocks, &FilesOfAShare},
    {"locks stay on their machine", &FlockOfAShareWhoseLocksStayLocal, &FilesOfAShare},
    {"an SMB server keeps a removed file while it is open", &FlockOfAServerThatKeepsFileLocks, &FilesOfAnSmbServer},
};

// This process on the share, as the machine `machine`, until the object goes; without a share,
// on this machine's own disk as it is.
class OnSimulatedShare {
public:
    OnSimulatedShare(const Share &share, const std::string &machine)
        : OnSimulatedShare(std::optional<Share>(share), machine)
    {
    }
    OnSimulatedShare(const std::optional<Share> &share, const std::string &machine)
    {
        if (!share)
            return;
        m_replaced = FolderLock::ReplaceFlock(share->flock);
        m_replacedCheck = FolderLock::ReplaceShareCheck([](int) { return true; });
        m_replacedFiles = FolderLock::ReplaceShareFiles(share->files);
        FolderLock::ReplaceMachineName(machine);
    }
    ~OnSimulatedShare()
    {
        if (m_replaced == nullptr)
            return;
        SmbCloseDeferred();
        FolderLock::ReplaceFlock(m_replaced);
        FolderLock::ReplaceShareCheck(m_replacedCheck);
        FolderLock::ReplaceShareFiles(m_replacedFiles);
        FolderLock::ReplaceMachineName("");
    }
    OnSimulatedShare(const OnSimulatedShare &) = delete;
    OnSimulatedShare &operator=(const OnSimulatedShare &) = delete;

private:
    FolderLock::FlockFunction m_replaced = nullptr;
    FolderLock::ShareFunction m_replacedCheck = nullptr;
    const FolderLock::ShareFiles *m_replacedFiles = nullptr;
};

// This process as a machine made from the same image as others, until the object goes: the host
// name and machine id that they all keep (the name given to OnSimulatedShare), a boot of its own,
// and a disk of its own (`disk`, where it keeps the record of its boots).
class AsClone {
public:
    AsClone(const std::string &boot, const std::filesystem::path &disk) : m_disk("XDG_STATE_HOME", disk.string())
    {
        FolderLock::ReplaceBoot(boot);
    }
    ~AsClone() { FolderLock::ReplaceBoot(""); }
    AsClone(const AsClone &) = delete;
    AsClone &operator=(const AsClone &) = delete;

private:
    ScopedEnv m_disk;
};

// Other users' processes as a user sees them where /proc hides them (mounted with hidepid): kill
// answers EPERM for a process that exists, and /proc shows only this process.
inline int LookAtProcessesOfOtherUsers(long long pid, std::string &stat)
{
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return ESRCH;
    if (pid != ::getpid())
        return EPERM;
    stat = ReadBytes("/proc/self/stat");
    return stat.empty() ? ENOENT : 0;
}

class OtherUsersProcessesHidden {
public:
    OtherUsersProcessesHidden() : m_replaced(FolderLock::ReplaceProcessLook(&LookAtProcessesOfOtherUsers)) {}
    ~OtherUsersProcessesHidden() { FolderLock::ReplaceProcessLook(m_replaced); }
    OtherUsersProcessesHidden(const OtherUsersProcessesHidden &) = delete;
    OtherUsersProcessesHidden &operator=(const OtherUsersProcessesHidden &) = delete;

private:
    FolderLock::ProcessLookFunction m_replaced;
};

// Removals of the lock file that fail with EIO (an NFS error), until the object goes: of this
// process's removals of a lock file, counted from 1, the `first` and every `every`-th after it up
// to the `last`. The other calls are those in effect before.
class FailingLockFileRemovals {
public:
    FailingLockFileRemovals(int first, int every, int last)
    {
        State &state = TheState();
        state.first = first;
        state.every = every;
        state.last = last;
        state.count = state.failed = 0;
        state.inner = FolderLock::ReplaceShareFiles(nullptr);
        state.files = {state.inner->create, state.inner->open, state.inner->close, &Remove};
        FolderLock::ReplaceShareFiles(&state.files);
    }
    ~FailingLockFileRemovals() { FolderLock::ReplaceShareFiles(TheState().inner); }
    FailingLockFileRemovals(const FailingLockFileRemovals &) = delete;
    FailingLockFileRemovals &operator=(const FailingLockFileRemovals &) = delete;

    // The removals that failed.
    int Failed() const { return TheState().failed; }

private:
    struct State {
        const FolderLock::ShareFiles *inner = nullptr;
        FolderLock::ShareFiles files{};
        std::atomic<int> count{0}, failed{0};
        int first = 0, every = 1, last = 0;
    };
    static State &TheState()
    {
        static State state;
        return state;
    }
    static int Remove(const char *path)
    {
        State &state = TheState();
        if (std::string_view(path).ends_with(std::string("/") + FolderLock::LockFileName)) {
            const int n = ++state.count;
            if (n >= state.first && n <= state.last && (n - state.first) % state.every == 0) {
                ++state.failed;
                errno = EIO;
                return -1;
            }
        }
        return state.inner->remove(path);
    }
};

// The saves' wait replaced until the object goes.
class SaveWait {
public:
    explicit SaveWait(std::chrono::milliseconds wait) : m_replaced(FolderLock::ReplaceWait(wait)) {}
    ~SaveWait() { FolderLock::ReplaceWait(m_replaced); }
    SaveWait(const SaveWait &) = delete;
    SaveWait &operator=(const SaveWait &) = delete;

private:
    std::chrono::milliseconds m_replaced;
};

} // namespace TestSupport
