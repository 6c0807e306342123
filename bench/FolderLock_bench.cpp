// What the lock of a save costs on a local disk: the lock of a folder taken and released
// (FolderLock: the folder's flock, the look for waiting writers' marks and the lock file), and
// one save of a small station file (100 stations: the change of one station's remarks, written
// through a temporary file that is synced and renamed into place), which takes that lock once.
//
// The folder is made in the system's temporary folder; ZELQ_BENCH_FOLDER names another one (a
// folder on another disk, or on a network share, to see what the lock costs there).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include "Domain/Stations/StationFile.h"
#include "Utils/FolderLock.h"

namespace fs = std::filesystem;

namespace {

// A folder of its own for one benchmark, removed with what it holds when the object goes.
struct BenchFolder {
    explicit BenchFolder(const char *name)
    {
        const char *given = std::getenv("ZELQ_BENCH_FOLDER");
        path = fs::path(given ? given : fs::temp_directory_path().string()) /
               (std::string("zelq-bench-") + name + "-" + std::to_string(::getpid()));
        fs::create_directories(path);
    }
    ~BenchFolder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

void BM_FolderLockAcquireRelease(benchmark::State &state)
{
    const BenchFolder folder("lock");
    const std::string file = (folder.path / "site.stn").string();
    std::string error;
    for (auto _ : state) {
        FolderLock lock;
        if (!lock.Acquire(file, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        lock.Release();
    }
}
BENCHMARK(BM_FolderLockAcquireRelease)->Unit(benchmark::kMicrosecond);

void BM_SmallStationSave(benchmark::State &state)
{
    const BenchFolder folder("save");
    StationFile file((folder.path / "site.stn").string(), nullptr);
    if (!file.Read()) {
        state.SkipWithError(file.GetErrorText().c_str());
        return;
    }
    for (int i = 0; i < 100; ++i) {
        if (file.AddNewStation() < 0) {
            state.SkipWithError(file.GetErrorText().c_str());
            return;
        }
    }
    int n = 0;
    for (auto _ : state) {
        file.EditStation(n % 100).SetRemarks("remark " + std::to_string(n));
        if (!file.WriteAndNotify(n % 100)) {
            state.SkipWithError(file.GetErrorText().c_str());
            break;
        }
        ++n;
    }
}
BENCHMARK(BM_SmallStationSave)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
