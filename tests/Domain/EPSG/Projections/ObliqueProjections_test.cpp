// Oblique stereographic, New Zealand Map Grid and Hotine oblique Mercator: the worked examples of
// EPSG Guidance Note 7 part 2, round trips over each grid's area and the edge rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Domain/EPSG/Projections/NZMG_Projection.h"
#include "Domain/EPSG/Projections/OM_Projection.h"
#include "Domain/EPSG/Projections/OS_Projection.h"
#include "Domain/EPSG/Projections/ProjectionFactory.h"
#include "App/ApplicationConstants.h"
#include "Domain/EPSG/Projections/ProjectionTestSupport.h"

using namespace Domain::EPSG;
using ProjectionTest::ArcSec;
using ProjectionTest::CRSFixture;
using ProjectionTest::Deg;
using ProjectionTest::DMS;
using ProjectionTest::ExpectRoundTrips;
using ProjectionTest::Fixture;
using ProjectionTest::Make;
using ProjectionTest::RDNew;
using ProjectionTest::RoundTripTolerance;
using ProjectionTest::RSOBorneo;

using ProjectionTest::NZMGExample;

// ---- Oblique stereographic -----------------------------------------------------------------------

TEST(ObliqueStereographic, GuidanceNoteExample)
{
    auto f = RDNew();
    auto p = Make(*f);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetName(), "Oblique Stereographic");
    const auto *os = dynamic_cast<const OS_Projection *>(p.get());
    ASSERT_NE(os, nullptr);
    EXPECT_NEAR(os->ConformalRadius(), 6382644.571, 0.001);
    EXPECT_NEAR(os->LongitudeFactor(), 1.000475857, 1e-9);
    EXPECT_NEAR(os->LatitudeFactor(), 1.007576465, 1e-9);
    EXPECT_NEAR(os->ConformalOriginLatitude(), 0.909684757, 1e-9);

    double E, N, convergence = 0, k = 0;
    ASSERT_TRUE(p->TryForward(53.0 * Deg, 6.0 * Deg, &E, &N, &convergence, &k));
    EXPECT_NEAR(E, 196105.283, 0.001);
    EXPECT_NEAR(N, 557057.739, 0.001);
    // The guidance note's text quotes 0.99997214; the formula of the class gives 0.99997256, and
    // so does the length of a short parallel arc measured on the grid (below).
    EXPECT_NEAR(k, 0.9999725590, 1e-9);
    // 0.48634 degrees from true north to grid north: grid north to true north, as every
    // projection gives it, is -0.48634 (true north lies west of grid north, W).
    EXPECT_NEAR(convergence / Deg, -0.48634, 1e-5);
    const double h = 1e-7;
    double E1, N1, E2, N2, c, kk;
    ASSERT_TRUE(p->TryForward(53.0 * Deg, 6.0 * Deg - h, &E1, &N1, &c, &kk));
    ASSERT_TRUE(p->TryForward(53.0 * Deg, 6.0 * Deg + h, &E2, &N2, &c, &kk));
    ASSERT_TRUE(f->ellipsoid.ComputeConstants());
    const double e2 = f->ellipsoid.e2, sinPhi = std::sin(53.0 * Deg);
    const double parallelRadius = f->ellipsoid.a * std::cos(53.0 * Deg) / std::sqrt(1.0 - e2 * sinPhi * sinPhi);
    EXPECT_NEAR(std::hypot(E2 - E1, N2 - N1) / (2 * h * parallelRadius), k, 1e-8);

    double phi, lambda;
    ASSERT_TRUE(p->TryInverse(196105.283, 557057.739, &phi, &lambda));
    EXPECT_NEAR(phi, 53.0 * Deg, 0.0001 * ArcSec);
    EXPECT_NEAR(lambda, 6.0 * Deg, 0.0001 * ArcSec);
}

TEST(ObliqueStereographic, OriginHasScaleK0AndNoConvergence)
{
    auto f = RDNew();
    auto p = Make(*f);
    ASSERT_NE(p, nullptr);
    double E, N, convergence = 1, k = 0;
    ASSERT_TRUE(p->TryForward(p->OriginLatitude(), p->OriginLongitude(), &E, &N, &convergence, &k));
    EXPECT_NEAR(E, 155000.0, 1e-6);
    EXPECT_NEAR(N, 463000.0, 1e-6);
    EXPECT_NEAR(k, 0.9999079, 1e-12);
    EXPECT_NEAR(convergence, 0.0, 1e-15);
    // West of the origin's meridian in the northern hemisphere the sign turns.
    ASSERT_TRUE(p->TryForward(53.0 * Deg, 4.0 * Deg, &E, &N, &convergence, &k));
    EXPECT_GT(convergence, 0.0);
}

TEST(ObliqueStereographic, RoundTripsOverTheNetherlandsAndBeyond)
{
    auto f = RDNew();
    auto p = Make(*f);
    ASSERT_NE(p, nullptr);
    ExpectRoundTrips(*p, 45.0, 60.0, -5.0, 15.0);
}

TEST(ObliqueStereographic, LongitudeAndLongitudePlusATurnAreOnePlace)
{
    auto f = RDNew();
    auto p = Make(*f);
    ASSERT_NE(p, nullptr);
    // n != 1: multiplying the unreduced difference by n would put lambda and lambda + 2 pi on
    // different conformal longitudes, kilometres apart.
    double E1, N1, E2, N2, c, k;
    ASSERT_TRUE(p->TryForward(52.0 * Deg, 10.0 * Deg, &E1, &N1, &c, &k));
    ASSERT_TRUE(p->TryForward(52.0 * Deg, 10.0 * Deg + 2 * M_PI, &E2, &N2, &c, &k));
    EXPECT_NEAR(E2, E1, 1e-6);
    EXPECT_NEAR(N2, N1, 1e-6);
}

