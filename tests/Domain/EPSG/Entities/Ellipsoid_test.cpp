// Ellipsoid constants and the prime meridian.
#include "Domain/EPSG/Entities/Ellipsoid.h"
#include "Domain/EPSG/Entities/PrimeMeridian.h"
#include "Domain/EPSG/Entities/UOM.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Domain::EPSG;

namespace {

// Both units convert to the length unit 9001. The foot has the factor 0.3048 over 1.0. Make stores
// a pointer to one of these members, and as fixture members they outlive every ellipsoid a test
// builds.
class EllipsoidTest : public ::testing::Test {
protected:
    UOM metre{9001, "metre", utLength, 9001, 1.0, 1.0};
    UOM foot{9002, "foot", utLength, 9001, 0.3048, 1.0};

    // A zero in semiMajor, inverseFlattening or semiMinor means "not given". ComputeConstants
    // needs two of the three, plus a unit.
    Ellipsoid Make(double semiMajor, double inverseFlattening, double semiMinor, UOM *unit) {
        Ellipsoid ellipsoid;
        ellipsoid.semiMajorAxis = semiMajor;
        ellipsoid.inverseFlattening = inverseFlattening;
        ellipsoid.semiMinorAxis = semiMinor;
        ellipsoid.uom = unit;
        return ellipsoid;
    }
};

} // namespace

// From a and 1/f the semi-minor axis is b = a(1 - f): 6378137 × (1 - 1/298.257223563) ≈
// 6356752.314245. This value is written back to semiMinorAxis and flagged as derived, and the
// eccentricity terms follow from f.
TEST_F(EllipsoidTest, WGS84FromSemiMajorAxisAndInverseFlattening) {
    Ellipsoid wgs84 = Make(6378137.0, 298.257223563, 0.0, &metre);
    ASSERT_TRUE(wgs84.ComputeConstants());
    EXPECT_TRUE(wgs84.IsComputed());
    EXPECT_NEAR(wgs84.b, 6356752.314245, 1e-6);
    EXPECT_NEAR(wgs84.semiMinorAxis, 6356752.314245, 1e-6); // written back, in metres
    EXPECT_TRUE(wgs84.IsSemiMinorAxisDerived());
    EXPECT_FALSE(wgs84.IsSemiMajorAxisDerived());
    EXPECT_FALSE(wgs84.IsInverseFlatteningDerived());
    EXPECT_DOUBLE_EQ(wgs84.a, 6378137.0);
    EXPECT_DOUBLE_EQ(wgs84.invf, 298.257223563);
    EXPECT_DOUBLE_EQ(wgs84.f, 1.0 / 298.257223563);
    // Reference values of the WGS 84 ellipsoid.
    EXPECT_NEAR(wgs84.e2, 0.00669437999014, 1e-14);
    EXPECT_NEAR(wgs84.e, 0.0818191908426, 1e-13);
    EXPECT_NEAR(wgs84.ep2, 0.00673949674228, 1e-14);
    EXPECT_NEAR(wgs84.n, (wgs84.a - wgs84.b) / (wgs84.a + wgs84.b), 1e-15);
    const double root = std::sqrt(1.0 - wgs84.e2);
    EXPECT_NEAR(wgs84.e1, (1.0 - root) / (1.0 + root), 1e-16);
}

// From b and 1/f, a = b / (1 - f), which gives 6378137.0 back from the b above.
TEST_F(EllipsoidTest, SemiMajorAxisDerivedFromSemiMinorAxis) {
    Ellipsoid ellipsoid = Make(0.0, 298.257223563, 6356752.314245179, &metre);
    ASSERT_TRUE(ellipsoid.ComputeConstants());
    EXPECT_TRUE(ellipsoid.IsSemiMajorAxisDerived());
    EXPECT_NEAR(ellipsoid.a, 6378137.0, 1e-6);
    EXPECT_NEAR(ellipsoid.semiMajorAxis, 6378137.0, 1e-6);
}

// From two axes, 1/f = a / (a - b) = 6378206.4 / 21622.6 ≈ 294.9787. The result is written back to
// inverseFlattening.
TEST_F(EllipsoidTest, InverseFlatteningDerivedFromTwoAxes) {
    // Clarke 1866: a = 6378206.4 m, b = 6356583.8 m, 1/f = 294.978698213898...
    Ellipsoid clarke = Make(6378206.4, 0.0, 6356583.8, &metre);
    ASSERT_TRUE(clarke.ComputeConstants());
    EXPECT_TRUE(clarke.IsInverseFlatteningDerived());
    EXPECT_NEAR(clarke.invf, 294.978698213898, 1e-9);
    EXPECT_DOUBLE_EQ(clarke.inverseFlattening, clarke.invf);
    EXPECT_NEAR(clarke.f, 1.0 - 6356583.8 / 6378206.4, 1e-15);
}

