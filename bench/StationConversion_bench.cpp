// A coordinate file of 1,000,000 lines (name, latitude, longitude, height on ED50) converted file
// to file to WGS 84 / UTM zone 31N through ED50 to WGS 84 (1), by the program's conversion engine
// and, side by side, by PROJ's cs2cs (Debian's proj-bin, when installed) on the same points and
// the same definition (+towgs84=-87,-98,-121 on the International 1924 ellipsoid, then UTM 31N).
// Before the rates mean anything, a sample of the two outputs must agree within 1 mm. It prints
// our rate over cs2cs's.
//
// The reference database is built once from /usr/share/proj/proj.db into a temporary folder; the
// files lie in that folder too. ZELQ_BENCH_LINES sets another number of lines.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "ScratchFolder.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Population/ReferenceDatabaseBuilder.h"
#include "Domain/Stations/StationImport.h"
#include "Utils/Stringutils.h"

namespace fs = std::filesystem;

namespace {

// The PROJ database the reference database is built from; when it is missing the builder is not
// tried, so every benchmark skips with the error.
constexpr const char *kProjDataset = "/usr/share/proj/proj.db";
// The same chain for cs2cs: ED50 longitude and latitude on the International ellipsoid with a
// three-parameter shift, then UTM zone 31 on WGS 84.
constexpr const char *kCs2csDefinition =
    "+proj=longlat +ellps=intl +towgs84=-87,-98,-121 +no_defs +type=crs +to +proj=utm +zone=31 +datum=WGS84 "
    "+units=m +no_defs +type=crs";

// Everything of the run; the temporary folder goes when the program ends.
struct Subject : BenchSupport::ScratchFolder {
    // Both inputs hold the same points: ours as name,lat,lon,h and cs2cs's with longitude first,
    // to match +proj=longlat.
    std::string input, cs2csInput, output, cs2csOutput;
    long lines = 1000000;
    // Zero until a run is measured; main compares the two outputs only when both are positive.
    double oursSeconds = 0, cs2csSeconds = 0;
    bool haveCs2cs = false;
};

// The static lambda runs once, on the first call, so both benchmarks and main share one folder,
// one database and one pair of input files.
Subject &TheSubject()
{
    static Subject s;
    // Always returns true; a failure is left in s.error instead, and each benchmark skips on it.
    static const bool ready = [](Subject &s) {
        if (const char *given = std::getenv("ZELQ_BENCH_LINES"))
            s.lines = std::atol(given) > 0 ? std::atol(given) : s.lines;
        // The process id keeps runs that overlap in separate folders.
        s.folder = fs::temp_directory_path() / ("zelq-bench-conversion-" + std::to_string(::getpid()));
        fs::create_directories(s.folder);
        Domain::EPSG::ReferenceDatabaseBuilder builder;
        const std::string path = (s.folder / "EPSG" / "epsg_v10.db").string();
        if (!fs::exists(kProjDataset) || !builder.Build(kProjDataset, path, true)) {
            s.error = "no reference database: " + builder.GetError();
            return true;
        }
        s.db = Domain::EPSG::EPSG_DB::CreateReferenceDB(path, s.folder.string());
        // Points spread over the zone's ED50 area: 0-6 E, 38-62 N, heights 0-1000 m.
        s.input = (s.folder / "points.csv").string();
        s.cs2csInput = (s.folder / "points.lonlat").string();
        std::ofstream ours(s.input, std::ios::binary), theirs(s.cs2csInput, std::ios::binary);
        // A fixed seed gives the same points on every run.
        unsigned state = 12345u;
        const auto next = [&] {
            state = state * 1664525u + 1013904223u;
            // The top 24 bits of the state over 2^24, so the result lies in [0, 1); for example,
            // 16777215 / 16777216 is about 0.99999994.
            return (state >> 8) / 16777216.0;
        };
        std::string a, b;
        for (long i = 0; i < s.lines; ++i) {
            // The same strings go to both files, so the two sides read the same digits.
            const std::string lat = FloatToFixedText(38 + 24 * next(), 9);
            const std::string lon = FloatToFixedText(6 * next(), 9);
            const std::string h = FloatToFixedText(1000 * next(), 3);
            a += "P" + std::to_string(i) + "," + lat + "," + lon + "," + h + "\n";
            b += lon + " " + lat + " " + h + "\n";
            // Writing every megabyte or so keeps memory bounded at a million lines.
            if (a.size() > (1 << 20)) {
                ours << a;
                theirs << b;
                a.clear();
                b.clear();
            }
        }
        // The rest, under a megabyte, that the loop left.
        ours << a;
        theirs << b;
        s.output = (s.folder / "points.out.csv").string();
        s.cs2csOutput = (s.folder / "points.utm").string();
        // The shell's status is 0 only when it finds cs2cs on the path.
        s.haveCs2cs = std::system("command -v cs2cs > /dev/null 2>&1") == 0;
        return true;
    }(s);
    (void)ready;
    return s;
}

void Ours(benchmark::State &state)
{
    Subject &s = TheSubject();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    StationImportProcessParms p;
    p.mode = 1;
    // ED50 in, WGS 84 / UTM zone 31N out, through ED50 to WGS 84 (1), matching kCs2csDefinition.
    p.input_crs = s.db->CoordRefSysDAO->GetByCode(4230);
    p.output_crs = s.db->CoordRefSysDAO->GetByCode(32631);
    p.transformation = s.db->CoordOpDAO->GetByCode(1133);
    p.parms.input_file_type = ifDelimited;
    // One letter per column of points.csv, which is written as name, latitude, longitude, height.
    p.parms.format_string = "nDdz";
    p.parms.delimiter = ",";
    p.parms.output_format = ofSpace;
    p.parms.output_delimiter = ' ';
    // These flags decide the output columns that SampleAgrees reads as fields 2 and 3; changing
    // them shifts those indices.
    p.parms.output_name = true;
    p.parms.output_grid = true;
    p.parms.output_geog_height = true;
    p.parms.output_geog = p.parms.output_grid_elev = p.parms.output_geocen = p.parms.output_epoch = false;
    p.input_files = {s.input};
    for (auto _ : state) {
        // Each run starts without the previous output file.
        fs::remove(s.output);
        const auto start = std::chrono::steady_clock::now();
        // Built inside the timed span, so Prepare counts in the time.
        Domain::StationImport run(p, s.db.get(), nullptr, nullptr, nullptr);
        if (!run.Prepare() || !run.Run()) {
            state.SkipWithError("the conversion failed");
            return;
        }
        s.oursSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Only the last iteration's seconds are kept; Iterations(1) in main makes that the only
        // one.
        state.SetIterationTime(s.oursSeconds);
    }
    state.SetItemsProcessed(state.iterations() * s.lines);
}

void Cs2cs(benchmark::State &state)
{
    Subject &s = TheSubject();
    if (!s.haveCs2cs) {
        state.SkipWithError("cs2cs is not installed (apt-get install proj-bin)");
        return;
    }
    // cs2cs prints easting and northing to the millimetre with %.3f; the paths are single-quoted
    // for the shell.
    const std::string command =
        std::string("cs2cs -f %.3f ") + kCs2csDefinition + " < '" + s.cs2csInput + "' > '" + s.cs2csOutput + "'";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("cs2cs failed");
            return;
        }
        s.cs2csSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s.cs2csSeconds);
    }
    state.SetItemsProcessed(state.iterations() * s.lines);
}

