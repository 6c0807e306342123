// Geographic/geocentric conversion, the geodesic problems and the polynomial coefficient table.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Domain/EPSG/Entities/CoordOpParmVal.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/Datum.h"
#include "Domain/EPSG/Entities/Ellipsoid.h"
#include "Domain/EPSG/Geodesy/Epsg_geo.h"
#include "Domain/EPSG/Entities/PrimeMeridian.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/EPSG/Projections/ProjectionTestSupport.h"

using namespace Domain::EPSG;
using ProjectionTest::ArcSec;
using ProjectionTest::Deg;
using ProjectionTest::DMS;

namespace {

// A geographic CRS with its datum, ellipsoid (a, 1/f in metres) and prime meridian (degrees).
struct GeographicCRS {
    UOM metre{9001, "metre", 0, 9001, 1.0, 1.0};
    UOM degree{9102, "degree", 1, 9101, 3.141592653589793, 180.0};
    Ellipsoid ellipsoid;
    PrimeMeridian primeMeridian;
    Datum datum;
    CoordRefSys crs;

    GeographicCRS(double a, double invF, double greenwichLongitude = 0.0)
    {
        ellipsoid.name = "test ellipsoid";
        ellipsoid.semiMajorAxis = a;
        ellipsoid.inverseFlattening = invF;
        ellipsoid.uom = &metre;
        primeMeridian.greenwichLongitude = greenwichLongitude;
        primeMeridian.uomCode = 9102;
        primeMeridian.uom = &degree;
        datum.ellipsoid = &ellipsoid;
        datum.primeMeridian = &primeMeridian;
        crs.code = 4326;
        crs.name = "test geographic CRS";
        crs.kind = 3;
        crs.datum = &datum;
    }
};

constexpr double WGS84_A = 6378137.0, WGS84_InvF = 298.257223563;
constexpr double GRS80_A = 6378137.0, GRS80_InvF = 298.257222101;

} // namespace

// ---- Geographic <-> geocentric -----------------------------------------------------------------

TEST(Geocentric, GuidanceNoteExampleBothWays)
{
    GeographicCRS wgs84(WGS84_A, WGS84_InvF);
    const double phi = DMS(53, 48, 33.820), lambda = DMS(2, 7, 46.380);
    double X = 0, Y = 0, Z = 0;
    std::string error = "untouched";
    ASSERT_TRUE(GeographicToGeocentric(&wgs84.crs, phi, lambda, 73.0, &X, &Y, &Z, error));
    EXPECT_EQ(error, "untouched");
    EXPECT_NEAR(X, 3771793.968, 0.0006);
    EXPECT_NEAR(Y, 140253.342, 0.0006);
    EXPECT_NEAR(Z, 5124304.349, 0.0006);

    double phiBack = 0, lambdaBack = 0, h = 0;
    ASSERT_TRUE(GeocentricToGeographic(&wgs84.crs, 3771793.968, 140253.342, 5124304.349, &phiBack,
                                       &lambdaBack, &h, error));
    EXPECT_NEAR(phiBack, phi, 0.0001 * ArcSec);
    EXPECT_NEAR(lambdaBack, lambda, 0.0001 * ArcSec);
    EXPECT_NEAR(h, 73.0, 0.001);
}