namespace {

// A definition of the oblique stereographic and points with their grid coordinates from the
// guidance note's formulas evaluated with 90 significant digits (a pole as the limit chi =
// +-90 degrees, an origin at a pole as the limit of origins 1e-30 degrees from it).
struct StereographicDefinition {
    const char *what;
    double a, invF;
    double phi0, lambda0, k0, FE, FN; // degrees, unity, metres
    std::vector<ProjectionTest::KeptPoint> points;
};

const double RDLatitude = 52.0 + 9.0 / 60.0 + 22.178 / 3600.0, RDLongitude = 5.0 + 23.0 / 60.0 + 15.5 / 3600.0;

const std::vector<StereographicDefinition> &StereographicAtThePoles()
{
    static const std::vector<StereographicDefinition> definitions = {
        {"origin 89.999999 N", 6378137.0, 298.257223563, 89.999999, 0.0, 0.994, 0.0, -250000.0,
         {{89.999999, 0, 0.0, -250000.0},
          {90, 0, 0.0, -249999.8889761843},
          {89.9999999, 30, 0.005551190784088637, -249999.8985911288},
          {89.99, -120, -961.4944503977327, -249444.7698964237},
          {80, 135, 786975.2969197233, 536975.4070939071},
          {60, -45, -2408321.343208974, -2658321.24014194},
          {0, 90, 12637318.4982574, -249999.9985201495}}},
        // The formulas' limit at the pole is the polar stereographic (UPS North and South).
        {"origin at the north pole", 6378137.0, 298.257223563, 90.0, 0.0, 0.994, 2000000.0, 2000000.0,
         {{90, 0, 2000000.0, 2000000.0},
          {89.999999, 60, 2000000.096149445, 1999999.944488092},
          {80, 135, 2786975.296070091, 2786975.296070091},
          {0, -100, -10445329.23436848, 4194447.327818987},
          {-60, 10, 10142366.72114054, -44177656.35426459}}},
        {"origin at the south pole", 6378137.0, 298.257223563, -90.0, 0.0, 0.994, 2000000.0, 2000000.0,
         {{-90, 0, 2000000.0, 2000000.0},
          {-89.999999, -60, 1999999.903850555, 2000000.055511908},
          {-80, 45, 2786975.296070091, 2786975.296070091},
          {10, 170, 4612201.91821601, -12814533.24794897}}},
        {"origin 89.999999 S", 6378137.0, 298.257223563, -89.999999, 45.0, 1.0, 0.0, 0.0,
         {{-89.999999, 45, 0.0, 0.0},
          {-90, 0, 0.0, -0.1116939795591275},
          {-89.9, -135, 0.0, -11169.5123706538},
          {-70, 100, 1847945.835151321, 1293945.495752093},
          {20, 45, 0.0, 18115366.75146335}}},
        // 78 N 8.949 W lies 28 degrees of arc from the origin, beyond the pole.
        {"origin 74 N", 6378137.0, 298.257223563, 74.0, 171.0, 1.0, 0.0, 0.0,
         {{74, 171, 0.0, 0.0},
          {78, -8.949, -1171.481542798179, 3190523.257725403},
          {90, 0, 0.0, 1798330.270707457},
          {60, 171, 0.0, -1569056.242043719},
          {40, -100, 6031318.932427558, 1298553.65658281}}},
        // Far beyond the pole, and both poles (the south one, and a point 1e-9 rad from it, where
        // the grid's scale is 9).
        {"RD New", 6377397.155, 299.15281, RDLatitude, RDLongitude, 0.9999079, 155000.0, 463000.0,
         {{80, 175.387638889, 383712.6514127408, 6110917.027458438},
          {90, 0, 155000.0, 4842954.18839239},
          {-90, 0, 155000.0, -36734327.95995467},
          {-89.99999994270422, 0, 154999.9943074298, -36734327.89962346}}},
    };
    return definitions;
}

Fixture StereographicFixture(const StereographicDefinition &d)
{
    auto f = std::make_unique<CRSFixture>(9809, "Oblique Stereographic", d.a, d.invF);
    f->Degrees(8801, d.phi0).Degrees(8802, d.lambda0).Unity(8805, d.k0).Metres(8806, d.FE).Metres(8807, d.FN);
    return f;
}

} // namespace

// Origins at and next to a pole and points far beyond the pole as seen from the origin: every
// point within 0.1 mm of the closed forms evaluated with more digits, each origin exactly on its
// false origin, and every grid point inverted to the point it came from (its forward gives it
// back), the poles included.
TEST(ObliqueStereographic, OriginsAtAndNextToAPoleAndTheFarSide)
{
    for (const StereographicDefinition &d : StereographicAtThePoles()) {
        SCOPED_TRACE(d.what);
        Fixture f = StereographicFixture(d);
        auto p = Make(f);
        ASSERT_NE(p, nullptr);
        ProjectionTest::ExpectOriginOnFalseOrigin(*p, d.FE, d.FN);
        double E = 0, N = 0, convergence = 0, k = 0;
        ASSERT_TRUE(p->TryForward(p->OriginLatitude(), p->OriginLongitude(), &E, &N, &convergence, &k));
        EXPECT_NEAR(k, d.k0, 1e-12);
        for (const ProjectionTest::KeptPoint &point : d.points)
            ProjectionTest::ExpectKeptGridPoint(*p, point, 1e-4);
    }
}

// At a pole the definition is the polar stereographic: the same grid as variant A with the same
// origin, scale and false origin, point scale and convergence included.
TEST(ObliqueStereographic, OriginAtAPoleIsThePolarStereographic)
{
    using MakeFixture = Fixture (*)();
    const std::pair<const StereographicDefinition &, MakeFixture> cases[] = {
        {StereographicAtThePoles()[1], ProjectionTest::UpsNorth},
        {StereographicAtThePoles()[2], ProjectionTest::UpsSouth}};
    for (const auto &[oblique, polar] : cases) {
        SCOPED_TRACE(oblique.what);
        Fixture fo = StereographicFixture(oblique), fp = polar();
        auto o = Make(fo), ps = Make(fp);
        ASSERT_NE(o, nullptr);
        ASSERT_NE(ps, nullptr);
        const double sign = oblique.phi0 > 0 ? 1.0 : -1.0;
        for (double latitude : {90.0, 89.9999999, 89.99, 80.0, 45.0, 0.0, -60.0})
            for (double longitude : {0.0, 45.0, 100.0, 179.0, -135.0}) {
                SCOPED_TRACE(testing::Message() << sign * latitude << " " << longitude);
                double E1, N1, c1, k1, E2, N2, c2, k2;
                ASSERT_TRUE(o->TryForward(sign * latitude * Deg, longitude * Deg, &E1, &N1, &c1, &k1));
                ASSERT_TRUE(ps->TryForward(sign * latitude * Deg, longitude * Deg, &E2, &N2, &c2, &k2));
                EXPECT_NEAR(E1, E2, 1e-6 * std::max(1.0, std::fabs(E2 - 2e6) / 1e6));
                EXPECT_NEAR(N1, N2, 1e-6 * std::max(1.0, std::fabs(N2 - 2e6) / 1e6));
                EXPECT_NEAR(k1, k2, 1e-12 * std::max(1.0, k2));
                if (latitude < 90.0) {
                    EXPECT_NEAR(std::remainder(c1 - c2, 2 * M_PI), 0.0, 1e-12);
                }
            }
    }
}

