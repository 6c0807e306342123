#include "Utils/Fileutils.h"

#include "Utils/FolderLock.h"
#include "Utils/Pathutils.h"
#include "Utils/Stringutils.h"
#include "Utils/UiHooks.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <dirent.h>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fnmatch.h>
#include <fstream>
#include <mutex>
#include <new>
#include <optional>
#include <random>
#include <sstream>
#include <csignal>
#include <ctime>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The permissions open() gives a new file: read-write for all, less the process's umask. The
// mask is read from /proc rather than by setting and resetting it, which would race with other
// threads creating files; without /proc the usual mask 022 is assumed.
fs::perms NewFilePermissions()
{
    unsigned mask = 022;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Umask:", 0) == 0) {
            const std::string digits = TrimText(line.substr(6));
            unsigned value = 0;
            const auto [ptr, err] =
                std::from_chars(digits.data(), digits.data() + digits.size(), value, 8);
            if (err == std::errc() && ptr == digits.data() + digits.size())
                mask = value & 0777;
            break;
        }
    }
    return static_cast<fs::perms>(0666u & ~mask);
}

// Links followed before a chain of symbolic links is taken for a loop (the kernel's own limit).
constexpr int kMaxLinkHops = 40;
// Temporary files made before giving up when each is taken away before it could be locked.
constexpr int kMaxLockAttempts = 100;

// Why the existing file `target` must not be replaced; empty when it may be, or when there is
// none. Renaming over a file needs only a writable folder, so the file's own write permission is
// checked here: a read-only file stays read-only. access() alone is not enough, as it grants
// everything to root; a file without any write bit, or without the owner's when it is ours, is
// read-only for us too.
std::string ReplaceRefusal(const std::string &target)
{
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0)
        return errno == ENOENT ? std::string() : std::string(std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return "it is not a regular file";
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
        (info.st_uid == ::geteuid() && (info.st_mode & S_IWUSR) == 0))
        return "the file is read-only";
    if (::access(target.c_str(), W_OK) != 0)
        return std::strerror(errno);
    return std::string();
}

// The temporary files of the writer for `target` are named "." + file name + "." + six letters
// or digits (mkstemp's template), beside it.
constexpr char kTemporarySuffix[] = ".XXXXXX";

bool IsTemporaryNameOf(const std::string &candidate, const std::string &fileName)
{
    const std::string prefix = "." + fileName + ".";
    constexpr std::size_t randomLength = sizeof(kTemporarySuffix) - 2;
    if (candidate.size() != prefix.size() + randomLength || candidate.compare(0, prefix.size(), prefix) != 0)
        return false;
    return std::all_of(candidate.begin() + static_cast<std::ptrdiff_t>(prefix.size()), candidate.end(),
                       [](char c) {
                           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
                       });
}

std::atomic<bool> &UnnamedAllowed()
{
    static std::atomic<bool> allowed{true};
    return allowed;
}

// A temporary name beside `target` ("." + file name + "." + six letters or digits), drawn at
// random.
std::string RandomTemporaryName(const std::string &target, std::random_device &random)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string folder = GetDirectoryName(target);
    if (folder.empty())
        folder = ".";
    std::string suffix = ".";
    for (int i = 0; i < 6; ++i)
        suffix += kLetters[random() % (sizeof kLetters - 1)];
    return (fs::path(folder) / ("." + GetFileName(target) + suffix)).string();
}

// Gives the unnamed file open as `fd` a temporary name beside `target`; false with errno set when
// it cannot be named.
bool NameUnnamedFile(int fd, const std::string &target, std::string &name)
{
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = RandomTemporaryName(target, random);
        if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            name = std::move(candidate); // cannot fail: the name is never lost once it is given
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

} // namespace

bool ResolveWriteTarget(const std::string &path, std::string &target, std::string &error)
{
    fs::path current(path);
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(current, ec);
        if (!fs::is_symlink(status)) {
            target = current.string();
            return true;
        }
        const fs::path next = fs::read_symlink(current, ec);
        if (ec) {
            error = "unable to follow the link " + current.string() + ": " + ec.message();
            return false;
        }
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    error = "unable to replace " + path + ": " + std::strerror(ELOOP);
    return false;
}

