// American polyconic, Albers equal area and Lambert azimuthal equal area: the worked examples,
// round trips, and the point scale and convergence checked against the grid itself.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "App/ApplicationConstants.h"
#include "Domain/EPSG/Projections/Albers_EA_Projection.h"
#include "Domain/EPSG/Projections/AmPoly_Projection.h"
#include "Domain/EPSG/Projections/Lambert_Az_EA_Projection.h"
#include "Domain/EPSG/Projections/ProjectionFactory.h"
#include "Domain/EPSG/Projections/ProjectionTestSupport.h"

using namespace Domain::EPSG;
using ProjectionTest::AlbersNorth;
using ProjectionTest::AlbersSouth;
using ProjectionTest::ArcSec;
using ProjectionTest::CRSFixture;
using ProjectionTest::Deg;
using ProjectionTest::DMS;
using ProjectionTest::ExpectRoundTrips;
using ProjectionTest::Fixture;
using ProjectionTest::LaeaEurope;
using ProjectionTest::Make;
using ProjectionTest::PolyconicExample;
using ProjectionTest::RoundTripTolerance;

namespace {

// The scale along the parallel and the convergence measured on the grid: a short step along the
// parallel and along the meridian, by central differences.
struct Measured {
    double parallelScale;
    double convergence;
};
Measured MeasureOnGrid(const Projection &p, const Domain::EPSG::Ellipsoid &ellipsoid, double phi, double lambda)
{
    const double h = 1e-7;
    double E1, N1, E2, N2, c, k;
    p.TryForward(phi, lambda - h, &E1, &N1, &c, &k);
    p.TryForward(phi, lambda + h, &E2, &N2, &c, &k);
    const double sinPhi = std::sin(phi);
    const double parallelRadius = ellipsoid.a * std::cos(phi) / std::sqrt(1.0 - ellipsoid.e2 * sinPhi * sinPhi);
    Measured m;
    m.parallelScale = std::hypot(E2 - E1, N2 - N1) / (2 * h * parallelRadius);
    p.TryForward(phi - h, lambda, &E1, &N1, &c, &k);
    p.TryForward(phi + h, lambda, &E2, &N2, &c, &k);
    m.convergence = std::atan2(E2 - E1, N2 - N1);
    return m;
}

} // namespace

// ---- American polyconic --------------------------------------------------------------------------

TEST(AmericanPolyconic, WorkedExample)
{
    auto f = PolyconicExample();
    auto p = Make(*f);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetName(), "American Polyconic");
    double E, N, convergence = 0, k = 0;
    ASSERT_TRUE(p->TryForward(40.5 * Deg, -73.5 * Deg, &E, &N, &convergence, &k));
    EXPECT_NEAR(E, 1886715.792, 0.001);
    EXPECT_NEAR(N, 1406808.785, 0.001);
    EXPECT_NEAR(k, 1.04452466, 1e-8);
    EXPECT_NEAR(convergence / Deg, -14.40453, 1e-5);

    double phi, lambda;
    ASSERT_TRUE(p->TryInverse(E, N, &phi, &lambda));
    EXPECT_NEAR(phi, 40.5 * Deg, RoundTripTolerance);
    EXPECT_NEAR(lambda, -73.5 * Deg, RoundTripTolerance);
}

TEST(AmericanPolyconic, OriginAndEquator)
{
    auto f = PolyconicExample();
    auto p = Make(*f);
    ASSERT_NE(p, nullptr);
    double E, N, convergence = 1, k = 0;
    ASSERT_TRUE(p->TryForward(30.0 * Deg, -96.0 * Deg, &E, &N, &convergence, &k));
    EXPECT_NEAR(E, 0.0, 1e-6);
    EXPECT_NEAR(N, 0.0, 1e-6);
    EXPECT_NEAR(k, 1.0, 1e-12);
    EXPECT_EQ(convergence, 0.0);

    // On the equator N = -M0, and the inverse of that northing takes the shortcut.
    ASSERT_TRUE(p->TryForward(0.0, -90.0 * Deg, &E, &N, &convergence, &k));
    ASSERT_TRUE(f->ellipsoid.ComputeConstants());
    EXPECT_NEAR(E, f->ellipsoid.a * 6.0 * Deg, 1e-6);
    EXPECT_NEAR(k, 1.0 + std::pow(6.0 * Deg, 2) / (2 * (1 - f->ellipsoid.e2)), 1e-6);
    EXPECT_NEAR(k, 1.00552, 1e-5);
    double phi = 1, lambda = 0;
    ASSERT_TRUE(p->TryInverse(E, N, &phi, &lambda));
    EXPECT_EQ(phi, 0.0);
    EXPECT_NEAR(lambda, -90.0 * Deg, 1e-12);
}

