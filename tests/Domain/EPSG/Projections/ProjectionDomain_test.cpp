// Where the projections may be used and what they answer outside it: longitudes across the
// antimeridian of the central meridian, the polar aspects of the Lambert azimuthal projection,
// and points that are no place (not finite, beyond a pole) or grid values far outside the map.
//
// Expected grid coordinates come from an independent implementation of the same EPSG methods.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "App/ApplicationConstants.h"
#include "ProjectionTestSupport.h"

using namespace Domain::EPSG;
using ProjectionTest::CRSFixture;
using ProjectionTest::Deg;
using ProjectionTest::Fixture;
using ProjectionTest::Make;

namespace {

constexpr double WgsA = 6378137.0, WgsInvF = 298.257223563;

Fixture Wgs84(int method, const std::string &name) { return std::make_unique<CRSFixture>(method, name, WgsA, WgsInvF); }

// WGS 84 / PDC Mercator (central meridian 150 E).
Fixture PdcMercator()
{
    auto f = Wgs84(9804, "Mercator (variant A)");
    f->Degrees(8801, 0.0).Degrees(8802, 150.0).Unity(8805, 1.0).Metres(8806, 0.0).Metres(8807, 0.0);
    return f;
}

// WGS 84 / Mercator 41 (variant B, standard parallel 41 S, central meridian 100 E).
Fixture Mercator41()
{
    auto f = Wgs84(9805, "Mercator (variant B)");
    f->Degrees(8823, -41.0).Degrees(8802, 100.0).Metres(8806, 0.0).Metres(8807, 0.0);
    return f;
}

// A cone about New Zealand: false origin 40 S 175 E, standard parallels 30 S and 50 S (as WGS 84
// / NIWA Albers has them).
Fixture NewZealandCone(int method, const std::string &name)
{
    auto f = Wgs84(method, name);
    f->Degrees(8821, -40.0).Degrees(8822, 175.0).Degrees(8823, -30.0).Degrees(8824, -50.0);
    f->Metres(8826, 0.0).Metres(8827, 0.0);
    return f;
}
Fixture NiwaAlbers() { return NewZealandCone(9822, "Albers Equal Area"); }
Fixture Lambert2SPSouth() { return NewZealandCone(9802, "Lambert Conic Conformal (2SP)"); }

Fixture Laea(double phi0, double lambda0)
{
    auto f = Wgs84(9820, "Lambert Azimuthal Equal Area");
    f->Degrees(8801, phi0).Degrees(8802, lambda0).Metres(8806, 0.0).Metres(8807, 0.0);
    return f;
}

Fixture CentredAt(int method, const std::string &name, double phi0, double lambda0, bool withScale)
{
    auto f = Wgs84(method, name);
    f->Degrees(8801, phi0).Degrees(8802, lambda0);
    if (withScale)
        f->Unity(8805, 1.0);
    f->Metres(8806, 0.0).Metres(8807, 0.0);
    return f;
}

struct Case {
    const char *what;
    std::function<Fixture()> make;
    double latitude, longitude; // degrees
    double E, N;                // metres
    double tolerance;           // metres
};

// The case's grid coordinates forwards, and the point back from them within 1e-9 degrees.
void ExpectForwardAndBack(const Projection &p, const Case &c, double *E, double *N, double *convergence, double *k)
{
    ASSERT_TRUE(p.TryForward(c.latitude * Deg, c.longitude * Deg, E, N, convergence, k));
    EXPECT_NEAR(*E, c.E, c.tolerance);
    EXPECT_NEAR(*N, c.N, c.tolerance);
    double lat = 0, lon = 0;
    ASSERT_TRUE(p.TryInverse(*E, *N, &lat, &lon));
    EXPECT_NEAR(lat, c.latitude * Deg, 1e-9 * Deg);
    EXPECT_NEAR(lon, c.longitude * Deg, 1e-9 * Deg);
}

} // namespace

