// One sign of convergence for every projection method. Convergence is the angle from grid north
// to true north, clockwise: positive (shown with E) where true north lies east of grid north,
// which on Transverse Mercator and the conic and polar grids is west of the central meridian in
// the northern hemisphere and east of it in the southern. PROJ's meridian convergence is the
// angle from true north to grid north, so ours is its negative.
//
// Each grid is taken at points east and west of its central meridian (of the centre's meridian
// for the oblique grids), in both hemispheres where the grid reaches them: the northern and the
// southern grid of a method where one grid does not. The figures are PROJ 9.1's proj_factors
// (meridian_convergence, in degrees) on the definition beside each grid. Cassini-Soldner computes
// no convergence (its own tests show the marker); the New Zealand Map Grid's polynomial holds only
// about New Zealand.
#include <gtest/gtest.h>

#include <memory>

#include "Domain/EPSG/Projections/ProjectionTestSupport.h"

using namespace ProjectionTest;

namespace {

// WGS 84 Lambert 2SP with both standard parallels south: the cone opens to the south.
Fixture SouthernLambert()
{
    auto f = std::make_unique<CRSFixture>(9802, "Lambert Conic Conformal (2SP)", 6378137.0, 298.257223563);
    f->Degrees(8823, -36.0).Degrees(8824, -38.0).Degrees(8821, -37.0).Degrees(8822, 145.0);
    f->Metres(8826, 2500000.0).Metres(8827, 2500000.0);
    return f;
}

// An oblique stereographic grid about 35 S 150 E, GRS 1980.
Fixture SouthernObliqueStereographic()
{
    auto f = std::make_unique<CRSFixture>(9809, "Oblique Stereographic", 6378137.0, 298.257222101);
    f->Degrees(8801, -35.0).Degrees(8802, 150.0).Unity(8805, 1.0).Metres(8806, 0.0).Metres(8807, 0.0);
    return f;
}

// WGS 84 / NSIDC Sea Ice Polar Stereographic North style (variant B, 70 N, 45 W).
Fixture NorthPolarVariantB()
{
    auto f = std::make_unique<CRSFixture>(9829, "Polar Stereographic (variant B)", 6378137.0, 298.257223563);
    f->Degrees(8832, 70.0).Degrees(8833, -45.0).Metres(8806, 0.0).Metres(8807, 0.0);
    return f;
}

Fixture BorneoA() { return RSOBorneo(false); }
Fixture BorneoB() { return RSOBorneo(true); }
Fixture SwissSouth() { return SwissObliqueMercator(2600000.0, 1200000.0, -46.570866); }
Fixture Swiss() { return SwissObliqueMercator(); }

struct ConvergenceRow {
    const char *grid;
    Fixture (*make)();
    double lat, lon;        // degrees
    double projConvergence; // PROJ's meridian convergence, degrees
};

// PROJ definitions (ellipsoids as the fixtures give them):
//   UTM 31N   +proj=tmerc +lon_0=3 +k=0.9996 +x_0=500000 +ellps=WGS84
//   Lo29      +proj=tmerc +lon_0=29 +k=1 +ellps=WGS84 +axis=wsu
//   Jamaica   +proj=lcc +lat_1=18 +lat_0=18 +lon_0=-77 +k_0=1 +a=6378206.4 +rf=294.9787
//   Texas SC  +proj=lcc +lat_0=27.8333333333333 +lon_0=-99 +lat_1=28.3833333333333
//             +lat_2=30.2833333333333 +a=6378206.4 +rf=294.9787
//   south LCC +proj=lcc +lat_0=-37 +lon_0=145 +lat_1=-36 +lat_2=-38 +ellps=WGS84
//   Mercator  +proj=merc +ellps=WGS84; +proj=merc +lat_ts=42 +lon_0=51 +a=6378245 +rf=298.3
//   RD New    +proj=sterea +lat_0=52.1561605555556 +lon_0=5.38763888888889 +k=0.9999079
//             +a=6377397.155 +rf=299.15281
//   south OS  +proj=sterea +lat_0=-35 +lon_0=150 +k=1 +a=6378137 +rf=298.257222101
//   UPS       +proj=stere +lat_0=90 (or -90) +lon_0=0 +k=0.994 +ellps=WGS84
//   PS B      +proj=stere +lat_0=-90 +lat_ts=-71 +lon_0=70 +ellps=WGS84;
//             +proj=stere +lat_0=90 +lat_ts=70 +lon_0=-45 +ellps=WGS84
//   PS C      +proj=stere +lat_0=-90 +lat_ts=-67 +lon_0=140 +a=6378388 +rf=297
//   NZMG      +proj=nzmg +lat_0=-41 +lon_0=173 +a=6378388 +rf=297
//   Borneo    +proj=omerc (+no_uoff for variant A) +lat_0=4 +lonc=115 +alpha=53.3158204722222
//             +gamma=53.1301023611111 +k=0.99984 +a=6377298.556 +rf=300.8017
//   LV95      +proj=somerc +lat_0=46.9524055555556 (or its negative) +lon_0=7.43958333333333
//             +k_0=1 +x_0=2600000 +y_0=1200000 +ellps=bessel
//   Polyconic +proj=poly +lat_0=30 +lon_0=-96 +a=6378206.4 +rf=294.9786982
//   Albers    +proj=aea +lat_0=45.568977 +lon_0=-84.455955 +lat_1=42.122774 +lat_2=49.01518
//             +a=6378137 +rf=298.2572221; +proj=aea +lat_0=-32 +lon_0=-60 +lat_1=-5
//             +lat_2=-42 +a=6378160 +rf=298.25
//   LAEA      +proj=laea +lat_0=52 +lon_0=10 +a=6378137 +rf=298.2572221
const ConvergenceRow Rows[] = {
    // Transverse Mercator (9807) and south orientated (9808, the grid north of the ordinary grid).
    {"UTM 31N", Utm31N, 48.5, 2.25, -0.561731003},
    {"UTM 31N", Utm31N, 48.5, 4.5, 1.123547280},
    {"UTM 31N", Utm31N, -33.0, 1.5, 0.817091726},
    {"UTM 31N", Utm31N, -33.0, 4.5, -0.817091726},
    {"Lo29", Lo29, -26.0, 28.0, 0.438407698},
    {"Lo29", Lo29, -26.0, 30.0, -0.438407698},
    {"Lo29", Lo29, 5.0, 28.0, -0.087164703},
    {"Lo29", Lo29, 5.0, 30.0, 0.087164703},
    // Lambert conic conformal 1SP (9801) and 2SP (9802).
    {"Jamaica", JamaicaGrid, 20.0, -75.0, 0.618033989},
    {"Jamaica", JamaicaGrid, 20.0, -79.0, -0.618033989},
    {"Jamaica", JamaicaGrid, -5.0, -75.0, 0.618033989},
    {"Jamaica", JamaicaGrid, -5.0, -79.0, -0.618033989},
    {"Texas South Central", TexasSouthCentral, 29.0, -97.0, 0.979825260},
    {"Texas South Central", TexasSouthCentral, 29.0, -101.0, -0.979825260},
    {"southern Lambert", SouthernLambert, -38.5, 147.0, -1.203692210},
    {"southern Lambert", SouthernLambert, -38.5, 143.0, 1.203692210},
    // Mercator (9804, 9805): grid north is true north.
    {"World Mercator", WorldMercator, 40.0, 30.0, 0.0},
    {"World Mercator", WorldMercator, -40.0, -30.0, 0.0},
    {"Caspian Sea Mercator", CaspianSea, 40.0, 55.0, 0.0},
    {"Caspian Sea Mercator", CaspianSea, 40.0, 47.0, 0.0},
    // Oblique stereographic (9809).
    {"RD New", RDNew, 52.0, 5.0, -0.305789287},
    {"RD New", RDNew, 53.0, 6.0, 0.486341391},
    {"southern oblique stereographic", SouthernObliqueStereographic, -34.0, 148.0, 1.132935263},
    {"southern oblique stereographic", SouthernObliqueStereographic, -36.0, 152.0, -1.161529843},
    // Polar stereographic A (9810), B (9829), C (9830).
    {"UPS North", UpsNorth, 80.0, 45.0, 45.0},
    {"UPS North", UpsNorth, 80.0, -45.0, -45.0},
    {"UPS South", UpsSouth, -75.0, 45.0, -45.0},
    {"UPS South", UpsSouth, -75.0, -45.0, 45.0},
    {"Australian Antarctic", AustralianAntarctic, -75.0, 115.0, -45.0},
    {"Australian Antarctic", AustralianAntarctic, -75.0, 25.0, 45.0},
    {"north polar variant B", NorthPolarVariantB, 75.0, 0.0, 45.0},
    {"north polar variant B", NorthPolarVariantB, 75.0, -90.0, -45.0},
    {"Terre Adelie", TerreAdelie, -67.0, 145.0, -5.0},
    {"Terre Adelie", TerreAdelie, -67.0, 135.0, 5.0},
    // New Zealand Map Grid (9811).
    {"NZMG", NZMGExample, -40.0, 176.0, -1.941930658},
    {"NZMG", NZMGExample, -42.0, 170.0, 2.041605873},
    // Hotine oblique Mercator A (9812) and B (9815), the latter also at an azimuth of 90 degrees.
    {"RSO Borneo A", BorneoA, 5.5, 117.0, 0.351197343},
    {"RSO Borneo A", BorneoA, 5.5, 113.0, 0.034858817},
    {"RSO Borneo A", BorneoA, -0.5, 117.0, 0.202043189},
    {"RSO Borneo A", BorneoA, -0.5, 113.0, 0.034897069},
    {"RSO Borneo B", BorneoB, 5.5, 117.0, 0.351197343},
    {"RSO Borneo B", BorneoB, -0.5, 113.0, 0.034897069},
    {"LV95", Swiss, 46.5, 8.2, 0.555712008},
    {"LV95", Swiss, 46.0, 6.0, -1.052119040},
    {"LV95 mirrored south", SwissSouth, -46.5, 8.2, -0.555712008},
    {"LV95 mirrored south", SwissSouth, -46.0, 6.0, 1.052119040},
    // American polyconic (9818).
    {"polyconic", PolyconicExample, 35.0, -90.0, 3.437235056},
    {"polyconic", PolyconicExample, 35.0, -102.0, -3.437235056},
    {"polyconic", PolyconicExample, -20.0, -90.0, -2.048805366},
    {"polyconic", PolyconicExample, -20.0, -102.0, 2.048805366},
    // Albers equal area (9822).
    {"Albers north", AlbersNorth, 45.0, -80.0, 3.176265923},
    {"Albers north", AlbersNorth, 45.0, -88.0, -2.526243951},
    {"Albers south", AlbersSouth, -20.0, -50.0, -3.784294340},
    {"Albers south", AlbersSouth, -20.0, -70.0, 3.784294340},
    // Lambert azimuthal equal area (9820).
    {"LAEA Europe", LaeaEurope, 50.0, 15.0, 3.855322719},
    {"LAEA Europe", LaeaEurope, 50.0, 5.0, -3.855322719},
    {"LAEA Europe", LaeaEurope, -10.0, 15.0, 0.830855715},
    {"LAEA Europe", LaeaEurope, -10.0, 5.0, -0.830855715},
};

// Our figures and PROJ's differ by the truncation of Redfearn's series (Transverse Mercator,
// 2e-8 degrees at 1.5 degrees from the central meridian) and PROJ's numerical derivatives.
constexpr double ToleranceDegrees = 1e-7;

} // namespace

TEST(ConvergenceSign, EveryMethodGivesMinusPROJsMeridianConvergence)
{
    for (const ConvergenceRow &row : Rows) {
        SCOPED_TRACE(testing::Message() << row.grid << " at " << row.lat << " " << row.lon);
        Fixture f = row.make();
        auto p = Make(f);
        ASSERT_NE(p, nullptr);
        double E, N, convergence = 0, k = 0;
        ASSERT_TRUE(p->TryForward(row.lat * Deg, row.lon * Deg, &E, &N, &convergence, &k));
        EXPECT_NEAR(convergence / Deg, -row.projConvergence, ToleranceDegrees);
        // From the grid point, as the windows compute it after an inverse.
        double fromGrid = 0, kFromGrid = 0;
        p->PointScaleAndConvergence(E, N, &fromGrid, &kFromGrid);
        EXPECT_NEAR(fromGrid / Deg, -row.projConvergence, ToleranceDegrees);
    }
}
