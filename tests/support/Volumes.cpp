/*
 * Sets up the failure conditions the tests need. SmallVolume mounts a size-limited tmpfs over its
 * own TempDir, and can remount it with another size or read-only. It can also fill it with a
 * ".full" file, and optionally freeze its inode count. UnwritableFolder chooses between a
 * read-only SmallVolume, when running as root, and a permission-stripped TempDir. FullDisk instead
 * lowers the process's file-size limit and ignores SIGXFSZ. Each class restores the system state
 * in its destructor.
 */
#include "support/Volumes.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace TestSupport {

namespace fs = std::filesystem;

namespace {
std::string SizeOption(std::size_t bytes) { return "size=" + std::to_string(bytes); }
} // namespace

SmallVolume::SmallVolume(std::size_t bytes, bool readOnly) : m_bytes(bytes)
{
    const std::string options = SizeOption(bytes);
    const unsigned long flags = readOnly ? MS_RDONLY : 0;
    // Without mount privilege this fails, commonly with EPERM; the object stays unmounted and Why
    // carries the reason.
    if (::mount("tmpfs", Path().c_str(), "tmpfs", flags, options.c_str()) == 0)
        m_mounted = true;
    else
        m_why = std::string("cannot mount a small file system here: ") + std::strerror(errno);
}

SmallVolume::~SmallVolume()
{
    if (m_mounted)
        ::umount2(Path().c_str(), MNT_DETACH);
}

bool SmallVolume::Remount(std::size_t bytes, bool readOnly)
{
    if (!m_mounted)
        return false;
    const std::string options = SizeOption(bytes);
    const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
    if (::mount("tmpfs", Path().c_str(), "tmpfs", flags, options.c_str()) != 0)
        return false;
    // m_bytes changes only on success, because Fill reuses it when it remounts.
    m_bytes = bytes;
    return true;
}

bool SmallVolume::Fill(Full how)
{
    if (!m_mounted)
        return false;
    const int fd = ::open((Path() / ".full").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Smaller and smaller pieces, down to a byte, until not one more fits.
    static const char zeros[64 * 1024] = {};
    int error = 0;
    // The piece halves only after a write fails with ENOSPC, so it goes 65536, 32768, … 1, 0. A
    // successful write repeats the same size until it no longer fits.
    for (std::size_t piece = sizeof zeros; piece > 0;) {
        if (::write(fd, zeros, piece) < 0) {
            error = errno;
            // Any other error stops the loop, and Fill returns false.
            if (error != ENOSPC)
                break;
            piece /= 2;
        }
    }
    ::close(fd);
    if (error != ENOSPC)
        return false;
    if (how == Full::Bytes)
        return true;
    // No more files or folders either: as many as there are now.
    struct statvfs info {};
    if (::statvfs(Path().c_str(), &info) != 0)
        return false;
    const std::string options =
        SizeOption(m_bytes) + ",nr_inodes=" + std::to_string(info.f_files - info.f_ffree);
    return ::mount("tmpfs", Path().c_str(), "tmpfs", MS_REMOUNT, options.c_str()) == 0;
}

std::size_t SmallVolume::FreeBytes() const
{
    struct statvfs info {};
    if (::statvfs(Path().c_str(), &info) != 0)
        return 0;
    // A failed statvfs also gives 0, the same as a full volume.
    return static_cast<std::size_t>(info.f_bavail) * info.f_frsize;
}

UnwritableFolder::UnwritableFolder()
{
    // Root ignores permission bits, so only a read-only mount stops its writes.
    if (::geteuid() == 0) {
        m_volume = std::make_unique<SmallVolume>(64 * 1024, true);
        m_ready = m_volume->IsMounted();
        m_why = m_volume->Why();
        m_path = m_volume->Path();
        return;
    }
    m_folder = std::make_unique<TempDir>();
    m_path = m_folder->Path();
    std::error_code ec;
    // Replacing the mode leaves only read and search for the owner (0500), so entries can be
    // listed but not created.
    fs::permissions(m_path, fs::perms::owner_read | fs::perms::owner_exec,
                    fs::perm_options::replace, ec);
    m_ready = !ec;
    if (ec)
        m_why = "cannot take the write permission of a folder: " + ec.message();
}

UnwritableFolder::~UnwritableFolder()
{
    if (m_folder) {
        std::error_code ec;
        // Write permission is given back first; otherwise TempDir's remove_all could not delete
        // the folder.
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
}

FullDisk::FullDisk(std::size_t bytes)
{
    struct rlimit old {};
    if (::getrlimit(RLIMIT_FSIZE, &old) != 0)
        return;
    m_oldCurrent = old.rlim_cur;
    m_oldMaximum = old.rlim_max;
    // A write past the limit raises SIGXFSZ, which would end the process: it fails instead.
    m_oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {};
    limit.rlim_cur = bytes;
    // The hard limit stays unchanged, so the destructor can raise the soft limit again without
    // privilege. With the default of 0 bytes, any write that grows a file fails.
    limit.rlim_max = old.rlim_max;
    m_ready = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FullDisk::~FullDisk()
{
    struct rlimit old {};
    old.rlim_cur = m_oldCurrent;
    old.rlim_max = m_oldMaximum;
    // The old limit is restored only if this object actually changed it.
    if (m_ready)
        ::setrlimit(RLIMIT_FSIZE, &old);
    // SIG_ERR means the constructor's signal call failed, so there is no handler to put back.
    if (m_oldSignal != SIG_ERR)
        std::signal(SIGXFSZ, m_oldSignal);
}

} // namespace TestSupport
