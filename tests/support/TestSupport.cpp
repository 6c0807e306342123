#include "TestSupport.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <chrono>
#include <system_error>
#include <unistd.h>

namespace TestSupport {

std::filesystem::path DataDir() { return std::filesystem::path(ZELQ_TEST_DATA_DIR); }

TempDir::TempDir()
{
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = std::filesystem::temp_directory_path() /
            ("zelq-test-" + std::to_string(::getpid()) + "-" + std::to_string(stamp) + "-" +
             std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path FuzzSeedFolder(const std::string &target)
{
    const char *root = std::getenv("ZELQ_FUZZ_SEED_DIR");
    if (root == nullptr || *root == '\0')
        return {};
    std::filesystem::path folder = std::filesystem::path(root) / target;
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace TestSupport
