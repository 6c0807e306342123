// One change of each kind in a station file of 200,000 stations (UTM 31N grid coordinates on
// every other one), with the data-table window open on its station table and with it closed; and,
// for comparison, the whole table filled again, which is what each change cost while the table was
// refilled for it.
//
// An edit is saved as the user saves it: a station details window on the middle station, its
// remarks changed and Save pressed (SaveStation, which hands the record to ReplaceStation). A delete
// removes the middle station; an add appends a blank station (New); a copy appends a copy of the
// middle station (Copy). Each rewrites the whole file (358 MB at 200,000 stations) through a
// temporary file and syncs it, so the disk sets most of the time; the open table adds what it does
// for the change, and the repaint that follows (pending events are handled inside the timed part,
// with or without the window). Each runs once untimed, then five times; the program prints the
// medians and, for each kind of change, the ratio of the change with the table open to the same
// change with it closed (at most 1.3), in time and in processor time of the program's own thread
// (where the windows do all their work; the disk is not in it, so it shows the table's share when
// the disk's spread hides it).
//
// Measured on an 8-core virtual machine shared with other work (load about 30), medians of five,
// open / closed at 200,000 stations:
//   edit    0.488 / 0.501 s (0.97), processor 0.126 / 0.120 s (1.05)
//   delete  0.509 / 0.515 s (0.99), processor 0.158 / 0.128 s (1.23)
//   add     0.479 / 0.577 s (0.83), processor 0.128 / 0.127 s (1.00)
//   copy    0.500 / 0.489 s (1.02), processor 0.134 / 0.136 s (0.98)
//   a whole refill 0.46 s
// Before a saved station told the grid only the cells it changed, the grid repainted all it showed
// at every save: edit processor 0.128 / 0.109 s (1.18) here; counted by callgrind at 20,000
// stations (only the timed part, --toggle-collect='*ChangeAndShow*'), six saves took 461 million
// instructions with the table open against 208 million closed, 209 million of them in the grid's
// paint, while the table's own work on the change (the row filled and measured) took 3.4 million;
// since, 211 million open against 208 million closed. A delete repaints the rows below the one that went, and its
// later rows are numbered again; an add or a copy still has the grid lay out and repaint what it
// shows, as QTableView does for any new row, about a tenth of the processor time of a save here.
//
// The CRS and unit names come from the reference database built from /usr/share/proj/proj.db.
// ZELQ_BENCH_TABLE_SIZES sets other sizes (comma separated). The files go in the system's
// temporary folder (on the disk here, not in memory). Run offscreen:
//   QT_QPA_PLATFORM=offscreen ./bench_station_table
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>

#include <unistd.h>

#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/Stations/StationFile.h"
#include "Gui/Database/DBTableForm.h"
#include "Gui/Stations/StationDetails.h"
#include "Gui/Stations/StationForm.h"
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
// The processor seconds of the program's own thread, where the windows do all their work: the
// disk, and the writer's helper thread, are not in them.
std::map<std::string, std::map<long, double>> g_processorSeconds;

double ThreadSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

StationFile *FileOf(long count, std::string &error)
{
    auto &file = g_files[count];
    if (!file)
        file = MakeStationFile(count, error);
    return file.get();
}

enum class Change { Edit, Delete, Add, Copy, Refill };

// The timed part of a run: the change, and the events it leaves (the table's repaint), handled.
// A function of its own, so that a profiler can be told to count only it
// (valgrind --tool=callgrind --toggle-collect='*ChangeAndShow*').
[[gnu::noinline]] bool ChangeAndShow(const std::function<bool()> &change)
{
    const bool ok = change();
    QApplication::processEvents();
    return ok;
}

