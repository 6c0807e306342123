// How long the CRS windows take on the full reference database (the one ./run.sh builds, made
// here from /usr/share/proj/proj.db into a temporary folder), each run on a freshly opened
// database so that every entity is loaded from the file:
// - the CRS Inspector's CRS list (one query of the listed columns; statuses of loaded CRSs) and
//   ShowCRS of every CRS in turn, which loads each CRS and its tree; target under 2 s;
// - the data-table window's coordinate-operation table with fitted columns; target under 1 s.
// Run offscreen: QT_QPA_PLATFORM=offscreen ./bench_crs_windows
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include "DB/SQLite.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Population/ReferenceDatabaseBuilder.h"
#include "Gui/Database/CRSInspector.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Management/TreeWalkers.h"
#include "Gui/Database/DBTableForm.h"
#include "Gui/Logic/CRSWindowRules.h"

#include <unistd.h>

using namespace Domain::EPSG;
namespace fs = std::filesystem;

namespace {

constexpr const char *kProjDataset = "/usr/share/proj/proj.db";

fs::path BenchFolder()
{
    return fs::temp_directory_path() / ("zelq-bench-crs-windows-" + std::to_string(::getpid()));
}

// The reference database file, built once; empty with the reason in `error` when it cannot be.
const std::string &ReferencePath(std::string &error)
{
    static std::string path;
    static std::string failure;
    static bool built = false;
    if (!built) {
        built = true;
        if (!fs::exists(kProjDataset)) {
            failure = "no reference database (install proj-data)";
        } else {
            const std::string target = (BenchFolder() / "epsg_v10.db").string();
            ReferenceDatabaseBuilder builder;
            if (builder.Build(kProjDataset, target, true))
                path = target;
            else
                failure = builder.GetError();
        }
    }
    error = failure;
    return path;
}

std::unique_ptr<EPSG_DB> OpenReference(benchmark::State &state)
{
    std::string error;
    const std::string &path = ReferencePath(error);
    if (path.empty()) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    return EPSG_DB::CreateReferenceDB(path, BenchFolder().string());
}

std::vector<int> AllCRSCodes(EPSG_DB &db)
{
    std::vector<int> codes;
    auto rows = db.GetSQLite()->ExecuteQuery(
        "select coord_ref_sys_code from epsg_coordinatereferencesystem order by 1");
    if (rows) {
        do
            codes.push_back(rows->GetInt(0));
        while (rows->Next());
    }
    return codes;
}

void BM_InspectorListAndEveryCRS(benchmark::State &state)
{
    int crsCount = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = OpenReference(state);
        if (!db)
            return;
        const std::vector<int> codes = AllCRSCodes(*db);
        state.ResumeTiming();
        {
            Gui::TCRSInspectorForm form(nullptr, db.get(), QString(), 0);
            for (int code : codes)
                form.Frame()->ShowCRS(code, true);
            benchmark::DoNotOptimize(form.Frame()->Nodes().size());
        }
        crsCount = static_cast<int>(codes.size());
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    state.counters["CRSs"] = crsCount;
}
BENCHMARK(BM_InspectorListAndEveryCRS)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same on a database whose caches the first pass filled: the window's own share.
void BM_InspectorEveryCRSWarm(benchmark::State &state)
{
    auto db = OpenReference(state);
    if (!db)
        return;
    const std::vector<int> codes = AllCRSCodes(*db);
    Gui::TCRSInspectorForm form(nullptr, db.get(), QString(), 0);
    for (int code : codes)
        form.Frame()->ShowCRS(code, true);
    std::size_t nodes = 0;
    for (auto _ : state) {
        nodes = 0;
        form.RefreshCRSList();
        for (int code : codes) {
            form.Frame()->ShowCRS(code, true);
            nodes += form.Frame()->Nodes().size();
        }
    }
    state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_InspectorEveryCRSWarm)->Unit(benchmark::kMillisecond)->Iterations(3);

// The walks and the tree plan alone, without the view, on filled caches: the floor under the
// window's own share.
void BM_TreeWalksWarm(benchmark::State &state)
{
    auto db = OpenReference(state);
    if (!db)
        return;
    const std::vector<int> codes = AllCRSCodes(*db);
    const OperationSummaryIndex index(db.get());
    const OperationSummaryIndex::Use use(&index);
    const auto walkAll = [&] {
        std::size_t items = 0;
        for (int code : codes) {
            std::vector<TreeNode> nodes;
            CoordRefSys *crs = db->CoordRefSysDAO->GetByCode(code);
            CoordRefSysTreeWalker(crs, crs->name, db.get()).Walk(nodes, 0);
            items += Gui::BuildInspectorTree(nodes, false).size();
        }
        return items;
    };
    walkAll();
    for (auto _ : state)
        benchmark::DoNotOptimize(walkAll());
}
BENCHMARK(BM_TreeWalksWarm)->Unit(benchmark::kMillisecond)->Iterations(3);

// The share of the list alone: the window opened on a fresh database.
void BM_InspectorListOnly(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto db = OpenReference(state);
        if (!db)
            return;
        state.ResumeTiming();
        {
            Gui::TCRSInspectorForm form(nullptr, db.get(), QString(), 0);
            benchmark::DoNotOptimize(form.Frame()->Nodes().size());
        }
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InspectorListOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OperationTableWithFittedColumns(benchmark::State &state)
{
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = OpenReference(state);
        if (!db)
            return;
        state.ResumeTiming();
        {
            Gui::TDBTable table(nullptr, nullptr, db.get());
            table.ShowTable(8, true); // every coordinate operation
            rows = table.RecordCount();
        }
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_OperationTableWithFittedColumns)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(BenchFolder(), ec);
    return 0;
}