TEST(AmericanPolyconic, ConvergenceIsZeroOnTheCentralMeridianAndMatchesTheGridElsewhere)
{
    auto f = PolyconicExample();
    auto p = Make(*f);
    ASSERT_NE(p, nullptr);
    double E, N, convergence = 1, k;
    ASSERT_TRUE(p->TryForward(45.0 * Deg, -96.0 * Deg + 1e-12, &E, &N, &convergence, &k));
    EXPECT_EQ(convergence, 0.0);
    ASSERT_TRUE(f->ellipsoid.ComputeConstants());
    for (double lambdaDeg : {-120.0, -100.0, -80.0})
        for (double phiDeg : {20.0, 35.0, 50.0}) {
            SCOPED_TRACE(testing::Message() << phiDeg << " " << lambdaDeg);
            ASSERT_TRUE(p->TryForward(phiDeg * Deg, lambdaDeg * Deg, &E, &N, &convergence, &k));
            EXPECT_NEAR(convergence, MeasureOnGrid(*p, f->ellipsoid, phiDeg * Deg, lambdaDeg * Deg).convergence,
                        1e-7);
        }
}

TEST(AmericanPolyconic, RoundTripsOverTheConterminousStates)
{
    auto f = PolyconicExample();
    auto p = Make(*f);
    ASSERT_NE(p, nullptr);
    ExpectRoundTrips(*p, 5.0, 60.0, -130.0, -62.0);
    ExpectRoundTrips(*p, -20.0, -1.0, -110.0, -80.0, 4);
}

// The inverse iterates a bounded number of times: a grid point it cannot resolve ends in false.
TEST(AmericanPolyconic, InverseThatCannotConvergeFails)
{
    auto f = PolyconicExample();
    auto p = Make(*f);
    ASSERT_NE(p, nullptr);
    double phi = -1, lambda = -1;
    EXPECT_FALSE(p->TryInverse(std::numeric_limits<double>::quiet_NaN(), 1000.0, &phi, &lambda));
    EXPECT_FALSE(p->TryInverse(1000.0, std::numeric_limits<double>::quiet_NaN(), &phi, &lambda));
    EXPECT_EQ(phi, -1);
}

// ---- Albers equal area ---------------------------------------------------------------------------

TEST(AlbersEqualArea, NorthernExample)
{
    auto f = AlbersNorth();
    auto p = Make(*f);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetName(), "Albers Equal Area");
    const auto *albers = dynamic_cast<const Albers_EA_Projection *>(p.get());
    EXPECT_NEAR(albers->ConeConstant(), 0.7128137342, 1e-10);
    EXPECT_NEAR(albers->ConstantC(), 1.5035043911, 1e-10);
    EXPECT_NEAR(albers->Rho0(), 6263350.4332, 0.0001);

    const double phi = DMS(42, 45), lambda = -DMS(78, 45);
    double E, N, convergence = 0, k = 0;
    ASSERT_TRUE(p->TryForward(phi, lambda, &E, &N, &convergence, &k));
    EXPECT_NEAR(E, 1466493.492, 0.001);
    EXPECT_NEAR(N, 702903.006, 0.001);
    EXPECT_NEAR(k, 0.99943181, 1e-8);

    double phiBack, lambdaBack;
    ASSERT_TRUE(p->TryInverse(1466493.492, 702903.006, &phiBack, &lambdaBack));
    EXPECT_NEAR(phiBack, phi, 0.0001 * ArcSec);
    EXPECT_NEAR(lambdaBack, lambda, 0.0001 * ArcSec);
}

