// Helpers shared by the tests: fixture paths and temporary folders.
#pragma once

#include <filesystem>
#include <string>

namespace TestSupport {

// Folder of the small fixtures under tests/data.
std::filesystem::path DataDir();

// A fresh, empty folder below the system's temporary folder, removed when the object dies.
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

// The folder that receives the seed inputs of fuzz target `target` (created), when the
// environment names a seed folder in ZELQ_FUZZ_SEED_DIR (fuzz/make_seeds.sh does); else the empty
// path, and the seed-writing tests skip. The tests write their own fixtures there, so the fuzzers
// start from files the readers accept.
std::filesystem::path FuzzSeedFolder(const std::string &target);

} // namespace TestSupport
