// How long the program takes to load every CRS of the reference database by code, each with its
// whole tree (coordinate system and axes, datum, ellipsoid, prime meridian, units, extent and
// scope, base CRS, projection with its method, parameters and values, compound parts), the way
// the CRS windows and the conversions load them; and how long building that database from the
// EPSG dataset of proj-data takes.
//
// The reference database is built once from /usr/share/proj/proj.db into a temporary folder, or
// taken from the path in ZELQ_REFERENCE_DB when that variable is set.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DB/SQLite.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Population/ReferenceDatabaseBuilder.h"

#include <unistd.h>

using namespace Domain::EPSG;
namespace fs = std::filesystem;

namespace {

constexpr const char *kProjDataset = "/usr/share/proj/proj.db";

fs::path BenchFolder() {
    return fs::temp_directory_path() / ("zelq-bench-refdb-" + std::to_string(::getpid()));
}

// The database every load runs on; empty when there is none.
const std::string &ReferencePath() {
    static const std::string path = [] {
        if (const char *given = std::getenv("ZELQ_REFERENCE_DB"))
            return std::string(given);
        if (!fs::exists(kProjDataset))
            return std::string();
        const std::string target = (BenchFolder() / "epsg_v10.db").string();
        ReferenceDatabaseBuilder builder;
        if (!builder.Build(kProjDataset, target, true)) {
            std::fprintf(stderr, "%s\n", builder.GetError().c_str());
            return std::string();
        }
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(BenchFolder(), ec);
        });
        return target;
    }();
    return path;
}

std::vector<int> AllCRSCodes(EPSG_DB &db) {
    std::vector<int> codes;
    auto rows = db.GetSQLite()->ExecuteQuery(
        "select coord_ref_sys_code from epsg_coordinatereferencesystem order by 1");
    for (bool more = rows != nullptr; more; more = rows->Next())
        codes.push_back(rows->GetInt(0));
    return codes;
}

// Every CRS with its tree, into the empty caches of a freshly opened database.
void BM_LoadAllCRSs(benchmark::State &state) {
    const std::string &path = ReferencePath();
    if (path.empty()) {
        state.SkipWithError("no reference database (install proj-data or set ZELQ_REFERENCE_DB)");
        return;
    }
    std::size_t loaded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = EPSG_DB::CreateReferenceDB(path, fs::path(path).parent_path().string());
        if (db->IsNotOpen()) {
            state.SkipWithError(db->GetErrorMessage().c_str());
            return;
        }
        const std::vector<int> codes = AllCRSCodes(*db);
        state.ResumeTiming();
        loaded = 0;
        for (int code : codes) {
            CoordRefSys *crs = db->CoordRefSysDAO->GetByCode(code);
            benchmark::DoNotOptimize(crs);
            loaded += crs != nullptr ? 1 : 0;
        }
        state.PauseTiming();
        db.reset(); // closing frees the caches; not part of the load
        state.ResumeTiming();
    }
    state.counters["CRSs"] = static_cast<double>(loaded);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * loaded));
}
BENCHMARK(BM_LoadAllCRSs)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The builder itself, from proj.db to a finished reference database.
void BM_BuildReferenceDatabase(benchmark::State &state) {
    if (!fs::exists(kProjDataset)) {
        state.SkipWithError("proj-data is not installed");
        return;
    }
    const std::string target = (BenchFolder() / "built.db").string();
    for (auto _ : state) {
        ReferenceDatabaseBuilder builder;
        if (!builder.Build(kProjDataset, target, true)) {
            state.SkipWithError(builder.GetError().c_str());
            return;
        }
    }
    std::error_code ec;
    fs::remove(target, ec);
}
BENCHMARK(BM_BuildReferenceDatabase)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
