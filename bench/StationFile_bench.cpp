// A station file of 1,000,000 stations (1.79 GB, made in a temporary folder) read and listed the
// way the station list shows it (position, code, name and CRS caption of each station) with the
// records held once, in the station file; and one AddStation on it, which rewrites the whole file
// through a temporary file and syncs it.
//
// The CRS captions come from the reference database built from /usr/share/proj/proj.db, one
// lookup per code. ZELQ_BENCH_STATIONS sets another number of stations.
//
// Side by side in the same run: 100,000 delimited geographic points (WGS 84) imported into an
// empty station file, and the same file converted to a delimited output file (WGS 84 to WGS 84,
// with geocentric coordinates, so each point takes the same steps). The program prints both times
// and the ratio import / conversion, which must stay at or below 3. The import keeps and writes
// 1,788 bytes per station against some 60 per converted line (179 MB against 4 MB): what it takes
// beyond the conversion is mostly the disk storing those bytes, which goes on while the points are
// read and converted.
// ZELQ_BENCH_POINTS sets another number of points.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <unistd.h>

#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Population/ReferenceDatabaseBuilder.h"
#include "Domain/Stations/StationFile.h"
#include "Domain/Stations/StationImport.h"
#include "Utils/Fileutils.h"
#include "Utils/Stringutils.h"
#include "ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

using Scratch = BenchSupport::ScratchFolder;
using BenchSupport::BuildReferenceDb;

// Everything of the listing run.
struct Subject : Scratch {
    ~Subject() { file.reset(); }
    std::string path;
    long stations = 1000000;
    std::unique_ptr<StationFile> file; // read by the listing, used by AddStation
};

Subject &TheSubject()
{
    static Subject s;
    static const bool ready = [](Subject &s) {
        if (const char *given = std::getenv("ZELQ_BENCH_STATIONS"))
            s.stations = std::atol(given) > 0 ? std::atol(given) : s.stations;
        s.folder = fs::temp_directory_path() / ("zelq-bench-stations-" + std::to_string(::getpid()));
        fs::create_directories(s.folder);
        s.db = BuildReferenceDb(s.folder, s.error);
        if (!s.db)
            return true;

        // The file, written in one stream; every other station projected.
        s.path = (s.folder / "Big.stn").string();
        AtomicFileWriter writer(s.path);
        std::string error;
        if (!writer.Open(error)) {
            s.error = error;
            return true;
        }
        KelvarinStation station;
        station.geog_uom_code = 9108;
        station.height_uom_code = station.geocen_uom_code = station.grid_uom_code = station.elevation_uom_code = 9001;
        station.SetDataSource("USER");
        for (long i = 0; i < s.stations; ++i) {
            station.code = FirstStationCode + static_cast<int>(i);
            station.SetName("Station " + std::to_string(i));
            station.geog_crs_code = i % 2 == 0 ? 4326 : 4230;
            station.grid_crs_code = i % 2 == 0 ? 32631 : 0;
            station.latitude = 0.9 + i * 1e-9;
            writer.Write(&station, sizeof station);
        }
        if (!writer.Commit(error))
            s.error = error;
        return true;
    }(s);
    (void)ready;
    return s;
}

