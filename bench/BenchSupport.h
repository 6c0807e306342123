// What the benchmarks share: the fixed sample of points, the loop that cycles through it, the PROJ
// context, the reporter that collects the points per second of every run and the closing table of
// our rate over PROJ's; and, for the projection benchmarks, the subjects (a projected CRS of the
// test fixtures with its sample points in both spaces and the same conversion in PROJ, checked to
// agree) with their forward and inverse runs.
//
// Our projections are measured through the guarded wrappers, which is how the program converts
// points, in three columns: forward without convergence and scale (GeographicToGrid), forward with
// them (TryForward) and inverse (TryInverse). PROJ's through proj_trans on a projection object
// created from a PROJ string, one point per call; beside our forward with convergence and scale
// stands proj_factors, PROJ's way to the same quantities, and the table gives our rate over both
// PROJ's plain forward and proj_factors.
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Domain/EPSG/Projections/ProjectionTestSupport.h"
#include "Domain/EPSG/Projections/Projection.h"
#include "Domain/EPSG/Projections/ProjectionFactory.h"

#ifdef ZELQ_HAVE_PROJ
#include <proj.h>
#endif

namespace BenchSupport {

// Sample points per case; a power of two, so that the runs cycle through them with a mask.
inline constexpr int PointCount = 4096;

// A fixed, well spread pseudo-random sequence in [0, 1): every run sees the same points.
struct Sequence {
    unsigned state = 12345u;
    double Next()
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0;
    }
};

#ifdef ZELQ_HAVE_PROJ
inline PJ_CONTEXT *ProjContext()
{
    static PJ_CONTEXT *ctx = proj_context_create();
    return ctx;
}
#endif

// Marks the run as failed with the subject's error and returns true when the subject could not be
// set up (an error, or nothing to measure).
inline bool SkipUnready(benchmark::State &state, const std::string &error, bool ready)
{
    if (error.empty() && ready)
        return false;
    state.SkipWithError(error.c_str());
    return true;
}

