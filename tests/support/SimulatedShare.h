// A network share simulated on a local disk, with each process as a machine of its own: the
// folder lock (FolderLock) takes every folder for one on a share, its flock is replaced by what a
// share does with locks, and the process goes by a machine name of its own in lock files and
// marks. No NFS or SMB share can be
// mounted where the tests run; the three things a share does with locks are:
// - its server keeps file locks: a lock on a file reaches every machine, as NFS with its lock
//   service and SMB do, and needs the file open for what it locks (an exclusive lock on a file
//   open read-only is refused with EBADF, as NFS refuses it); a lock on a folder is kept by the
//   machine that takes it and excludes no other;
// - it refuses locks (no lock service): every lock fails with ENOLCK;
// - its locks stay on their machines (NFS mounted with "nolock" or "local_lock", SMB with
//   "nobrl"): every lock succeeds and excludes no other machine.
#pragma once

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include "Utils/FolderLock.h"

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

struct Share {
    const char *name;
    FolderLock::FlockFunction flock;
};

// The three shares.
inline constexpr Share Shares[] = {
    {"the server keeps file locks", &FlockOfAServerThatKeepsFileLocks},
    {"the share refuses locks", &FlockOfAShareThatRefusesLocks},
    {"locks stay on their machine", &FlockOfAShareWhoseLocksStayLocal},
};

// This process on the share, as the machine `machine`, until the object goes; without a share,
// on this machine's own disk as it is.
class OnSimulatedShare {
public:
    OnSimulatedShare(const Share &share, const std::string &machine)
        : m_replaced(FolderLock::ReplaceFlock(share.flock)),
          m_replacedCheck(FolderLock::ReplaceShareCheck([](int) { return true; }))
    {
        FolderLock::ReplaceMachineName(machine);
    }
    OnSimulatedShare(const std::optional<Share> &share, const std::string &machine)
    {
        if (!share)
            return;
        m_replaced = FolderLock::ReplaceFlock(share->flock);
        m_replacedCheck = FolderLock::ReplaceShareCheck([](int) { return true; });
        FolderLock::ReplaceMachineName(machine);
    }
    ~OnSimulatedShare()
    {
        if (m_replaced == nullptr)
            return;
        FolderLock::ReplaceFlock(m_replaced);
        FolderLock::ReplaceShareCheck(m_replacedCheck);
        FolderLock::ReplaceMachineName("");
    }
    OnSimulatedShare(const OnSimulatedShare &) = delete;
    OnSimulatedShare &operator=(const OnSimulatedShare &) = delete;

private:
    FolderLock::FlockFunction m_replaced = nullptr;
    FolderLock::ShareFunction m_replacedCheck = nullptr;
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