// A longitude difference is taken the short way round, and the inverse gives the longitude back
// in -180..180 degrees. Without the reduction each of these is off by thousands of kilometres
// (the central meridian of PDC Mercator is 138 degrees west of the point the long way round).
TEST(ProjectionDomain, PointsAcrossTheAntimeridianOfTheOrigin)
{
    const std::vector<Case> cases = {
        {"PDC Mercator", PdcMercator, -43.528173, -71.662002, 15399715.4947, -5363276.3000, 1e-3},
        {"Mercator 41", Mercator41, -45.0, -170.0, 7572166.6603, -4225897.1343, 1e-3},
        {"NIWA Albers", NiwaAlbers, -40.0, -174.56, 876147.5694, -50593.5200, 1e-3},
        {"Lambert 2SP", Lambert2SPSouth, -40.0, -170.0, 1255481.0353, -106445.1949, 1e-3},
        {"oblique stereographic", [] { return CentredAt(9809, "Oblique Stereographic", -45.0, 179.0, true); },
         -44.0, -178.0, 240610.8665, 106708.4852, 1e-3},
        {"Lambert azimuthal", [] { return Laea(-40.0, 179.0); }, -41.0, -178.0, 252354.8782, -115294.7662, 1e-3},
        // Cassini-Soldner and polyconic: the series of the two implementations differ by
        // centimetres this far out; the reduction is what is tested here.
        {"Cassini-Soldner", [] { return CentredAt(9806, "Cassini-Soldner", -40.0, 179.0, false); }, -41.0, -178.0,
         252355.8873, -115381.8814, 0.05},
        {"American polyconic", [] { return CentredAt(9818, "American Polyconic", -40.0, 179.0, false); }, -41.0,
         -178.0, 252355.9184, -115379.0477, 0.05},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f = c.make();
        auto p = Make(f);
        ASSERT_NE(p, nullptr);
        double E = 0, N = 0, convergence = 0, k = 0;
        ExpectForwardAndBack(*p, c, &E, &N, &convergence, &k);
        // The same place given a turn further east.
        double E2 = 0, N2 = 0;
        ASSERT_TRUE(p->TryForward(c.latitude * Deg, c.longitude * Deg + 2.0 * M_PI, &E2, &N2, &convergence, &k));
        EXPECT_NEAR(E2, E, 1e-6);
        EXPECT_NEAR(N2, N, 1e-6);
    }
}

// Origin at a pole: the guidance note's polar formulas (WGS 84 / NSIDC EASE-Grid 2.0 North and
// South, WGS 84 / North Pole LAEA Bering Sea); and in the equatorial aspect a point more than 90
// degrees of arc from the origin, whose longitude needs the quadrant of atan2.
TEST(LambertAzimuthal, PolarAspectsAndFarPoints)
{
    const std::vector<Case> cases = {
        {"EASE-Grid 2.0 North", [] { return Laea(90.0, 0.0); }, 70.0, -100.0, -2187918.7146, 385789.1010, 1e-3},
        {"EASE-Grid 2.0 North", [] { return Laea(90.0, 0.0); }, 45.0, 135.0, 3457281.7947, 3457281.7947, 1e-3},
        {"Bering Sea", [] { return Laea(90.0, 180.0); }, 70.0, -100.0, 2187918.7146, -385789.1010, 1e-3},
        {"Bering Sea", [] { return Laea(90.0, 180.0); }, 60.0, 30.0, -1654909.7755, 2866387.8131, 1e-3},
        {"EASE-Grid 2.0 South", [] { return Laea(-90.0, 0.0); }, -70.0, 100.0, 2187918.7146, -385789.1010, 1e-3},
        {"EASE-Grid 2.0 South", [] { return Laea(-90.0, 0.0); }, -50.0, -45.0, -3090925.8716, 3090925.8716, 1e-3},
        {"equatorial", [] { return Laea(0.0, 0.0); }, 10.0, 150.0, 11585247.2389, 4058233.2525, 1e-3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << " " << c.latitude << " " << c.longitude);
        Fixture f = c.make();
        auto p = Make(f);
        ASSERT_NE(p, nullptr);
        double E = 0, N = 0, convergence = 0, k = 0;
        ExpectForwardAndBack(*p, c, &E, &N, &convergence, &k);

        // Convergence and scale against the grid itself: the direction of a short step north
        // along the meridian, and the length of a short step along the parallel over its length
        // on the ellipsoid (radius nu cos phi).
        const double h = 1e-6;
        double En = 0, Nn = 0, Es = 0, Ns = 0, Ee = 0, Ne = 0, Ew = 0, Nw = 0, c2 = 0, k2 = 0;
        ASSERT_TRUE(p->TryForward(c.latitude * Deg + h, c.longitude * Deg, &En, &Nn, &c2, &k2));
        ASSERT_TRUE(p->TryForward(c.latitude * Deg - h, c.longitude * Deg, &Es, &Ns, &c2, &k2));
        ASSERT_TRUE(p->TryForward(c.latitude * Deg, c.longitude * Deg + h, &Ee, &Ne, &c2, &k2));
        ASSERT_TRUE(p->TryForward(c.latitude * Deg, c.longitude * Deg - h, &Ew, &Nw, &c2, &k2));
        EXPECT_NEAR(convergence, std::atan2(En - Es, Nn - Ns), 1e-7);
        const double e2 = (2.0 - 1.0 / WgsInvF) / WgsInvF;
        const double s = std::sin(c.latitude * Deg);
        const double parallel = WgsA * std::cos(c.latitude * Deg) / std::sqrt(1.0 - e2 * s * s) * 2.0 * h;
        EXPECT_NEAR(k, std::hypot(Ee - Ew, Ne - Nw) / parallel, 1e-7);
        // PointScaleAndConvergence at the grid point agrees.
        double c3 = 0, k3 = 0;
        p->PointScaleAndConvergence(E, N, &c3, &k3);
        EXPECT_NEAR(c3, convergence, 1e-9);
        EXPECT_NEAR(k3, k, 1e-9);
    }
    // The north pole is the origin of the north aspect; the south pole a circle around it.
    Fixture north = Laea(90.0, 0.0);
    auto p = Make(north);
    double E = 1, N = 1, c = 0, k = 0, lat = 0, lon = 0;
    ASSERT_TRUE(p->TryForward(90.0 * Deg, 25.0 * Deg, &E, &N, &c, &k));
    EXPECT_NEAR(E, 0.0, 1e-9);
    EXPECT_NEAR(N, 0.0, 1e-9);
    ASSERT_TRUE(p->TryInverse(0.0, 0.0, &lat, &lon));
    EXPECT_EQ(lat, M_PI / 2);
    // Beyond the circle of the south pole there is nothing.
    EXPECT_FALSE(p->TryInverse(2.0e7, 2.0e7, &lat, &lon));
}