// Calls body(i) once per iteration with i cycling through the sample points, and counts one
// point per iteration.
template <class Body>
inline void ForEachPoint(benchmark::State &state, Body &&body)
{
    int i = 0;
    for (auto _ : state) {
        body(i);
        i = (i + 1) & (PointCount - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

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

// The closing table: one row per name (and direction, when directions are given) with our rate,
// PROJ's and their ratio, from the runs "<name>[/<direction>]/ours" and ".../PROJ".
inline void PrintRateTable(const RateCollector &reporter, const char *heading, int width,
                           const std::vector<std::string> &names, const std::vector<std::string> &directions = {})
{
    const bool withDirection = !directions.empty();
    const std::vector<std::string> columns = withDirection ? directions : std::vector<std::string>{""};
    std::printf("\n%-*s", width, heading);
    if (withDirection)
        std::printf(" %9s", "direction");
    std::printf(" %12s %12s %8s\n", "ours Mpt/s", "PROJ Mpt/s", "ratio");
    for (const std::string &name : names) {
        for (const std::string &direction : columns) {
            const std::string base = withDirection ? name + "/" + direction : name;
            auto ours = reporter.rates.find(base + "/ours");
            auto proj = reporter.rates.find(base + "/PROJ");
            if (ours == reporter.rates.end())
                continue;
            std::printf("%-*s", width, name.c_str());
            if (withDirection)
                std::printf(" %9s", direction.c_str());
            if (proj == reporter.rates.end())
                std::printf(" %12.2f %12s %8s\n", ours->second / 1e6, "-", "-");
            else
                std::printf(" %12.2f %12.2f %8.2f\n", ours->second / 1e6, proj->second / 1e6,
                            ours->second / proj->second);
        }
    }
}

// ---- Projections ------------------------------------------------------------------------------

struct ProjectionCase {
    const char *name;
    ProjectionTest::Fixture (*make)();
    double south, north, west, east; // area of the sample points, degrees
    std::string proj;                // PROJ definition of the same conversion
    // When set, completes the PROJ definition from our projection (for a value PROJ wants that
    // the EPSG parameters do not give directly).
    std::string (*completeProj)(const Domain::EPSG::Projection &, const std::string &) = nullptr;
};

// One projection with its sample points in both spaces.
struct ProjectionSubject {
    ProjectionTest::Fixture fixture;
    std::unique_ptr<Domain::EPSG::Projection> projection;
    std::vector<double> lat, lon, E, N; // radians; metres
#ifdef ZELQ_HAVE_PROJ
    PJ *pj = nullptr;
#endif
    std::string error;
};

// The subject of a case, made on first use and kept.
inline ProjectionSubject &GetSubject(const ProjectionCase &c)
{
    using ProjectionTest::Deg;
    static std::map<std::string, std::unique_ptr<ProjectionSubject>> subjects;
    auto &slot = subjects[c.name];
    if (slot)
        return *slot;
    slot = std::make_unique<ProjectionSubject>();
    ProjectionSubject &s = *slot;
    s.fixture = c.make();
    s.projection.reset(Domain::EPSG::CreateProjection(&s.fixture->crs, s.error));
    if (!s.projection)
        return s;
    Sequence sequence;
    for (int i = 0; i < PointCount; ++i) {
        const double lat = (c.south + (c.north - c.south) * sequence.Next()) * Deg;
        const double lon = (c.west + (c.east - c.west) * sequence.Next()) * Deg;
        double E = 0, N = 0;
        if (!s.projection->GeographicToGrid(lat, lon, &E, &N)) {
            s.error = "forward failed on a sample point";
            return s;
        }
        s.lat.push_back(lat);
        s.lon.push_back(lon);
        s.E.push_back(E);
        s.N.push_back(N);
    }
#ifdef ZELQ_HAVE_PROJ
    const std::string definition = c.completeProj ? c.completeProj(*s.projection, c.proj) : c.proj;
    s.pj = proj_create(ProjContext(), definition.c_str());
    if (s.pj == nullptr) {
        s.error = "PROJ refused " + definition;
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

// Forward without convergence and scale (GeographicToGrid), or with them (TryForward).
template <bool WithScale>
inline void OursForward(benchmark::State &state, const ProjectionCase *c)
{
    ProjectionSubject &s = GetSubject(*c);
    if (SkipUnready(state, s.error, s.projection != nullptr))
        return;
    const Domain::EPSG::Projection &p = *s.projection;
    ForEachPoint(state, [&](int i) {
        double E, N, conv = 0.0, k = 0.0;
        const bool ok = WithScale ? p.TryForward(s.lat[i], s.lon[i], &E, &N, &conv, &k)
                                  : p.GeographicToGrid(s.lat[i], s.lon[i], &E, &N);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(E);
        benchmark::DoNotOptimize(N);
        benchmark::DoNotOptimize(conv);
        benchmark::DoNotOptimize(k);
    });
}

inline void OursInverse(benchmark::State &state, const ProjectionCase *c)
{
    ProjectionSubject &s = GetSubject(*c);
    if (SkipUnready(state, s.error, s.projection != nullptr))
        return;
    const Domain::EPSG::Projection &p = *s.projection;
    ForEachPoint(state, [&](int i) {
        double lat, lon;
        const bool ok = p.TryInverse(s.E[i], s.N[i], &lat, &lon);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(lat);
        benchmark::DoNotOptimize(lon);
    });
}

#ifdef ZELQ_HAVE_PROJ
inline void ProjTrans(benchmark::State &state, const ProjectionCase *c, PJ_DIRECTION direction)
{
    ProjectionSubject &s = GetSubject(*c);
    if (SkipUnready(state, s.error, s.pj != nullptr))
        return;
    ForEachPoint(state, [&](int i) {
        const PJ_COORD in =
            direction == PJ_FWD ? proj_coord(s.lon[i], s.lat[i], 0, 0) : proj_coord(s.E[i], s.N[i], 0, 0);
        PJ_COORD out = proj_trans(s.pj, direction, in);
        benchmark::DoNotOptimize(out);
    });
}
inline void ProjForward(benchmark::State &state, const ProjectionCase *c) { ProjTrans(state, c, PJ_FWD); }
inline void ProjInverse(benchmark::State &state, const ProjectionCase *c) { ProjTrans(state, c, PJ_INV); }
// Convergence and scale factors of PROJ at the same points (radians in, as proj_trans takes them).
inline void ProjFactors(benchmark::State &state, const ProjectionCase *c)
{
    ProjectionSubject &s = GetSubject(*c);
    if (SkipUnready(state, s.error, s.pj != nullptr))
        return;
    ForEachPoint(state, [&](int i) {
        PJ_FACTORS factors = proj_factors(s.pj, proj_coord(s.lon[i], s.lat[i], 0, 0));
        benchmark::DoNotOptimize(factors);
    });
}
#endif

// The closing table of the projections, one row per case: forward without scale, forward with
// convergence and scale, inverse, each as our Mpt/s and our rate over PROJ's. Forward with scale is
// set against PROJ's plain forward (fwd+k/PROJ) and against proj_factors (fwd+k/factors).
inline void PrintProjectionTable(const RateCollector &reporter, const char *heading, int width,
                                 const std::vector<std::string> &names)
{
    auto rate = [&](const std::string &name) {
        auto it = reporter.rates.find(name);
        return it == reporter.rates.end() ? 0.0 : it->second;
    };
    auto ratio = [](double ours, double theirs) {
        char text[16];
        if (ours > 0.0 && theirs > 0.0)
            std::snprintf(text, sizeof text, "%.2f", ours / theirs);
        else
            std::snprintf(text, sizeof text, "-");
        return std::string(text);
    };
    std::printf("\nMpt/s and ours/PROJ; fwd: forward without convergence and scale, fwd+k: forward with them,"
                "\ninv: inverse; fwd+k is set against PROJ's forward and against proj_factors\n");
    std::printf("%-*s %8s %8s %6s | %8s %13s %14s | %8s %8s %6s\n", width, heading, "fwd", "PROJ", "ratio", "fwd+k",
                "fwd+k/PROJ", "fwd+k/factors", "inv", "PROJ", "ratio");
    for (const std::string &name : names) {
        const double fwd = rate(name + "/Forward/ours"), projFwd = rate(name + "/Forward/PROJ");
        const double fwdK = rate(name + "/ForwardScale/ours"), factors = rate(name + "/ForwardScale/PROJ");
        const double inv = rate(name + "/Inverse/ours"), projInv = rate(name + "/Inverse/PROJ");
        if (fwd == 0.0 && fwdK == 0.0 && inv == 0.0)
            continue;
        std::printf("%-*s %8.2f %8.2f %6s | %8.2f %13s %14s | %8.2f %8.2f %6s\n", width, name.c_str(), fwd / 1e6,
                    projFwd / 1e6, ratio(fwd, projFwd).c_str(), fwdK / 1e6, ratio(fwdK, projFwd).c_str(),
                    ratio(fwdK, factors).c_str(), inv / 1e6, projInv / 1e6, ratio(inv, projInv).c_str());
    }
}

// Registers "<name>/<direction>/ours" and ".../PROJ" for the directions Forward, ForwardScale and
// Inverse of every case (the PROJ runs when PROJ is available); returns the names for the table.
inline std::vector<std::string> RegisterProjectionCases(const std::vector<ProjectionCase> &cases)
{
    using Run = void (*)(benchmark::State &, const ProjectionCase *);
    struct Direction {
        const char *name;
        Run ours, proj;
    };
#ifdef ZELQ_HAVE_PROJ
    const Direction directions[] = {{"Forward", OursForward<false>, ProjForward},
                                    {"ForwardScale", OursForward<true>, ProjFactors},
                                    {"Inverse", OursInverse, ProjInverse}};
#else
    const Direction directions[] = {{"Forward", OursForward<false>, nullptr},
                                    {"ForwardScale", OursForward<true>, nullptr},
                                    {"Inverse", OursInverse, nullptr}};
#endif
    std::vector<std::string> names;
    for (const ProjectionCase &c : cases) {
        const std::string name = c.name;
        names.push_back(name);
        for (const Direction &d : directions) {
            benchmark::RegisterBenchmark((name + "/" + d.name + "/ours").c_str(), d.ours, &c);
            if (d.proj != nullptr)
                benchmark::RegisterBenchmark((name + "/" + d.name + "/PROJ").c_str(), d.proj, &c);
        }
    }
    return names;
}

} // namespace BenchSupport