bool IsStillNamed(int fd, const std::string &name)
{
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::lstat(name.c_str(), &named) == 0 &&
           held.st_ino == named.st_ino && held.st_dev == named.st_dev;
}

int ShowFileAccessError(const std::string &path)
{
    const int error = errno;
    std::string text;
    if (error <= 0)
        text = "Unable to access file - " + path;
    else
        text = "File: " + path + " - " + std::strerror(error);
    return Utils::CallErrorBox(text, 1);
}

std::string StripToBaseFileName(const std::string &path) { return GetFileNameWithoutExtension(path); }

std::string StripToFolder(const std::string &path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

char *StripToBaseFileName(char *path)
{
    if (path == nullptr)
        return nullptr;
    const std::string result = StripToBaseFileName(std::string(path));
    std::memcpy(path, result.c_str(), result.size() + 1); // a part of the path: never longer
    return path;
}

char *StripToFolder(char *path)
{
    if (path == nullptr)
        return nullptr;
    const std::string result = StripToFolder(std::string(path));
    std::memcpy(path, result.c_str(), result.size() + 1);
    return path;
}

std::int64_t GetFileLength(std::FILE *stream)
{
    if (stream == nullptr)
        return -1;
    const off_t position = ftello(stream);
    if (position < 0 || fseeko(stream, 0, SEEK_END) != 0)
        return -1;
    const off_t length = ftello(stream);
    fseeko(stream, position, SEEK_SET);
    return length;
}

std::vector<std::string> ListFolder(const std::string &folder, const std::string &mask)
{
    std::vector<std::string> names;
    // "*.*" has always meant every name, also one without a dot.
    const std::string pattern = (mask.empty() || mask == "*.*") ? std::string("*") : mask;
    // Read with the C library's calls: std::filesystem's directory_iterator ends the program when
    // it cannot allocate, even in its form that reports errors through an error_code.
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir.get())) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        if (fnmatch(pattern.c_str(), name, 0) == 0)
            names.emplace_back(name);
    }
    return names;
}

bool ReadTextFileLines(const std::string &path, std::vector<std::string> &lines)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::vector<std::string> read;
    try {
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            read.push_back(std::move(line));
            line.clear();
        }
    } catch (const std::bad_alloc &) {
        return false;
    }
    if (in.bad())
        return false;
    lines.insert(lines.end(), std::make_move_iterator(read.begin()),
                 std::make_move_iterator(read.end()));
    return true;
}

bool WriteFileAtomically(const std::string &path, const std::string &content, std::string &error)
{
    error.clear();
    AtomicFileWriter writer(path);
    if (!writer.Open(error))
        return false;
    writer.Write(content);
    return writer.Commit(error);
}

namespace {
constexpr std::size_t kWriterBufferSize = 1 << 20;
// How much is written before the disk is asked to store it.
constexpr std::uint64_t kSyncStep = 8 << 20;
} // namespace

// Syncs the temporary file on a thread of its own while the writer goes on writing: a large file
// then reaches the disk as it is made, and Commit's sync waits for the last part only. A request
// made while a sync runs is served by the next one.
struct AtomicFileWriter::Syncer {
    explicit Syncer(int fd) : fd(fd) {}
    ~Syncer() { Stop(); }

    void Request()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            ++requested;
        }
        wake.notify_one();
    }
    // Ends the thread; the errno of a failed sync (a later sync need not report it again), or 0.
    int Stop()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        wake.notify_one();
        if (thread.joinable())
            thread.join();
        return error;
    }
    void Run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stop || served != requested; });
            if (stop)
                return;
            const std::uint64_t target = requested;
            lock.unlock();
            const int result = ::fdatasync(fd) == 0 ? 0 : errno;
            lock.lock();
            if (error == 0)
                error = result;
            served = target;
        }
    }

    const int fd;
    std::mutex mutex;
    std::condition_variable wake;
    std::uint64_t requested = 0, served = 0;
    bool stop = false;
    int error = 0;
    std::thread thread{[this] { Run(); }}; // last: starts once the rest is made
};

AtomicFileWriter::AtomicFileWriter(std::string path) : m_path(std::move(path)) {}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

