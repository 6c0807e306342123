// One save and one delete in a station file of 100,000 and of 600,000 stations, with the
// data-table window open on its station table and with no window open; and, for comparison, the
// whole table filled again, which is what each change cost while the table was refilled for it.
//
// A save is an in-place edit of a station in the middle of the file written with WriteAndNotify; a
// delete removes a station in the middle. Both rewrite the whole file (1.07 GB at 600,000
// stations) through a temporary file and sync it, so the disk sets most of the time; the open
// table adds what it does for the change, and the repaint that follows (pending events are
// handled inside the timed part, with or without the window). Each runs once untimed, then five
// times; the program prints the medians, and the ratio of a save with the table open to the same
// save with it closed at each size (at most 1.3).
//
// Measured on an 8-core 2.1 GHz virtual machine shared with other work (load about 30), medians
// of two runs, save open / closed:
//   100,000 stations: 0.261 / 0.233 s (1.12) and 0.427 / 0.396 s (1.08); a whole refill 0.33-0.46 s
//   600,000 stations: 2.021 / 1.792 s (1.13) and 1.962 / 1.709 s (1.15); a whole refill 1.9-2.4 s
// A delete at 600,000 stations took 2.75 / 2.06 s and 2.81 / 3.89 s open / closed: the disk sets
// its spread, the open table adding some 0.1 s of processor time. Before a change updated only its
// rows, a save with the table open took the save closed plus a whole refill.
//
// The CRS and unit names come from the reference database built from /usr/share/proj/proj.db.
// ZELQ_BENCH_TABLE_SIZES sets other sizes (comma separated). Run offscreen:
//   QT_QPA_PLATFORM=offscreen ./bench_station_table
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>

#include <unistd.h>

#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/Stations/StationFile.h"
#include "Gui/Database/DBTableForm.h"
#include "ScratchFolder.h"
#include "Utils/Fileutils.h"

namespace fs = std::filesystem;

namespace {

using Scratch = BenchSupport::ScratchFolder;

Scratch &TheScratch()
{
    static Scratch s;
    static const bool ready = [](Scratch &s) {
        s.folder = fs::temp_directory_path() / ("zelq-bench-station-table-" + std::to_string(::getpid()));
        fs::create_directories(s.folder);
        s.db = BenchSupport::BuildReferenceDb(s.folder, s.error);
        return true;
    }(s);
    (void)ready;
    return s;
}

// A station file of `count` stations, every other one projected, read.
std::unique_ptr<StationFile> MakeStationFile(long count, std::string &error)
{
    Scratch &s = TheScratch();
    const std::string path = (s.folder / ("Stations" + std::to_string(count) + ".stn")).string();
    {
        AtomicFileWriter writer(path);
        if (!writer.Open(error))
            return nullptr;
        KelvarinStation station;
        station.geog_uom_code = 9108;
        station.height_uom_code = station.geocen_uom_code = station.grid_uom_code = station.elevation_uom_code = 9001;
        station.SetDataSource("USER");
        for (long i = 0; i < count; ++i) {
            station.code = FirstStationCode + static_cast<int>(i);
            station.SetName("Station " + std::to_string(i));
            station.geog_crs_code = i % 2 == 0 ? 4326 : 4230;
            station.grid_crs_code = i % 2 == 0 ? 32631 : 0;
            station.latitude = 0.9 + i * 1e-9;
            station.longitude = 0.05 + i * 1e-9;
            station.easting = 500000.0 + i;
            station.northing = 5700000.0 + i;
            station.X = 4000000.0 + i;
            writer.Write(&station, sizeof station);
        }
        if (!writer.Commit(error))
            return nullptr;
    }
    auto file = std::make_unique<StationFile>(path, nullptr);
    if (!file->Read()) {
        error = file->GetErrorText();
        return nullptr;
    }
    return file;
}

// The files by size, made once each; and the seconds measured, by benchmark and size.
std::map<long, std::unique_ptr<StationFile>> g_files;
std::map<std::string, std::map<long, double>> g_seconds;

StationFile *FileOf(long count, std::string &error)
{
    auto &file = g_files[count];
    if (!file)
        file = MakeStationFile(count, error);
    return file.get();
}

enum class Change { Save, Delete, Refill };

void Run(benchmark::State &state, Change change, bool tableOpen, const std::string &name)
{
    Scratch &s = TheScratch();
    const long count = state.range(0);
    std::string error = s.error;
    StationFile *file = error.empty() ? FileOf(count, error) : nullptr;
    if (!file) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::unique_ptr<Gui::TDBTable> table;
    if (tableOpen || change == Change::Refill) {
        table = std::make_unique<Gui::TDBTable>(nullptr, file, s.db.get());
        table->ShowTable(27, false);
        table->resize(900, 600);
        table->show();
        QApplication::processEvents();
    }
    int edits = 0;
    const auto once = [&]() -> bool {
        const int middle = file->GetCount() / 2;
        switch (change) {
        case Change::Save:
            file->EditStation(middle).SetRemarks("edited " + std::to_string(++edits));
            return file->WriteAndNotify(middle);
        case Change::Delete: return file->DeleteStation(middle);
        case Change::Refill: table->ShowTable(27, false); return true;
        }
        return true;
    };
    // One untimed change first: the disk is then done with what came before.
    if (!once()) {
        state.SkipWithError(file->GetErrorText().c_str());
        return;
    }
    QApplication::processEvents();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = once();
        QApplication::processEvents();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!ok) {
            state.SkipWithError(file->GetErrorText().c_str());
            return;
        }
        times.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    if (table && table->RecordCount() != file->GetCount())
        state.SkipWithError("the table does not show the file's stations");
    // The median: a write now and then waits for the disk's own work.
    std::sort(times.begin(), times.end());
    g_seconds[name][count] = times.empty() ? 0.0 : times[times.size() / 2];
}

