// Points per second of the conic, cylindrical and polar projections, forward and inverse, beside
// PROJ on the same definitions and the same points (when PROJ is available). Each projection
// first checks that both libraries agree on its points; the table at the end gives our rate over
// PROJ's.
//
// Our side is measured through the guarded wrappers (TryForward with convergence and point scale,
// TryInverse), which is how the program converts points; PROJ's through proj_trans on a
// projection object created from a PROJ string, one point per call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../tests/Domain/EPSG/ProjectionTestSupport.h"
#include "Domain/EPSG/Projection.h"
#include "Domain/EPSG/ProjectionFactory.h"

#ifdef ZELQ_HAVE_PROJ
#include <proj.h>
#endif

using namespace Domain::EPSG;
using namespace ProjectionTest;

namespace {

constexpr int PointCount = 4096;

struct Case {
    const char *name;
    Fixture (*make)();
    double south, north, west, east; // area of the sample points, degrees
    // PROJ definition; for polar stereographic C "%.6f" receives the northing of the pole.
    const char *proj;
};

const Case Cases[] = {
    {"Lambert1SP", JamaicaGrid, 17.0, 19.0, -79.0, -75.5,
     "+proj=lcc +lat_1=18 +lat_0=18 +lon_0=-77 +k_0=1 +x_0=250000 +y_0=150000 +a=6378206.4 +rf=294.9787"},
    {"Lambert2SP", TexasSouthCentral, 27.5, 31.0, -101.0, -93.0,
     "+proj=lcc +lat_0=27.8333333333333 +lon_0=-99 +lat_1=28.3833333333333 +lat_2=30.2833333333333 "
     "+x_0=609601.219202438 +y_0=0 +a=6378206.4 +rf=294.9787"},
    {"MercatorA", Neiez, -10.0, 6.0, 95.0, 141.0,
     "+proj=merc +lon_0=110 +k=0.997 +x_0=3900000 +y_0=900000 +a=6377397.155 +rf=299.1528128"},
    {"MercatorB", CaspianSea, 35.0, 48.0, 46.0, 56.0, "+proj=merc +lat_ts=42 +lon_0=51 +x_0=0 +y_0=0 +a=6378245 +rf=298.3"},
    {"CassiniSoldner", TrinidadGrid, 9.8, 11.5, -62.0, -60.5,
     "+proj=cass +lat_0=10.4416666666667 +lon_0=-61.3333333333333 +x_0=86501.46392052 +y_0=65379.0134283 "
     "+a=6378293.64520876 +b=6356617.98767984"},
    {"TransverseMercator", BritishNationalGrid, 49.8, 61.0, -9.0, 2.0,
     "+proj=tmerc +lat_0=49 +lon_0=-2 +k=0.9996012717 +x_0=400000 +y_0=-100000 +a=6377563.396 +rf=299.3249646"},
    {"TransverseMercatorSO", Lo29, -35.0, -22.0, 28.0, 30.0,
     "+proj=tmerc +axis=wsu +lat_0=0 +lon_0=29 +k=1 +x_0=0 +y_0=0 +ellps=WGS84"},
    {"PolarStereoA", UpsNorth, 60.0, 89.0, -180.0, 180.0,
     "+proj=stere +lat_0=90 +lon_0=0 +k=0.994 +x_0=2000000 +y_0=2000000 +ellps=WGS84"},
    {"PolarStereoB", AustralianAntarctic, -89.0, -60.0, -180.0, 180.0,
     "+proj=stere +lat_0=-90 +lat_ts=-71 +lon_0=70 +x_0=6000000 +y_0=6000000 +ellps=WGS84"},
    {"PolarStereoC", TerreAdelie, -70.0, -63.0, 135.0, 145.0,
     "+proj=stere +lat_0=-90 +lat_ts=-67 +lon_0=140 +x_0=300000 +y_0=%.6f +a=6378388 +rf=297"},
};

// One projection with its sample points in both spaces.
struct Subject {
    Fixture fixture;
    std::unique_ptr<Projection> projection;
    std::vector<double> lat, lon, E, N; // radians; metres
#ifdef ZELQ_HAVE_PROJ
    PJ *pj = nullptr;
#endif
    std::string error;
};

#ifdef ZELQ_HAVE_PROJ
PJ_CONTEXT *Context()
{
    static PJ_CONTEXT *ctx = proj_context_create();
    return ctx;
}
#endif

Subject &GetSubject(const Case &c)
{
    static std::map<std::string, std::unique_ptr<Subject>> subjects;
    auto &slot = subjects[c.name];
    if (slot)
        return *slot;
    slot = std::make_unique<Subject>();
    Subject &s = *slot;
    s.fixture = c.make();
    s.projection.reset(CreateProjection(&s.fixture->crs, s.error));
    if (!s.projection)
        return s;
    // A fixed, well spread pseudo-random sample of the area (no two calls see the same point).
    unsigned state = 12345u;
    auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0;
    };
    for (int i = 0; i < PointCount; ++i) {
        const double lat = (c.south + (c.north - c.south) * next()) * Deg;
        const double lon = (c.west + (c.east - c.west) * next()) * Deg;
        double E = 0, N = 0, conv = 0, k = 0;
        if (!s.projection->TryForward(lat, lon, &E, &N, &conv, &k)) {
            s.error = "forward failed on a sample point";
            return s;
        }
        s.lat.push_back(lat);
        s.lon.push_back(lon);
        s.E.push_back(E);
        s.N.push_back(N);
    }
#ifdef ZELQ_HAVE_PROJ
    char definition[512];
    double poleNorthing = 0, E = 0;
    s.projection->GeographicToGrid(-90.0 * Deg, 140.0 * Deg, &E, &poleNorthing);
    std::snprintf(definition, sizeof definition, c.proj, poleNorthing);
    s.pj = proj_create(Context(), definition);
    if (s.pj == nullptr) {
        s.error = std::string("PROJ refused ") + definition;
        return s;
    }
    // Both libraries must agree (to a millimetre) before their speeds mean anything.
    for (int i = 0; i < PointCount; i += 97) {
        PJ_COORD in = proj_coord(s.lon[i], s.lat[i], 0, 0);
        PJ_COORD out = proj_trans(s.pj, PJ_FWD, in);
        if (std::fabs(out.xy.x - s.E[i]) > 1e-3 || std::fabs(out.xy.y - s.N[i]) > 1e-3) {
            char text[256];
            std::snprintf(text, sizeof text, "PROJ disagrees: %.4f %.4f against %.4f %.4f", out.xy.x, out.xy.y,
                          s.E[i], s.N[i]);
            s.error = text;
            return s;
        }
    }
#endif
    return s;
}