TEST(AlbersEqualArea, SouthernExample)
{
    auto f = AlbersSouth();
    auto p = Make(*f);
    ASSERT_NE(p, nullptr);
    const auto *albers = dynamic_cast<const Albers_EA_Projection *>(p.get());
    EXPECT_NEAR(albers->ConeConstant(), -0.378429434, 1e-9);
    EXPECT_NEAR(albers->Rho0(), -13683051.84, 0.01);
    const double phi = -DMS(18, 30, 2.016), lambda = -DMS(46, 0, 1.538);
    double E, N, c, k, phiBack, lambdaBack;
    ASSERT_TRUE(p->TryForward(phi, lambda, &E, &N, &c, &k));
    ASSERT_TRUE(p->TryInverse(E, N, &phiBack, &lambdaBack));
    EXPECT_NEAR(phiBack, phi, RoundTripTolerance);
    EXPECT_NEAR(lambdaBack, lambda, RoundTripTolerance);
}

// Scale and convergence are computed, not placeholders: the parallel scale and the meridian's
// direction measured on the grid agree with what Forward reports (and the convergence is not 0
// off the central meridian).
TEST(AlbersEqualArea, ScaleAndConvergenceMatchTheGrid)
{
    for (bool north : {true, false}) {
        auto f = north ? AlbersNorth() : AlbersSouth();
        auto p = Make(*f);
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(f->ellipsoid.ComputeConstants());
        const double phis[] = {north ? 40.0 : -35.0, north ? 47.0 : -10.0};
        for (double phiDeg : phis)
            for (double dLambda : {-15.0, 0.0, 12.0}) {
                SCOPED_TRACE(testing::Message() << phiDeg << " " << dLambda);
                const double phi = phiDeg * Deg, lambda = p->OriginLongitude() + dLambda * Deg;
                double E, N, convergence = 0, k = 0;
                ASSERT_TRUE(p->TryForward(phi, lambda, &E, &N, &convergence, &k));
                const Measured m = MeasureOnGrid(*p, f->ellipsoid, phi, lambda);
                EXPECT_NEAR(k, m.parallelScale, 1e-8);
                EXPECT_NEAR(convergence, m.convergence, 1e-8);
                if (dLambda != 0.0) {
                    EXPECT_GT(std::fabs(convergence), 1.0 * Deg);
                } else {
                    EXPECT_NEAR(E, 0.0 + (north ? 1000000.0 : 0.0), 1e-6);
                }
            }
    }
}

TEST(AlbersEqualArea, RoundTripsOverBothExamplesAreas)
{
    auto north = AlbersNorth();
    auto p = Make(*north);
    ASSERT_NE(p, nullptr);
    ExpectRoundTrips(*p, 25.0, 60.0, -125.0, -45.0);
    auto south = AlbersSouth();
    auto q = Make(*south);
    ASSERT_NE(q, nullptr);
    ExpectRoundTrips(*q, -55.0, 10.0, -85.0, -35.0);
}

// A sphere (1/(2e) divides by zero) or equal standard parallels leave the constants undefined:
// the factory refuses them with a text instead of a projection that yields not-a-number.
TEST(AlbersEqualArea, UndefinedConstantsAreRefused)
{
    auto sphere = std::make_unique<CRSFixture>(9822, "Albers Equal Area", 6371000.0, 0.0);
    sphere->Degrees(8821, 40.0).Degrees(8822, 10.0).Degrees(8823, 35.0).Degrees(8824, 45.0);
    sphere->Metres(8826, 0.0).Metres(8827, 0.0);
    std::string error;
    std::unique_ptr<Projection> p(CreateProjection(&sphere->crs, error));
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(error, "test projected CRS\n\nCannot compute projection constants");
}