std::vector<long> Sizes()
{
    std::vector<long> sizes;
    if (const char *given = std::getenv("ZELQ_BENCH_TABLE_SIZES")) {
        std::stringstream list(given);
        for (std::string item; std::getline(list, item, ',');)
            if (std::atol(item.c_str()) > 0)
                sizes.push_back(std::atol(item.c_str()));
    }
    if (sizes.empty())
        sizes = {100000, 600000};
    return sizes;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const struct {
        const char *name;
        Change change;
        bool open;
    } runs[] = {
        {"SaveTableClosed", Change::Save, false},   {"SaveTableOpen", Change::Save, true},
        {"DeleteTableClosed", Change::Delete, false}, {"DeleteTableOpen", Change::Delete, true},
        {"TableRefill", Change::Refill, true},
    };
    for (const long size : Sizes())
        for (const auto &run : runs) {
            const std::string name = run.name;
            benchmark::RegisterBenchmark(("StationTable/" + name).c_str(),
                                         [=](benchmark::State &state) { Run(state, run.change, run.open, name); })
                ->Arg(size)
                ->UseManualTime()
                ->Iterations(5)
                ->Unit(benchmark::kMillisecond);
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const long size : Sizes()) {
        const double closed = g_seconds["SaveTableClosed"][size], open = g_seconds["SaveTableOpen"][size];
        const double delClosed = g_seconds["DeleteTableClosed"][size], delOpen = g_seconds["DeleteTableOpen"][size];
        const double refill = g_seconds["TableRefill"][size];
        if (closed > 0 && open > 0)
            std::printf("%ld stations: save %.3f s open / %.3f s closed = %.2f (at most 1.3); delete %.3f s open / "
                        "%.3f s closed = %.2f; a whole refill %.3f s\n",
                        size, open, closed, open / closed, delOpen, delClosed, delClosed > 0 ? delOpen / delClosed : 0.0,
                        refill);
    }
    g_files.clear();
    return 0;
}