// The antipode of the origin goes to infinity. Within 1e-2 rad of it a few units of rounding in
// the point move its grid coordinates (beyond 2.5 million kilometres) by a millimetre: such
// points have none, and grid points beyond their image have no place. Just outside, points
// are computed against the closed forms with 90 digits and their grid points invert.
TEST(ObliqueStereographic, TheAntipodeOfTheOriginHasNoGridCoordinates)
{
    auto f = RDNew();
    auto p = Make(*f);
    ASSERT_NE(p, nullptr);
    // The antipode on the conformal sphere: conformal latitude -chi0, longitude pi / n from the
    // origin's (by the closed forms with 90 digits).
    const double lat0 = -52.421228916377293 * Deg, lon0 = -174.52674764688112 * Deg;
    double E = 0, N = 0, convergence = 0, k = 0;
    for (const double arc : {0.0, 1e-9, 1e-6, 1e-3, 9e-3})
        for (const double azimuth : {0.0, 1.0, 2.5, 4.0}) {
            SCOPED_TRACE(testing::Message() << arc << " " << azimuth);
            EXPECT_FALSE(p->TryForward(lat0 + arc * std::cos(azimuth),
                                       lon0 + arc * std::sin(azimuth) / std::cos(lat0), &E, &N, &convergence, &k));
        }
    const ProjectionTest::KeptPoint nearAntipode[] = {
        {-51.275313326115646, -174.29756452882879, -156802513.4705347, 1251523654.709015},
        {-52.421228916377293, -173.09435315905406, -1662058607.77232, -15945686.88578114},
        {-53.108778270534281, -173.83919829272413, -931242256.811447, -1551628593.592898},
    };
    for (const ProjectionTest::KeptPoint &point : nearAntipode)
        ProjectionTest::ExpectKeptGridPoint(*p, point, 1e-3);
    // tau = rho / (2 R k0) is the cotangent of half the arc from the antipode.
    const auto *os = dynamic_cast<const OS_Projection *>(p.get());
    ASSERT_NE(os, nullptr);
    const double twoRk0 = 2.0 * os->ConformalRadius() * 0.9999079;
    double lat = 0, lon = 0;
    for (const double direction : {0.0, 2.0, 4.0}) {
        const double beyond = 1.001 * twoRk0 * 2.0 / OS_Projection::AntipodeArc;
        EXPECT_FALSE(p->TryInverse(155000.0 + beyond * std::sin(direction), 463000.0 + beyond * std::cos(direction),
                                   &lat, &lon));
        const double within = 0.999 * beyond / 1.001;
        const double gridE = 155000.0 + within * std::sin(direction), gridN = 463000.0 + within * std::cos(direction);
        ASSERT_TRUE(p->TryInverse(gridE, gridN, &lat, &lon));
        ASSERT_TRUE(p->TryForward(lat, lon, &E, &N, &convergence, &k));
        EXPECT_NEAR(E, gridE, 1e-3);
        EXPECT_NEAR(N, gridN, 1e-3);
    }
}

TEST(ObliqueStereographic, InverseOnAFlattenedEllipsoidIteratesBackToThePoint)
{
    // Beyond a flattening of about 1/125 the inverse leaves the series in n for its iteration;
    // both give the points back.
    for (double inverseFlattening : {299.15281, 120.0}) {
        SCOPED_TRACE(inverseFlattening);
        auto f = std::make_unique<CRSFixture>(9809, "Oblique Stereographic", 6377397.155, inverseFlattening);
        f->Degrees(8801, 52.0).Degrees(8802, 5.0).Unity(8805, 0.9999079).Metres(8806, 155000.0).Metres(8807, 463000.0);
        auto p = Make(*f);
        ASSERT_NE(p, nullptr);
        ExpectRoundTrips(*p, 40.0, 64.0, -10.0, 20.0);
    }
}

// The inverse's iteration is bounded: a not-a-number grid point ends in false, not in a hang.
TEST(ObliqueStereographic, InverseOfNotANumberFails)
{
    auto f = RDNew();
    auto p = Make(*f);
    ASSERT_NE(p, nullptr);
    double phi = -1, lambda = -1;
    EXPECT_FALSE(p->TryInverse(std::numeric_limits<double>::quiet_NaN(), 463000.0, &phi, &lambda));
    EXPECT_EQ(phi, -1);
}

TEST(ObliqueStereographic, LineScaleFactorIsGridOverGeodesicDistance)
{
    auto f = RDNew();
    auto p = Make(*f);
    ASSERT_NE(p, nullptr);
    // A short line: close to the point scale at its midpoint.
    double c, kMid;
    p->PointScaleAndConvergence(200000.0, 500050.0, &c, &kMid);
    EXPECT_NEAR(p->LineScaleFactor(200000.0, 500000.0, 200000.0, 500100.0), kMid, 1e-8);
    EXPECT_NEAR(c, 0.0, 1.0 * Deg); // near the origin's meridian
}

// ---- New Zealand Map Grid ------------------------------------------------------------------------