// Equal standard parallels are the tangent cone, n = sin(phi1), the limit of parallels drawing
// together: the same grid as parallels a billionth of a degree either side of it, to the
// micrometre (the quotient m1^2 - m2^2 over alpha2 - alpha1 was 0/0 there, and kilometres off
// next to it).
TEST(AlbersEqualArea, EqualStandardParallelsAreTheTangentCone)
{
    auto equal = AlbersNorth();
    equal->values[3]->value = equal->values[2]->value; // second parallel = first
    auto near = AlbersNorth();
    near->values[3]->value = near->values[2]->value + 1e-9;
    near->values[2]->value -= 1e-9;
    auto p = Make(*equal), q = Make(*near);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(q, nullptr);
    const auto *albers = dynamic_cast<const Albers_EA_Projection *>(p.get());
    EXPECT_NEAR(albers->ConeConstant(), std::sin(p->GetParameters().at(PC::LatitudeOf1stStandardParallel)), 1e-15);
    for (const double lat : {-60.0, 0.0, 42.0, 89.0, 90.0}) {
        double E = 0, N = 0, E2 = 0, N2 = 0;
        ASSERT_TRUE(p->GeographicToGrid(lat * Deg, -70.0 * Deg, &E, &N));
        ASSERT_TRUE(q->GeographicToGrid(lat * Deg, -70.0 * Deg, &E2, &N2));
        EXPECT_NEAR(E, E2, 1e-6) << lat;
        EXPECT_NEAR(N, N2, 1e-6) << lat;
    }
    ExpectRoundTrips(*p, 30.0, 60.0, -100.0, -60.0, 4);
}

// ---- Lambert azimuthal equal area ----------------------------------------------------------------

TEST(LambertAzimuthalEqualArea, GuidanceNoteExample)
{
    auto f = LaeaEurope();
    auto p = Make(*f);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetName(), "Lambert Azimuthal Equal Area");
    const auto *laea = dynamic_cast<const Lambert_Az_EA_Projection *>(p.get());
    EXPECT_NEAR(laea->ConstantQP(), 1.995531087, 1e-9);
    EXPECT_NEAR(laea->ConstantQO(), 1.569825704, 1e-9);
    EXPECT_NEAR(laea->ConstantRq(), 6371007.181, 0.001);
    EXPECT_NEAR(laea->ConstantBetaO(), 0.905397517, 1e-9);
    EXPECT_NEAR(laea->ConstantD(), 1.000425395, 1e-9);

    double E, N, c, k;
    ASSERT_TRUE(p->TryForward(50.0 * Deg, 5.0 * Deg, &E, &N, &c, &k));
    EXPECT_NEAR(E, 3962799.45, 0.005);
    EXPECT_NEAR(N, 2999718.85, 0.005);
    // The grid values are given to the centimetre: their inverse is held to 0.001".
    double phi, lambda;
    ASSERT_TRUE(p->TryInverse(3962799.45, 2999718.85, &phi, &lambda));
    EXPECT_NEAR(phi, 50.0 * Deg, 0.001 * ArcSec);
    EXPECT_NEAR(lambda, 5.0 * Deg, 0.001 * ArcSec);
    ASSERT_TRUE(p->TryInverse(E, N, &phi, &lambda));
    EXPECT_NEAR(phi, 50.0 * Deg, RoundTripTolerance);
    EXPECT_NEAR(lambda, 5.0 * Deg, RoundTripTolerance);
}

TEST(LambertAzimuthalEqualArea, FalseOriginInvertsToTheOrigin)
{
    auto f = LaeaEurope();
    auto p = Make(*f);
    ASSERT_NE(p, nullptr);
    double phi = 0, lambda = 0;
    ASSERT_TRUE(p->TryInverse(4321000.0, 3210000.0, &phi, &lambda));
    EXPECT_EQ(phi, p->OriginLatitude());
    EXPECT_EQ(lambda, p->OriginLongitude());
}