void ReadAndList(benchmark::State &state)
{
    Subject &s = TheSubject();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    std::size_t listed = 0;
    for (auto _ : state) {
        s.file.reset();
        const auto start = std::chrono::steady_clock::now();
        s.file = std::make_unique<StationFile>(s.path, nullptr);
        if (!s.file->Read()) {
            state.SkipWithError(s.file->GetErrorText().c_str());
            return;
        }
        std::map<int, std::string> captions;
        const auto caption = [&](int code) -> const std::string & {
            auto it = captions.find(code);
            if (it == captions.end()) {
                const Domain::EPSG::CoordRefSys *crs = s.db->CoordRefSysDAO->GetByCode(code);
                it = captions.emplace(code, crs != nullptr ? crs->GetDisplayText() : std::to_string(code)).first;
            }
            return it->second;
        };
        std::string row;
        for (int i = 0; i < s.file->GetCount(); ++i) {
            const KelvarinStation &station = s.file->GetStation(i);
            row = std::to_string(i);
            row += '\t';
            row += std::to_string(station.code);
            row += '\t';
            row += station.GetName();
            row += '\t';
            row += caption(station.grid_crs_code != 0 ? station.grid_crs_code : station.geog_crs_code);
            listed += row.size();
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    benchmark::DoNotOptimize(listed);
    state.SetItemsProcessed(state.iterations() * s.stations);
    state.counters["GB"] = static_cast<double>(s.stations) * StationRecordSize / 1e9;
}

void AddStation(benchmark::State &state)
{
    Subject &s = TheSubject();
    if (!s.file) {
        state.SkipWithError("the listing did not run first");
        return;
    }
    for (auto _ : state) {
        KelvarinStation station;
        station.SetName("Added");
        station.geog_crs_code = 4326;
        const auto start = std::chrono::steady_clock::now();
        if (s.file->AddStation(station) < 0) {
            state.SkipWithError(s.file->GetErrorText().c_str());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

// ---- Import beside conversion ------------------------------------------------------------------

struct ImportSubject : Scratch {
    std::string input;
    long points = 100000;
};

// The two times of the run, for the ratio (0 until measured).
double g_importSeconds = 0, g_conversionSeconds = 0;
long g_points = 0;

ImportSubject &TheImportSubject()
{
    static ImportSubject s;
    static const bool ready = [](ImportSubject &s) {
        if (const char *given = std::getenv("ZELQ_BENCH_POINTS"))
            s.points = std::atol(given) > 0 ? std::atol(given) : s.points;
        s.folder = fs::temp_directory_path() / ("zelq-bench-import-" + std::to_string(::getpid()));
        fs::create_directories(s.folder);
        s.db = BuildReferenceDb(s.folder, s.error);
        if (!s.db)
            return true;
        s.input = (s.folder / "points.csv").string();
        std::string text;
        unsigned state = 12345u;
        const auto next = [&] {
            state = state * 1664525u + 1013904223u;
            return (state >> 8) / 16777216.0;
        };
        for (long i = 0; i < s.points; ++i)
            text += "P" + std::to_string(i) + "," + FloatToFixedText(-60 + 120 * next(), 9) + "," +
                    FloatToFixedText(-180 + 360 * next(), 9) + "," + FloatToFixedText(1000 * next(), 3) + "\n";
        AtomicFileWriter writer(s.input);
        if (!writer.Open(s.error) || !writer.Write(text) || !writer.Commit(s.error))
            s.error = "cannot write the points: " + s.error;
        return true;
    }(s);
    (void)ready;
    return s;
}

// Answers every question with Yes (the import of 1,000 points or more asks first).
struct YesPrompter : Domain::StationImportPrompter {
    int ErrorBox(const std::string &, int) override { return IdOk; }
    int WarningBox(const std::string &, int) override { return IdYes; }
    int InformationBox(const std::string &, int) override { return IdYes; }
};

// One run of the engine in the mode; its seconds, or a negative number with the reason set.
double RunEngine(ImportSubject &s, int mode, StationFile *file)
{
    StationImportProcessParms p;
    p.mode = mode;
    p.input_crs = s.db->CoordRefSysDAO->GetByCode(4326);
    p.output_crs = mode == 1 ? p.input_crs : nullptr;
    p.parms.input_file_type = ifDelimited;
    p.parms.format_string = "nDdz";
    p.parms.delimiter = ",";
    p.parms.output_dmsh = false;
    p.parms.output_grid = p.parms.output_grid_elev = false;
    p.parms.output_geocen = true;
    p.input_files = {s.input};
    YesPrompter prompter;
    const auto start = std::chrono::steady_clock::now();
    Domain::StationImport run(p, s.db.get(), file, nullptr, &prompter);
    if (!run.Prepare() || !run.Run() || run.GetResults().empty() || run.GetResults()[0].done != s.points) {
        s.error = "the run did not take every point";
        return -1;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ImportIntoEmptyStationFile(benchmark::State &state)
{
    ImportSubject &s = TheImportSubject();
    for (auto _ : state) {
        if (!s.error.empty()) {
            state.SkipWithError(s.error.c_str());
            return;
        }
        const std::string path = (s.folder / "Import.stn").string();
        std::error_code ec;
        fs::remove(path, ec);
        StationFile file(path, nullptr);
        if (!file.Read()) {
            state.SkipWithError(file.GetErrorText().c_str());
            return;
        }
        const double seconds = RunEngine(s, 0, &file);
        if (seconds < 0 || file.GetCount() != s.points) {
            state.SkipWithError("the import did not add every point");
            return;
        }
        g_importSeconds = seconds;
        g_points = s.points;
        state.SetIterationTime(seconds);
    }
    state.SetItemsProcessed(state.iterations() * s.points);
}

void ConvertToDelimitedFile(benchmark::State &state)
{
    ImportSubject &s = TheImportSubject();
    for (auto _ : state) {
        if (!s.error.empty()) {
            state.SkipWithError(s.error.c_str());
            return;
        }
        std::error_code ec;
        fs::remove(s.folder / "points.out.csv", ec);
        const double seconds = RunEngine(s, 1, nullptr);
        if (seconds < 0) {
            state.SkipWithError(s.error.c_str());
            return;
        }
        g_conversionSeconds = seconds;
        state.SetIterationTime(seconds);
    }
    state.SetItemsProcessed(state.iterations() * s.points);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::RegisterBenchmark("StationFile1M/ReadAndList", ReadAndList)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("StationFile1M/AddStation", AddStation)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("Points100k/ImportIntoEmptyStationFile", ImportIntoEmptyStationFile)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Points100k/ConvertToDelimitedFile", ConvertToDelimitedFile)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_importSeconds > 0 && g_conversionSeconds > 0)
        std::printf("%ld points: import %.3f s, conversion %.3f s, ratio import / conversion %.2f (at most 3)\n",
                    g_points, g_importSeconds, g_conversionSeconds, g_importSeconds / g_conversionSeconds);
    return 0;
}
