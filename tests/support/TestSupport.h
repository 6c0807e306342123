// Helpers shared by the tests: fixture paths, temporary folders and the clean state every test
// starts from.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

// Folder of the small fixtures under tests/data.
std::filesystem::path DataDir();

// A fresh, empty folder below the system's temporary folder, removed when the object dies. Its
// name is made by the system (mkdtemp), so no two tests, processes or runs ever share one.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::filesystem::path &Path() const { return path_; }
    std::filesystem::path operator/(const std::string &name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// The names of the entries of `folder`, sorted.
std::vector<std::string> FolderNames(const std::filesystem::path &folder);
// A file's bytes, and a file made of `bytes` (replacing one that is there).
std::string ReadBytes(const std::filesystem::path &file);
void WriteBytes(const std::filesystem::path &file, const std::string &bytes);

// A time as the program's messages give it: in the machine's time zone, "YYYY-MM-DD HH:MM:SS".
std::string LocalTimeText(long long seconds);

// Points an environment variable elsewhere for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const std::string &value) : name_(name)
    {
        if (const char *old = std::getenv(name))
            old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char *name_;
    std::optional<std::string> old_;
};
// The folder that receives the seed inputs of fuzz target `target` (created), when the
// environment names a seed folder in ZELQ_FUZZ_SEED_DIR (fuzz/make_seeds.sh does); else the empty
// path, and the seed-writing tests skip. The tests write their own fixtures there, so the fuzzers
// start from files the readers accept.
std::filesystem::path FuzzSeedFolder(const std::string &target);

// True in a build with AddressSanitizer, which replaces the C library's allocator: a test that
// measures that allocator's heap skips itself there, saying why.
constexpr bool UnderAddressSanitizer()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

// Every test starts from a clean state, whatever ran before it in the same process and whatever
// runs beside it in others: the per-user folders (XDG_CONFIG_HOME with the settings file and the
// saved window placements, XDG_DATA_HOME with the databases and projects folders, XDG_STATE_HOME
// with the record of the machine's boots that the folder lock keeps) point into a
// fresh temporary folder of the test's own, and at its end the cleanups registered with
// AtEachTestEnd run, the folders are pointed back and the temporary folder goes. The tests' main
// installs it before any test runs.
void InstallCleanState();

// Runs `cleanup` at the end of every test from now on, after the test's fixture is gone and before
// the next test starts. For state a layer keeps for the whole process (the GUI tests' windows).
void AtEachTestEnd(std::function<void()> cleanup);

} // namespace TestSupport