// A point that is no place on the ellipsoid, and grid values far outside every map, are
// failures in every method; the outputs are left as they were.
TEST(ProjectionDomain, NoResultForNonFinitePointsOrLatitudesBeyondThePoles)
{
    using namespace ProjectionTest;
    const std::vector<std::pair<const char *, std::function<Fixture()>>> fixtures = {
        {"Lambert 1SP", JamaicaGrid},
        {"Lambert 2SP", TexasSouthCentral},
        {"Mercator A", WorldMercator},
        {"Mercator B", Mercator41},
        {"Cassini-Soldner", TrinidadGrid},
        {"Transverse Mercator", BritishNationalGrid},
        {"TM south-orientated", Lo29},
        {"oblique stereographic", RDNew},
        {"polar stereographic A", UpsNorth},
        {"polar stereographic B", AustralianAntarctic},
        {"polar stereographic C", TerreAdelie},
        {"NZMG", NZMGExample},
        {"Hotine A", [] { return RSOBorneo(false); }},
        {"Hotine B", [] { return RSOBorneo(true); }},
        {"polyconic", PolyconicExample},
        {"Albers", AlbersNorth},
        {"Lambert azimuthal", LaeaEurope},
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<double, double>> places = {
        {nan, 0.1}, {0.1, nan}, {inf, 0.1}, {0.1, inf}, {-inf, -inf}, {91.0 * Deg, 0.1}, {-90.5 * Deg, 0.1}};
    const std::vector<std::pair<double, double>> gridValues = {
        {nan, 0.0}, {0.0, nan}, {inf, 0.0}, {0.0, -inf}, {1e300, 1e300}, {-1e12, 1e12}, {4e7, 9e7}, {1e9, -1e9}};
    for (const auto &[name, make] : fixtures) {
        SCOPED_TRACE(name);
        Fixture f = make();
        auto p = Make(f);
        ASSERT_NE(p, nullptr);
        for (const auto &[lat, lon] : places) {
            double E = 7, N = 7, c = 7, k = 7;
            EXPECT_FALSE(p->TryForward(lat, lon, &E, &N, &c, &k)) << lat << " " << lon;
            EXPECT_EQ(E, 7.0);
            EXPECT_EQ(N, 7.0);
        }
        for (const auto &[E, N] : gridValues) {
            double lat = 7, lon = 7;
            if (p->TryInverse(E, N, &lat, &lon)) {
                // Some maps reach far (a cone spans every longitude): then it is a real place.
                EXPECT_LE(std::fabs(lat), M_PI / 2) << E << " " << N;
                EXPECT_LE(std::fabs(lon), M_PI) << E << " " << N;
            } else {
                EXPECT_EQ(lat, 7.0);
                EXPECT_EQ(lon, 7.0);
            }
            double c = 0, k = 0;
            if (!std::isfinite(E) || !std::isfinite(N)) {
                EXPECT_FALSE(p->TryInverse(E, N, &lat, &lon));
                // No point, so no scale either (not the scale of whatever the output held).
                p->PointScaleAndConvergence(E, N, &c, &k);
                EXPECT_EQ(c, NotComputedDouble);
                EXPECT_EQ(k, NotComputedDouble);
            }
        }
    }
}