TEST(NewZealandMapGrid, GuidanceNoteExample)
{
    auto f = NZMGExample();
    auto p = Make(*f);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetName(), "New Zealand Map Grid");

    double E, N, convergence = 1, k = 0;
    ASSERT_TRUE(p->TryForward(-41.0 * Deg, 173.0 * Deg, &E, &N, &convergence, &k));
    EXPECT_NEAR(E, 0.0, 1e-6);
    EXPECT_NEAR(N, 0.0, 1e-6);
    EXPECT_NEAR(convergence, 0.0, 1e-12);
    EXPECT_NEAR(k, 0.99997550, 1e-8);

    ASSERT_TRUE(p->TryForward(-34.444 * Deg, 172.739 * Deg, &E, &N, &convergence, &k));
    EXPECT_NEAR(E, -22917.161, 0.001);
    EXPECT_NEAR(N, 727907.087, 0.001);
    EXPECT_NEAR(k, 1.00000657, 1e-8);
    EXPECT_NEAR(convergence / Deg, 0.03413, 1e-5);

    double phi, lambda;
    ASSERT_TRUE(p->TryInverse(E, N, &phi, &lambda));
    EXPECT_NEAR(phi, -34.444 * Deg, 1e-10 * Deg);
    EXPECT_NEAR(lambda, 172.739 * Deg, 1e-10 * Deg);
}

TEST(NewZealandMapGrid, WestLongitudesAreTakenEastOfGreenwich)
{
    auto f = NZMGExample();
    auto p = Make(*f);
    ASSERT_NE(p, nullptr);
    double E1, N1, E2, N2, c, k;
    ASSERT_TRUE(p->TryForward(-44.0 * Deg, -176.5 * Deg, &E1, &N1, &c, &k));
    ASSERT_TRUE(p->TryForward(-44.0 * Deg, 183.5 * Deg, &E2, &N2, &c, &k));
    EXPECT_NEAR(E1, E2, 1e-6);
    EXPECT_NEAR(N1, N2, 1e-6);
    double phi, lambda;
    ASSERT_TRUE(p->TryInverse(E1, N1, &phi, &lambda));
    EXPECT_NEAR(lambda, -176.5 * Deg, 1e-9 * Deg);
    EXPECT_NEAR(phi, -44.0 * Deg, 1e-9 * Deg);
}

TEST(NewZealandMapGrid, RoundTripsOverNewZealand)
{
    // The series are fitted to New Zealand: two Newton steps hold 1e-9 degrees over the islands.
    auto f = NZMGExample();
    auto p = Make(*f);
    ASSERT_NE(p, nullptr);
    ExpectRoundTrips(*p, -47.5, -34.0, 166.0, 179.0);
}

// Far outside New Zealand the inverse's iteration can settle on another root of the polynomial:
// 200000 / 100000, 6000 km from the islands, came back as a place in Asia (97.64 E 41.14 N),
// whose forward projection lies thousands of kilometres from the grid point. Such a result is
// refused; every result given projects back onto its grid point, and within 900 km of the origin
// (the islands and their waters) every grid point has one.
TEST(NewZealandMapGrid, InverseFarOutsideThatDoesNotProjectBackIsRefused)
{
    auto f = NZMGExample();
    auto p = Make(*f);
    ASSERT_NE(p, nullptr);
    // The grid's false origin is 2510000 / 6023150 (the example's is 0 / 0).
    const double FE = 2510000.0, FN = 6023150.0;
    double phi = 1.0, lambda = 2.0;
    for (const auto &[E, N] : {std::pair{200000.0, 100000.0}, std::pair{200000.0, 0.0}, std::pair{0.0, 100000.0}}) {
        EXPECT_FALSE(p->TryInverse(E - FE, N - FN, &phi, &lambda)) << E << " " << N;
        EXPECT_EQ(phi, 1.0);
        EXPECT_EQ(lambda, 2.0);
    }
    for (double E = -6.0e6; E <= 6.0e6; E += 2.5e5)
        for (double N = -6.0e6; N <= 6.0e6; N += 2.5e5) {
            if (!p->TryInverse(E, N, &phi, &lambda)) {
                EXPECT_GT(std::hypot(E, N), 0.9e6) << E << " " << N;
                continue;
            }
            double Eb = 0, Nb = 0;
            ASSERT_TRUE(p->GeographicToGrid(phi, lambda, &Eb, &Nb)) << E << " " << N;
            EXPECT_LE(std::hypot(Eb - E, Nb - N), 1e-3) << E << " " << N;
        }
}

TEST(NewZealandMapGrid, LineScaleIsTheMeanOfThreePointScales)
{
    auto f = NZMGExample();
    auto p = Make(*f);
    ASSERT_NE(p, nullptr);
    double c, k1, k2, km;
    p->PointScaleAndConvergence(0.0, 0.0, &c, &k1);
    EXPECT_NEAR(k1, 0.99997550, 1e-8);
    EXPECT_NEAR(p->LineScaleFactor(0.0, 0.0, 0.0, 0.0), k1, 1e-15);
    p->PointScaleAndConvergence(-300000.0, 600000.0, &c, &k2);
    p->PointScaleAndConvergence(-150000.0, 300000.0, &c, &km);
    EXPECT_NEAR(p->LineScaleFactor(0.0, 0.0, -300000.0, 600000.0), (k1 + k2 + km) / 3.0, 1e-15);
}

// ---- Hotine oblique Mercator --------------------------------------------------------------------

