// How long the CRS Manager's work on a user database of 1,000 projected CRSs takes: copying them
// from the reference database one by one (ImportEntity, each with its whole tree and usage), and
// the integrity check of that user database (CheckAll), which the CRS Manager window runs each
// time it opens. Target: the check in under a second.
//
// The reference database is built once from /usr/share/proj/proj.db into a temporary folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DB/SQLite.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Management/CRSManager.h"
#include "Domain/EPSG/Management/EPSG_IntegrityChecker.h"
#include "Domain/EPSG/Population/EPSG_DB_Populator.h"
#include "Domain/EPSG/Population/ReferenceDatabaseBuilder.h"

#include <unistd.h>

using namespace Domain::EPSG;
namespace fs = std::filesystem;

namespace {

constexpr const char *kProjDataset = "/usr/share/proj/proj.db";
constexpr int kCRSCount = 1000;

fs::path BenchFolder()
{
    return fs::temp_directory_path() / ("zelq-bench-management-" + std::to_string(::getpid()));
}

struct Databases {
    std::unique_ptr<EPSG_DB> reference;
    std::vector<int> codes; // the first 1,000 projected CRSs of the reference, by code
    std::string error;

    Databases()
    {
        if (!fs::exists(kProjDataset)) {
            error = "no reference database (install proj-data)";
            return;
        }
        const std::string path = (BenchFolder() / "epsg_v10.db").string();
        ReferenceDatabaseBuilder builder;
        if (!builder.Build(kProjDataset, path, true)) {
            error = builder.GetError();
            return;
        }
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(BenchFolder(), ec);
        });
        reference = EPSG_DB::CreateReferenceDB(path, BenchFolder().string());
        auto rows = reference->GetSQLite()->ExecuteQuery(
            "select coord_ref_sys_code from epsg_coordinatereferencesystem where "
            "coord_ref_sys_kind = 'projected' and deprecated = 0 order by 1 limit " +
            std::to_string(kCRSCount));
        for (bool more = rows != nullptr; more; more = rows->Next())
            codes.push_back(rows->GetInt(0));
    }
};

Databases &Shared()
{
    static Databases databases;
    return databases;
}

// A fresh user database file, brought up to date as at start-up.
std::unique_ptr<EPSG_DB> NewUserDB(const std::string &name)
{
    const std::string path = (BenchFolder() / name).string();
    std::error_code ec;
    fs::remove(path, ec);
    auto user = EPSG_DB::CreateUserDB(path, BenchFolder().string(), false);
    EPSG_DB_Populator(user.get()).Populate();
    return user;
}

// Each projected CRS copied in its own request, as the Copy page does it.
void ImportAll(EPSG_DB &user, CRSManager &manager)
{
    for (int code : Shared().codes) {
        user.BeginTransaction();
        const int copied = manager.ImportEntity(Shared().reference.get(), &user, etCoordRefSys, code);
        user.CommitTransaction(true);
        if (copied == 0)
            std::fprintf(stderr, "copy of %d failed: %s\n", code, manager.GetLastError().c_str());
    }
}

void BM_ImportProjectedCRSs(benchmark::State &state)
{
    if (!Shared().reference) {
        state.SkipWithError(Shared().error.c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto user = NewUserDB("import.db");
        CRSManager manager;
        state.ResumeTiming();
        ImportAll(*user, manager);
    }
    state.counters["CRSs/s"] = benchmark::Counter(
        static_cast<double>(Shared().codes.size()) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}

// The window opens on a user database whose records are not cached yet (first opening), or on
// one whose records the program has loaded before (later openings).
void BM_CheckAll(benchmark::State &state)
{
    if (!Shared().reference) {
        state.SkipWithError(Shared().error.c_str());
        return;
    }
    const bool cold = state.range(0) == 0;
    static std::unique_ptr<EPSG_DB> user;
    if (!user) {
        user = NewUserDB("check.db");
        CRSManager manager;
        ImportAll(*user, manager);
    }
    std::size_t lines = 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            user->ResetCaches();
            Shared().reference->ResetCaches();
            state.ResumeTiming();
        }
        EPSG_IntegrityChecker checker(Shared().reference.get(), user.get());
        checker.CheckAll();
        lines = checker.GetReport().size();
    }
    state.counters["report lines"] = static_cast<double>(lines);
    state.counters["CRSs"] = static_cast<double>(Shared().codes.size());
}

} // namespace

BENCHMARK(BM_ImportProjectedCRSs)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CheckAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