bool AtomicFileWriter::Open(std::string &error)
{
    Discard();
    if (!ResolveWriteTarget(m_path, m_target, error))
        return false;
    if (const std::string refusal = ReplaceRefusal(m_target); !refusal.empty()) {
        error = "unable to replace " + m_path + ": " + refusal;
        return false;
    }
    std::string folder = GetDirectoryName(m_target);
    if (folder.empty())
        folder = ".";
#ifdef O_TMPFILE
    // An unnamed file, where the file system has them: nothing is left of it unless Commit names
    // it. It is locked too, for the instant Commit names it before the rename.
    if (UnnamedAllowed()) {
        m_fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        // Commit names it through /proc; where that is not mounted (a bare chroot) every Commit
        // would fail, so the file gets a name from the start instead.
        if (m_fd >= 0 && ::access(("/proc/self/fd/" + std::to_string(m_fd)).c_str(), F_OK) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        if (m_fd >= 0 && FolderLock::TryFlock(m_fd, LOCK_EX) == EWOULDBLOCK) {
            ::close(m_fd);
            m_fd = -1;
        }
        if (m_fd >= 0) {
            m_temp.clear();
            m_errno = 0;
            m_used = 0;
            m_written = m_syncedUpTo = 0;
            m_noSyncer = false;
            m_buffer.resize(kWriterBufferSize);
            return true;
        }
    }
#endif
    // The temporary file is locked for as long as this writer holds it, which is how
    // RemoveStaleTemporaryFiles tells a running save from one that was killed. A cleaner may take
    // the new file for a stale one in the instant before it is locked; another is then made. On a
    // file system without locks the file is used unlocked.
    for (int attempt = 0;; ++attempt) {
        m_temp = (fs::path(folder) / ("." + GetFileName(m_target) + kTemporarySuffix)).string();
        m_fd = mkstemp(m_temp.data());
        if (m_fd < 0) {
            error = "unable to create a temporary file beside " + m_path + ": " + std::strerror(errno);
            m_temp.clear();
            return false;
        }
        if (const int refused = FolderLock::TryFlock(m_fd, LOCK_EX); refused != 0) {
            if (refused != EWOULDBLOCK)
                break;
        } else if (IsStillNamed(m_fd, m_temp)) {
            break;
        }
        ::close(m_fd);
        m_fd = -1;
        if (attempt == kMaxLockAttempts) {
            error = "unable to create a temporary file beside " + m_path + ": it was removed while being created";
            m_temp.clear();
            return false;
        }
    }
    m_errno = 0;
    m_used = 0;
    m_written = m_syncedUpTo = 0;
    m_noSyncer = false;
    m_buffer.resize(kWriterBufferSize);
    return true;
}

bool AtomicFileWriter::WriteAll(const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(m_fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            m_errno = errno;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool AtomicFileWriter::Flush()
{
    if (m_used == 0)
        return true;
    const bool ok = WriteAll(m_buffer.data(), m_used);
    m_written += m_used;
    m_used = 0;
    if (ok && m_written - m_syncedUpTo >= kSyncStep && !m_noSyncer) {
        // The thread is a help: without one (at the user's process limit, or without the memory
        // for it) the whole file is synced at Commit.
        if (!m_syncer) {
            try {
                m_syncer = std::make_unique<Syncer>(m_fd);
            } catch (const std::exception &) {
                m_noSyncer = true;
                return ok;
            }
        }
        m_syncer->Request();
        m_syncedUpTo = m_written;
    }
    return ok;
}

bool AtomicFileWriter::Write(const void *data, std::size_t size)
{
    if (m_fd < 0 || m_errno != 0)
        return false;
    // A large block goes through the buffer too: the system then copies from the same few pages
    // each time rather than from every page of the block once, which on a virtual machine costs
    // several times the copy itself.
    const char *bytes = static_cast<const char *>(data);
    while (size > 0) {
        const std::size_t part = std::min(size, m_buffer.size() - m_used);
        std::memcpy(m_buffer.data() + m_used, bytes, part);
        m_used += part;
        bytes += part;
        size -= part;
        if (m_used == m_buffer.size() && !Flush())
            return false;
    }
    return true;
}

bool AtomicFileWriter::Commit(std::string &error)
{
    if (m_fd < 0) {
        error = "unable to write " + m_path + ": the file is not open";
        return false;
    }
    bool ok = m_errno == 0 && Flush();
    if (m_syncer) {
        if (const int syncError = m_syncer->Stop(); syncError != 0 && ok) {
            m_errno = syncError;
            ok = false;
        }
        m_syncer.reset();
    }
    if (ok && ::fsync(m_fd) != 0) {
        m_errno = errno;
        ok = false;
    }
    // The lock lives on in a second descriptor until the rename, so the file is never taken for
    // a stale one while it still has to be moved into place.
    const int lockFd = ok ? ::dup(m_fd) : -1;
    // Closed however Commit ends, a throw included (a temporary name is then removed by Discard).
    struct LockCloser {
        int fd;
        ~LockCloser()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } lockCloser{lockFd};
    if (::close(m_fd) != 0 && ok) {
        m_errno = errno;
        ok = false;
    }
    m_fd = -1;
    const auto failed = [&](const std::string &text) {
        Discard();
        error = text;
        return false;
    };
    if (!ok)
        return failed("unable to write " + m_path + ": " + std::strerror(m_errno));
    // Looked at again: the target may have changed while the content was being written.
    if (const std::string refusal = ReplaceRefusal(m_target); !refusal.empty())
        return failed("unable to replace " + m_path + ": " + refusal);
    // Keep the permissions of the file being replaced; a new file gets those of any file the
    // user creates (the temporary file was made private to the owner).
    std::error_code ec;
    const auto status = fs::status(fs::path(m_target), ec);
    const fs::perms permissions = !ec && fs::exists(status) ? status.permissions() : NewFilePermissions();
    if (m_temp.empty()) {
        // The unnamed file gets its name beside the target, for the rename.
        if (::fchmod(lockFd, static_cast<mode_t>(permissions)) != 0)
            return failed("unable to write " + m_path + ": " + std::strerror(errno));
        if (!NameUnnamedFile(lockFd, m_target, m_temp))
            return failed("unable to write " + m_path + ": " + std::strerror(errno));
    } else {
        fs::permissions(fs::path(m_temp), permissions, ec);
    }
    if (std::rename(m_temp.c_str(), m_target.c_str()) != 0)
        return failed("unable to replace " + m_path + ": " + std::strerror(errno));
    m_temp.clear();
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    return true;
}

void AtomicFileWriter::Discard()
{
    m_syncer.reset();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
    }
    m_used = 0;
}

namespace {

// How long a save at most leaves its temporary file unwritten: it writes the file whole, then
// waits for the folder's lock (30 seconds at most) and renames it. A file on a share left unwritten
// longer than this is a killed save's, whatever its lock says.
constexpr std::int64_t kUnwrittenOnAShare = std::int64_t{10} * 60 * 1000000000; // nanoseconds

std::int64_t Nanoseconds(const struct timespec &t)
{
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The time of the share that holds `target`'s folder now, in nanoseconds since 1970: the
// modification time that it gives a file made there now (a temporary file of `target`, removed at
// once). The times of the files that other machines write there are set by the same clock, which
// this machine's may be ahead of or behind. False when no file can be made there.
bool ShareTimeNow(const std::string &target, std::int64_t &now)
{
    const FolderLock::ShareFiles &files = FolderLock::Files();
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string probe = RandomTemporaryName(target, random);
        const int fd = files.create(probe.c_str());
        if (fd < 0) {
            if (errno == EEXIST || errno == EINTR)
                continue;
            return false;
        }
        struct stat info {};
        const bool known = ::fstat(fd, &info) == 0;
        files.close(fd);
        // One left by a failed removal is a temporary file nobody writes: the next clean-up takes it.
        files.remove(probe.c_str());
        now = Nanoseconds(info.st_mtim);
        return known;
    }
    return false;
}

} // namespace

void AtomicFileWriter::AllowUnnamedTemporaryFiles(bool allowed) { UnnamedAllowed() = allowed; }

void AtomicFileWriter::RemoveStaleTemporaryFiles(const std::string &path)
{
    std::string target, error;
    if (!ResolveWriteTarget(path, target, error))
        return;
    std::string folder = GetDirectoryName(target);
    if (folder.empty())
        folder = ".";
    const std::string fileName = GetFileName(target);
    // On a folder that several machines may share, the lock of a temporary file may stay on the
    // machine that took it (or be refused), and a save running on another machine holds its file
    // unlocked for all this one can see: there a file is taken for a killed save's only once
    // nobody has written it for longer than any save leaves its file unwritten, by the share's
    // clock.
    bool shared = false;
    {
        const int held = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (held < 0)
            return;
        shared = FolderLock::IsShared(held);
        ::close(held);
    }
    std::int64_t shareNow = 0;
    bool shareTimeKnown = false;
    for (const std::string &name : ListFolder(folder, ".*")) {
        if (!IsTemporaryNameOf(name, fileName))
            continue;
        // Asked once there is a file to judge: a file made and removed on a share costs a save
        // some time.
        if (shared && !shareTimeKnown && !(shareTimeKnown = ShareTimeNow(target, shareNow)))
            return; // no file can be made there: none can be removed either
        const std::string candidate = (fs::path(folder) / name).string();
        // Open for writing where it may be: a network share locks a file for one that may write it
        // (NFS refuses an exclusive lock of a file open only to be read).
        int fd = ::open(candidate.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            fd = ::open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat info {};
        const bool unwritten =
            !shared || (::fstat(fd, &info) == 0 && shareNow - Nanoseconds(info.st_mtim) > kUnwrittenOnAShare);
        // Held by a running save: its lock is refused. Where the share refuses locks, the time
        // alone tells. The name is removed only while it is still the file that was judged.
        const int refused = unwritten ? FolderLock::TryFlock(fd, LOCK_EX) : EWOULDBLOCK;
        if ((refused == 0 || (shared && refused != EWOULDBLOCK)) && IsStillNamed(fd, candidate))
            ::unlink(candidate.c_str());
        ::close(fd);
    }
}

// ---- FileVersion -------------------------------------------------------------------------------

FileVersion::~FileVersion() { Clear(); }

FileVersion::FileVersion(FileVersion &&other) noexcept { *this = std::move(other); }

FileVersion &FileVersion::operator=(FileVersion &&other) noexcept
{
    if (this != &other) {
        Clear();
        m_fd = other.m_fd;
        m_known = other.m_known;
        m_absent = other.m_absent;
        m_device = other.m_device;
        m_inode = other.m_inode;
        m_size = other.m_size;
        m_modified = other.m_modified;
        m_changed = other.m_changed;
        other.m_fd = -1;
        other.m_known = false;
    }
    return *this;
}

void FileVersion::Clear()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_known = false;
    m_absent = false;
}

bool FileVersion::Take(int fd)
{
    Clear();
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0)
        return false;
    m_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (m_fd < 0)
        return false;
    m_device = static_cast<std::uint64_t>(info.st_dev);
    m_inode = static_cast<std::uint64_t>(info.st_ino);
    m_size = static_cast<std::int64_t>(info.st_size);
    m_modified = Nanoseconds(info.st_mtim);
    m_changed = Nanoseconds(info.st_ctim);
    m_known = true;
    return true;
}

bool FileVersion::Capture(const std::string &path)
{
    Clear();
    // Without O_NONBLOCK a named pipe put in the file's place would hold the program here.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT)
            return false;
        m_known = m_absent = true;
        return true;
    }
    const bool taken = Take(fd);
    ::close(fd);
    return taken;
}

bool FileVersion::Matches(const std::string &path) const
{
    if (!m_known)
        return false;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return m_absent && errno == ENOENT;
    if (S_ISREG(info.st_mode)) {
        // A network share's client may answer a stat from what it last saw: opening the file
        // asks the server, so that a file that another machine put in its place is seen.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0 && errno == ENOENT)
            return m_absent;
        if (fd >= 0) {
            const bool looked = ::fstat(fd, &info) == 0;
            ::close(fd);
            if (!looked)
                return false;
        }
    }
    return !m_absent && static_cast<std::uint64_t>(info.st_dev) == m_device &&
           static_cast<std::uint64_t>(info.st_ino) == m_inode &&
           static_cast<std::int64_t>(info.st_size) == m_size && Nanoseconds(info.st_mtim) == m_modified &&
           Nanoseconds(info.st_ctim) == m_changed;
}