// The working values a and b are in metres: the stored axes times 0.3048. The derived semi-minor
// axis is divided back by 0.3048 before it is stored, so the stored fields stay in the ellipsoid's
// own unit.
TEST_F(EllipsoidTest, AxesInFeetAreConvertedToMetresAndWrittenBackInFeet) {
    // Clarke 1866 in US-style feet of 0.3048 m.
    const double aFeet = 6378206.4 / 0.3048;
    Ellipsoid ellipsoid = Make(aFeet, 294.978698213898, 0.0, &foot);
    ASSERT_TRUE(ellipsoid.ComputeConstants());
    EXPECT_NEAR(ellipsoid.a, 6378206.4, 1e-6);
    EXPECT_NEAR(ellipsoid.b, 6356583.8, 1e-4);
    EXPECT_DOUBLE_EQ(ellipsoid.semiMajorAxis, aFeet);
    EXPECT_NEAR(ellipsoid.semiMinorAxis, 6356583.8 / 0.3048, 1e-3);
}

// Equal axes give f = 0. The inverse flattening is then 0.0, not infinity, and is still flagged as
// derived. Every eccentricity term is exactly zero.
TEST_F(EllipsoidTest, SphereHasNoFlatteningOrEccentricity) {
    Ellipsoid sphere = Make(6378137.0, 0.0, 6378137.0, &metre);
    ASSERT_TRUE(sphere.ComputeConstants());
    EXPECT_EQ(sphere.f, 0.0);
    EXPECT_EQ(sphere.invf, 0.0);
    EXPECT_EQ(sphere.inverseFlattening, 0.0);
    EXPECT_EQ(sphere.e, 0.0);
    EXPECT_EQ(sphere.e2, 0.0);
    EXPECT_EQ(sphere.ep2, 0.0);
    EXPECT_EQ(sphere.n, 0.0);
    EXPECT_EQ(sphere.e1, 0.0);
    EXPECT_TRUE(sphere.IsInverseFlatteningDerived());
}