// The point scale along the parallel and the convergence come from the derivatives of the mapping:
// 1 and 0 at the origin, and equal to what the grid shows elsewhere (the north-polar parallel
// scale formula would give 1.0576 at this origin).
TEST(LambertAzimuthalEqualArea, ScaleAndConvergenceMatchTheGrid)
{
    auto f = LaeaEurope();
    auto p = Make(*f);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(f->ellipsoid.ComputeConstants());
    double E, N, convergence = 1, k = 0;
    ASSERT_TRUE(p->TryForward(52.0 * Deg, 10.0 * Deg, &E, &N, &convergence, &k));
    EXPECT_NEAR(k, 1.0, 1e-12);
    EXPECT_NEAR(convergence, 0.0, 1e-15);
    for (double phiDeg : {35.0, 52.0, 70.0})
        for (double lambdaDeg : {-20.0, 10.0, 40.0}) {
            SCOPED_TRACE(testing::Message() << phiDeg << " " << lambdaDeg);
            ASSERT_TRUE(p->TryForward(phiDeg * Deg, lambdaDeg * Deg, &E, &N, &convergence, &k));
            const Measured m = MeasureOnGrid(*p, f->ellipsoid, phiDeg * Deg, lambdaDeg * Deg);
            EXPECT_NEAR(k, m.parallelScale, 1e-8);
            EXPECT_NEAR(convergence, m.convergence, 1e-8);
            EXPECT_NE(convergence, NotComputedDouble);
        }
}

TEST(LambertAzimuthalEqualArea, RoundTripsOverEurope)
{
    auto f = LaeaEurope();
    auto p = Make(*f);
    ASSERT_NE(p, nullptr);
    ExpectRoundTrips(*p, 30.0, 75.0, -25.0, 45.0);
}

