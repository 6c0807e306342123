// The database windows' queries on the reference database of ./run.sh: the entity search on
// "ALL" with a typed text, and the largest quick views filled into a table of texts, each beside
// the same SELECT stepped with bare sqlite3 (every column read as text), the floor any wrapper
// stands on.
//
// The database is the one ./run.sh builds (<default databases folder>/EPSG/epsg_v10.db), or the
// file named by ZELQ_REFERENCE_DB. Without it every benchmark is skipped.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Database/Filters.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Gui/Logic/DBQuickView.h"
#include "Gui/Logic/EntitySearch.h"
#include "Utils/Pathutils.h"

using namespace Domain::EPSG;

namespace {

std::string ReferencePath()
{
    if (const char *given = std::getenv("ZELQ_REFERENCE_DB"))
        return given;
    const std::string folder = GetDefaultDatabasesFolder();
    return folder.empty() ? std::string() : folder + "/EPSG/epsg_v10.db";
}

EPSG_DB *Database()
{
    static std::unique_ptr<EPSG_DB> db = [] {
        const std::string path = ReferencePath();
        if (path.empty() || !std::filesystem::exists(path))
            return std::unique_ptr<EPSG_DB>();
        auto opened = EPSG_DB::CreateReferenceDB(path, std::filesystem::path(path).parent_path());
        if (!opened || opened->IsNotOpen())
            return std::unique_ptr<EPSG_DB>();
        return opened;
    }();
    return db.get();
}

// Steps a statement with sqlite3 alone, reading every column of every row as text.
int StepAll(sqlite3 *connection, const std::string &sql, const std::vector<std::string> &texts)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(connection, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        return -1;
    for (std::size_t i = 0; i < texts.size(); ++i)
        sqlite3_bind_text(statement, static_cast<int>(i) + 1, texts[i].c_str(), -1,
                          SQLITE_TRANSIENT);
    int rows = 0;
    std::string cell;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ++rows;
        const int columns = sqlite3_column_count(statement);
        for (int c = 0; c < columns; ++c) {
            const auto *text = sqlite3_column_text(statement, c);
            cell.assign(text ? reinterpret_cast<const char *>(text) : "");
            benchmark::DoNotOptimize(cell.data());
        }
    }
    sqlite3_finalize(statement);
    return rows;
}

sqlite3 *BareConnection()
{
    static sqlite3 *connection = [] {
        sqlite3 *opened = nullptr;
        sqlite3_open_v2(ReferencePath().c_str(), &opened, SQLITE_OPEN_READONLY, nullptr);
        return opened;
    }();
    return connection;
}

bool Skip(benchmark::State &state)
{
    if (Database())
        return false;
    state.SkipWithError("no reference database (run ./run.sh or set ZELQ_REFERENCE_DB)");
    return true;
}

const char *const SearchText = "utm zone 3";

void BM_SearchAllWithText(benchmark::State &state)
{
    if (Skip(state))
        return;
    Gui::CRSEntitySearch search(0, Database(), false);
    const auto kinds = search.GetKinds();
    search.SetCurrentKind(search.GetAllIndex());
    std::size_t rows = 0;
    for (auto _ : state) {
        const auto found = search.Find(0, SearchText);
        rows = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_SearchAllWithText_Sqlite3(benchmark::State &state)
{
    if (Skip(state))
        return;
    // The statement the search runs: not deprecated, name or code containing the text.
    const CombinedFilter filter(Filter(), Filter(), SimpleFilter(30),
                                FilterByPartialCRSNameOrCode(SearchText));
    const std::string sql = Database()->CoordRefSysDAO->GetSummarySQL(filter.GetWhereClause());
    std::vector<std::string> texts;
    for (const auto &value : filter.GetValues())
        texts.push_back(std::get<std::string>(value));
    int rows = 0;
    for (auto _ : state)
        rows = StepAll(BareConnection(), sql, texts);
    state.counters["rows"] = rows;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// The largest tables: operations (8), CRSs (6) and parameter values (12).
void BM_QuickView(benchmark::State &state)
{
    if (Skip(state))
        return;
    const int type = static_cast<int>(state.range(0));
    int rows = 0;
    for (auto _ : state) {
        Gui::TextTable grid;
        Gui::DBQuickView view(Database(), &grid);
        view.WriteHeadings(type);
        rows = view.Fill(type);
        benchmark::DoNotOptimize(grid.RowCount());
    }
    state.counters["rows"] = rows;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * rows);
}

void BM_QuickView_Sqlite3(benchmark::State &state)
{
    if (Skip(state))
        return;
    const int type = static_cast<int>(state.range(0));
    Gui::TextTable unused;
    const std::string sql = Gui::DBQuickView(Database(), &unused).GetSelect(type);
    int rows = 0;
    for (auto _ : state)
        rows = StepAll(BareConnection(), sql, {});
    state.counters["rows"] = rows;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * rows);
}

} // namespace

BENCHMARK(BM_SearchAllWithText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchAllWithText_Sqlite3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickView)->Arg(8)->Arg(6)->Arg(12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickView_Sqlite3)->Arg(8)->Arg(6)->Arg(12)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
