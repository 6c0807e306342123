// A folder on a file system that refuses locks, as a network share without its lock service (NFS
// without its lock manager) is: every record lock (fcntl) on a file below the folder fails with
// ENOLCK, those that SQLite's unix VFS takes (through its replaceable "fcntl" system call, so that
// SQLite turns the refusal into "database is locked" by its own code, as on the share) and those
// of the program's own lock probe (ProbeFileLocks). Files elsewhere lock as they do.
#pragma once

#include <cerrno>
#include <cstdarg>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <sqlite3.h>

#include "Utils/FileLockProbe.h"

namespace TestSupport {

class FileSystemWithoutLocks {
public:
    explicit FileSystemWithoutLocks(const std::filesystem::path &folder)
    {
        std::error_code ec;
        Folder() = std::filesystem::weakly_canonical(folder, ec).string() + "/";
        m_vfs = sqlite3_vfs_find("unix");
        RealFcntl() = m_vfs->xGetSystemCall(m_vfs, "fcntl");
        m_vfs->xSetSystemCall(m_vfs, "fcntl", reinterpret_cast<sqlite3_syscall_ptr>(&Fcntl));
        m_replaced = ReplaceFileLockCall(&Fcntl);
    }
    ~FileSystemWithoutLocks()
    {
        ReplaceFileLockCall(m_replaced);
        m_vfs->xSetSystemCall(m_vfs, "fcntl", RealFcntl());
        Folder().clear();
    }
    FileSystemWithoutLocks(const FileSystemWithoutLocks &) = delete;
    FileSystemWithoutLocks &operator=(const FileSystemWithoutLocks &) = delete;

    // The locks refused so far, since the program began.
    static int Refused() { return RefusedCount(); }

private:
    static std::string &Folder()
    {
        static std::string folder;
        return folder;
    }
    static sqlite3_syscall_ptr &RealFcntl()
    {
        static sqlite3_syscall_ptr real = nullptr;
        return real;
    }
    static int &RefusedCount()
    {
        static int count = 0;
        return count;
    }

    static bool IsBelowFolder(int fd)
    {
        char target[4096];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
        if (n <= 0)
            return false;
        return std::string(target, static_cast<std::size_t>(n)).rfind(Folder(), 0) == 0;
    }

    // fcntl as the share has it. Its third argument is read as fcntl itself reads it (a pointer
    // wide, whatever was passed).
    static int Fcntl(int fd, int command, ...)
    {
        va_list arguments;
        va_start(arguments, command);
        void *argument = va_arg(arguments, void *);
        va_end(arguments);
        const bool lock = command == F_SETLK || command == F_SETLKW || command == F_GETLK;
        if (lock && !Folder().empty() && IsBelowFolder(fd)) {
            ++RefusedCount();
            errno = ENOLCK;
            return -1;
        }
        const auto real = reinterpret_cast<int (*)(int, int, ...)>(RealFcntl());
        return real != nullptr ? real(fd, command, argument) : ::fcntl(fd, command, argument);
    }

    sqlite3_vfs *m_vfs = nullptr;
    FileLockCall m_replaced = nullptr;
};

} // namespace TestSupport
