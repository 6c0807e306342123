// Points per second of the oblique stereographic, New Zealand Map Grid, Hotine oblique Mercator
// (both variants), American polyconic, Albers and Lambert azimuthal equal-area projections
// (forward without and with convergence and scale, inverse), and of the inverse geodesic problem,
// beside PROJ on the same definitions and the same points (when PROJ is available). Each case
// first checks that both libraries agree on its points; the tables at the end give our rate over
// PROJ's. How the projections are measured: BenchSupport.h. The geodesic is our GeodesicInverse
// (GeographicLib) against PROJ's geod_inverse (Karney), on the same pairs of points; geocentric to
// geographic is ours against PROJ's cart inverse, on points from 500 m below the ellipsoid to
// 9,000 m above it (the common case: a transformation between datums).
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Domain/EPSG/Geodesy/Epsg_geo.h"

#ifdef ZELQ_HAVE_PROJ
#include <geodesic.h>
#endif

using namespace BenchSupport;
using namespace Domain::EPSG;
using namespace ProjectionTest;

namespace {

double Degrees(double d, double m, double s) { return d + m / 60.0 + s / 3600.0; }

// The New Zealand Map Grid, International 1924, with its false origin (the tests' example has
// none). The other grids are the tests' fixtures.
Fixture NZMG()
{
    auto f = std::make_unique<CRSFixture>(9811, "New Zealand Map Grid", 6378388.0, 297.0);
    f->Degrees(8801, -41.0).Degrees(8802, 173.0).Metres(8806, 2510000.0).Metres(8807, 6023150.0);
    return f;
}

Fixture RSOBorneoA() { return RSOBorneo(false); }
Fixture RSOBorneoB() { return RSOBorneo(true); }

const std::vector<ProjectionCase> &Cases()
{
    static const std::vector<ProjectionCase> cases = [] {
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
        return std::vector<ProjectionCase>{
            {"ObliqueStereo", RDNew, 50.5, 54.0, 3.0, 7.5, rd},
            {"NZMG", NZMG, -47.5, -34.0, 166.0, 179.0,
             "+proj=nzmg +lat_0=-41 +lon_0=173 +x_0=2510000 +y_0=6023150 +a=6378388 +rf=297"},
            {"HotineOMA", RSOBorneoA, 0.5, 7.5, 109.0, 119.5, omA},
            {"HotineOMB", RSOBorneoB, 0.5, 7.5, 109.0, 119.5, omB},
            {"Polyconic", PolyconicExample, 20.0, 50.0, -125.0, -67.0,
             "+proj=poly +lat_0=30 +lon_0=-96 +x_0=0 +y_0=0 +a=6378206.4 +rf=294.9786982"},
            {"AlbersEA", AlbersNorth, 38.0, 52.0, -95.0, -72.0, albers},
            {"LambertAzEA", LaeaEurope, 30.0, 72.0, -20.0, 40.0,
             "+proj=laea +lat_0=52 +lon_0=10 +x_0=4321000 +y_0=3210000 +a=6378137 +rf=298.2572221"},
        };
    }();
    return cases;
}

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
    if (SkipUnready(state, p.error, true))
        return;
    ForEachPoint(state, [&](int i) {
        double s, azimuth, back;
        const bool ok = GeodesicInverse(&p.ellipsoid, p.lat1[i], p.lon1[i], p.lat2[i], p.lon2[i], &s, &azimuth, &back);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(s);
    });
}

#ifdef ZELQ_HAVE_PROJ
void ProjGeodesicInverse(benchmark::State &state)
{
    GeodesicPairs &p = Pairs();
    if (SkipUnready(state, p.error, true))
        return;
    struct geod_geodesic g;
    geod_init(&g, 6378137.0, 1.0 / 298.257223563);
    // geod_inverse works in degrees: the conversion is part of a caller's work, as ours is in radians.
    ForEachPoint(state, [&](int i) {
        double s, azi1, azi2;
        geod_inverse(&g, p.lat1[i] / Deg, p.lon1[i] / Deg, p.lat2[i] / Deg, p.lon2[i] / Deg, &s, &azi1, &azi2);
        benchmark::DoNotOptimize(s);
    });
}
#endif

