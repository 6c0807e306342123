/*
 * Provides the shared test helpers and the per-test clean state. TempDir gets its folder from
 * mkdtemp and removes it with everything in it. CleanStateListener gives the whole run one
 * UserFolders, and each test another that shadows it. So the XDG variables point into the test's
 * temporary folder while the test runs, and back to the run's folder between tests. At each test
 * end, the cleanups registered through AtEachTestEnd run first; then the test's folders are
 * dropped.
 */
#include "TestSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace TestSupport {

std::filesystem::path DataDir() { return std::filesystem::path(ZELQ_TEST_DATA_DIR); }

TempDir::TempDir()
{
    // mkdtemp rewrites the trailing XXXXXX of this buffer in place, so pattern then holds the
    // folder's real name.
    std::string pattern = (std::filesystem::temp_directory_path() / "zelq-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder " + pattern + ": " + std::strerror(errno));
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing; a folder that cannot be removed
    // is left behind silently.
    std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> FolderNames(const std::filesystem::path &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator yields entries in no set order; sorting lets tests compare against a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadBytes(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::filesystem::path &file, const std::string &bytes)
{
    // The unnamed stream is closed at the end of this statement, so the bytes are on disk when the
    // call returns.
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string LocalTimeText(long long seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local {};
    char text[64] = {};
    ::localtime_r(&t, &local);
    // The format always gives 19 characters, well inside the buffer; for example 0 seconds in a
    // UTC zone gives 1970-01-01 00:00:00.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::filesystem::path FuzzSeedFolder(const std::string &target)
{
    const char *root = std::getenv("ZELQ_FUZZ_SEED_DIR");
    // A variable set to the empty string counts as unset.
    if (root == nullptr || *root == '\0')
        return {};
    std::filesystem::path folder = std::filesystem::path(root) / target;
    std::filesystem::create_directories(folder);
    return folder;
}

namespace {

std::vector<std::function<void()>> &Cleanups()
{
    // A function-local static is built on first use, so registering works even before other
    // statics exist.
    static std::vector<std::function<void()>> cleanups;
    return cleanups;
}

// The per-user folders of one scope (the whole run, or one test) in a temporary folder of its own.
class UserFolders {
public:
    UserFolders()
        : config_("XDG_CONFIG_HOME", (folder_ / "config").string()),
          data_("XDG_DATA_HOME", (folder_ / "data").string()),
          state_("XDG_STATE_HOME", (folder_ / "state").string())
    {
    }

private:
    TempDir folder_; // first: made before and removed after the variables that name it
    ScopedEnv config_;
    ScopedEnv data_;
    ScopedEnv state_;
};

class CleanStateListener : public ::testing::EmptyTestEventListener {
public:
    // Also the suites' own set-up, and anything before the first test, stays off the user's files.
    void OnTestProgramStart(const ::testing::UnitTest &) override { run_ = std::make_unique<UserFolders>(); }
    void OnTestProgramEnd(const ::testing::UnitTest &) override { run_.reset(); }

    // ScopedEnv captures the run's folders as the old values here, so resetting test_ restores
    // them rather than the user's own.
    void OnTestStart(const ::testing::TestInfo &) override { test_ = std::make_unique<UserFolders>(); }
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        // While the test's folders are still named: a window that goes saves its placement.
        for (const auto &cleanup : Cleanups())
            cleanup();
        test_.reset();
    }

private:
    std::unique_ptr<UserFolders> run_;
    std::unique_ptr<UserFolders> test_;
};

} // namespace

void InstallCleanState()
{
    static bool installed = false;
    // A second call appends no second listener; GoogleTest owns and deletes the one appended.
    if (installed)
        return;
    installed = true;
    ::testing::UnitTest::GetInstance()->listeners().Append(new CleanStateListener);
}

// Cleanups are never removed, so each one runs at the end of every later test.
void AtEachTestEnd(std::function<void()> cleanup) { Cleanups().push_back(std::move(cleanup)); }

} // namespace TestSupport
