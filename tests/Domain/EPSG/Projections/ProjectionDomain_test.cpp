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
#include "Domain/EPSG/Projections/Lambert_Az_EA_Projection.h"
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
    const auto *laea = dynamic_cast<const Lambert_Az_EA_Projection *>(p.get());
    ASSERT_NE(laea, nullptr);
    double E = 1, N = 1, c = 0, k = 0, lat = 0, lon = 0;
    ASSERT_TRUE(p->TryForward(90.0 * Deg, 25.0 * Deg, &E, &N, &c, &k));
    EXPECT_NEAR(E, 0.0, 1e-9);
    EXPECT_NEAR(N, 0.0, 1e-9);
    ASSERT_TRUE(p->TryInverse(0.0, 0.0, &lat, &lon));
    EXPECT_EQ(lat, M_PI / 2);
    // Beyond the circle of the south pole there is nothing.
    EXPECT_FALSE(p->TryInverse(2.0e7, 2.0e7, &lat, &lon));
    // The circle itself, to the rounding of its grid points, is the image of the latitudes next
    // to the south pole: its grid points invert to one of them, whose forward gives them back.
    const double rim = std::sqrt(2.0 * laea->ConstantQP()) * WgsA;
    for (const double direction : {0.3, 2.0, 4.0}) {
        SCOPED_TRACE(direction);
        const double gridE = rim * std::sin(direction), gridN = rim * std::cos(direction);
        ASSERT_TRUE(p->TryInverse(gridE, gridN, &lat, &lon));
        EXPECT_NEAR(lat, -M_PI / 2, 1e-7);
        ASSERT_TRUE(p->TryForward(lat, lon, &E, &N, &c, &k));
        EXPECT_NEAR(E, gridE, 1e-3);
        EXPECT_NEAR(N, gridN, 1e-3);
    }
}

// Origins 1e-4 and 1e-6 degrees from a pole (where the arcsine of q0 / qP keeps none of the
// digits of cos(beta0)), against the guidance note's oblique formulas evaluated with 80 digits:
// the origin exactly on the false origin, every point within 0.1 mm, every grid point inverted.
TEST(LambertAzimuthal, OriginsNextToAPole)
{
    struct Definition {
        double phi0, lambda0, FE, FN;
        std::vector<ProjectionTest::KeptPoint> points;
    };
    const Definition definitions[] = {
        {89.9999, 0.0, 0.0, 0.0,
         {{90.0, 0.0, 0.0, 11.16939795591118},
          {89.99, 45.0, 789.7957025135896, -778.6263046858033},
          {80.0, -120.0, -965972.610946244, 557715.5875603413},
          {45.0, 10.0, 849023.7739852252, -4815044.56033506},
          {0.0, 90.0, 9009964.761231314, 0.0},
          {-60.0, 100.0, 12117706.08495601, 2136641.330180238}}},
        {89.999999, 0.0, 0.0, 0.0,
         {{90.0, 0.0, 0.0, 0.1116939795591275},
          {89.99, 45.0, 789.7957025557668, -789.6840085774949},
          {80.0, -120.0, -965972.5741136309, 557704.6361003121},
          {45.0, 10.0, 849024.0754910955, -4815054.718415522},
          {0.0, 90.0, 9009964.761231285, 0.0},
          {-60.0, 100.0, 12117699.29638731, 2136676.958096379}}},
        {-89.999999, 45.0, 4321000.0, 3210000.0,
         {{-90.0, 0.0, 4321000.0, 3209999.88830602},
          {-89.99, 45.0, 4321000.0, 3211116.82810008},
          {-80.0, -120.0, 4032310.894317283, 2132597.479594467},
          {-45.0, 10.0, 1516592.775961492, 7215108.50176892},
          {0.0, 90.0, 10692007.14142869, 9581007.141428689},
          {60.0, 100.0, 14400366.12871425, 10267648.51567002}}},
        {-89.9999, -30.0, 0.0, 0.0,
         {{-90.0, 0.0, 0.0, -11.16939795591118},
          {-89.99, 45.0, 1078.880993470504, 277.9158931023109},
          {-80.0, -120.0, -1115409.050959432, -11.04060115745027},
          {-45.0, 10.0, 3142802.954027916, 3745438.177788873},
          {0.0, 90.0, 7802861.790346877, -4504984.355099261},
          {60.0, 100.0, 9425916.45224038, -7909245.821624331}}},
    };
    for (const Definition &d : definitions) {
        SCOPED_TRACE(d.phi0);
        Fixture f = Laea(d.phi0, d.lambda0);
        f->Value(8806).value = d.FE;
        f->Value(8807).value = d.FN;
        auto p = Make(f);
        ASSERT_NE(p, nullptr);
        ProjectionTest::ExpectOriginOnFalseOrigin(*p, d.FE, d.FN);
        for (const ProjectionTest::KeptPoint &point : d.points)
            ProjectionTest::ExpectKeptGridPoint(*p, point, 1e-4);
    }
}