// The details window of the station with that code, among the open windows; null when none is.
Gui::TStationDetails *DetailsOf(int code)
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *details = qobject_cast<Gui::TStationDetails *>(widget); details && details->GetStationCode() == code)
            return details;
    return nullptr;
}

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
        // As the station windows open it, on the middle station as the user picks it there.
        table = std::make_unique<Gui::TDBTable>(nullptr, file, s.db.get());
        table->ShowTable(27, true);
        table->resize(900, 600);
        table->show();
        const int row = file->GetCount() / 2 + 1;
        table->SelectRows(row, row);
        table->Grid->scrollTo(table->Grid->currentIndex());
        QApplication::processEvents();
    }
    // An edit is saved from the details window of the middle station, as the user saves it.
    QPointer<Gui::TStationDetails> details;
    if (change == Change::Edit) {
        const int middle = file->GetCount() / 2;
        if (!Gui::ShowStationForm(nullptr, 0, middle, 100, 100, s.db.get(), file)) {
            state.SkipWithError("no station details window");
            return;
        }
        details = DetailsOf(file->GetStation(middle).code);
        QApplication::processEvents();
    }
    const auto closeDetails = [&] {
        delete details.data(); // not closed: a close may ask about the edit in the window
    };
    int edits = 0;
    const auto once = [&]() -> bool {
        const int middle = file->GetCount() / 2;
        switch (change) {
        case Change::Edit:
            if (!details)
                return false;
            details->Remarks->setPlainText(QString::fromStdString("edited " + std::to_string(++edits)));
            return details->SaveStation();
        case Change::Delete: return file->DeleteStation(middle);
        case Change::Add: return file->AddNewStation() >= 0;
        case Change::Copy: return file->CopyStation(file->GetStation(middle).code) >= 0;
        case Change::Refill: table->ShowTable(27, false); return true;
        }
        return true;
    };
    // One untimed change first: the disk is then done with what came before.
    if (!once()) {
        closeDetails();
        state.SkipWithError(file->GetErrorText().c_str());
        return;
    }
    QApplication::processEvents();
    std::vector<double> times, processorTimes;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double processorStart = ThreadSeconds();
        const bool ok = ChangeAndShow(once);
        processorTimes.push_back(ThreadSeconds() - processorStart);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!ok) {
            closeDetails();
            state.SkipWithError(file->GetErrorText().c_str());
            return;
        }
        times.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    closeDetails();
    if (table && table->RecordCount() != file->GetCount())
        state.SkipWithError("the table does not show the file's stations");
    // The median: a write now and then waits for the disk's own work.
    std::sort(times.begin(), times.end());
    std::sort(processorTimes.begin(), processorTimes.end());
    g_seconds[name][count] = times.empty() ? 0.0 : times[times.size() / 2];
    g_processorSeconds[name][count] = processorTimes.empty() ? 0.0 : processorTimes[processorTimes.size() / 2];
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
        sizes = {200000};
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
    } changes[] = {
        {"Edit", Change::Edit}, {"Delete", Change::Delete}, {"Add", Change::Add}, {"Copy", Change::Copy}};
    const auto add = [](const std::string &name, long size, Change change, bool open) {
        benchmark::RegisterBenchmark(("StationTable/" + name).c_str(),
                                     [=](benchmark::State &state) { Run(state, change, open, name); })
            ->Arg(size)
            ->UseManualTime()
            ->Iterations(5)
            ->Unit(benchmark::kMillisecond);
    };
    for (const long size : Sizes()) {
        for (const auto &change : changes) {
            add(std::string(change.name) + "TableClosed", size, change.change, false);
            add(std::string(change.name) + "TableOpen", size, change.change, true);
        }
        add("TableRefill", size, Change::Refill, true);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const long size : Sizes()) {
        std::printf("%ld stations, table open / closed (at most 1.3), and the processor time of the program's thread:\n",
                    size);
        for (const auto &change : changes) {
            const std::string name = change.name;
            const double closed = g_seconds[name + "TableClosed"][size], open = g_seconds[name + "TableOpen"][size];
            const double processorClosed = g_processorSeconds[name + "TableClosed"][size];
            const double processorOpen = g_processorSeconds[name + "TableOpen"][size];
            if (closed > 0 && open > 0 && processorClosed > 0)
                std::printf("  %-6s %.3f s / %.3f s = %.2f; processor %.3f s / %.3f s = %.2f\n", change.name, open,
                            closed, open / closed, processorOpen, processorClosed, processorOpen / processorClosed);
        }
        if (const double refill = g_seconds["TableRefill"][size]; refill > 0)
            std::printf("  a whole refill %.3f s\n", refill);
    }
    g_files.clear();
    return 0;
}
