// A station file of 1,000,000 stations (1.79 GB, made in a temporary folder) read and listed the
// way the station list shows it (position, code, name and CRS caption of each station) with the
// records held once, in the station file; and one AddStation on it, which rewrites the whole file
// through a temporary file and syncs it.
//
// The CRS captions come from the reference database built from /usr/share/proj/proj.db, one
// lookup per code. ZELQ_BENCH_STATIONS sets another number of stations.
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
#include "Utils/Fileutils.h"

namespace fs = std::filesystem;

namespace {

// Everything of the run; the temporary folder goes when the program ends.
struct Subject {
    ~Subject()
    {
        db.reset();
        file.reset();
        if (!folder.empty()) {
            std::error_code ec;
            fs::remove_all(folder, ec);
        }
    }
    fs::path folder;
    std::string path;
    std::unique_ptr<Domain::EPSG::EPSG_DB> db;
    long stations = 1000000;
    std::string error;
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
        Domain::EPSG::ReferenceDatabaseBuilder builder;
        const std::string dbPath = (s.folder / "EPSG" / "epsg_v10.db").string();
        if (!builder.Build("/usr/share/proj/proj.db", dbPath, true)) {
            s.error = "no reference database: " + builder.GetError();
            return true;
        }
        s.db = Domain::EPSG::EPSG_DB::CreateReferenceDB(dbPath, s.folder.string());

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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