void OursForward(benchmark::State &state, const Case *c)
{
    Subject &s = GetSubject(*c);
    if (!s.error.empty() || !s.projection) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    const Projection &p = *s.projection;
    int i = 0;
    for (auto _ : state) {
        double E, N, conv, k;
        const bool ok = p.TryForward(s.lat[i], s.lon[i], &E, &N, &conv, &k);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(E);
        benchmark::DoNotOptimize(N);
        i = (i + 1) & (PointCount - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

void OursInverse(benchmark::State &state, const Case *c)
{
    Subject &s = GetSubject(*c);
    if (!s.error.empty() || !s.projection) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    const Projection &p = *s.projection;
    int i = 0;
    for (auto _ : state) {
        double lat, lon;
        const bool ok = p.TryInverse(s.E[i], s.N[i], &lat, &lon);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(lat);
        benchmark::DoNotOptimize(lon);
        i = (i + 1) & (PointCount - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

#ifdef ZELQ_HAVE_PROJ
void ProjTrans(benchmark::State &state, const Case *c, PJ_DIRECTION direction)
{
    Subject &s = GetSubject(*c);
    if (!s.error.empty() || s.pj == nullptr) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    int i = 0;
    for (auto _ : state) {
        const PJ_COORD in = direction == PJ_FWD ? proj_coord(s.lon[i], s.lat[i], 0, 0) : proj_coord(s.E[i], s.N[i], 0, 0);
        PJ_COORD out = proj_trans(s.pj, direction, in);
        benchmark::DoNotOptimize(out);
        i = (i + 1) & (PointCount - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
void ProjForward(benchmark::State &state, const Case *c) { ProjTrans(state, c, PJ_FWD); }
void ProjInverse(benchmark::State &state, const Case *c) { ProjTrans(state, c, PJ_INV); }
#endif

// Console output as usual, plus the points per second of every run for the closing table; with
// --benchmark_repetitions the median of the repetitions is kept.
class RateCollector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            auto it = run.counters.find("items_per_second");
            if (it != run.counters.end())
                rates[run.run_name.str()] = it->second;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
};

} // namespace

int main(int argc, char **argv)
{
    for (const Case &c : Cases) {
        const std::string name = c.name;
        benchmark::RegisterBenchmark((name + "/Forward/ours").c_str(), OursForward, &c);
#ifdef ZELQ_HAVE_PROJ
        benchmark::RegisterBenchmark((name + "/Forward/PROJ").c_str(), ProjForward, &c);
#endif
        benchmark::RegisterBenchmark((name + "/Inverse/ours").c_str(), OursInverse, &c);
#ifdef ZELQ_HAVE_PROJ
        benchmark::RegisterBenchmark((name + "/Inverse/PROJ").c_str(), ProjInverse, &c);
#endif
    }
    benchmark::Initialize(&argc, argv);
    RateCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-22s %9s %12s %12s %8s\n", "projection", "direction", "ours Mpt/s", "PROJ Mpt/s", "ratio");
    for (const Case &c : Cases) {
        for (const char *direction : {"Forward", "Inverse"}) {
            const std::string base = std::string(c.name) + "/" + direction;
            auto ours = reporter.rates.find(base + "/ours");
            auto proj = reporter.rates.find(base + "/PROJ");
            if (ours == reporter.rates.end())
                continue;
            if (proj == reporter.rates.end()) {
                std::printf("%-22s %9s %12.2f %12s %8s\n", c.name, direction, ours->second / 1e6, "-", "-");
                continue;
            }
            std::printf("%-22s %9s %12.2f %12.2f %8.2f\n", c.name, direction, ours->second / 1e6,
                        proj->second / 1e6, ours->second / proj->second);
        }
    }
    benchmark::Shutdown();
    return 0;
}