// Geocentric X, Y, Z on WGS 84 of points near the surface, anywhere on the earth.
struct GeocentricPoints {
    static constexpr double a = 6378137.0, f = 1.0 / 298.257223563;
    std::vector<double> X, Y, Z;
    std::string error;
#ifdef ZELQ_HAVE_PROJ
    PJ *cart = nullptr;
#endif

    GeocentricPoints()
    {
        Sequence sequence;
        std::vector<double> lat, lon, h;
        for (int i = 0; i < PointCount; ++i) {
            lat.push_back((-90.0 + 180.0 * sequence.Next()) * Deg);
            lon.push_back((-180.0 + 360.0 * sequence.Next()) * Deg);
            h.push_back(-500.0 + 9500.0 * sequence.Next());
            double x, y, z;
            Geodesy::GeographicToGeocentric(a, f * (2.0 - f), lat[i], lon[i], h[i], &x, &y, &z);
            X.push_back(x);
            Y.push_back(y);
            Z.push_back(z);
        }
        for (int i = 0; i < PointCount; i += 97) {
            double phi, lambda, height;
            Geodesy::GeocentricToGeographic(a, f, X[i], Y[i], Z[i], &phi, &lambda, &height);
            if (std::fabs(phi - lat[i]) > 1e-13 || std::fabs(height - h[i]) > 1e-6) {
                error = "a point does not come back";
                return;
            }
        }
#ifdef ZELQ_HAVE_PROJ
        cart = proj_create(ProjContext(), "+proj=cart +ellps=WGS84");
        if (cart == nullptr) {
            error = "PROJ refused +proj=cart";
            return;
        }
        for (int i = 0; i < PointCount; i += 97) {
            const PJ_COORD out = proj_trans(cart, PJ_INV, proj_coord(X[i], Y[i], Z[i], 0));
            if (std::fabs(out.lpz.phi - lat[i]) > 2e-10 || std::fabs(out.lpz.z - h[i]) > 1e-3) {
                char text[128];
                std::snprintf(text, sizeof text, "PROJ disagrees: %.12f %.4f against %.12f %.4f", out.lpz.phi,
                              out.lpz.z, lat[i], h[i]);
                error = text;
                return;
            }
        }
#endif
    }
};

GeocentricPoints &Geocentric()
{
    static GeocentricPoints points;
    return points;
}

void OursGeocentricInverse(benchmark::State &state)
{
    GeocentricPoints &p = Geocentric();
    if (SkipUnready(state, p.error, true))
        return;
    ForEachPoint(state, [&](int i) {
        double phi, lambda, h;
        Geodesy::GeocentricToGeographic(GeocentricPoints::a, GeocentricPoints::f, p.X[i], p.Y[i], p.Z[i], &phi,
                                        &lambda, &h);
        benchmark::DoNotOptimize(phi);
        benchmark::DoNotOptimize(lambda);
        benchmark::DoNotOptimize(h);
    });
}

#ifdef ZELQ_HAVE_PROJ
void ProjGeocentricInverse(benchmark::State &state)
{
    GeocentricPoints &p = Geocentric();
    if (SkipUnready(state, p.error, p.cart != nullptr))
        return;
    ForEachPoint(state, [&](int i) {
        PJ_COORD out = proj_trans(p.cart, PJ_INV, proj_coord(p.X[i], p.Y[i], p.Z[i], 0));
        benchmark::DoNotOptimize(out);
    });
}
#endif

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> names = RegisterProjectionCases(Cases());
    benchmark::RegisterBenchmark("Geodesic/Inverse/ours", OursGeodesicInverse);
#ifdef ZELQ_HAVE_PROJ
    benchmark::RegisterBenchmark("Geodesic/Inverse/PROJ", ProjGeodesicInverse);
#endif
    benchmark::RegisterBenchmark("Geocentric/Inverse/ours", OursGeocentricInverse);
#ifdef ZELQ_HAVE_PROJ
    benchmark::RegisterBenchmark("Geocentric/Inverse/PROJ", ProjGeocentricInverse);
#endif
    benchmark::Initialize(&argc, argv);
    RateCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintProjectionTable(reporter, "projection", 16, names);
    PrintRateTable(reporter, "computation", 16, {"Geodesic", "Geocentric"}, {"Inverse"});
    benchmark::Shutdown();
    return 0;
}
