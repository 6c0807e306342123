#include "Utils/FileLockProbe.h"

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::atomic<FileLockCall> g_lockCall{nullptr};

} // namespace

FileLockCall ReplaceFileLockCall(FileLockCall call) { return g_lockCall.exchange(call); }

FileLockSupport ProbeFileLocks(const std::string &folder)
{
    // A name of its own that nobody else opens: a lock refused on it is refused by the file
    // system, never held by another program. Removed at once; a killed probe leaves it under a
    // name that says what it was.
    std::string path = (folder.empty() ? std::string(".") : folder) + "/.kelvarin-lock-probe-XXXXXX";
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0)
        return FileLockSupport::Unknown;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    const FileLockCall call = g_lockCall.load();
    const int rc = call != nullptr ? call(fd, F_SETLK, &lock) : ::fcntl(fd, F_SETLK, &lock);
    const int error = errno;
    // Closing the file lets the lock go.
    ::close(fd);
    ::unlink(path.c_str());
    if (rc == 0)
        return FileLockSupport::Granted;
    return error == ENOLCK ? FileLockSupport::Refused : FileLockSupport::Unknown;
}