TEST(HotineObliqueMercator, GuidanceNoteExampleBothVariants)
{
    for (bool variantB : {false, true}) {
        SCOPED_TRACE(variantB ? "variant B" : "variant A");
        auto f = RSOBorneo(variantB);
        auto p = Make(*f);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetName(), variantB ? "Hotine Oblique Mercator Variant B" : "Hotine Oblique Mercator Variant A");
        const auto *om = dynamic_cast<const OM_Projection *>(p.get());
        ASSERT_NE(om, nullptr);
        EXPECT_NEAR(om->ConstantB(), 1.003303209, 1e-9);
        EXPECT_NEAR(om->ConstantA(), 6376278.686, 0.001);
        EXPECT_NEAR(om->ConstantH(), 1.000002991, 1e-9);
        EXPECT_NEAR(om->NaturalOriginLongitude(), 1.914373469, 1e-9);
        EXPECT_NEAR(om->CentreU(), 738096.09, 0.01);

        const double phi = DMS(5, 23, 14.1129), lambda = DMS(115, 48, 19.8196);
        double E, N, convergence = 0, k = 0;
        ASSERT_TRUE(p->TryForward(phi, lambda, &E, &N, &convergence, &k));
        EXPECT_NEAR(E, 679245.73, 0.005);
        EXPECT_NEAR(N, 596562.78, 0.005);
        EXPECT_NEAR(k, 0.99990013, 1e-8);
        EXPECT_NEAR(convergence / Deg, -0.24357, 1e-5);

        double phiBack, lambdaBack;
        ASSERT_TRUE(p->TryInverse(679245.73, 596562.78, &phiBack, &lambdaBack));
        EXPECT_NEAR(phiBack, phi, 0.001 * ArcSec);
        EXPECT_NEAR(lambdaBack, lambda, 0.001 * ArcSec);
    }
}

TEST(HotineObliqueMercator, RoundTripsOverBorneo)
{
    for (bool variantB : {false, true}) {
        SCOPED_TRACE(variantB ? "variant B" : "variant A");
        auto f = RSOBorneo(variantB);
        auto p = Make(*f);
        ASSERT_NE(p, nullptr);
        ExpectRoundTrips(*p, 0.0, 8.0, 108.0, 120.0);
    }
}

// The convergence from the derivative chain agrees with the direction of the meridian found by
// differencing the grid coordinates along it.
TEST(HotineObliqueMercator, ConvergenceMatchesTheMeridianDirection)
{
    for (bool variantB : {false, true}) {
        auto f = RSOBorneo(variantB);
        auto p = Make(*f);
        ASSERT_NE(p, nullptr);
        for (double lambdaDeg : {110.0, 115.0, 119.0})
            for (double phiDeg : {1.0, 4.0, 7.0}) {
                SCOPED_TRACE(testing::Message() << variantB << " " << phiDeg << " " << lambdaDeg);
                const double h = 1e-7;
                double E1, N1, E2, N2, E, N, convergence, k;
                ASSERT_TRUE(p->TryForward(phiDeg * Deg - h, lambdaDeg * Deg, &E1, &N1, &convergence, &k));
                ASSERT_TRUE(p->TryForward(phiDeg * Deg + h, lambdaDeg * Deg, &E2, &N2, &convergence, &k));
                ASSERT_TRUE(p->TryForward(phiDeg * Deg, lambdaDeg * Deg, &E, &N, &convergence, &k));
                EXPECT_NEAR(convergence, std::atan2(E2 - E1, N2 - N1), 1e-7);
            }
    }
}

TEST(HotineObliqueMercator, CentreOnTheEquatorHasNoVariantBOffset)
{
    auto f = std::make_unique<CRSFixture>(9815, "Hotine Oblique Mercator (variant B)", 6378137.0, 298.257223563);
    f->Degrees(8811, 0.0).Degrees(8812, 20.0).Degrees(8813, 30.0).Degrees(8814, 30.0).Unity(8815, 1.0);
    f->Metres(8816, 1000.0).Metres(8817, 2000.0);
    auto p = Make(*f);
    ASSERT_NE(p, nullptr);
    const auto *om = dynamic_cast<const OM_Projection *>(p.get());
    // uc is computed (sign 0 makes it 0 for a centre on the equator) and no offset is applied.
    EXPECT_EQ(om->CentreU(), 0.0);
    ExpectRoundTrips(*p, -5.0, 5.0, 15.0, 25.0, 4);
}

// A centre on the equator with the initial line running east or west there: the initial line is
// the equator itself. Variant A measures its grid from where that line crosses the aposphere's
// equator, which is everywhere: it is refused by name at set-up, whatever unit gives 90 or 270
// degrees. Variant B measures its grid from the centre and computes the line (before, the
// direction of the natural origin was an arctangent of two roundings and put the centre 5.59e6 m
// from its own easting and northing). Every grid that computes, those next to that line too, maps
// its centre onto its own easting and northing (variant B) and back.
TEST(HotineObliqueMercator, AnInitialLineAlongTheEquatorIsRefusedInVariantAOnly)
{
    struct Case {
        int method;
        double centreLatitude;
        double azimuth;
        Domain::EPSG::UOM ProjectionTest::Units::*unit; // of the azimuth
        bool refused;
    };
    const Case cases[] = {
        {9812, 0.0, 90.0, &ProjectionTest::Units::degree, true},
        {9812, 0.0, 270.0, &ProjectionTest::Units::degree, true},
        {9812, -0.0, 300.0, &ProjectionTest::Units::grad, true},
        {9812, 0.0, 90.0, &ProjectionTest::Units::dms, true},
        {9812, 0.0, -M_PI / 2, &ProjectionTest::Units::radian, true},
        {9815, 0.0, 270.0, &ProjectionTest::Units::degree, false},
        {9815, 0.0, 90.0, &ProjectionTest::Units::degree, false},
        {9815, 0.0, -90.0, &ProjectionTest::Units::degree, false},
        {9815, -0.0, 300.0, &ProjectionTest::Units::grad, false},
        {9815, 0.0, 90.0, &ProjectionTest::Units::dms, false},
        {9815, 0.0, M_PI / 2, &ProjectionTest::Units::radian, false},
        {9815, 0.0, -M_PI / 2, &ProjectionTest::Units::radian, false},
        {9815, 0.0, 89.9999999, &ProjectionTest::Units::degree, false},
        {9815, 0.0, 89.0, &ProjectionTest::Units::degree, false},
        {9815, 0.0, 30.0, &ProjectionTest::Units::degree, false},
        {9815, 1.0, 270.0, &ProjectionTest::Units::degree, false},
        {9815, -1e-3, 90.0, &ProjectionTest::Units::degree, false},
        {9815, 1e-9, 90.0, &ProjectionTest::Units::degree, false},
        {9812, 5.0, 90.0, &ProjectionTest::Units::degree, false},
        {9812, 0.0, 89.0, &ProjectionTest::Units::degree, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.method << " centre " << c.centreLatitude << " azimuth " << c.azimuth);
        auto f = std::make_unique<CRSFixture>(c.method, "Hotine Oblique Mercator", 6378137.0, 298.257223563);
        f->Degrees(8811, c.centreLatitude).Degrees(8812, 20.0).Add(8813, c.azimuth, &(f->units.*c.unit));
        f->Degrees(8814, 30.0).Unity(8815, 0.9996);
        if (c.method == 9815)
            f->Metres(8816, 500000.0).Metres(8817, 1000000.0);
        else
            f->Metres(8806, 500000.0).Metres(8807, 1000000.0);
        std::string error;
        std::unique_ptr<Projection> p(CreateProjection(&f->crs, error));
        if (c.refused) {
            EXPECT_EQ(p, nullptr);
            EXPECT_EQ(error, "test projected CRS\n\nThe projection centre \"Latitude of projection centre\" (8811) lies "
                             "on the equator and \"Azimuth at projection centre\" (8813) runs east-west there: the "
                             "initial line is the equator, on which variant A has no natural origin to measure the "
                             "grid from: the projection cannot be computed with them.");
            continue;
        }
        ASSERT_NE(p, nullptr) << error;
        double E = 0, N = 0, phi = 0, lambda = 0;
        ASSERT_TRUE(p->GeographicToGrid(c.centreLatitude * Deg, 20.0 * Deg, &E, &N));
        if (c.method == 9815) {
            EXPECT_NEAR(E, 500000.0, 1e-6);
            EXPECT_NEAR(N, 1000000.0, 1e-6);
        }
        ASSERT_TRUE(p->TryInverse(E, N, &phi, &lambda));
        EXPECT_NEAR(phi, c.centreLatitude * Deg, RoundTripTolerance);
        EXPECT_NEAR(lambda, 20.0 * Deg, RoundTripTolerance);
    }
}