// Round trips where the quotient forms of the height divide by zero: the poles (and a point on
// the polar axis), the equator and the meridians where cos or sin of the longitude vanishes.
TEST(Geocentric, RoundTripAtPolesEquatorAndAxisMeridians)
{
    GeographicCRS wgs84(WGS84_A, WGS84_InvF);
    struct Row {
        const char *name;
        double phiDeg, lambdaDeg, h;
    };
    const Row rows[] = {
        {"north pole", 90.0, 0.0, 100.0},     {"south pole", -90.0, 0.0, -20.0},
        {"equator at 0", 0.0, 0.0, 50.0},     {"equator at 90E", 0.0, 90.0, 1234.5},
        {"equator at 180", 0.0, 180.0, 0.0},  {"equator at 90W", 0.0, -90.0, -10.0},
        {"45N on 90E", 45.0, 90.0, 5000.0},   {"diagonal", -33.5, 45.0, 250.0},
        {"high latitude", 89.999, -120.0, 7.0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        double X = 0, Y = 0, Z = 0, phi = 0, lambda = 0, h = 0;
        std::string error;
        ASSERT_TRUE(GeographicToGeocentric(&wgs84.crs, row.phiDeg * Deg, row.lambdaDeg * Deg, row.h, &X,
                                           &Y, &Z, error));
        ASSERT_TRUE(GeocentricToGeographic(&wgs84.crs, X, Y, Z, &phi, &lambda, &h, error));
        EXPECT_NEAR(phi, row.phiDeg * Deg, 1e-11);
        EXPECT_NEAR(h, row.h, 1e-6);
        if (std::fabs(row.phiDeg) != 90.0) {
            EXPECT_NEAR(std::remainder(lambda - row.lambdaDeg * Deg, 2 * M_PI), 0.0, 1e-12);
        }
    }
}

TEST(Geocentric, PointOnThePolarAxisHasTheHeightAboveThePole)
{
    GeographicCRS wgs84(WGS84_A, WGS84_InvF);
    ASSERT_TRUE(wgs84.ellipsoid.ComputeConstants());
    const double b = wgs84.ellipsoid.b;
    double phi = 0, lambda = 0, h = 0;
    std::string error;
    ASSERT_TRUE(GeocentricToGeographic(&wgs84.crs, 0.0, 0.0, b + 321.0, &phi, &lambda, &h, error));
    EXPECT_DOUBLE_EQ(phi, M_PI / 2);
    EXPECT_EQ(lambda, 0.0);
    EXPECT_NEAR(h, 321.0, 1e-6);
    ASSERT_TRUE(GeocentricToGeographic(&wgs84.crs, 0.0, 0.0, -b + 5.0, &phi, &lambda, &h, error));
    EXPECT_DOUBLE_EQ(phi, -M_PI / 2);
    EXPECT_NEAR(h, -5.0, 1e-6);
}

// Near the earth's centre several normals of the ellipsoid pass through a point; its latitude is
// that of the nearest foot point, in the hemisphere of Z, and the point converts back to where it
// was. Expected latitudes and heights: every root of the normal condition found at 40 digits
// (mpmath), the one with the largest height taken. Each row is tried in all eight octants.
TEST(Geocentric, PointsNearTheCentreKeepTheirHemisphereAndConvertBack)
{
    GeographicCRS grs80(GRS80_A, GRS80_InvF);
    struct Row {
        double X, Y, Z;      // metres, the first octant
        double phiDeg, h;    // exact
    };
    const Row rows[] = {
        {0.267261, 0.534522, 0.801784, 89.999200768971, -6356751.512352},
        {70.7, 0.0, 70.7, 89.905601874407, -6356681.555899},
        {187.082869, 374.165739, 561.248608, 89.447753585085, -6356189.049523},
        {5345.224838, 10690.449676, 16035.674515, 78.35373495945, -6339506.832744},
        {21213.2, 0.0, 21213.2, 71.030238809194, -6332058.557678},
        {98480.8, 0.0, 17364.8, 16.779445192548, -6277056.708609},
        {40089.186287, 80178.372574, 120267.558861, 60.348362904424, -6213126.237793},
    };
    for (const Row &row : rows) {
        for (int octant = 0; octant < 8; ++octant) {
            const double X = (octant & 1 ? -1 : 1) * row.X, Y = (octant & 2 ? -1 : 1) * row.Y;
            const double Z = (octant & 4 ? -1 : 1) * row.Z;
            SCOPED_TRACE(testing::Message() << X << " " << Y << " " << Z);
            double phi = 0, lambda = 0, h = 0, X2 = 0, Y2 = 0, Z2 = 0;
            std::string error;
            ASSERT_TRUE(GeocentricToGeographic(&grs80.crs, X, Y, Z, &phi, &lambda, &h, error));
            EXPECT_NEAR(phi / Deg, std::copysign(row.phiDeg, Z), 1e-10);
            EXPECT_NEAR(h, row.h, 1e-5);
            EXPECT_NEAR(lambda, std::atan2(Y, X), 1e-15);
            ASSERT_TRUE(GeographicToGeocentric(&grs80.crs, phi, lambda, h, &X2, &Y2, &Z2, error));
            EXPECT_LT(std::hypot(X2 - X, Y2 - Y, Z2 - Z), 1e-3);
        }
    }

    // On an ellipsoid given by its axes (Clarke 1880 (IGN)), below the equator: the south pole's
    // foot point, not one in the north 15.9 km from the point.
    GeographicCRS clarke(6378249.2, 293.4660212936269);
    double phi = 0, lambda = 0, h = 0, X = 0, Y = 0, Z = 0;
    std::string error;
    ASSERT_TRUE(GeocentricToGeographic(&clarke.crs, 430.26, 66.43, -403.97, &phi, &lambda, &h, error));
    EXPECT_NEAR(phi / Deg, -89.432389873073, 1e-10);
    EXPECT_NEAR(lambda / Deg, 8.7768801553177, 1e-10);
    EXPECT_NEAR(h, -6356108.873562, 1e-5);
    ASSERT_TRUE(GeographicToGeocentric(&clarke.crs, phi, lambda, h, &X, &Y, &Z, error));
    EXPECT_LT(std::hypot(X - 430.26, Y - 66.43, Z + 403.97), 1e-3);

    // The centre itself and a point on the equatorial plane, where two foot points are equally
    // near: a latitude within +-90 degrees that converts back.
    for (const double x : {0.0, 100.0}) {
        ASSERT_TRUE(GeocentricToGeographic(&grs80.crs, x, 0.0, 0.0, &phi, &lambda, &h, error));
        EXPECT_LE(std::fabs(phi), M_PI / 2);
        ASSERT_TRUE(GeographicToGeocentric(&grs80.crs, phi, lambda, h, &X, &Y, &Z, error));
        EXPECT_LT(std::hypot(X - x, Y, Z), 1e-3);
    }
}

// Between the centre and the surface and far above it the latitude is exact, where one step of
// Bowring's formula is more than a millimetre off (from about 30 km to 200 km from the centre)
// or loses its precision (10,000 km up), on either side of the distance where the method changes.
TEST(Geocentric, RoundTripFromTheCentreToFarAboveTheSurface)
{
    GeographicCRS grs80(GRS80_A, GRS80_InvF);
    for (const double latitude : {-80.0, -45.0, -10.0, 0.5, 10.0, 45.0, 89.0}) {
        // Heights on either side of 3,000 km from the centre, where the method changes.
        for (const double height : {-6.3e6, -6.2e6, -6.0e6, -5.0e6, -3.5e6, -3.3e6, -1.0e4, 0.0, 1.0e5, 1.0e7, 1.0e9}) {
            SCOPED_TRACE(testing::Message() << latitude << " " << height);
            double X = 0, Y = 0, Z = 0, phi = 0, lambda = 0, h = 0;
            std::string error;
            ASSERT_TRUE(GeographicToGeocentric(&grs80.crs, latitude * Deg, 33.0 * Deg, height, &X, &Y, &Z, error));
            ASSERT_TRUE(GeocentricToGeographic(&grs80.crs, X, Y, Z, &phi, &lambda, &h, error));
            double X2 = 0, Y2 = 0, Z2 = 0;
            ASSERT_TRUE(GeographicToGeocentric(&grs80.crs, phi, lambda, h, &X2, &Y2, &Z2, error));
            EXPECT_LT(std::hypot(X2 - X, Y2 - Y, Z2 - Z), 1e-3);
            EXPECT_GT(phi * latitude, 0.0);
            // Away from the centre the point's own foot point is the nearest one.
            if (height >= -6.2e6) {
                EXPECT_NEAR(phi, latitude * Deg, 1e-14 * std::max(1.0, height / 1e7) + 2e-16);
                EXPECT_NEAR(h, height, 1e-7 * std::max(1.0, height / 1e7));
            }
        }
    }
}

// A user's ellipsoid may be far flatter than the earth's: the latitude and height
// of a point above it come back as exactly as on the earth's, not metres off where an
// approximation for the earth's flattening no longer holds.
TEST(Geocentric, FlatEllipsoidsGiveThePointBackAsExactlyAsTheEarths)
{
    for (const double invF : {298.257222101, 100.0, 30.0, 10.0, 6.0, 2.0, 1.0 / 0.9}) {
        GeographicCRS crs(GRS80_A, invF);
        for (const double latitude : {-89.0, -46.0, -20.5, 0.0, 5.0, 45.25, 66.75, 89.5}) {
            for (const double height : {-1.0e4, 0.0, 1.0e3, 1.0e5, 1.0e6, 1.0e7}) {
                SCOPED_TRACE(testing::Message() << "1/f " << invF << ", " << latitude << " " << height);
                double X = 0, Y = 0, Z = 0, phi = 0, lambda = 0, h = 0;
                std::string error;
                ASSERT_TRUE(GeographicToGeocentric(&crs.crs, latitude * Deg, -71.0 * Deg, height, &X, &Y, &Z, error));
                ASSERT_TRUE(GeocentricToGeographic(&crs.crs, X, Y, Z, &phi, &lambda, &h, error)) << error;
                // The point the result stands for is the point given (on a disc-flat ellipsoid a
                // latitude moves a point next to its rim by a fraction of what it moves it
                // elsewhere, so the position is compared, not the angle), at the height given.
                double X2 = 0, Y2 = 0, Z2 = 0;
                ASSERT_TRUE(GeographicToGeocentric(&crs.crs, phi, lambda, h, &X2, &Y2, &Z2, error));
                EXPECT_LT(std::hypot(X2 - X, Y2 - Y, Z2 - Z), 1e-7);
                EXPECT_NEAR(h, height, 1e-7);
            }
        }
    }
}

TEST(Geocentric, PrimeMeridianEastOfGreenwichIsAddedAndTakenOff)
{
    const double paris = 2.33722917; // degrees east of Greenwich
    GeographicCRS greenwich(WGS84_A, WGS84_InvF);
    GeographicCRS parisCRS(WGS84_A, WGS84_InvF, paris);
    const double phi = 48.0 * Deg, lambda = 1.5 * Deg;
    double X1, Y1, Z1, X2, Y2, Z2;
    std::string error;
    ASSERT_TRUE(GeographicToGeocentric(&parisCRS.crs, phi, lambda, 10.0, &X1, &Y1, &Z1, error));
    ASSERT_TRUE(GeographicToGeocentric(&greenwich.crs, phi, lambda + paris * Deg, 10.0, &X2, &Y2, &Z2, error));
    EXPECT_NEAR(X1, X2, 1e-6);
    EXPECT_NEAR(Y1, Y2, 1e-6);
    EXPECT_NEAR(Z1, Z2, 1e-6);
    EXPECT_NEAR(std::atan2(Y1, X1), lambda + paris * Deg, 1e-12);

    double phiBack, lambdaBack, h;
    ASSERT_TRUE(GeocentricToGeographic(&parisCRS.crs, X1, Y1, Z1, &phiBack, &lambdaBack, &h, error));
    EXPECT_NEAR(lambdaBack, lambda, 1e-12);
    EXPECT_NEAR(phiBack, phi, 1e-12);
}

TEST(Geocentric, CRSLayerNamesTheFirstMissingLink)
{
    double X, Y, Z;
    std::string error;
    EXPECT_FALSE(GeographicToGeocentric(nullptr, 0, 0, 0, &X, &Y, &Z, error));
    EXPECT_EQ(error, "invalid coordinate reference system");

    GeographicCRS g(WGS84_A, WGS84_InvF);
    g.crs.datum = nullptr;
    EXPECT_FALSE(GeocentricToGeographic(&g.crs, 1, 2, 3, &X, &Y, &Z, error));
    EXPECT_EQ(error, "invalid datum");

    g.crs.datum = &g.datum;
    g.datum.ellipsoid = nullptr;
    g.datum.primeMeridian = nullptr; // both missing: only the first is reported
    EXPECT_FALSE(GeographicToGeocentric(&g.crs, 0, 0, 0, &X, &Y, &Z, error));
    EXPECT_EQ(error, "invalid ellipsoid");

    g.datum.ellipsoid = &g.ellipsoid;
    EXPECT_FALSE(GeographicToGeocentric(&g.crs, 0, 0, 0, &X, &Y, &Z, error));
    EXPECT_EQ(error, "invalid prime meridian");

    g.datum.primeMeridian = &g.primeMeridian;
    g.ellipsoid.inverseFlattening = 0.0; // only a: no constants
    EXPECT_FALSE(GeocentricToGeographic(&g.crs, 1, 2, 3, &X, &Y, &Z, error));
    EXPECT_EQ(error, "unable to compute ellipsoid constants");
}

TEST(Geocentric, DatumLayerFailsWithoutOutputWhenALinkIsMissing)
{
    GeographicCRS g(WGS84_A, WGS84_InvF);
    ASSERT_TRUE(g.ellipsoid.ComputeConstants());
    double X = -1, Y = -1, Z = -1;
    EXPECT_FALSE(DatumGeographicToGeocentric(nullptr, 0, 0, 0, &X, &Y, &Z));
    g.primeMeridian.uom = nullptr;
    EXPECT_FALSE(DatumGeographicToGeocentric(&g.datum, 0, 0, 0, &X, &Y, &Z));
    EXPECT_FALSE(DatumGeocentricToGeographic(&g.datum, 6378137, 0, 0, &X, &Y, &Z));
    EXPECT_EQ(X, -1);
    EXPECT_EQ(Y, -1);
    EXPECT_EQ(Z, -1);
}

// ---- Geodesic problems ---------------------------------------------------------------------------

namespace {
// Flinders Peak to Buninyong on GRS 1980 (Vincenty's test line).
const double FlindersPhi = DMS(-37, 57, 3.72030), FlindersLambda = DMS(144, 25, 29.52440);
const double BuninyongPhi = DMS(-37, 39, 10.15610), BuninyongLambda = DMS(143, 55, 35.38390);
} // namespace

TEST(Geodesic, InverseOfFlindersPeakToBuninyong)
{
    GeographicCRS grs80(GRS80_A, GRS80_InvF);
    double s = 0, azimuth = 0, back = 0;
    ASSERT_TRUE(GeodesicInverse(&grs80.ellipsoid, FlindersPhi, FlindersLambda, BuninyongPhi, BuninyongLambda, &s,
                                &azimuth, &back));
    EXPECT_NEAR(s, 54972.271, 0.0006);
    EXPECT_NEAR(azimuth, -DMS(53, 7, 54.63), 0.006 * ArcSec); // westwards: negative, not 306 deg
    EXPECT_NEAR(back, DMS(127, 10, 25.07), 0.006 * ArcSec);
}

TEST(Geodesic, DirectOfFlindersPeakToBuninyong)
{
    GeographicCRS grs80(GRS80_A, GRS80_InvF);
    double phi2 = 0, lambda2 = 0, back = 0;
    ASSERT_TRUE(GeodesicDirect(&grs80.ellipsoid, FlindersPhi, FlindersLambda, 54972.271, DMS(306, 52, 5.37), &phi2,
                               &lambda2, &back));
    EXPECT_NEAR(phi2, BuninyongPhi, 0.0001 * ArcSec);
    EXPECT_NEAR(lambda2, BuninyongLambda, 0.0001 * ArcSec);
    EXPECT_NEAR(back, DMS(127, 10, 25.07), 0.01 * ArcSec);
}

// Direct then inverse over lines of every direction and length up to 15000 km: the inverse gives
// back the distance and the azimuths. Both iterations stop at 5e-13 rad (a few micrometres on the
// ground), so the azimuths of very short lines are held to a sideways offset of 5 micrometres.
// (Both problems are now exact to nanometres; the bounds stay as they were.)
TEST(Geodesic, InverseUndoesDirect)
{
    GeographicCRS wgs84(WGS84_A, WGS84_InvF);
    const double latitudes[] = {-80.0, -35.0, 0.0, 12.5, 60.0, 89.0};
    const double azimuths[] = {-170.0, -90.0, -45.0, 0.0, 30.0, 90.0, 135.0};
    const double distances[] = {1.0, 1000.0, 250000.0, 5000000.0, 15000000.0};
    for (double phiDeg : latitudes)
        for (double azDeg : azimuths)
            for (double s : distances) {
                SCOPED_TRACE(testing::Message() << phiDeg << " " << azDeg << " " << s);
                double phi2, lambda2, back, sBack, az12, back2;
                ASSERT_TRUE(GeodesicDirect(&wgs84.ellipsoid, phiDeg * Deg, 10.0 * Deg, s, azDeg * Deg, &phi2,
                                           &lambda2, &back));
                ASSERT_TRUE(GeodesicInverse(&wgs84.ellipsoid, phiDeg * Deg, 10.0 * Deg, phi2, lambda2, &sBack,
                                            &az12, &back2));
                EXPECT_NEAR(sBack, s, 1e-5);
                const double azimuthTolerance = 1e-9 + 5e-6 / s;
                EXPECT_NEAR(std::remainder(az12 - azDeg * Deg, 2 * M_PI), 0.0, azimuthTolerance);
                EXPECT_NEAR(std::remainder(back2 - back, 2 * M_PI), 0.0, azimuthTolerance);
                EXPECT_GT(back, 0.0);
                EXPECT_LE(back, 2 * M_PI);
            }
}

TEST(Geodesic, InverseAlongTheEquator)
{
    GeographicCRS wgs84(WGS84_A, WGS84_InvF);
    double s, azimuth, back;
    ASSERT_TRUE(GeodesicInverse(&wgs84.ellipsoid, 0.0, 0.0, 0.0, 10.0 * Deg, &s, &azimuth, &back));
    EXPECT_NEAR(s, WGS84_A * 10.0 * Deg, 1e-6);
    EXPECT_NEAR(azimuth, M_PI / 2, 1e-12);
    EXPECT_NEAR(back, 3 * M_PI / 2, 1e-12);
}

TEST(Geodesic, DirectAcrossTheAntimeridianStaysWithinPlusMinusPi)
{
    GeographicCRS wgs84(WGS84_A, WGS84_InvF);
    double phi2, lambda2, back;
    ASSERT_TRUE(GeodesicDirect(&wgs84.ellipsoid, 0.0, 179.0 * Deg, 300000.0, 90.0 * Deg, &phi2, &lambda2, &back));
    EXPECT_NEAR(phi2, 0.0, 1e-12);
    EXPECT_NEAR(lambda2, (179.0 - 360.0) * Deg + 300000.0 / WGS84_A, 1e-9);
    ASSERT_TRUE(GeodesicDirect(&wgs84.ellipsoid, 10.0 * Deg, -179.5 * Deg, 200000.0, -80.0 * Deg, &phi2, &lambda2,
                               &back));
    EXPECT_GT(lambda2, 170.0 * Deg);
    EXPECT_LE(lambda2, M_PI);
}

TEST(Geodesic, CoincidentPointsAreZeroApart)
{
    GeographicCRS wgs84(WGS84_A, WGS84_InvF);
    double s = -1, azimuth, back;
    ASSERT_TRUE(GeodesicInverse(&wgs84.ellipsoid, 0.7, 0.3, 0.7, 0.3, &s, &azimuth, &back));
    EXPECT_EQ(s, 0.0);
    ASSERT_TRUE(GeodesicInverse(&wgs84.ellipsoid, 0.0, 0.0, 0.0, 0.0, &s, &azimuth, &back));
    EXPECT_EQ(s, 0.0);
}

// Every pair has an answer, antipodal and nearly antipodal ones included (about one pair in ten
// of a world-wide sample is nearly antipodal enough to defeat an iteration on the auxiliary
// sphere). Values of GeographicLib's geodesic, from Karney's C implementation as an independent
// program computes them; azimuths in degrees, the back azimuth pointing from point 2 to point 1.
TEST(Geodesic, AntipodalAndNearlyAntipodalPairsHaveTheirDistances)
{
    GeographicCRS wgs84(WGS84_A, WGS84_InvF);
    struct Row {
        const char *name;
        double phi1, lambda1, phi2, lambda2; // degrees
        double s, azimuth, back;             // metres, degrees
    };
    const Row rows[] = {
        {"nearly antipodal", 0.0, 0.0, 0.5, 179.7, 19944127.420750458, 15.556882793491, 360.0 - 15.557486109145},
        {"nearly antipodal off the equator", -30.0, 0.0, 29.9, 179.8, 19989832.827609532, 161.890524736327,
         360.0 - 161.909262754261},
        {"antipodal on the equator: over a pole", 0.0, 0.0, 0.0, 180.0, 20003931.458625, 0.0, 360.0},
        {"antipodal off the equator", 45.0, 10.0, -45.0, -170.0, 20003931.458625, 0.0, 360.0},
        {"a hair from antipodal", -60.0, 30.0, 59.99999, -150.00001, 20003930.344, 179.998104543177,
         360.0 - 179.998104543749},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        double s = -1, azimuth = -1, back = -1;
        ASSERT_TRUE(GeodesicInverse(&wgs84.ellipsoid, row.phi1 * Deg, row.lambda1 * Deg, row.phi2 * Deg,
                                    row.lambda2 * Deg, &s, &azimuth, &back));
        EXPECT_NEAR(s, row.s, 1e-3);
        // Exactly antipodal points have a whole family of shortest geodesics: only the distance
        // is unique there.
        if (row.azimuth != 0.0) {
            EXPECT_NEAR(azimuth / Deg, row.azimuth, 1e-9);
            EXPECT_NEAR(back / Deg, row.back, 1e-9);
            // And the direct problem along that azimuth reaches point 2.
            double phi2 = 0, lambda2 = 0, back2 = 0;
            ASSERT_TRUE(GeodesicDirect(&wgs84.ellipsoid, row.phi1 * Deg, row.lambda1 * Deg, s, azimuth, &phi2,
                                       &lambda2, &back2));
            EXPECT_NEAR(phi2 / Deg, row.phi2, 1e-11);
            EXPECT_NEAR(std::remainder(lambda2 / Deg - row.lambda2, 360.0), 0.0, 1e-11);
        }
    }
}

// A point that is no place has no geodesic: the outputs are left alone.
TEST(Geodesic, PointsThatAreNoPlaceFail)
{
    GeographicCRS wgs84(WGS84_A, WGS84_InvF);
    struct Row {
        const char *name;
        double phi, lambda;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Row rows[] = {
        {"not-a-number latitude", nan, 0.2},
        {"not-a-number longitude", 0.1, nan},
        {"infinite longitude", 0.1, inf},
        {"latitude beyond the pole", 91.0 * Deg, 0.2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        double s = -1, azimuth = -1, back = -1;
        EXPECT_FALSE(GeodesicInverse(&wgs84.ellipsoid, 0.1, 0.0, row.phi, row.lambda, &s, &azimuth, &back));
        EXPECT_FALSE(GeodesicInverse(&wgs84.ellipsoid, row.phi, row.lambda, 0.1, 0.0, &s, &azimuth, &back));
        EXPECT_EQ(s, -1);
        double phi2 = -1, lambda2 = -1;
        EXPECT_FALSE(GeodesicDirect(&wgs84.ellipsoid, row.phi, row.lambda, 1000.0, 0.3, &phi2, &lambda2, &back));
        EXPECT_EQ(phi2, -1);
    }
    double phi2, lambda2, back;
    EXPECT_FALSE(GeodesicDirect(&wgs84.ellipsoid, 0.1, 0.2, nan, 0.3, &phi2, &lambda2, &back));
    EXPECT_FALSE(GeodesicDirect(&wgs84.ellipsoid, 0.1, 0.2, 1000.0, inf, &phi2, &lambda2, &back));
}

TEST(Geodesic, FailsWhenTheEllipsoidHasNoConstants)
{
    GeographicCRS g(WGS84_A, 0.0); // a alone
    double s, azimuth, back;
    EXPECT_FALSE(GeodesicInverse(&g.ellipsoid, 0.1, 0.1, 0.2, 0.2, &s, &azimuth, &back));
    EXPECT_FALSE(GeodesicDirect(&g.ellipsoid, 0.1, 0.1, 1000.0, 0.2, &s, &azimuth, &back));
    EXPECT_FALSE(GeodesicInverse(nullptr, 0.1, 0.1, 0.2, 0.2, &s, &azimuth, &back));
}

// ---- Coefficients of the degree-4 polynomial -----------------------------------------------------

TEST(Poly4Coefficients, AppendsThirtyValuesInTableOrder)
{
    std::vector<std::unique_ptr<CoordOpParmVal>> owned;
    auto existing = std::make_unique<CoordOpParmVal>();
    CoordOpParmVal *first = existing.get();
    owned.push_back(std::move(existing));
    MakePoly4ParameterValues(owned, false);
    ASSERT_EQ(owned.size(), 31u);
    EXPECT_EQ(owned[0].get(), first);
    owned.erase(owned.begin());
    EXPECT_EQ(owned.front()->parameterCode, 8623);
    EXPECT_EQ(owned.front()->value, -5.56098e-06);
    EXPECT_EQ(owned[15]->parameterCode, 8639);
    EXPECT_EQ(owned[15]->value, 1.48944e-05);
    EXPECT_EQ(owned.back()->parameterCode, 8653);
    EXPECT_EQ(owned.back()->value, 7.62236e-09);
    for (const auto &v : owned) {
        EXPECT_EQ(v->uomCode, 9203);
        EXPECT_EQ(v->uom, nullptr);
        EXPECT_EQ(v->operationCode, 0);
    }

    std::vector<std::unique_ptr<CoordOpParmVal>> ownedNegated;
    MakePoly4ParameterValues(ownedNegated, true);
    ASSERT_EQ(ownedNegated.size(), 30u);
    EXPECT_EQ(ownedNegated.front()->value, 5.56098e-06);
    EXPECT_EQ(ownedNegated.back()->value, -7.62236e-09);
}
