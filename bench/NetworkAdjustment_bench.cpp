// Generated grid networks, read from their data file, adjusted with the window's default options
// and reported, end to end:
// - 1,000 nodes (40 x 25 stations 100 m apart) with about 4,000 observations (distances and
//   bearings to the east and north neighbours, a few diagonals, the datum on the first station),
//   start values perturbed by up to half a metre, no blunder. Target: under 2 s.
// - 5,000 nodes (100 x 50) with 24,553 observations (every cell also has a diagonal distance)
//   and 20 distances 0.3 m off, spread over the network: 20 converged passes each reject one
//   and are repeated. Target: under 3 s.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <unistd.h>
#include <string>

#include "Domain/Computations/NetworkAdjustment.h"
#include "Domain/Computations/NetworkReader.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Entities/UOM.h"

namespace {

using Domain::EPSG::UOM;

constexpr double Spacing = 100.0;
constexpr double DistanceSD = 0.005;
constexpr double BearingSD = 1e-5;
constexpr double Blunder = 0.3; // m, in each distance that the 5,000-node network spoils

struct Shape {
    int columns;
    int rows;
    bool all_diagonals; // a diagonal distance in every cell, else in one cell of 16
    int blunders;       // distances spoiled, spread over the network
    // Noise in parts of the SD. At the full SD a network of 24,000 observations has about 24
    // that fail the w-test at 99.9 % by chance alone; at half of it none, so that exactly the
    // spoiled ones are rejected.
    double noise;
};

Domain::UnitLookup Units()
{
    static const std::map<int, std::shared_ptr<UOM>> units = {
        {9001, std::make_shared<UOM>(9001, "metre", Domain::EPSG::utLength, 9001, 1.0, 1.0)},
        {9101, std::make_shared<UOM>(9101, "radian", Domain::EPSG::utAngle, 9101, 1.0, 1.0)},
    };
    return [](int code) -> const UOM * {
        const auto found = units.find(code);
        return found == units.end() ? nullptr : found->second.get();
    };
}

std::string GridNetworkText(const Shape &shape)
{
    std::mt19937 random(1000);
    std::normal_distribution<double> distanceNoise(0.0, shape.noise * DistanceSD);
    std::normal_distribution<double> bearingNoise(0.0, shape.noise * BearingSD);
    std::uniform_real_distribution<double> offset(-0.5, 0.5);
    const int Columns = shape.columns;
    const int Rows = shape.rows;
    auto id = [Columns](int c, int r) { return r * Columns + c + 1; };
    auto east = [](int c) { return 500000.0 + c * Spacing; };
    auto north = [](int r) { return 6000000.0 + r * Spacing; };
    // The spoiled distances: the eastward ones of stations on a coarse lattice, far apart.
    auto spoiled = [&](int c, int r) {
        if (shape.blunders == 0)
            return false;
        const int across = 5;
        const int down = (shape.blunders + across - 1) / across;
        const int stepC = Columns / across;
        const int stepR = Rows / down;
        return c % stepC == stepC / 2 && r % stepR == stepR / 2 &&
               (r / stepR) * across + c / stepC < shape.blunders;
    };

    std::ostringstream text;
    text.precision(12);
    text << "[NODES]\n";
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < Columns; ++c) {
            const bool first = r == 0 && c == 0;
            text << id(c, r) << " S" << id(c, r) << " 9001 " << east(c) + (first ? 0 : offset(random))
                 << " " << north(r) + (first ? 0 : offset(random)) << " 100\n";
        }
    }
    text << "[OBSERVATIONS]\n";
    text << "1 1 EAST 9001 " << east(0) << " 0.001\n";
    text << "1 1 NORTH 9001 " << north(0) << " 0.001\n";
    auto observe = [&](int c, int r, int c2, int r2, double error) {
        const double dE = east(c2) - east(c);
        const double dN = north(r2) - north(r);
        text << id(c, r) << " " << id(c2, r2) << " DIST 9001 "
             << std::hypot(dE, dN) + distanceNoise(random) + error << " " << DistanceSD << "\n";
        text << id(c, r) << " " << id(c2, r2) << " BRNG 9101 "
             << std::atan2(dE, dN) + bearingNoise(random) << " " << BearingSD << "\n";
    };
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < Columns; ++c) {
            if (c + 1 < Columns)
                observe(c, r, c + 1, r, spoiled(c, r) ? Blunder : 0.0);
            if (r + 1 < Rows)
                observe(c, r, c, r + 1, 0.0);
            if (c + 1 < Columns && r + 1 < Rows && (shape.all_diagonals || (c + r) % 16 == 0)) {
                text << id(c, r) << " " << id(c + 1, r + 1) << " DIST 9001 "
                     << std::sqrt(2.0) * Spacing + distanceNoise(random) << " " << DistanceSD
                     << "\n";
            }
        }
    }
    return text.str();
}

void AdjustGridNetwork(benchmark::State &state, const Shape &shape)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zelq_bench_network_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string data = (folder / "grid.txt").string();
    std::ofstream(data) << GridNetworkText(shape);
    const Domain::UnitLookup units = Units();

    int observations = 0;
    int passes = 0;
    int rejected = 0;
    double reportBytes = 0;
    for (auto _ : state) {
        Domain::Network network;
        Domain::NetworkReadResult read;
        if (!Domain::ReadNetworkFile(data, units, network, read)) {
            state.SkipWithError(read.error.c_str());
            break;
        }
        Domain::AdjustmentReportSettings report;
        report.data_file_path = data;
        const Domain::AdjustmentResult result =
            Domain::AdjustNetwork(network, Domain::AdjustmentOptions{}, units, report);
        if (!result.solved || !result.converged || result.repeats != shape.blunders ||
            !result.report_error.empty()) {
            state.SkipWithError(("not the expected adjustment: " + result.error +
                                 result.report_error + " " + std::to_string(result.repeats) +
                                 " rejected")
                                    .c_str());
            break;
        }
        observations = network.ObservationCount();
        passes = result.passes;
        rejected = result.repeats;
        state.PauseTiming();
        reportBytes = static_cast<double>(std::filesystem::file_size(result.report_file_name));
        if (getenv("F2_KEEP")) std::filesystem::copy_file(result.report_file_name, std::string(getenv("F2_KEEP")) + std::to_string(shape.columns), std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(result.report_file_name);
        state.ResumeTiming();
    }
    state.counters["nodes"] = shape.columns * shape.rows;
    state.counters["observations"] = observations;
    state.counters["passes"] = passes;
    state.counters["rejected"] = rejected;
    state.counters["report_MB"] = reportBytes / 1e6;
    std::filesystem::remove_all(folder);
}

void BM_AdjustGridNetwork1000(benchmark::State &state)
{
    AdjustGridNetwork(state, Shape{40, 25, false, 0, 0.5});
}

void BM_AdjustGridNetwork5000With20Rejections(benchmark::State &state)
{
    AdjustGridNetwork(state, Shape{100, 50, true, 20, 0.5});
}

} // namespace

BENCHMARK(BM_AdjustGridNetwork1000)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_AdjustGridNetwork5000With20Rejections)->Unit(benchmark::kMillisecond)->MinTime(3.0);

BENCHMARK_MAIN();