// Variant B whose initial line is the equator is the limit of the method there, a Mercator
// projection of scale kc along the equator about the centre's meridian, turned by the rectified
// grid angle less the azimuth: the program's Mercator (variant A) with the centre as its origin
// and its false easting and northing gives the same grid point, point scale and convergence, and
// each grid point inverts to its place, up to 85 degrees and 90 degrees of longitude from the
// centre; on GRS80 and Clarke 1866, the azimuth 90, 270 and -90 degrees and in grad and radian.
TEST(HotineObliqueMercator, VariantBAlongTheEquatorIsTheMercatorAboutTheCentre)
{
    struct Ellipsoid {
        double a, invF;
    } const ellipsoids[] = {{6378137.0, 298.257222101}, {6378206.4, 294.9786982}};
    struct Case {
        double azimuth, angle; // of the initial line and from rectified to skew grid, in the unit
        Domain::EPSG::UOM ProjectionTest::Units::*unit;
        double lambdac, kc, Ec, Nc;
    } const cases[] = {
        {90.0, 90.0, &ProjectionTest::Units::degree, 0.0, 1.0, 0.0, 0.0},
        {270.0, 270.0, &ProjectionTest::Units::degree, 20.0, 0.9996, 500000.0, 1000000.0},
        {-90.0, -90.0, &ProjectionTest::Units::degree, -75.0, 0.9996, 2600000.0, -1200000.0},
        {300.0, 300.0, &ProjectionTest::Units::grad, 170.0, 1.0, 100.0, 200.0},
        {M_PI / 2, M_PI / 2, &ProjectionTest::Units::radian, -179.0, 0.9996, 0.0, 0.0},
        {90.0, 30.0, &ProjectionTest::Units::degree, 20.0, 0.9996, 500000.0, 1000000.0},
        {270.0, 300.0, &ProjectionTest::Units::degree, 20.0, 1.0, 500000.0, 1000000.0},
    };
    for (const Ellipsoid &ellipsoid : ellipsoids)
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "a " << ellipsoid.a << " azimuth " << c.azimuth << " angle " << c.angle
                                            << " centre " << c.lambdac);
            auto f = std::make_unique<CRSFixture>(9815, "Hotine Oblique Mercator (variant B)", ellipsoid.a,
                                                  ellipsoid.invF);
            f->Degrees(8811, 0.0).Degrees(8812, c.lambdac).Add(8813, c.azimuth, &(f->units.*c.unit));
            f->Add(8814, c.angle, &(f->units.*c.unit)).Unity(8815, c.kc).Metres(8816, c.Ec).Metres(8817, c.Nc);
            auto p = Make(*f);
            ASSERT_NE(p, nullptr);
            auto m = std::make_unique<CRSFixture>(9804, "Mercator (variant A)", ellipsoid.a, ellipsoid.invF);
            m->Degrees(8801, 0.0).Degrees(8802, c.lambdac).Unity(8805, c.kc).Metres(8806, 0.0).Metres(8807, 0.0);
            auto mercator = Make(*m);
            ASSERT_NE(mercator, nullptr);
            // The turn of the grid from the Mercator's: gammac - alphac.
            const Domain::EPSG::UOM &unit = f->units.*c.unit;
            const double turn = unit.ConvertToBase(c.angle) - unit.ConvertToBase(c.azimuth);
            const double cosTurn = std::cos(turn), sinTurn = std::sin(turn);
            for (double lat : {-85.0, -60.0, -1.0, 0.0, 1e-9, 1.0, 30.0, 85.0})
                for (double dLon : {-90.0, -2.0, 0.0, 1e-9, 2.0, 45.0, 90.0}) {
                    SCOPED_TRACE(testing::Message() << lat << " " << dLon);
                    const double phi = lat * Deg, lambda = std::remainder(c.lambdac + dLon, 360.0) * Deg;
                    double E, N, convergence, k, x, y, mConvergence, mk;
                    ASSERT_TRUE(p->TryForward(phi, lambda, &E, &N, &convergence, &k));
                    ASSERT_TRUE(mercator->TryForward(phi, lambda, &x, &y, &mConvergence, &mk));
                    const double tolerance = 1e-9 * (1.0 + std::hypot(x, y));
                    EXPECT_NEAR(E, c.Ec + x * cosTurn + y * sinTurn, tolerance);
                    EXPECT_NEAR(N, c.Nc - x * sinTurn + y * cosTurn, tolerance);
                    EXPECT_NEAR(k, mk, 1e-12);
                    EXPECT_NEAR(std::remainder(convergence - turn, M_PI), 0.0, 1e-12); // an arctangent of one argument
                    double phiBack, lambdaBack;
                    ASSERT_TRUE(p->TryInverse(E, N, &phiBack, &lambdaBack));
                    EXPECT_NEAR(phiBack, phi, 1e-12);
                    EXPECT_NEAR(std::remainder(lambdaBack - lambda, 2.0 * M_PI), 0.0, 1e-12);
                }
        }
}

