// Behaviour of the Lambert conic, Mercator, Cassini-Soldner, Transverse Mercator and polar
// stereographic classes beyond the worked examples: origins, special cases, signs of the
// convergence, scale factors and the faults they must not have.
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "App/ApplicationConstants.h"
#include "Domain/EPSG/Geodesy/Epsg_geo.h"
#include "Domain/EPSG/Projections/Projection.h"
#include "Domain/EPSG/Projections/ProjectionFactory.h"
#include "Domain/EPSG/Projections/TM_Projection.h"
#include "Domain/EPSG/Projections/ProjectionTestSupport.h"

using namespace Domain::EPSG;
using namespace ProjectionTest;

namespace {

struct Grid {
    double E = 0, N = 0, convergence = 0, scale = 0;
};

Grid Fwd(const Projection &p, double lat, double lon)
{
    Grid g;
    EXPECT_TRUE(p.TryForward(lat, lon, &g.E, &g.N, &g.convergence, &g.scale));
    return g;
}

// ---- Lambert conic conformal ------------------------------------------------------------------

TEST(LambertConic, OriginsMapToTheFalseOrigin)
{
    Fixture f1 = JamaicaGrid();
    f1->conversion.parameterValues[2]->value = 0.9996; // k0 other than 1
    auto sp1 = Make(f1);
    Grid g = Fwd(*sp1, DMS(18), DMS(-77));
    EXPECT_NEAR(g.E, 250000.0, 1e-6);
    EXPECT_NEAR(g.N, 150000.0, 1e-6);
    EXPECT_NEAR(g.convergence, 0.0, 1e-15);
    EXPECT_NEAR(g.scale, 0.9996, 1e-14);

    Fixture f2 = TexasSouthCentral();
    auto sp2 = Make(f2);
    g = Fwd(*sp2, DMS(27, 50), DMS(-99));
    EXPECT_NEAR(g.E, 2000000.0 * 1200.0 / 3937.0, 1e-6);
    EXPECT_NEAR(g.N, 0.0, 1e-6);
    EXPECT_NEAR(sp2->OriginLatitude(), DMS(27, 50), 1e-15);
    EXPECT_NEAR(sp2->OriginLongitude(), DMS(-99), 1e-15);
    // The standard parallels are true to scale.
    EXPECT_NEAR(Fwd(*sp2, DMS(28, 23), DMS(-97)).scale, 1.0, 1e-12);
    EXPECT_NEAR(Fwd(*sp2, DMS(30, 17), DMS(-97)).scale, 1.0, 1e-12);
}

TEST(LambertConic, SouthernTwoParallelGrid)
{
    // Both standard parallels south: the cone opens to the south (n < 0).
    auto f = std::make_unique<CRSFixture>(9802, "Lambert Conic Conformal (2SP)", 6378137.0, 298.257223563);
    f->Degrees(8823, -36.0).Degrees(8824, -38.0).Degrees(8821, -37.0).Degrees(8822, 145.0);
    f->Metres(8826, 2500000.0).Metres(8827, 2500000.0);
    auto p = Make(f);
    const double lat = -38.5 * Deg, lon = 147.0 * Deg;
    Grid g = Fwd(*p, lat, lon);
    EXPECT_GT(g.convergence, 0.0); // positive east of the central meridian
    double lat2 = 0, lon2 = 0;
    ASSERT_TRUE(p->TryInverse(g.E, g.N, &lat2, &lon2));
    EXPECT_NEAR(lat2, lat, 1e-12);
    EXPECT_NEAR(lon2, lon, 1e-12);
    // The inverse-then-forward rule gives what the forward gave.
    double c = 0, k = 0;
    p->PointScaleAndConvergence(g.E, g.N, &c, &k);
    EXPECT_NEAR(c, g.convergence, 1e-12);
    EXPECT_NEAR(k, g.scale, 1e-12);
}

TEST(LambertConic, TwoEqualStandardParallelsMakeTheTangentCone)
{
    // The 2SP cone constant is 0/0 for equal parallels; its limit is the 1SP grid on that parallel.
    auto f2 = std::make_unique<CRSFixture>(9802, "Lambert Conic Conformal (2SP)", 6378206.4, 294.9787);
    f2->Degrees(8823, 18.0).Degrees(8824, 18.0).Degrees(8821, 18.0).Degrees(8822, -77.0);
    f2->Metres(8826, 250000.0).Metres(8827, 150000.0);
    auto sp2 = Make(f2);
    Fixture f1 = JamaicaGrid();
    auto sp1 = Make(f1);
    for (double lat : {16.0, 18.0, 19.5}) {
        Grid a = Fwd(*sp1, lat * Deg, -76.0 * Deg);
        Grid b = Fwd(*sp2, lat * Deg, -76.0 * Deg);
        EXPECT_NEAR(b.E, a.E, 1e-6) << lat;
        EXPECT_NEAR(b.N, a.N, 1e-6) << lat;
        EXPECT_NEAR(b.scale, a.scale, 1e-12) << lat;
    }
}

// The pole of the cone's hemisphere is its apex, one point for every longitude, whatever the
// cone: t = 0 there. The cosine of the double nearest 90 degrees is 6e-17, not 0, and a cone
// constant of 0.02 raised it to 0.44: the pole of the flat cone (parallels 0.5 and 2 degrees)
// came out at N 164827532.9, the apex lying at 292411117.5 (PROJ). The other pole is at infinity.
TEST(LambertConic, ThePoleOfTheConesHemisphereIsItsApexTheOtherHasNoPoint)
{
    struct Case {
        const char *what;
        double lat1, lat2, latF;
        double apexN; // northing of the apex, where known; NaN otherwise
    } const cases[] = {
        {"flat cone", 0.5, 2.0, 0.0, 292411117.5},
        {"flat southern cone", -0.5, -2.0, 0.0, -292411117.5},
        {"cone of mid latitudes", 28.0, 30.5, 27.5, NAN},
        {"southern cone of high latitudes", -70.0, -80.0, -75.0, NAN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto f = std::make_unique<CRSFixture>(9802, "Lambert Conic Conformal (2SP)", 6378137.0, 298.257223563);
        f->Degrees(8821, c.latF).Degrees(8822, 0.0).Degrees(8823, c.lat1).Degrees(8824, c.lat2);
        f->Metres(8826, 0.0).Metres(8827, 0.0);
        auto p = Make(f);
        ASSERT_NE(p, nullptr);
        const double pole = c.lat1 > 0 ? M_PI / 2 : -M_PI / 2;
        double E0 = 0, N0 = 0, E = 0, N = 0;
        ASSERT_TRUE(p->GeographicToGrid(pole, 0.0, &E0, &N0));
        EXPECT_NEAR(E0, 0.0, 1e-9);
        if (!std::isnan(c.apexN))
            EXPECT_NEAR(N0, c.apexN, 0.1);
        for (const double lon : {30.0, -120.0, 180.0}) {
            ASSERT_TRUE(p->GeographicToGrid(pole, lon * Deg, &E, &N));
            EXPECT_EQ(E, E0);
            EXPECT_EQ(N, N0);
        }
        // 90 degrees through EPSG's degree factor is the pole too.
        ASSERT_TRUE(p->GeographicToGrid(std::copysign(90.0 * 3.14159265358979 / 180.0, pole), 0.7, &E, &N));
        EXPECT_EQ(N, N0);
        double phi = 0, lambda = 0;
        ASSERT_TRUE(p->TryInverse(E0, N0, &phi, &lambda));
        EXPECT_EQ(phi, pole);
        // Just short of the pole the grid point lies off the apex, towards the cone's origin.
        ASSERT_TRUE(p->GeographicToGrid(pole - std::copysign(1e-6, pole), 0.0, &E, &N));
        EXPECT_GT(std::fabs(N - N0), 0.0);
        // The other pole has no grid coordinates.
        E = 1, N = 2;
        EXPECT_FALSE(p->GeographicToGrid(-pole, 0.0, &E, &N));
        EXPECT_EQ(E, 1);
        EXPECT_EQ(N, 2);
    }
}

// Standard parallels symmetric about the equator give the cone constant 0 (a cylinder), in the
// conformal cone as in the equal-area one: refused at set-up, naming both parallels (the
// conformal one computed every point as not finite before). Both on the equator too.
TEST(LambertConic, StandardParallelsSymmetricAboutTheEquatorAreRefused)
{
    for (const int method : {9802, 9822})
        for (const double parallel : {20.0, 0.0}) {
            SCOPED_TRACE(testing::Message() << method << " " << parallel);
            auto f = std::make_unique<CRSFixture>(method, "conic", 6378137.0, 298.257223563);
            f->Degrees(8821, 0.0).Degrees(8822, 0.0).Degrees(8823, parallel).Degrees(8824, -parallel);
            f->Metres(8826, 0.0).Metres(8827, 0.0);
            std::string error;
            std::unique_ptr<Projection> p(CreateProjection(&f->crs, error));
            EXPECT_EQ(p, nullptr);
            EXPECT_EQ(error,
                      "test projected CRS\n\nThe standard parallels \"Latitude of 1st standard parallel\" (8823) and "
                      "\"Latitude of 2nd standard parallel\" (8824) lie symmetric about the equator, where the cone's "
                      "constant is 0: the projection cannot be computed with them.");
        }
}

// Parallels so nearly symmetric that the cone is all but a cylinder: its radii run to 1e11 m and
// beyond, and a grid point, a difference of two of them, cannot keep its millimetre. Refused with
// the cone's constant; a flat cone that still keeps it sets up.
// Standard parallels a few units of rounding apart (45 degrees and 50 grads) are the tangent cone
// of their one parallel, not the rounding of a quotient of two differences next to 0.
TEST(LambertConic, ParallelsRoundingApartAreTheTangentCone)
{
    const auto make = [](double phi2) {
        auto f = std::make_unique<CRSFixture>(9802, "conic", 6378137.0, 298.257223563);
        f->Degrees(8821, 40.0).Degrees(8822, 3.0).Degrees(8823, 45.0).Degrees(8824, phi2);
        f->Metres(8826, 700000.0).Metres(8827, 6600000.0);
        return f;
    };
    const auto tangentCRS = make(45.0);
    std::string error;
    std::unique_ptr<Projection> tangent(CreateProjection(&tangentCRS->crs, error));
    ASSERT_NE(tangent, nullptr) << error;
    for (const double phi2 : {std::nextafter(45.0, 90.0), 45.0 + 1e-12, 45.0 - 1e-10}) {
        SCOPED_TRACE(testing::Message() << std::setprecision(17) << phi2);
        const auto f = make(phi2);
        std::unique_ptr<Projection> p(CreateProjection(&f->crs, error));
        ASSERT_NE(p, nullptr) << error;
        for (const double lat : {30.0, 45.0, 60.0, 80.0}) {
            double E = 0, N = 0, E0 = 0, N0 = 0;
            ASSERT_TRUE(p->GeographicToGrid(lat * Deg, 10.0 * Deg, &E, &N));
            ASSERT_TRUE(tangent->GeographicToGrid(lat * Deg, 10.0 * Deg, &E0, &N0));
            // The tangent cone moves the grid by its parallels' difference alone, far under a mm.
            EXPECT_NEAR(E, E0, 1e-4) << lat;
            EXPECT_NEAR(N, N0, 1e-4) << lat;
        }
    }
}

TEST(LambertConic, ParallelsSoNearlySymmetricThatTheConeLosesTheMillimetreAreRefused)
{
    const struct {
        int method;
        double phi1, phi2;
        double constant; // the sphere's, to two digits; 0: sets up
    } cases[] = {
        {9822, -90.0, 89.999999, -5.6e-17},
        {9822, 20.0, -19.999, 8.2e-6},
        {9802, 20.0, -19.999, 8.9e-6},
        {9802, -5.0, 5.001, 8.7e-6},
        {9802, 0.001, 0.001, 1.75e-5}, // one parallel next to the equator: the tangent cone's sin(phi1)
        {9822, 20.0, -19.9, 0.0},
        {9802, 20.0, -19.9, 0.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.method << " " << c.phi1 << " " << c.phi2);
        auto f = std::make_unique<CRSFixture>(c.method, "conic", 6378137.0, 298.257223563);
        f->Degrees(8821, 0.0).Degrees(8822, 0.0).Degrees(8823, c.phi1).Degrees(8824, c.phi2);
        f->Metres(8826, 0.0).Metres(8827, 0.0);
        std::string error;
        std::unique_ptr<Projection> p(CreateProjection(&f->crs, error));
        if (c.constant == 0.0) {
            ASSERT_NE(p, nullptr) << error;
            double E = 0, N = 0, lat = 0, lon = 0;
            ASSERT_TRUE(p->GeographicToGrid(10.0 * Deg, 1.0 * Deg, &E, &N));
            ASSERT_TRUE(p->TryInverse(E, N, &lat, &lon));
            EXPECT_NEAR(lat / Deg, 10.0, 1e-9);
            EXPECT_NEAR(lon / Deg, 1.0, 1e-9);
            continue;
        }
        EXPECT_EQ(p, nullptr);
        const std::string said = "lie so nearly symmetric about the equator that the cone's constant is ";
        const size_t at = error.find(said);
        ASSERT_NE(at, std::string::npos) << error;
        EXPECT_NEAR(std::stod(error.substr(at + said.size())), c.constant, std::fabs(c.constant) * 0.01) << error;
        EXPECT_NE(error.find(", where at least 0.0001 keeps the grid to the millimetre: the projection cannot be "
                             "computed with them."),
                  std::string::npos)
            << error;
    }
}

// Ellipsoids as flat as a disc (a = 9,999,999 m, b = 0.9 m) and nearly so (b = 1,000 km), against
// the closed formulas evaluated once with 60 digits: every point within 1 mm. As e nears 1 the
// cone constant's two differences, and ln t with them, are (1 - e) times the size of their
// terms, which each form of one subtraction kept only to its absolute rounding: the disc's cone
// through 0 and 1 degree was 2 % off (its northing at 1 N 2 E 1.14 m), through 10 and 60 degrees
// kilometres, and next to the pole 1 - e^2 sin^2(phi) was all rounding (100 m). The inverse gives
// each grid point back; its latitude series in e^2, which stops at e^8, put 60 N on an ellipsoid
// of flattening 1/30 at 59.9999992 and on the one of b = 1,000 km at 15.45.
TEST(LambertConic, EllipsoidsAsFlatAsADiscAgreeWithTheClosedForm)
{
    const struct {
        double a, b, phi1, phi2, latF, lat, lon, E, N;
    } cases[] = {
        {9999999.0, 0.9, 0.0, 1.0, 0.0, 1.0, 2.0, 349065.81009332676, 53.168462914639423},
        {9999999.0, 0.9, 0.0, 1.0, 0.0, -1.0, -2.0, -349065.81009332677, 53.168462911811559},
        {9999999.0, 0.9, 0.0, 1.0, 0.0, 30.0, 100.0, 17452615.913175621, 132918.58848877071},
        {9999999.0, 0.9, 10.0, 60.0, 0.0, 30.0, 2.0, 349033.92841739367, 4085.9471450430635},
        {9999999.0, 0.9, 10.0, 60.0, 0.0, 89.0, 50.0, 8236861.1932242076, 2481755.2854720916},
        {9999999.0, 0.9, 10.0, 60.0, 0.0, -89.9, 50.0, 8236861.2006428833, 2481755.2742785442},
        {9999999.0, 0.9, 89.9999, 89.99995, 90.0, 89.9, 50.0, 7660443.6549621678, -6427875.4455411148},
        {9999999.0, 0.9, 89.9999, 89.99995, 90.0, 89.99999, -120.0, -7697144.2308003434, 4443948.2936288116},
        {6378137.0, 1000000.0, 20.0, 40.0, 0.0, -89.9, 50.0, 55186087.243598943, -102567680.72921427},
        {6378137.0, 1000000.0, 20.0, 40.0, 0.0, 60.0, 50.0, 5242997.5538102851, 1552474.5530986094},
        {6378137.0, 6165532.4, 20.0, 40.0, 0.0, 60.0, 50.0, 3191451.8948416798, 7350743.0651837648},
        {6378137.0, 6165532.4, 20.0, 40.0, 0.0, -30.0, 20.0, 3204715.1332781366, -3914243.4416165186},
        {6378137.0, 6165532.4, 20.0, 40.0, 0.0, 89.99, 10.0, 11646.689418751998, 14014816.172438086},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "b " << c.b << ", parallels " << c.phi1 << " " << c.phi2 << ", at " << c.lat
                                        << " " << c.lon);
        // The ellipsoid by its two axes.
        auto f = std::make_unique<CRSFixture>(9802, "Lambert Conic Conformal (2SP)", c.a, 1.0 / (1.0 - c.b / c.a));
        f->ellipsoid.semiMinorAxis = c.b;
        f->ellipsoid.inverseFlattening = 0.0;
        f->Degrees(8821, c.latF).Degrees(8822, 0.0).Degrees(8823, c.phi1).Degrees(8824, c.phi2);
        f->Metres(8826, 0.0).Metres(8827, 0.0);
        std::string error;
        std::unique_ptr<Projection> p(CreateProjection(&f->crs, error));
        ASSERT_NE(p, nullptr) << error;
        double E = 0, N = 0;
        ASSERT_TRUE(p->GeographicToGrid(c.lat * Deg, c.lon * Deg, &E, &N));
        EXPECT_NEAR(E, c.E, 1e-3);
        EXPECT_NEAR(N, c.N, 1e-3);
        // Back: the latitude itself, or on the disc, whose grid hardly tells latitudes apart (1 and
        // 30 degrees lie 4e-8 m apart), a position whose grid point is this one or a refusal.
        double phi = 0, lambda = 0, E2 = 0, N2 = 0;
        const bool back = p->TryInverse(E, N, &phi, &lambda);
        if (c.b > 1.0) {
            ASSERT_TRUE(back);
            EXPECT_NEAR(phi / Deg, c.lat, 1e-9);
        }
        if (back) {
            ASSERT_TRUE(p->GeographicToGrid(phi, lambda, &E2, &N2));
            EXPECT_LT(std::hypot(E2 - E, N2 - N), 1e-3);
        }
    }
}

TEST(LambertConic, LineScaleFactorIncludesTheScaleAtTheOrigin)
{
    // A 1SP grid with k0 = 0.9996: a short line through the origin has scale k0, not 1.
    Fixture f = JamaicaGrid();
    f->conversion.parameterValues[2]->value = 0.9996;
    auto p = Make(f);
    EXPECT_NEAR(p->LineScaleFactor(250000.0, 150000.0, 250100.0, 150000.0), 0.9996, 1e-12);
    // Away from the origin the approximation follows the point scales along the line.
    for (double dN : {-100000.0, 50000.0, 120000.0}) {
        double c = 0, k1 = 0, km = 0, k2 = 0;
        p->PointScaleAndConvergence(250000.0, 150000.0 + dN, &c, &k1);
        p->PointScaleAndConvergence(250000.0, 150000.0 + dN + 5000.0, &c, &km);
        p->PointScaleAndConvergence(250000.0, 150000.0 + dN + 10000.0, &c, &k2);
        const double simpson = 6.0 / (1.0 / k1 + 4.0 / km + 1.0 / k2);
        EXPECT_NEAR(p->LineScaleFactor(250000.0, 150000.0 + dN, 250000.0, 150000.0 + dN + 10000.0), simpson, 2e-6)
            << dN;
    }

    // 2SP: about the parallel of least scale, which lies between the standard parallels (the
    // second-order approximation is good to some 1e-6 within 2 degrees of that parallel).
    Fixture f2 = TexasSouthCentral();
    auto sp2 = Make(f2);
    for (double lat : {27.0, 29.3, 31.0}) {
        Grid a = Fwd(*sp2, lat * Deg, DMS(-99));
        Grid b = Fwd(*sp2, (lat + 0.01) * Deg, DMS(-99));
        EXPECT_NEAR(sp2->LineScaleFactor(a.E, a.N, b.E, b.N), (a.scale + b.scale) / 2.0, 1e-5) << lat;
    }
}

// ---- Mercator ---------------------------------------------------------------------------------

TEST(Mercator, WorldMercatorOnTheEquator)
{
    Fixture f = WorldMercator();
    auto p = Make(f);
    Grid g = Fwd(*p, 0.0, 90.0 * Deg);
    EXPECT_NEAR(g.E, 6378137.0 * Pi / 2.0, 1e-8);
    EXPECT_NEAR(g.N, 0.0, 1e-8);
    EXPECT_EQ(g.convergence, 0.0);
    EXPECT_EQ(g.scale, 1.0);
}

TEST(Mercator, VariantBScaleFromTheStandardParallel)
{
    double k0[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        Fixture f = CaspianSea();
        f->conversion.parameterValues[0]->value = i == 0 ? 42.0 : -42.0;
        auto p = Make(f);
        double c = 0, k = 0;
        p->PointScaleAndConvergence(0.0, 0.0, &c, &k); // on the equator
        k0[i] = k;
        EXPECT_EQ(c, 0.0);
        Grid g = Fwd(*p, 42.0 * Deg, 51.0 * Deg);
        EXPECT_NEAR(g.scale, 1.0, 1e-14);
        p->PointScaleAndConvergence(g.E, g.N, &c, &k);
        EXPECT_NEAR(k, 1.0, 1e-12);
        EXPECT_EQ(p->OriginLatitude(), 0.0);
    }
    EXPECT_EQ(k0[0], k0[1]);
    EXPECT_LT(k0[0], 1.0);
}

TEST(Mercator, LongitudesBeyondTheAntimeridian)
{
    Fixture f = WorldMercator();
    auto p = Make(f);
    // 200 degrees east is 160 degrees west, on the map and on the way back.
    Grid g = Fwd(*p, 10.0 * Deg, 200.0 * Deg);
    EXPECT_NEAR(g.E, -6378137.0 * 160.0 * Deg, 1e-6);
    double lat = 0, lon = 0;
    ASSERT_TRUE(p->TryInverse(g.E, g.N, &lat, &lon));
    EXPECT_NEAR(lon, -160.0 * Deg, 1e-12);
    EXPECT_NEAR(lat, 10.0 * Deg, 1e-11);
}

TEST(Mercator, InverseUsesTheExactExponential)
{
    // A base of 2.718281828 in place of e moves the inverse latitude by 5e-11 to 1.1e-10 rad (up
    // to a millimetre) between 60 and 84 degrees; the exact exponential returns the point to the
    // series' accuracy (below 2e-13 rad).
    Fixture f = WorldMercator();
    auto p = Make(f);
    for (double lat : {60.0, 80.0, 84.0, -80.0}) {
        Grid g = Fwd(*p, lat * Deg, 5.0 * Deg);
        double lat2 = 0, lon2 = 0;
        ASSERT_TRUE(p->TryInverse(g.E, g.N, &lat2, &lon2));
        EXPECT_NEAR(lat2, lat * Deg, 1e-12) << lat;
    }
}

// ---- Cassini-Soldner -------------------------------------------------------------------------

TEST(CassiniSoldner, ConvergenceAndScaleAreReportedAsNotComputed)
{
    Fixture f = TrinidadGrid();
    auto p = Make(f);
    Grid g = Fwd(*p, DMS(10, 30), DMS(-61));
    EXPECT_EQ(g.convergence, NotComputedDouble);
    EXPECT_EQ(g.scale, NotComputedDouble);
    double c = 0, k = 0;
    p->PointScaleAndConvergence(g.E, g.N, &c, &k);
    EXPECT_EQ(c, NotComputedDouble);
    EXPECT_EQ(k, NotComputedDouble);
    EXPECT_EQ(p->LineScaleFactor(0.0, 0.0, 1000.0, 1000.0), NotComputedDouble);
}

TEST(CassiniSoldner, NaturalOriginMapsToTheFalseOrigin)
{
    Fixture f = TrinidadGrid();
    auto p = Make(f);
    double E = 0, N = 0, c = 0, k = 0;
    ASSERT_TRUE(p->ForwardInCRSUnits(DMS(10, 26, 30), DMS(-61, 20), &E, &N, &c, &k));
    EXPECT_NEAR(E, 430000.0, 1e-6);
    EXPECT_NEAR(N, 325000.0, 1e-6);
    double lat = 0, lon = 0;
    ASSERT_TRUE(p->InverseFromCRSUnits(430000.0, 325000.0, &lat, &lon));
    EXPECT_NEAR(lat, DMS(10, 26, 30), 1e-11);
    EXPECT_NEAR(lon, DMS(-61, 20), 1e-11);
}

// ---- Transverse Mercator ---------------------------------------------------------------------

TEST(TransverseMercator, CentralMeridianOfAUtmZone)
{
    auto f = std::make_unique<CRSFixture>(9807, "Transverse Mercator", 6378137.0, 298.257223563);
    f->Degrees(8801, 0.0).Degrees(8802, -3.0).Unity(8805, 0.9996).Metres(8806, 500000.0).Metres(8807, 0.0);
    auto p = Make(f);
    EXPECT_EQ(dynamic_cast<TM_Projection &>(*p).GetM0(), 0.0);
    Grid g = Fwd(*p, 52.0 * Deg, -3.0 * Deg);
    EXPECT_NEAR(g.E, 500000.0, 1e-9);
    EXPECT_NEAR(g.convergence, 0.0, 1e-15);
    // The scale of the grid's own meridian, which the series in n (to n^4) holds to about 1e-13.
    EXPECT_NEAR(g.scale, 0.9996, 1e-12);
    // WGS 84 meridian distance to 52 N, scaled by k0.
    EXPECT_NEAR(g.N, 5761038.21, 0.05);
}

TEST(TransverseMercator, OriginAtThePole)
{
    // The meridian quadrant of WGS 84 is 10001965.729 m.
    for (double lat : {90.0, 90.0 - 1e-14 / Deg}) {
        auto f = std::make_unique<CRSFixture>(9807, "Transverse Mercator", 6378137.0, 298.257223563);
        f->Add(8801, lat * Deg, &f->units.radian).Degrees(8802, 0.0).Unity(8805, 1.0).Metres(8806, 0.0).Metres(8807, 0.0);
        auto p = Make(f);
        EXPECT_NEAR(dynamic_cast<TM_Projection &>(*p).GetM0(), 10001965.729, 0.001) << lat;
        // The pole itself then lies at the false origin.
        Grid g = Fwd(*p, 90.0 * Deg, 0.0);
        EXPECT_NEAR(g.N, 0.0, 0.001);
    }
    // Within two arc-seconds of the pole the meridian arc series takes over, seamlessly.
    auto near = std::make_unique<CRSFixture>(9807, "Transverse Mercator", 6378137.0, 298.257223563);
    near->Add(8801, 1.5707865, &near->units.radian).Degrees(8802, 0.0).Unity(8805, 1.0).Metres(8806, 0.0).Metres(8807, 0.0);
    auto pn = Make(near);
    Grid g = Fwd(*pn, 1.5707865, 0.0);
    EXPECT_NEAR(g.N, 0.0, 0.01);
}

TEST(TransverseMercator, LongitudeDifferenceTakesTheShortWay)
{
    Fixture f = Utm31N();
    auto p = Make(f);
    // 190 degrees east of the central meridian is 170 degrees west of it.
    Grid a = Fwd(*p, 60.0 * Deg, (3.0 + 190.0) * Deg);
    Grid b = Fwd(*p, 60.0 * Deg, (3.0 - 170.0) * Deg);
    EXPECT_NEAR(a.E, b.E, 1e-6);
    EXPECT_NEAR(a.N, b.N, 1e-6);
    EXPECT_NEAR(a.convergence, b.convergence, 1e-12);
    EXPECT_EQ(a.scale, b.scale);
    double c = 0, k = 0;
    p->PointScaleAndConvergence(a.E, a.N, &c, &k);
    EXPECT_NEAR(c, b.convergence, 1e-12);
    EXPECT_NEAR(k, b.scale, 1e-12 * b.scale);
}

TEST(TransverseMercator, ConvergenceSignAndSize)
{
    // About -omega sin(phi) = -1.51 degrees 2 degrees east at 49 N, whatever the origin latitude.
    double conv[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        auto f = std::make_unique<CRSFixture>(9807, "Transverse Mercator", 6377563.396, 299.3249646);
        f->Degrees(8801, i == 0 ? 49.0 : 0.0).Degrees(8802, -2.0).Unity(8805, 0.9996012717);
        f->Metres(8806, 400000.0).Metres(8807, -100000.0);
        auto p = Make(f);
        conv[i] = Fwd(*p, 49.0 * Deg, 0.0).convergence;
    }
    EXPECT_NEAR(conv[0] / Deg, -1.5094, 1e-3);
    EXPECT_EQ(conv[0], conv[1]);
}

// Wide-extent grids reach 10 to 30 degrees from their central meridian, where series in the
// longitude difference or the easting no longer hold convergence and scale. The figures are PROJ
// 9.1's proj_factors (meridian_convergence in degrees, meridional_scale) on
//   UTM 31N   +proj=tmerc +lon_0=3 +k=0.9996 +x_0=500000 +ellps=WGS84
//   BNG       +proj=tmerc +lat_0=49 +lon_0=-2 +k=0.9996012717 +x_0=400000 +y_0=-100000 +ellps=airy
//   southern  +proj=tmerc +lat_0=-30 +lon_0=147 +k=1 +ellps=clrk66
//   Lo29      +proj=tmerc +lon_0=29 +k=1 +ellps=WGS84 +axis=wsu
// PROJ takes them by numerical derivatives, which agree with a finer difference of its own grid
// to 3e-9 degrees and 1e-10.
Fixture SouthernClarkeGrid()
{
    auto f = std::make_unique<CRSFixture>(9807, "Transverse Mercator", 6378206.4, 294.9786982);
    f->Degrees(8801, -30.0).Degrees(8802, 147.0).Unity(8805, 1.0).Metres(8806, 0.0).Metres(8807, 0.0);
    return f;
}

struct FarRow {
    const char *grid;
    Fixture (*make)();
    double lat, lon;        // degrees
    double projConvergence; // PROJ's meridian convergence, degrees
    double projScale;
};

const FarRow FarRows[] = {
    {"UTM 31N", Utm31N, 60.0, 13.0, 8.6823134349, 1.003395267178},
    {"UTM 31N", Utm31N, 60.0, -17.0, -17.4960752510, 1.014566058005},
    {"UTM 31N", Utm31N, 60.0, 33.0, 26.5676263394, 1.032417171177},
    {"UTM 31N", Utm31N, 30.0, -27.0, -16.1199934894, 1.109503400632},
    {"UTM 31N", Utm31N, 5.0, 23.0, 1.8185373207, 1.063683746441},
    {"UTM 31N", Utm31N, -10.0, -7.0, 1.7541301894, 1.014644695159},
    {"UTM 31N", Utm31N, -45.0, 23.0, -14.4356559221, 1.030275330816},
    {"UTM 31N", Utm31N, -45.0, -27.0, 22.2173206873, 1.068800689074},
    {"BNG", BritishNationalGrid, 60.0, 8.0, 8.6823130419, 1.003396521729},
    {"BNG", BritishNationalGrid, 30.0, -22.0, -10.3190113775, 1.046801408930},
    {"BNG", BritishNationalGrid, -45.0, 28.0, -22.2172859796, 1.068801392894},
    {"southern", SouthernClarkeGrid, -45.0, 137.0, 7.1074438324, 1.007650219266},
    {"southern", SouthernClarkeGrid, -10.0, 167.0, -3.6195097117, 1.062504557298},
    {"southern", SouthernClarkeGrid, 30.0, 117.0, -16.1201940281, 1.109953484376},
    // South orientated: the convergence and scale of the ordinary grid.
    {"Lo29", Lo29, -26.0, 9.0, 9.0704481780, 1.051169100479},
    {"Lo29", Lo29, -26.0, 59.0, -14.2218173439, 1.120082537792},
    {"Lo29", Lo29, 5.0, 39.0, 0.8806295123, 1.015411437057},
};

TEST(TransverseMercator, ConvergenceAndScaleFarFromTheCentralMeridianAgreeWithPROJ)
{
    for (const FarRow &row : FarRows) {
        SCOPED_TRACE(testing::Message() << row.grid << " at " << row.lat << " " << row.lon);
        Fixture f = row.make();
        auto p = Make(f);
        ASSERT_NE(p, nullptr);
        const Grid g = Fwd(*p, row.lat * Deg, row.lon * Deg);
        EXPECT_NEAR(g.convergence / Deg, -row.projConvergence, 1e-8);
        EXPECT_NEAR(g.scale, row.projScale, 5e-10);
        // From the grid point, as the windows compute them after an inverse.
        double c = 0, k = 0;
        p->PointScaleAndConvergence(g.E, g.N, &c, &k);
        EXPECT_NEAR(c / Deg, -row.projConvergence, 1e-8);
        EXPECT_NEAR(k, row.projScale, 5e-10);
    }
}

TEST(TransverseMercator, LineScaleFactorIsGridOverEllipsoidalDistanceFarFromTheCentralMeridian)
{
    // Simpson's rule on the point scales of a 2 km line against the grid distance over the
    // geodesic distance of its ends (the two differ by the curvature of the geodesic's image,
    // below 1e-9 here).
    for (const FarRow &row : FarRows) {
        SCOPED_TRACE(testing::Message() << row.grid << " at " << row.lat << " " << row.lon);
        Fixture f = row.make();
        auto p = Make(f);
        const Grid g = Fwd(*p, row.lat * Deg, row.lon * Deg);
        const double E2 = g.E + 1200.0, N2 = g.N - 1600.0;
        double lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0, s = 0, azimuth = 0, back = 0;
        ASSERT_TRUE(p->TryInverse(g.E, g.N, &lat1, &lon1));
        ASSERT_TRUE(p->TryInverse(E2, N2, &lat2, &lon2));
        ASSERT_TRUE(GeodesicInverse(p->GetEllipsoid(), lat1, lon1, lat2, lon2, &s, &azimuth, &back));
        EXPECT_NEAR(p->LineScaleFactor(g.E, g.N, E2, N2), 2000.0 / s, 1e-8);
    }
}

TEST(TransverseMercator, InverseOnAFlattenedEllipsoidIteratesBackToThePoint)
{
    // Beyond a flattening of about 1/125 the inverse leaves its series in n for Newton's method
    // on the isometric latitude; both give the points back.
    for (double inverseFlattening : {298.257223563, 120.0}) {
        SCOPED_TRACE(inverseFlattening);
        auto f = std::make_unique<CRSFixture>(9807, "Transverse Mercator", 6378137.0, inverseFlattening);
        f->Degrees(8801, 0.0).Degrees(8802, 9.0).Unity(8805, 0.9996).Metres(8806, 500000.0).Metres(8807, 0.0);
        auto p = Make(f);
        ExpectRoundTrips(*p, -84.0, 84.0, 3.0, 15.0);
    }
}

TEST(TransverseMercator, NonFiniteInputFailsInsteadOfLooping)
{
    Fixture f = Utm31N();
    auto p = Make(f);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    double lat = 0, lon = 0;
    EXPECT_FALSE(p->TryInverse(nan, 5000000.0, &lat, &lon));
    EXPECT_FALSE(p->TryInverse(500000.0, nan, &lat, &lon));
    EXPECT_FALSE(p->TryInverse(inf, 5000000.0, &lat, &lon));
    EXPECT_FALSE(p->TryInverse(500000.0, -inf, &lat, &lon));
    EXPECT_FALSE(p->InverseFromCRSUnits(nan, nan, &lat, &lon));
    // The same grid still answers ordinary points afterwards.
    EXPECT_TRUE(p->TryInverse(500000.0, 5000000.0, &lat, &lon));
}

TEST(TransverseMercatorSouthOrientated, MirrorsTheOrdinaryGrid)
{
    // Non-zero false origin: W = 2 FE - E and S = 2 FN - N of the ordinary grid.
    auto make = [](int code) {
        auto f = std::make_unique<CRSFixture>(code, "TM", 6378137.0, 298.257223563);
        f->Degrees(8801, -10.0).Degrees(8802, 29.0).Unity(8805, 0.9999).Metres(8806, 100000.0).Metres(8807, 200000.0);
        return f;
    };
    Fixture fn = make(9807), fs = make(9808);
    auto tm = Make(fn), so = Make(fs);
    for (double lon : {27.5, 29.0, 30.8}) {
        Grid n = Fwd(*tm, -26.0 * Deg, lon * Deg);
        Grid s = Fwd(*so, -26.0 * Deg, lon * Deg);
        EXPECT_NEAR(s.E, 2.0 * 100000.0 - n.E, 1e-6);
        EXPECT_NEAR(s.N, 2.0 * 200000.0 - n.N, 1e-6);
        EXPECT_EQ(s.convergence, n.convergence);
        EXPECT_EQ(s.scale, n.scale);
        double lat = 0, lon2 = 0, c = 0, k = 0;
        ASSERT_TRUE(so->TryInverse(s.E, s.N, &lat, &lon2));
        EXPECT_NEAR(lat, -26.0 * Deg, 1e-12);
        EXPECT_NEAR(lon2, lon * Deg, 1e-12);
        so->PointScaleAndConvergence(s.E, s.N, &c, &k);
        EXPECT_NEAR(k, s.scale, 1e-8);
        EXPECT_NEAR(c, s.convergence, 1e-9);
    }
}

// ---- Polar stereographic ----------------------------------------------------------------------

TEST(PolarStereographic, UniversalPolarStereographicGrids)
{
    Fixture fn = UpsNorth();
    auto north = Make(fn);
    Grid pole = Fwd(*north, 90.0 * Deg, 0.0);
    EXPECT_NEAR(pole.E, 2000000.0, 1e-6);
    EXPECT_NEAR(pole.N, 2000000.0, 1e-6);
    Grid east = Fwd(*north, 80.0 * Deg, 90.0 * Deg);
    EXPECT_NEAR(east.N, 2000000.0, 1e-6);
    EXPECT_GT(east.E, 2000000.0);
    EXPECT_NEAR(north->OriginLatitude(), 90.0 * Deg, 1e-14);

    Fixture fs = UpsSouth();
    auto south = Make(fs);
    Grid g = Fwd(*south, -80.0 * Deg, 0.0);
    EXPECT_GT(g.N, 2000000.0);
    EXPECT_NEAR(g.E, 2000000.0, 1e-6);
    // At the pole the scale is k0 (the formula's 0/0 there must not read as a scale of 0).
    EXPECT_NEAR(Fwd(*south, -90.0 * Deg, 0.0).scale, 0.994, 1e-12);
    EXPECT_NEAR(Fwd(*north, 90.0 * Deg, 0.0).scale, 0.994, 1e-12);
}

TEST(PolarStereographic, ConvergenceSignByPole)
{
    struct Case {
        Fixture (*make)();
        double lat, lambda0, sign;
    };
    const Case cases[] = {{UpsNorth, 75.0, 0.0, -1.0}, {UpsSouth, -75.0, 0.0, 1.0}, {AustralianAntarctic, -75.0, 70.0, 1.0}};
    for (const Case &c : cases) {
        Fixture f = c.make();
        auto p = Make(f);
        Grid g = Fwd(*p, c.lat * Deg, (c.lambda0 + 10.0) * Deg);
        EXPECT_NEAR(g.convergence, c.sign * 10.0 * Deg, 1e-12);
        double conv = 0, k = 0;
        p->PointScaleAndConvergence(g.E, g.N, &conv, &k);
        EXPECT_NEAR(conv, g.convergence, 1e-12);
        EXPECT_NEAR(k, g.scale, 1e-12);
    }
}

TEST(PolarStereographic, StandardParallelIsTrueToScale)
{
    Fixture f = AustralianAntarctic();
    auto p = Make(f);
    Grid g = Fwd(*p, -71.0 * Deg, 100.0 * Deg);
    EXPECT_NEAR(g.scale, 1.0, 1e-12);
    EXPECT_LT(Fwd(*p, -90.0 * Deg, 0.0).scale, 1.0); // k0 below 1
}

TEST(PolarStereographic, VariantCFalseOriginOnTheStandardParallel)
{
    Fixture f = TerreAdelie();
    auto p = Make(f);
    Grid g = Fwd(*p, -67.0 * Deg, 140.0 * Deg);
    EXPECT_NEAR(g.E, 300000.0, 1e-6);
    EXPECT_NEAR(g.N, 200000.0, 1e-6);
    double lat = 0, lon = 0;
    ASSERT_TRUE(p->TryInverse(300000.0, 200000.0, &lat, &lon));
    EXPECT_NEAR(lat, -67.0 * Deg, 1e-12);
    EXPECT_NEAR(lon, 140.0 * Deg, 1e-12);

    // The north pole case of variant C converts forward and back.
    auto fn = std::make_unique<CRSFixture>(9830, "Polar Stereographic (variant C)", 6378388.0, 297.0);
    fn->Degrees(8832, 67.0).Degrees(8833, -40.0).Metres(8826, 300000.0).Metres(8827, 200000.0);
    auto pn = Make(fn);
    Grid o = Fwd(*pn, 67.0 * Deg, -40.0 * Deg);
    EXPECT_NEAR(o.E, 300000.0, 1e-6);
    EXPECT_NEAR(o.N, 200000.0, 1e-6);
    for (double la : {60.0, 75.0, 89.0}) {
        for (double lo : {-170.0, -40.0, 20.0}) {
            Grid x = Fwd(*pn, la * Deg, lo * Deg);
            ASSERT_TRUE(pn->TryInverse(x.E, x.N, &lat, &lon));
            EXPECT_NEAR(lat, la * Deg, 1e-12);
            EXPECT_NEAR(lon, lo * Deg, 1e-12);
        }
    }
}

// A standard parallel at the pole is the limit of variants B and C: the grid of variant A with
// a scale factor of 1 at the pole (the quotient m K / (2 t) is 0/0 there).
TEST(PolarStereographic, StandardParallelAtThePoleIsVariantAWithUnitScale)
{
    Fixture b = AustralianAntarctic();
    b->Value(8832).value = -90.0;
    Fixture a = UpsSouth();
    a->Value(8802).value = 70.0;
    a->Value(8805).value = 1.0;
    a->Value(8806).value = 6000000.0;
    a->Value(8807).value = 6000000.0;
    auto pb = Make(b), pa = Make(a);
    ASSERT_NE(pb, nullptr);
    ASSERT_NE(pa, nullptr);
    for (const double lat : {-90.0, -80.0, -60.0})
        for (const double lon : {0.0, 70.0, -150.0}) {
            double Eb = 0, Nb = 0, Ea = 0, Na = 0;
            ASSERT_TRUE(pb->GeographicToGrid(lat * Deg, lon * Deg, &Eb, &Nb));
            ASSERT_TRUE(pa->GeographicToGrid(lat * Deg, lon * Deg, &Ea, &Na));
            EXPECT_NEAR(Eb, Ea, 1e-6);
            EXPECT_NEAR(Nb, Na, 1e-6);
        }
}

// Standard parallels at and next to a pole, against the guidance note's formulas evaluated with
// 60 digits: within 0.1 mm everywhere, the pole on the false origin, each grid point inverted to
// its point. Next to the pole mF and tF are each known only to the digits that the parallel and
// 90 degrees do not share; their ratio, the scale at the pole, keeps them all.
TEST(PolarStereographic, StandardParallelsAtAndNextToAPole)
{
    struct Definition {
        double phiF, lambda0, FE, FN;
        std::vector<KeptPoint> points;
    };
    const std::vector<KeptPoint> north = {{90.0, 0.0, 0.0, 0.0},
                                      {89.9999999, 45.0, 0.007897957036397068, -0.007897957036397068},
                                      {89.999999, -100.0, -0.1099970970346158, 0.01939545600680986},
                                      {89.99, -120.0, -967.2982398360164, 558.4698991559753},
                                      {80.0, 135.0, 791725.6499699107, 791725.6499699107},
                                      {60.0, 10.0, 594994.9496201864, -3374384.040545318},
                                      {0.0, -90.0, -12713600.09885051, 0.0}};
    const Definition definitions[] = {
        {89.999999, 0.0, 0.0, 0.0, north},
        {89.9999999, 0.0, 0.0, 0.0, north},
        {90.0, 0.0, 0.0, 0.0, north},
        {-89.999999, 70.0, 6000000.0, 6000000.0,
         {{-90.0, 0.0, 6000000.0, 6000000.0},
          {-89.9999999, 45.0, 5999999.995279608, 6000000.010122912},
          {-89.999999, -100.0, 5999999.980604544, 5999999.890002903},
          {-89.99, -120.0, 6000193.954560541, 5998900.029026974},
          {-80.0, 135.0, 7014764.871240969, 6473192.630686335},
          {-60.0, 10.0, 3032616.475348972, 7713219.676746131},
          {0.0, -90.0, 1651692.672005914, -5946876.196512815}}},
    };
    for (const Definition &d : definitions) {
        SCOPED_TRACE(d.phiF);
        Fixture f = AustralianAntarctic();
        f->Value(8832).value = d.phiF;
        f->Value(8833).value = d.lambda0;
        f->Value(8806).value = d.FE;
        f->Value(8807).value = d.FN;
        auto p = Make(f);
        ASSERT_NE(p, nullptr);
        for (const KeptPoint &point : d.points)
            ExpectKeptGridPoint(*p, point, 1e-4);
    }
}

TEST(PolarStereographic, LineScaleIsGridOverGeodesicDistance)
{
    Fixture f = UpsNorth();
    auto p = Make(f);
    Grid a = Fwd(*p, 80.0 * Deg, 30.0 * Deg);
    Grid b = Fwd(*p, 80.01 * Deg, 30.01 * Deg);
    double c = 0, k = 0, km = 0;
    p->PointScaleAndConvergence((a.E + b.E) / 2.0, (a.N + b.N) / 2.0, &c, &km);
    EXPECT_NEAR(p->LineScaleFactor(a.E, a.N, b.E, b.N), km, 1e-8);
    p->PointScaleAndConvergence(a.E, a.N, &c, &k);
    // A line of no length has the scale of its point.
    EXPECT_NEAR(p->LineScaleFactor(a.E, a.N, a.E, a.N), k, 1e-15);
    // An end that gives no geodesic (here a grid point that is not a number) is reported as not
    // computed, never as a ratio that a reduction could use.
    EXPECT_EQ(p->LineScaleFactor(a.E, a.N, std::nan(""), b.N), NotComputedDouble);
}

} // namespace
