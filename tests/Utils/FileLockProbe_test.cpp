// Tests of the probe that tells a file system refusing locks from one that grants them.
#include "Utils/FileLockProbe.h"

#include <cerrno>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Where the last lock was tried, as the fake lock calls below see it.
std::string &TriedOn()
{
    static std::string path;
    return path;
}

void NoteFile(int fd)
{
    char target[4096];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target);
    TriedOn() = n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

class LockCallReplaced {
public:
    explicit LockCallReplaced(FileLockCall call) : m_replaced(ReplaceFileLockCall(call)) {}
    ~LockCallReplaced() { ReplaceFileLockCall(m_replaced); }
    LockCallReplaced(const LockCallReplaced &) = delete;
    LockCallReplaced &operator=(const LockCallReplaced &) = delete;

private:
    FileLockCall m_replaced;
};

// Fake lock calls: each notes where it was tried and answers as a file system may.
int Granted(int fd, int, ...)
{
    NoteFile(fd);
    return 0;
}
template <int Error> int Failing(int fd, int, ...)
{
    NoteFile(fd);
    errno = Error;
    return -1;
}

// The lock is tried on a file of the folder, and only ENOLCK, the file system's refusal, is
// taken for one; what cannot be tried, or fails otherwise, is not known. Nothing is left in the
// folder.
TEST(FileLockProbe, OnlyAFileSystemsRefusalIsTakenForOne)
{
    TestSupport::TempDir dir;
    struct Case {
        const char *name;
        FileLockCall call;
        FileLockSupport expected;
    } cases[] = {
        {"fcntl itself", nullptr, FileLockSupport::Granted},
        {"granted", &Granted, FileLockSupport::Granted},
        {"refused (no lock service)", &Failing<ENOLCK>, FileLockSupport::Refused},
        {"held elsewhere (cannot be on a new file)", &Failing<EAGAIN>, FileLockSupport::Unknown},
        {"another failure", &Failing<EINVAL>, FileLockSupport::Unknown},
    };
    const std::string folder = fs::canonical(dir.Path()).string();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TriedOn().clear();
        LockCallReplaced replaced(c.call);
        EXPECT_EQ(ProbeFileLocks(dir.Path().string()), c.expected);
        if (c.call != nullptr)
            EXPECT_EQ(TriedOn().rfind(folder + "/", 0), 0u) << TriedOn();
        EXPECT_TRUE(fs::is_empty(dir.Path()));
    }
    // A folder where no file can be made: nothing is known.
    EXPECT_EQ(ProbeFileLocks((dir / "missing").string()), FileLockSupport::Unknown);
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

} // namespace