// An azimuth next to 90 degrees on the equator tends to the limit: over the whole grid (85 S to
// 85 N, all longitudes) the grid points move in proportion to the turn of the line, at most 1e8 m
// per radian (some four times the farthest point's distance from the centre), from 1e-5 down to
// 1e-9 degrees; an azimuth 1e-11 degrees off, within the rounding of the units, is the limit.
TEST(HotineObliqueMercator, VariantBNextToTheEquatorTendsToTheLimit)
{
    auto hotine = [](double alpha) {
        auto f = std::make_unique<CRSFixture>(9815, "Hotine Oblique Mercator (variant B)", 6378137.0, 298.257222101);
        f->Degrees(8811, 0.0).Degrees(8812, 20.0).Degrees(8813, alpha).Degrees(8814, alpha).Unity(8815, 0.9996);
        f->Metres(8816, 500000.0).Metres(8817, 1000000.0);
        return f;
    };
    auto limitFixture = hotine(90.0);
    auto limit = Make(*limitFixture);
    ASSERT_NE(limit, nullptr);
    for (const double off : {1e-5, 1e-7, 1e-9, 1e-11}) {
        SCOPED_TRACE(off);
        auto f = hotine(90.0 - off);
        auto p = Make(*f);
        ASSERT_NE(p, nullptr);
        double worst = 0.0;
        for (double lat = -85.0; lat <= 85.0; lat += 5.0)
            for (double dLon = -179.0; dLon <= 179.0; dLon += 7.0) {
                double E0, N0, E, N;
                ASSERT_TRUE(limit->GeographicToGrid(lat * Deg, (20.0 + dLon) * Deg, &E0, &N0));
                ASSERT_TRUE(p->GeographicToGrid(lat * Deg, (20.0 + dLon) * Deg, &E, &N));
                worst = std::max(worst, std::hypot(E - E0, N - N0));
            }
        EXPECT_LE(worst, off == 1e-11 ? 1e-5 : 1e8 * off * Deg);
    }
}

TEST(HotineObliqueMercator, AzimuthOfNinetyDegreesGivesUcFromTheLongitudes)
{
    auto f = std::make_unique<CRSFixture>(9815, "Hotine Oblique Mercator (variant B)", 6378137.0, 298.257223563);
    f->Degrees(8811, 45.0).Degrees(8812, 10.0).Add(8813, M_PI / 2, &f->units.radian).Degrees(8814, 90.0);
    f->Unity(8815, 1.0).Metres(8816, 0.0).Metres(8817, 0.0);
    auto p = Make(*f);
    ASSERT_NE(p, nullptr);
    const auto *om = dynamic_cast<const OM_Projection *>(p.get());
    EXPECT_NEAR(om->CentreU(), om->ConstantA() * (10.0 * Deg - om->NaturalOriginLongitude()), 1e-6);
    // A point on the centre's meridian gets u' = 0: its grid point lies on the line v-axis.
    double E, N, c, k;
    ASSERT_TRUE(p->TryForward(47.0 * Deg, 10.0 * Deg, &E, &N, &c, &k));
    EXPECT_NEAR(E * std::sin(M_PI / 2) + N * std::cos(M_PI / 2), 0.0, 1e-6);
}

// ---- Hotine oblique Mercator variant B with the azimuth at 90 degrees ------------------------------

namespace {

struct SwissRow {
    const char *grid;  // "LV95", "LV03", "south" (LV95 mirrored to 46 57' S) or "degrees"
    double lat, lon;   // degrees
    double E, N, k;    // PROJ 9.1, metres and the point scale factor
};

Fixture SwissGrid(const std::string &grid)
{
    if (grid == "LV03")
        return ProjectionTest::SwissObliqueMercator(600000.0, 200000.0);
    if (grid == "south")
        return ProjectionTest::SwissObliqueMercator(2600000.0, 1200000.0, -46.570866);
    if (grid == "degrees") {
        // LV95 with its angles in degrees, as a user may define it: the EPSG degree's factor
        // (3.14159265358979 / 180) makes 90 degrees a little less than pi/2.
        auto f = std::make_unique<CRSFixture>(9815, "Hotine Oblique Mercator (variant B)", 6377397.155, 299.1528128);
        f->Degrees(8811, 46.9524055555556).Degrees(8812, 7.43958333333333).Degrees(8813, 90.0).Degrees(8814, 90.0);
        f->Unity(8815, 1.0).Metres(8816, 2600000.0).Metres(8817, 1200000.0);
        return f;
    }
    return ProjectionTest::SwissObliqueMercator();
}

// PROJ computes these grids as its Swiss oblique Mercator, the same projection:
//   echo "8.2 46.5" | cs2cs +proj=longlat +ellps=bessel +to +proj=somerc +lat_0=46.9524055555556
//     +lon_0=7.43958333333333 +k_0=1 +x_0=2600000 +y_0=1200000 +ellps=bessel -f %.6f
// (x_0=600000 +y_0=200000 for LV03, lat_0 negated for the mirror), the scale factor from
// proj_factors. 7.4395833333 is the centre's meridian, 7 26 22.5 E; the rows at 1e-7 degrees
// either side of it straddle the place where cos(B (lambda - lambda0)) changes sign.
const double CentreLon = 7.0 + 26.0 / 60.0 + 22.5 / 3600.0;
const SwissRow SwissRows[] = {
    {"LV95", 46.5, 8.2, 2658365.367802, 1149996.260646, 1.0000307265},
    {"LV95", 47.5, 9.5, 2755209.648061, 1262912.607028, 1.0000486353},
    {"LV95", 46.0, 6.0, 2488489.649526, 1095160.858721, 1.0001350763},
    {"LV95", 45.8, 5.9, 2480308.045168, 1073081.252730, 1.0001979681},
    {"LV95", 47.8, 10.5, 2829205.742683, 1298700.917315, 1.0001197057},
    {"LV95", 45.8, 10.5, 2837880.242225, 1076549.562921, 1.0001872968},
    {"LV95", 47.8, 5.9, 2484673.431039, 1295359.314475, 1.0001117368},
    {"LV95", 47.5, CentreLon, 2600000.000000, 1260873.050732, 1.0000455328},
    {"LV95", 46.9524055556, CentreLon + 1e-7, 2600000.007611, 1200000.000000, 1.0},
    {"LV95", 46.9524055556, CentreLon - 1e-7, 2599999.992389, 1200000.000000, 1.0},
    {"LV03", 46.5, 8.2, 658365.367802, 149996.260646, 1.0000307265},
    {"LV03", 46.0, 6.0, 488489.649526, 95160.858721, 1.0001350763},
    {"LV03", 47.8, 10.5, 829205.742683, 298700.917315, 1.0001197057},
    {"LV03", 45.8, 5.9, 480308.045168, 73081.252730, 1.0001979681},
    {"south", -46.5, 8.2, 2658365.367802, 1250003.739354, 1.0000307265},
    {"south", -46.0, 6.0, 2488489.649526, 1304839.141279, 1.0001350763},
    {"south", -47.5, 9.5, 2755209.648061, 1137087.392972, 1.0000486353},
    {"south", -47.5, CentreLon, 2600000.000000, 1139126.949268, 1.0000455328},
    {"degrees", 46.5, 8.2, 2658365.367802, 1149996.260646, 1.0000307265},
    {"degrees", 46.0, 6.0, 2488489.649526, 1095160.858721, 1.0001350763},
    {"degrees", 47.8, 10.5, 2829205.742683, 1298700.917315, 1.0001197057},
};

} // namespace