// An equal-area azimuthal grid is smooth through the pole: the grid distance from the pole's
// image grows with the distance from the pole, in proportion close in. At the pole the sine of the
// authalic latitude is 1 but for a unit of rounding, which sqrt(1 - s^2) turned into 1.5e-8 rad
// (9 cm for LAEA Europe, from 90 down to 89.9999999 degrees); close to the origin of a polar
// aspect, sqrt(qP - q) lost half its digits the same way.
TEST(LambertAzimuthalEqualArea, GridIsSmoothUpToThePole)
{
    struct Case {
        const char *what;
        double lat0, lon0, pole;
    } const cases[] = {
        {"LAEA Europe, north pole", 52.0, 10.0, 90.0},
        {"oblique aspect in the south, south pole", -40.0, 120.0, -90.0},
        {"north polar aspect", 90.0, 0.0, 90.0},
        {"south polar aspect", -90.0, 0.0, -90.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto f = std::make_unique<CRSFixture>(9820, "Lambert Azimuthal Equal Area", 6378137.0, 298.257222101);
        f->Degrees(8801, c.lat0).Degrees(8802, c.lon0).Metres(8806, 4321000.0).Metres(8807, 3210000.0);
        auto p = Make(*f);
        ASSERT_NE(p, nullptr);
        for (const double lon : {0.0, 10.0, 100.0, -170.0}) {
            SCOPED_TRACE(lon);
            double E0 = 0, N0 = 0, E1 = 0, N1 = 0, E2 = 0, N2 = 0;
            const double towards = c.pole > 0 ? -1.0 : 1.0;
            ASSERT_TRUE(p->GeographicToGrid(c.pole * Deg, lon * Deg, &E0, &N0));
            ASSERT_TRUE(p->GeographicToGrid((c.pole + towards * 1e-4) * Deg, lon * Deg, &E1, &N1));
            ASSERT_TRUE(p->GeographicToGrid((c.pole + towards * 1e-7) * Deg, lon * Deg, &E2, &N2));
            const double far = std::hypot(E1 - E0, N1 - N0), near = std::hypot(E2 - E0, N2 - N0);
            EXPECT_NEAR(near, far * 1e-3, 1e-5) << "1e-7 degrees from the pole lies 1e-3 times as far as 1e-4";
            // And back: the pole's grid point is the pole.
            double phi = 0, lambda = 0;
            ASSERT_TRUE(p->TryInverse(E0, N0, &phi, &lambda));
            EXPECT_NEAR(phi, c.pole * Deg, 1e-15);
            ASSERT_TRUE(p->TryInverse(E2, N2, &phi, &lambda));
            EXPECT_NEAR(phi, (c.pole + towards * 1e-7) * Deg, 1e-14);
        }
    }
}

// The polar aspect's opposite pole is a circle, not a point: it has no grid coordinates, as the
// oblique aspect's antipode has none.
TEST(LambertAzimuthalEqualArea, PolarAspectRefusesTheOppositePole)
{
    for (const double pole : {90.0, -90.0}) {
        SCOPED_TRACE(pole);
        auto f = std::make_unique<CRSFixture>(9820, "Lambert Azimuthal Equal Area", 6378137.0, 298.257223563);
        f->Degrees(8801, pole).Degrees(8802, 0.0).Metres(8806, 0.0).Metres(8807, 0.0);
        auto p = Make(*f);
        ASSERT_NE(p, nullptr);
        double E = 1, N = 2;
        EXPECT_FALSE(p->GeographicToGrid(-pole * Deg, 0.0, &E, &N));
        EXPECT_FALSE(p->GeographicToGrid(-pole * 3.14159265358979 / 180.0, 1.0, &E, &N)) << "90 in EPSG's degree";
        EXPECT_EQ(E, 1);
        EXPECT_EQ(N, 2);
        // Everywhere short of it there is a point.
        EXPECT_TRUE(p->GeographicToGrid(-(pole - (pole > 0 ? 1e-6 : -1e-6)) * Deg, 0.0, &E, &N));
    }
}

TEST(LambertAzimuthalEqualArea, SphereIsRefused)
{
    auto f = std::make_unique<CRSFixture>(9820, "Lambert Azimuthal Equal Area", 6371000.0, 0.0);
    f->Degrees(8801, 52.0).Degrees(8802, 10.0).Metres(8806, 0.0).Metres(8807, 0.0);
    std::string error;
    std::unique_ptr<Projection> p(CreateProjection(&f->crs, error));
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(error, "test projected CRS\n\nCannot compute projection constants");
}

TEST(LambertAzimuthalEqualArea, LineScaleOfAShortParallelArcIsThePointScale)
{
    auto f = LaeaEurope();
    auto p = Make(*f);
    ASSERT_NE(p, nullptr);
    // Equal-area: the scale of a line depends on its direction; a short arc of a parallel has the
    // parallel scale that Forward reports.
    double E1, N1, E2, N2, Em, Nm, c, k, kMid;
    ASSERT_TRUE(p->TryForward(60.0 * Deg, 30.0 * Deg, &E1, &N1, &c, &k));
    ASSERT_TRUE(p->TryForward(60.0 * Deg, 30.0 * Deg + 0.5e-5, &Em, &Nm, &c, &kMid));
    ASSERT_TRUE(p->TryForward(60.0 * Deg, 30.0 * Deg + 1e-5, &E2, &N2, &c, &k));
    EXPECT_NEAR(p->LineScaleFactor(E1, N1, E2, N2), kMid, 1e-7);
}

// A pole has no parallel and no meridian direction: both equal-area classes report the scale and
// the convergence there as not computed, never as 1 and 0.
TEST(EqualAreaProjections, PoleHasNoComputedScaleOrConvergence)
{
    auto albers = AlbersNorth();
    auto laea = LaeaEurope();
    for (CRSFixture *f : {albers.get(), laea.get()}) {
        auto p = Make(*f);
        ASSERT_NE(p, nullptr);
        SCOPED_TRACE(p->GetName());
        double E, N, convergence = 0, k = 1;
        ASSERT_TRUE(p->TryForward(M_PI / 2, 0.3, &E, &N, &convergence, &k));
        EXPECT_EQ(k, NotComputedDouble);
        EXPECT_EQ(convergence, NotComputedDouble);
        EXPECT_TRUE(std::isfinite(E) && std::isfinite(N));
    }
}