// The antipode of an oblique aspect's origin is the rim of the map, a circle: it has no grid
// coordinates, nor has a point so close to it that the direction on the rim is all rounding.
// Points a little farther are computed (against the closed form with 80 digits); grid points
// next to the rim are inverted to a place whose forward gives them back within 1 mm, or refused.
TEST(LambertAzimuthal, TheAntipodeOfTheOriginIsRefused)
{
    const double phi0 = 87.8914578, lambda0 = -163.6359654;
    Fixture f = Laea(phi0, lambda0);
    auto p = Make(f);
    ASSERT_NE(p, nullptr);
    double E = 0, N = 0, convergence = 0, k = 0;
    EXPECT_FALSE(p->TryForward(-phi0 * Deg, 16.3640346 * Deg, &E, &N, &convergence, &k));
    for (const double arc : {1e-9, 1e-7, 1e-6, 1e-5, 4e-5})
        for (const double azimuth : {0.0, 1.0, 2.5, 4.0}) {
            SCOPED_TRACE(testing::Message() << arc << " " << azimuth);
            const double lat = -phi0 * Deg + arc * std::cos(azimuth);
            const double lon = 16.3640346 * Deg + arc * std::sin(azimuth) / std::cos(phi0 * Deg);
            EXPECT_FALSE(p->TryForward(lat, lon, &E, &N, &convergence, &k));
        }
    // 1e-4, 6e-5 and 1e-3 rad from the antipode.
    const ProjectionTest::KeptPoint nearAntipode[] = {
        {-87.885728222048692, 16.3640346, 0.0, 12741994.95373604},
        {-87.8914578, 16.457470172467341, -12742029.51816986, -10382.45860303153},
        {-87.948753579513082, 16.3640346, 0.0, -12741993.36276983},
        {-87.888020053229215, 16.367472346770785, -469262.6191642485, 12733351.07494182},
    };
    // At the rim the grid's radial scale is half the arc from the antipode: a unit of rounding in
    // the grid coordinates is 0.1 mm on the ground there.
    for (const ProjectionTest::KeptPoint &point : nearAntipode)
        ProjectionTest::ExpectKeptGridPoint(*p, point, 1e-3, 1e-8);
    // The rim's radius is 2 Rq scaled by D across and along: grid points on it and within the
    // 4 mm band inside it are refused, those a centimetre inside and farther are inverted.
    const double twoRq = 12742014.361836948;
    const auto *laea = dynamic_cast<const Lambert_Az_EA_Projection *>(p.get());
    ASSERT_NE(laea, nullptr);
    const double D = laea->ConstantD();
    for (const double inside : {0.0, 1e-6, 1e-4, 1e-3, 1e-2, 1.0, 100.0})
        for (const double direction : {0.0, 0.7, 2.0, 3.1, 4.5}) {
            SCOPED_TRACE(testing::Message() << inside << " m inside, direction " << direction);
            const double r = twoRq - inside;
            const double gridE = r * D * std::sin(direction), gridN = r / D * std::cos(direction);
            double lat = 0, lon = 0;
            const bool inverted = p->TryInverse(gridE, gridN, &lat, &lon);
            if (inside >= 1e-2) {
                EXPECT_TRUE(inverted);
            } else if (inside <= 1e-3) {
                EXPECT_FALSE(inverted);
            }
            if (!inverted)
                continue;
            ASSERT_TRUE(p->TryForward(lat, lon, &E, &N, &convergence, &k));
            EXPECT_NEAR(E, gridE, 1e-3);
            EXPECT_NEAR(N, gridN, 1e-3);
        }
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