// Every 997th line of the two outputs: easting and northing within 1 mm.
bool SampleAgrees(const Subject &s, std::string &why)
{
    std::ifstream ours(s.output), theirs(s.cs2csOutput);
    std::string a, b;
    long line = 0, compared = 0;
    while (std::getline(ours, a) && std::getline(theirs, b)) {
        if (line++ % 997 != 0)
            continue;
        const std::vector<std::string> x = SplitText(TrimText(a), ' ', true);
        std::vector<std::string> y;
        // cs2cs separates fields with tabs and spaces; tabs become spaces and empty fields are
        // dropped.
        for (const std::string &field : SplitText(ReplaceText(TrimText(b), "\t", " "), ' ', true))
            if (!field.empty())
                y.push_back(field);
        // Ours: name, height, easting, northing; cs2cs: easting, northing, height.
        if (x.size() < 4 || y.size() < 2) {
            // line was already counted up, so this is the 1-based line number.
            why = "unreadable line " + std::to_string(line);
            return false;
        }
        // The defaults differ in sign, so an unreadable number on either side gives a huge
        // difference and fails.
        const double dE = TextToFloat(x[2], 1e99) - TextToFloat(y[0], -1e99);
        const double dN = TextToFloat(x[3], 1e99) - TextToFloat(y[1], -1e99);
        if (std::fabs(dE) > 1e-3 || std::fabs(dN) > 1e-3) {
            why = "line " + std::to_string(line) + ": " + a + " against " + b;
            return false;
        }
        ++compared;
    }
    // line counts the pairs read, so a shorter output on either side leaves it below lines.
    if (line != s.lines || compared == 0) {
        why = "the outputs differ in length";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Each benchmark makes one timed run; ours runs first, then cs2cs.
    benchmark::RegisterBenchmark("Conversion1M/ours", Ours)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("Conversion1M/cs2cs", Cs2cs)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const Subject &s = TheSubject();
    // Without cs2cs nothing is compared and the program still returns 0.
    if (s.oursSeconds > 0 && s.cs2csSeconds > 0) {
        std::string why;
        if (!SampleAgrees(s, why)) {
            std::printf("\nThe outputs disagree (%s): no rates compared.\n", why.c_str());
            return 1;
        }
        // The ratio is cs2cs's seconds over ours; for example, ours 2 s against 5 s gives 2.50.
        std::printf("\n%ld lines: ours %.2f s (%.2f Mlines/s), cs2cs %.2f s (%.2f Mlines/s); a sample agrees "
                    "within 1 mm; rate ours / cs2cs = %.2f\n",
                    s.lines, s.oursSeconds, s.lines / s.oursSeconds / 1e6, s.cs2csSeconds,
                    s.lines / s.cs2csSeconds / 1e6, s.cs2csSeconds / s.oursSeconds);
    }
    benchmark::Shutdown();
    return 0;
}
