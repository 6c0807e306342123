// Points per second of the oblique stereographic, New Zealand Map Grid, Hotine oblique Mercator
// (both variants), American polyconic, Albers and Lambert azimuthal equal-area projections,
// forward and inverse, and of the inverse geodesic problem, beside PROJ on the same definitions
// and the same points (when PROJ is available). Each case first checks that both libraries agree
// on its points; the table at the end gives our rate over PROJ's.
//
// Our projections are measured through the guarded wrappers (TryForward with convergence and point
// scale, TryInverse), which is how the program converts points; PROJ's through proj_trans on a
// projection object created from a PROJ string, one point per call. The geodesic is our
// GeodesicInverse (Vincenty) against PROJ's geod_inverse (Karney), on the same pairs of points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../tests/Domain/EPSG/ProjectionTestSupport.h"
#include "Domain/EPSG/Epsg_geo.h"
#include "Domain/EPSG/Projection.h"
#include "Domain/EPSG/ProjectionFactory.h"

#ifdef ZELQ_HAVE_PROJ
#include <geodesic.h>
#include <proj.h>
#endif

using namespace Domain::EPSG;
using namespace ProjectionTest;

namespace {

constexpr int PointCount = 4096;

double Degrees(double d, double m, double s) { return d + m / 60.0 + s / 3600.0; }

// Amersfoort / RD New, Bessel 1841.
Fixture RDNew()
{
    auto f = std::make_unique<CRSFixture>(9809, "Oblique Stereographic", 6377397.155, 299.15281);
    f->Degrees(8801, Degrees(52, 9, 22.178)).Degrees(8802, Degrees(5, 23, 15.5)).Unity(8805, 0.9999079);
    f->Metres(8806, 155000.0).Metres(8807, 463000.0);
    return f;
}

// The New Zealand Map Grid, International 1924.
Fixture NZMG()
{
    auto f = std::make_unique<CRSFixture>(9811, "New Zealand Map Grid", 6378388.0, 297.0);
    f->Degrees(8801, -41.0).Degrees(8802, 173.0).Metres(8806, 2510000.0).Metres(8807, 6023150.0);
    return f;
}

// Timbalai 1948 / RSO Borneo, Everest 1830 (1967 Definition).
Fixture RSOBorneo(bool variantB)
{
    auto f = std::make_unique<CRSFixture>(variantB ? 9815 : 9812, "Hotine Oblique Mercator", 6377298.556, 300.8017);
    f->Degrees(8811, 4.0).Degrees(8812, 115.0).Degrees(8813, Degrees(53, 18, 56.9537));
    f->Degrees(8814, Degrees(53, 7, 48.3685)).Unity(8815, 0.99984);
    if (variantB)
        f->Metres(8816, 590476.87).Metres(8817, 442857.65);
    else
        f->Metres(8806, 0.0).Metres(8807, 0.0);
    return f;
}
Fixture RSOBorneoA() { return RSOBorneo(false); }
Fixture RSOBorneoB() { return RSOBorneo(true); }

// Polyconic on Clarke 1866, origin 30 N 96 W.
Fixture Polyconic()
{
    auto f = std::make_unique<CRSFixture>(9818, "American Polyconic", 6378206.4, 294.9786982);
    f->Degrees(8801, 30.0).Degrees(8802, -96.0).Metres(8806, 0.0).Metres(8807, 0.0);
    return f;
}

// Great Lakes Albers, GRS 1980.
Fixture Albers()
{
    auto f = std::make_unique<CRSFixture>(9822, "Albers Equal Area", 6378137.0, 298.2572221);
    f->Degrees(8821, Degrees(45, 34, 8.3172)).Degrees(8822, -Degrees(84, 27, 21.438));
    f->Degrees(8823, Degrees(42, 7, 21.9864)).Degrees(8824, Degrees(49, 0, 54.648));
    f->Metres(8826, 1000000.0).Metres(8827, 1000000.0);
    return f;
}

// ETRS89-extended / LAEA Europe, GRS 1980.
Fixture LaeaEurope()
{
    auto f = std::make_unique<CRSFixture>(9820, "Lambert Azimuthal Equal Area", 6378137.0, 298.2572221);
    f->Degrees(8801, 52.0).Degrees(8802, 10.0).Metres(8806, 4321000.0).Metres(8807, 3210000.0);
    return f;
}

struct Case {
    const char *name;
    Fixture (*make)();
    double south, north, west, east; // area of the sample points, degrees
    std::string proj;                // PROJ definition of the same conversion
};

const std::vector<Case> &Cases()
{
    static const std::vector<Case> cases = [] {
        char rd[256], albers[256], omA[256], omB[256];
        std::snprintf(rd, sizeof rd,
                      "+proj=sterea +lat_0=%.12f +lon_0=%.12f +k=0.9999079 +x_0=155000 +y_0=463000 "
                      "+a=6377397.155 +rf=299.15281",
                      Degrees(52, 9, 22.178), Degrees(5, 23, 15.5));
        std::snprintf(albers, sizeof albers,
                      "+proj=aea +lat_0=%.12f +lon_0=%.12f +lat_1=%.12f +lat_2=%.12f +x_0=1000000 +y_0=1000000 "
                      "+a=6378137 +rf=298.2572221",
                      Degrees(45, 34, 8.3172), -Degrees(84, 27, 21.438), Degrees(42, 7, 21.9864),
                      Degrees(49, 0, 54.648));
        const char *omFormat = "+proj=omerc %s+lat_0=4 +lonc=115 +alpha=%.12f +gamma=%.12f +k=0.99984 "
                               "+x_0=%s +y_0=%s +a=6377298.556 +rf=300.8017";
        std::snprintf(omA, sizeof omA, omFormat, "+no_uoff ", Degrees(53, 18, 56.9537), Degrees(53, 7, 48.3685),
                      "0", "0");
        std::snprintf(omB, sizeof omB, omFormat, "", Degrees(53, 18, 56.9537), Degrees(53, 7, 48.3685),
                      "590476.87", "442857.65");
        return std::vector<Case>{
            {"ObliqueStereo", RDNew, 50.5, 54.0, 3.0, 7.5, rd},
            {"NZMG", NZMG, -47.5, -34.0, 166.0, 179.0,
             "+proj=nzmg +lat_0=-41 +lon_0=173 +x_0=2510000 +y_0=6023150 +a=6378388 +rf=297"},
            {"HotineOMA", RSOBorneoA, 0.5, 7.5, 109.0, 119.5, omA},
            {"HotineOMB", RSOBorneoB, 0.5, 7.5, 109.0, 119.5, omB},
            {"Polyconic", Polyconic, 20.0, 50.0, -125.0, -67.0,
             "+proj=poly +lat_0=30 +lon_0=-96 +x_0=0 +y_0=0 +a=6378206.4 +rf=294.9786982"},
            {"AlbersEA", Albers, 38.0, 52.0, -95.0, -72.0, albers},
            {"LambertAzEA", LaeaEurope, 30.0, 72.0, -20.0, 40.0,
             "+proj=laea +lat_0=52 +lon_0=10 +x_0=4321000 +y_0=3210000 +a=6378137 +rf=298.2572221"},
        };
    }();
    return cases;
}

// A fixed, well spread pseudo-random sequence in [0, 1).
struct Sequence {
    unsigned state = 12345u;
    double Next()
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0;
    }
};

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
    Sequence sequence;
    for (int i = 0; i < PointCount; ++i) {
        const double lat = (c.south + (c.north - c.south) * sequence.Next()) * Deg;
        const double lon = (c.west + (c.east - c.west) * sequence.Next()) * Deg;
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
    s.pj = proj_create(Context(), c.proj.c_str());
    if (s.pj == nullptr) {
        s.error = "PROJ refused " + c.proj;
        return s;
    }
    // Both libraries must agree (to a millimetre) before their speeds mean anything.
    for (int i = 0; i < PointCount; i += 97) {
        PJ_COORD out = proj_trans(s.pj, PJ_FWD, proj_coord(s.lon[i], s.lat[i], 0, 0));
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
        const PJ_COORD in =
            direction == PJ_FWD ? proj_coord(s.lon[i], s.lat[i], 0, 0) : proj_coord(s.E[i], s.N[i], 0, 0);
        PJ_COORD out = proj_trans(s.pj, direction, in);
        benchmark::DoNotOptimize(out);
        i = (i + 1) & (PointCount - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
void ProjForward(benchmark::State &state, const Case *c) { ProjTrans(state, c, PJ_FWD); }
void ProjInverse(benchmark::State &state, const Case *c) { ProjTrans(state, c, PJ_INV); }
#endif

// Pairs of points on WGS 84 for the inverse geodesic problem: lines of up to about 3000 km in
// every direction, well away from the nearly antipodal pairs where Vincenty's iteration fails.
struct GeodesicPairs {
    UOM metre{9001, "metre", 0, 9001, 1.0, 1.0};
    Ellipsoid ellipsoid;
    std::vector<double> lat1, lon1, lat2, lon2; // radians
    std::string error;

    GeodesicPairs()
    {
        metre.SetTargetUOM(&metre);
        ellipsoid.semiMajorAxis = 6378137.0;
        ellipsoid.inverseFlattening = 298.257223563;
        ellipsoid.uom = &metre;
        Sequence sequence;
        for (int i = 0; i < PointCount; ++i) {
            const double phi1 = (-60.0 + 120.0 * sequence.Next()) * Deg;
            const double lambda1 = (-180.0 + 360.0 * sequence.Next()) * Deg;
            lat1.push_back(phi1);
            lon1.push_back(lambda1);
            lat2.push_back(phi1 + (-12.0 + 24.0 * sequence.Next()) * Deg);
            lon2.push_back(lambda1 + (-15.0 + 30.0 * sequence.Next()) * Deg);
        }
#ifdef ZELQ_HAVE_PROJ
        struct geod_geodesic g;
        geod_init(&g, 6378137.0, 1.0 / 298.257223563);
        for (int i = 0; i < PointCount; i += 97) {
            double s = 0, azimuth = 0, back = 0, sProj = 0, azi1 = 0, azi2 = 0;
            if (!GeodesicInverse(&ellipsoid, lat1[i], lon1[i], lat2[i], lon2[i], &s, &azimuth, &back)) {
                error = "geodesic inverse failed on a sample pair";
                return;
            }
            geod_inverse(&g, lat1[i] / Deg, lon1[i] / Deg, lat2[i] / Deg, lon2[i] / Deg, &sProj, &azi1, &azi2);
            if (std::fabs(s - sProj) > 1e-3) {
                char text[128];
                std::snprintf(text, sizeof text, "PROJ disagrees: %.4f against %.4f", sProj, s);
                error = text;
                return;
            }
        }
#endif
    }
};

GeodesicPairs &Pairs()
{
    static GeodesicPairs pairs;
    return pairs;
}

void OursGeodesicInverse(benchmark::State &state)
{
    GeodesicPairs &p = Pairs();
    if (!p.error.empty()) {
        state.SkipWithError(p.error.c_str());
        return;
    }
    int i = 0;
    for (auto _ : state) {
        double s, azimuth, back;
        const bool ok = GeodesicInverse(&p.ellipsoid, p.lat1[i], p.lon1[i], p.lat2[i], p.lon2[i], &s, &azimuth, &back);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(s);
        i = (i + 1) & (PointCount - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

#ifdef ZELQ_HAVE_PROJ
void ProjGeodesicInverse(benchmark::State &state)
{
    GeodesicPairs &p = Pairs();
    if (!p.error.empty()) {
        state.SkipWithError(p.error.c_str());
        return;
    }
    struct geod_geodesic g;
    geod_init(&g, 6378137.0, 1.0 / 298.257223563);
    // geod_inverse works in degrees: the conversion is part of a caller's work, as ours is in radians.
    int i = 0;
    for (auto _ : state) {
        double s, azi1, azi2;
        geod_inverse(&g, p.lat1[i] / Deg, p.lon1[i] / Deg, p.lat2[i] / Deg, p.lon2[i] / Deg, &s, &azi1, &azi2);
        benchmark::DoNotOptimize(s);
        i = (i + 1) & (PointCount - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
#endif

// Console output as usual, plus the points per second of every run for the closing table.
class RateCollector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            auto it = run.counters.find("items_per_second");
            if (!run.error_occurred && it != run.counters.end())
                rates[run.benchmark_name()] = it->second;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
};

} // namespace

int main(int argc, char **argv)
{
    for (const Case &c : Cases()) {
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
    benchmark::RegisterBenchmark("Geodesic/Inverse/ours", OursGeodesicInverse);
#ifdef ZELQ_HAVE_PROJ
    benchmark::RegisterBenchmark("Geodesic/Inverse/PROJ", ProjGeodesicInverse);
#endif
    benchmark::Initialize(&argc, argv);
    RateCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-16s %9s %12s %12s %8s\n", "computation", "direction", "ours Mpt/s", "PROJ Mpt/s", "ratio");
    std::vector<std::string> names;
    for (const Case &c : Cases())
        names.push_back(c.name);
    names.push_back("Geodesic");
    for (const std::string &name : names) {
        for (const char *direction : {"Forward", "Inverse"}) {
            const std::string base = name + "/" + direction;
            auto ours = reporter.rates.find(base + "/ours");
            auto proj = reporter.rates.find(base + "/PROJ");
            if (ours == reporter.rates.end())
                continue;
            if (proj == reporter.rates.end()) {
                std::printf("%-16s %9s %12.2f %12s %8s\n", name.c_str(), direction, ours->second / 1e6, "-", "-");
                continue;
            }
            std::printf("%-16s %9s %12.2f %12.2f %8.2f\n", name.c_str(), direction, ours->second / 1e6,
                        proj->second / 1e6, ours->second / proj->second);
        }
    }
    benchmark::Shutdown();
    return 0;
}