// Every point of the Swiss grids, east and west of the centre, agrees with PROJ both ways, and
// the point scale factor is PROJ's, positive on both sides of the centre's meridian.
TEST(HotineObliqueMercatorAzimuth90, SwissGridsAgreeWithPROJBothWays)
{
    for (const SwissRow &row : SwissRows) {
        SCOPED_TRACE(testing::Message() << row.grid << " at " << row.lat << " " << row.lon);
        Fixture f = SwissGrid(row.grid);
        auto p = Make(*f);
        ASSERT_NE(p, nullptr);
        double E, N, convergence, k;
        ASSERT_TRUE(p->TryForward(row.lat * Deg, row.lon * Deg, &E, &N, &convergence, &k));
        EXPECT_NEAR(E, row.E, 1e-4);
        EXPECT_NEAR(N, row.N, 1e-4);
        EXPECT_GT(k, 0.0);
        EXPECT_NEAR(k, row.k, 1e-9);
        double phi, lambda;
        ASSERT_TRUE(p->TryInverse(row.E, row.N, &phi, &lambda));
        EXPECT_NEAR(phi, row.lat * Deg, RoundTripTolerance);
        EXPECT_NEAR(lambda, row.lon * Deg, RoundTripTolerance);
    }
}

// The projection centre maps to its own easting and northing, with scale 1 and no convergence,
// and they map back to the centre (the natural origin a quarter of the aposphere's great circle
// away, exactly).
TEST(HotineObliqueMercatorAzimuth90, TheCentreIsItsOwnEastingAndNorthing)
{
    for (const char *grid : {"LV95", "LV03", "south", "degrees"}) {
        SCOPED_TRACE(grid);
        Fixture f = SwissGrid(grid);
        auto p = Make(*f);
        ASSERT_NE(p, nullptr);
        const double Ec = p->GetParameters().at(PC::EastingAtProjectionCentre);
        const double Nc = p->GetParameters().at(PC::NorthingAtProjectionCentre);
        const double phic = p->OriginLatitude(), lambdac = p->OriginLongitude();
        double E, N, convergence, k;
        ASSERT_TRUE(p->TryForward(phic, lambdac, &E, &N, &convergence, &k));
        EXPECT_NEAR(E, Ec, 1e-6);
        EXPECT_NEAR(N, Nc, 1e-6);
        EXPECT_NEAR(k, 1.0, 1e-12);
        EXPECT_NEAR(convergence, 0.0, 1e-12);
        double phi, lambda;
        ASSERT_TRUE(p->TryInverse(Ec, Nc, &phi, &lambda));
        EXPECT_NEAR(phi, phic, 1e-12); // 6 micrometres
        EXPECT_NEAR(lambda, lambdac, 1e-12);
    }
}

// At a pole the derivative chain of the convergence is undefined: it is reported as not computed.
TEST(HotineObliqueMercator, PoleHasUnitScaleAndNoComputedConvergence)
{
    auto f = RSOBorneo(false);
    auto p = Make(*f);
    ASSERT_NE(p, nullptr);
    double E, N, c = 0, k = 0;
    ASSERT_TRUE(p->TryForward(M_PI / 2, 115.0 * Deg, &E, &N, &c, &k));
    EXPECT_EQ(k, 1.0);
    EXPECT_EQ(c, NotComputedDouble);
}

TEST(HotineObliqueMercator, LongitudeDifferenceAcrossPiIsBroughtBackByOneStep)
{
    auto f = RSOBorneo(false);
    auto p = Make(*f);
    ASSERT_NE(p, nullptr);
    double E1, N1, E2, N2, c, k;
    ASSERT_TRUE(p->TryForward(5.0 * Deg, 116.0 * Deg, &E1, &N1, &c, &k));
    ASSERT_TRUE(p->TryForward(5.0 * Deg, 116.0 * Deg + 2 * M_PI, &E2, &N2, &c, &k));
    EXPECT_NEAR(E1, E2, 1e-6);
    EXPECT_NEAR(N1, N2, 1e-6);
}