// A single value, no values, or no unit all fail. The call can be repeated, and the stored axes
// are never changed.
TEST_F(EllipsoidTest, MissingValuesOrUnitFail) {
    struct Case {
        const char *name;
        double a, invf, b;
        bool withUnit;
    };
    const Case cases[] = {
        {"semi-major axis only", 6378137.0, 0.0, 0.0, true},
        {"inverse flattening only", 0.0, 298.257223563, 0.0, true},
        {"semi-minor axis only", 0.0, 0.0, 6356752.3, true},
        {"nothing", 0.0, 0.0, 0.0, true},
        {"no unit", 6378137.0, 298.257223563, 0.0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Ellipsoid ellipsoid = Make(c.a, c.invf, c.b, c.withUnit ? &metre : nullptr);
        EXPECT_FALSE(ellipsoid.ComputeConstants());
        EXPECT_FALSE(ellipsoid.IsComputed());
        EXPECT_FALSE(ellipsoid.ComputeConstants()); // tries again, fails again
        EXPECT_EQ(ellipsoid.semiMinorAxis, c.b);
        EXPECT_EQ(ellipsoid.semiMajorAxis, c.a);
    }
}

TEST_F(EllipsoidTest, ValuesOfNoRealEllipsoidFailWithoutWritingBack) {
    struct Case {
        const char *name;
        double a, invf, b;
    };
    // No ellipsoid has 1/f of 1 or less, b longer than a, a negative a, or a NaN value. These fail
    // with nothing derived or written back, and e is never left as NaN.
    const Case cases[] = {
        {"inverse flattening of 1", 6378137.0, 1.0, 0.0},
        {"inverse flattening below 1", 6378137.0, 0.5, 0.0},
        {"negative inverse flattening", 6378137.0, -298.0, 0.0},
        {"semi-minor axis longer", 6356752.3, 0.0, 6378137.0},
        {"negative semi-major axis", -6378137.0, 298.257223563, 0.0},
        {"not a number", 6378137.0, std::nan(""), 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Ellipsoid ellipsoid = Make(c.a, c.invf, c.b, &metre);
        EXPECT_FALSE(ellipsoid.ComputeConstants());
        EXPECT_FALSE(ellipsoid.IsComputed());
        EXPECT_FALSE(ellipsoid.IsSemiMinorAxisDerived());
        EXPECT_EQ(ellipsoid.semiMinorAxis, c.b);
        EXPECT_FALSE(std::isnan(ellipsoid.e));
    }
}

// Once computed, the constants stay fixed even after the stored values change.
TEST_F(EllipsoidTest, ComputedOnceUntilReset) {
    Ellipsoid ellipsoid = Make(6378137.0, 298.257223563, 0.0, &metre);
    ASSERT_TRUE(ellipsoid.ComputeConstants());
    ellipsoid.semiMajorAxis = 6378388.0;
    ellipsoid.inverseFlattening = 297.0;
    ellipsoid.semiMinorAxis = 0.0;
    ASSERT_TRUE(ellipsoid.ComputeConstants());
    EXPECT_DOUBLE_EQ(ellipsoid.a, 6378137.0); // not recomputed

    // ResetConstants clears the constants and the derived flags, so the next call reads the new
    // values. 6378388 with 1/f 297 gives b ≈ 6356911.946.
    ellipsoid.ResetConstants();
    EXPECT_FALSE(ellipsoid.IsComputed());
    EXPECT_FALSE(ellipsoid.IsSemiMinorAxisDerived());
    EXPECT_EQ(ellipsoid.e2, 0.0);
    ASSERT_TRUE(ellipsoid.ComputeConstants());
    EXPECT_DOUBLE_EQ(ellipsoid.a, 6378388.0); // International 1924
    EXPECT_NEAR(ellipsoid.b, 6356911.946, 1e-3);
}

TEST_F(EllipsoidTest, NewEllipsoidDefaults) {
    const Ellipsoid ellipsoid;
    // uomCode defaults to 9001, while shape is false and nothing is computed yet.
    EXPECT_EQ(ellipsoid.uomCode, 9001);
    EXPECT_FALSE(ellipsoid.shape);
    EXPECT_FALSE(ellipsoid.IsComputed());
    EXPECT_EQ(ellipsoid.GetEntityType(), etEllipsoid);
}

TEST_F(EllipsoidTest, DescriptionAndCompleteness) {
    Ellipsoid wgs84 = Make(6378137.0, 298.257223563, 0.0, &metre);
    wgs84.code = 7030;
    wgs84.name = "WGS 84";
    ASSERT_TRUE(wgs84.ComputeConstants());
    std::vector<std::string> rows;
    // The rows hold code, name, the three stored axes and then the unit code and name, at the
    // depth given. The semi-minor axis appears after it has been written back.
    wgs84.AppendDescription(rows, 1);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], "1,Ellipsoid,code,7030");
    EXPECT_EQ(rows[1], "1,Ellipsoid,name,WGS 84");
    EXPECT_EQ(rows[2], "1,Ellipsoid,semi major axis,6378137");
    EXPECT_EQ(rows[3], "1,Ellipsoid,inverse flattening,298.257223563");
    EXPECT_EQ(rows[4], "1,Ellipsoid,semi minor axis,6356752.31424518"); // derived, 15 digits
    EXPECT_EQ(rows[5], "1,Ellipsoid,UOM,9001,metre");

    wgs84.CheckCompleteness();
    EXPECT_FALSE(wgs84.HasIntegrityMessages());
    // Without a unit, CheckCompleteness reports it missing and the description drops the UOM row.
    wgs84.uom = nullptr;
    wgs84.CheckCompleteness();
    EXPECT_EQ(wgs84.GetIntegrityMessages(), std::vector<std::string>{"UOM is missing"});
    rows.clear();
    wgs84.AppendDescription(rows, 0);
    EXPECT_EQ(rows.size(), 5u); // no UOM row without a unit
}

TEST(PrimeMeridian, DescriptionAndCompleteness) {
    // The factor pi over 180 makes this the angle unit, with 9101 as its base.
    UOM degree(9102, "degree", utAngle, 9101, 3.14159265358979323846, 180.0);
    PrimeMeridian greenwich;
    greenwich.code = 8901;
    greenwich.name = "Greenwich";
    greenwich.uomCode = 9102;
    greenwich.uom = &degree;
    std::vector<std::string> rows;
    // Four rows; the Greenwich longitude defaults to 0.
    greenwich.AppendDescription(rows, 0);
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "0,Prime Meridian,code,8901", "0,Prime Meridian,name,Greenwich",
                        "0,Prime Meridian,longitude,0", "0,Prime Meridian,UOM,9102,degree"}));
    greenwich.CheckCompleteness();
    EXPECT_FALSE(greenwich.HasIntegrityMessages());

    PrimeMeridian paris;
    paris.greenwichLongitude = 2.5969213;
    paris.CheckCompleteness();
    EXPECT_EQ(paris.GetIntegrityMessages(), std::vector<std::string>{"UOM is missing"});
    // Unlike Ellipsoid, a new PrimeMeridian has uomCode 0, and with no unit it reports "UOM is
    // missing".
    EXPECT_EQ(paris.uomCode, 0);
}
