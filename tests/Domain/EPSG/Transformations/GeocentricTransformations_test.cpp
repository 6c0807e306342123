// Geocentric-space transformations: geocentric translations, seven-parameter Helmert in both
// conventions, Molodensky-Badekas and the time-dependent Helmert, on the EPSG Guidance Note 7-2
// examples and on the relations between the methods.

#include <gtest/gtest.h>

#include <cstring>

#include <limits>

#include <memory>
#include <string>

#include "Domain/EPSG/Transformations/CoordinateTransformation.h"
#include "Domain/EPSG/Transformations/CoordinateTransformationFactory.h"
#include "Domain/EPSG/Geodesy/Epsg_geo.h"
#include "Domain/EPSG/Transformations/TransformationTestSupport.h"

using namespace Domain::EPSG;
using namespace TransformationTest;

namespace {

using Ptr = std::unique_ptr<CoordinateTransformation>;

// Builds the transformation with an empty data folder. A failure is only recorded, with the
// factory's error text, so the returned pointer may be null and each caller asserts on it before
// use.
Ptr CreateOk(CoordOp *op, bool reverse = false)
{
    std::string error;
    Ptr t(CreateCoordinateTransformation(op, reverse, error, ""));
    EXPECT_TRUE(t) << error;
    return t;
}

// Seven Helmert values: translations (m), rotations (arc-seconds), scale difference (ppm).
struct Helmert {
    // Operation attaches these values in metres, arc-seconds and ppm. The time-dependent tests
    // convert their millimetre, milli-arc-second and ppb values into these units before filling
    // one.
    double tx, ty, tz, rx, ry, rz, ds;
};

// An operation by `method` between two CRSs of the given kinds (2 geocentric, 4 geographic 3D).
struct Operation {
    Bank bank;
    CoordOp *op = nullptr;

    // The source CRS is on the WGS 72 ellipsoid and the target on the WGS 84 ellipsoid, so a
    // geographic side is converted on a different ellipsoid at each end. The three translations
    // are added for every method.
    Operation(int method, const Helmert &p, int sourceKind = 2, int targetKind = 2)
    {
        op = bank.MakeOperation("test operation", method, "Helmert",
                                bank.Geographic("source", bank.wgs72Ellipsoid, nullptr, sourceKind),
                                bank.Geographic("target", bank.wgs84Ellipsoid, nullptr, targetKind));
        bank.AddValue(op, 8605, p.tx, bank.metre);
        bank.AddValue(op, 8606, p.ty, bank.metre);
        bank.AddValue(op, 8607, p.tz, bank.metre);
        // Methods 1031, 1035 and 9603 take only the three translations, as the
        // GeocentricTranslations test runs them, so they get no rotation or scale values.
        if (method == 1031 || method == 1035 || method == 9603)
            return;
        bank.AddValue(op, 8608, p.rx, bank.arcSecond);
        bank.AddValue(op, 8609, p.ry, bank.arcSecond);
        bank.AddValue(op, 8610, p.rz, bank.arcSecond);
        bank.AddValue(op, 8611, p.ds, bank.ppm);
    }

    // Adds the evaluation point's three coordinates in metres. The Molodensky-Badekas tests call
    // it after construction and before any transformation is created from op.
    void EvaluationPoint(double X, double Y, double Z)
    {
        bank.AddValue(op, 8617, X, bank.metre, false);
        bank.AddValue(op, 8618, Y, bank.metre, false);
        bank.AddValue(op, 8667, Z, bank.metre, false);
    }
};

// Seeds latitude, longitude and height with 0.1, 0.2 and 0.3 so that a geocentric-to-geocentric
// run can be checked to leave them as they were. A failed TryTransform is only recorded, and the
// point is returned either way.
Point Geocentric(CoordinateTransformation &t, double X, double Y, double Z)
{
    Point p{0.1, 0.2, 0.3, X, Y, Z};
    EXPECT_TRUE(t.TryTransform(p.lat, p.lon, p.h, p.X, p.Y, p.Z));
    return p;
}

// The Guidance Note position vector values: tz 4.5 m, rz 0.554", ds 0.219 ppm. Xs, Ys and Zs are
// its WGS 72 geocentric input, the point that FromGeographic… feeds as 55°N 4°E at height 0.
constexpr Helmert WGS72toWGS84{0.0, 0.0, 4.5, 0.0, 0.0, 0.554, 0.219};
constexpr double Xs = 3657660.66, Ys = 255768.55, Zs = 5201382.11;

} // namespace

TEST(SevenParameter, GuidanceNoteExampleInBothConventions)
{
    // EPSG Guidance Note 7-2, position vector example WGS 72 to WGS 84; the coordinate frame
    // form of the same transformation has the rotation's sign reversed.
    Helmert frame = WGS72toWGS84;
    // Only rz is a rotation here, so negating it alone turns the position vector values into the
    // coordinate frame form of the same transformation.
    frame.rz = -frame.rz;
    struct Case {
        int method;
        Helmert p;
    };
    // Methods 1037 and 9606 take the position vector values, and 1038 and 9607 the negated ones.
    // All four must give the same WGS 84 point.
    for (const Case &c : {Case{1037, WGS72toWGS84}, Case{9606, WGS72toWGS84}, Case{1038, frame}, Case{9607, frame}}) {
        SCOPED_TRACE(c.method);
        Operation o(c.method, c.p);
        Ptr t = CreateOk(o.op);
        ASSERT_TRUE(t);
        // The example's input is rounded to centimetres, so its output holds to about 1 cm.
        const Point p = Geocentric(*t, Xs, Ys, Zs);
        EXPECT_NEAR(3657660.78, p.X, 0.01);
        EXPECT_NEAR(255778.43, p.Y, 0.01);
        EXPECT_NEAR(5201387.75, p.Z, 0.01);
        // Geocentric to geocentric: the geographic values pass through.
        EXPECT_EQ(0.1, p.lat);
        EXPECT_EQ(0.2, p.lon);
        EXPECT_EQ(0.3, p.h);
    }
}

TEST(SevenParameter, FromGeographicTheResultIsGeocentricAndTheInputStays)
{
    // The source kind is 4 (geographic 3D) and the target kind is 2. X, Y and Z start at zero, so
    // any value they end with was written by the transformation.
    Operation o(9606, WGS72toWGS84, 4, 2);
    Ptr t = CreateOk(o.op);
    ASSERT_TRUE(t);
    Point p{55.0 * Deg, 4.0 * Deg, 0.0, 0.0, 0.0, 0.0};
    EXPECT_TRUE(t->TryTransform(p.lat, p.lon, p.h, p.X, p.Y, p.Z));
    EXPECT_NEAR(3657660.78, p.X, 0.01);
    EXPECT_NEAR(255778.43, p.Y, 0.01);
    EXPECT_NEAR(5201387.75, p.Z, 0.01);
    // The geographic input is left as it was, while the geocentric result lands in X, Y and Z.
    EXPECT_EQ(55.0 * Deg, p.lat);
    EXPECT_EQ(0.0, p.h);
}

TEST(SevenParameter, GeographicToGeographicGoesThroughBothDatums)
{
    // Geographic to geographic: the point is converted on WGS 72 to geocentric, moved by the
    // Helmert, and converted back on WGS 84.
    Operation o(9606, WGS72toWGS84, 4, 4);
    Ptr t = CreateOk(o.op);
    ASSERT_TRUE(t);
    Point p{55.0 * Deg, 4.0 * Deg, 0.0, 0.0, 0.0, 0.0};
    EXPECT_TRUE(t->TryTransform(p.lat, p.lon, p.h, p.X, p.Y, p.Z));
    double X = 0, Y = 0, Z = 0;
    // Converting the geographic result back on the target datum must land on the Guidance Note's
    // geocentric output. This ties the geographic result to the geocentric step it went through.
    ASSERT_TRUE(DatumGeographicToGeocentric(o.op->targetCRS->datum, p.lat, p.lon, p.h, &X, &Y, &Z));
    EXPECT_NEAR(3657660.78, X, 0.01);
    EXPECT_NEAR(255778.43, Y, 0.01);
    EXPECT_NEAR(5201387.75, Z, 0.01);
    // EPSG Guidance Note 7-2: 55°00'00.090"N, 4°00'00.554"E, 3.22 m on WGS 84.
    EXPECT_NEAR(DMS(55, 0, 0.090), p.lat, 0.001 * ArcSec);
    EXPECT_NEAR(DMS(4, 0, 0.554), p.lon, 0.001 * ArcSec);
    EXPECT_NEAR(3.22, p.h, 0.01);
}

TEST(SevenParameter, ConventionsDifferOnlyInTheRotations)
{
    // With every rotation zero, the two conventions have nothing to tell them apart, so the
    // results are compared bit for bit rather than within a tolerance.
    const Helmert noRotation{10.0, -20.0, 30.0, 0.0, 0.0, 0.0, 1.5};
    Operation pv(9606, noRotation), cf(9607, noRotation);
    Ptr a = CreateOk(pv.op), b = CreateOk(cf.op);
    ASSERT_TRUE(a && b);
    const Point pa = Geocentric(*a, Xs, Ys, Zs), pb = Geocentric(*b, Xs, Ys, Zs);
    EXPECT_EQ(pa.X, pb.X);
    EXPECT_EQ(pa.Y, pb.Y);
    EXPECT_EQ(pa.Z, pb.Z);
}

// The reverse solves the forward formula, so a point taken there and back comes back. It was the
// formula with negated parameters, which is right only to first order in the rotations and the
// scale and missed by millimetres here (centimetres for large translations).
TEST(SevenParameter, ReverseUndoesTheForwardExactly)
{
    // The second set has translations of hundreds of metres and rotations of several arc-seconds.
    // With large values, a reverse made by only negating the parameters would miss by centimetres.
    const Helmert p{-100.0, 50.0, 80.0, 1.2, -0.8, 2.5, 4.0};
    const Helmert large{660.077, 13.551, 369.344, 2.484, 1.783, 2.939, 5.66};
    for (const Helmert &h : {p, large})
        for (int method : {9606, 9607, 1037, 1038}) {
            SCOPED_TRACE(method);
            Operation forward(method, h);
            // Both directions are built from the same op, and reverse=true selects the inverse.
            Ptr f = CreateOk(forward.op), r = CreateOk(forward.op, true);
            ASSERT_TRUE(f && r);
            const Point moved = Geocentric(*f, Xs, Ys, Zs);
            const Point back = Geocentric(*r, moved.X, moved.Y, moved.Z);
            // A tolerance of 1e-6 m is a micrometre, far below the millimetres a first-order
            // reverse would miss by.
            EXPECT_NEAR(Xs, back.X, 1e-6);
            EXPECT_NEAR(Ys, back.Y, 1e-6);
            EXPECT_NEAR(Zs, back.Z, 1e-6);
        }
}

// A point that is not finite has no transform (it once came out as a "successful" NaN): false,
// and the point as it was, for geographic and geocentric source CRSs alike.
TEST(SevenParameter, NoResultForPointsThatAreNotFinite)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (int kind : {4, 2}) {
        SCOPED_TRACE(kind == 2 ? "geocentric" : "geographic 3D");
        Operation o(9606, WGS72toWGS84, kind, kind);
        Ptr t = CreateOk(o.op);
        ASSERT_TRUE(t);
        // Each bad point has a non-finite value in both its geographic and its geocentric part.
        // Whichever part the source kind reads, it meets a non-finite value.
        const Point bad[] = {{nan, 0.2, 0.0, nan, 1.0, 2.0}, {0.1, inf, 0.0, 1.0, inf, 2.0},
                             {-inf, 0.2, 0.0, 1.0, 2.0, -inf}};
        for (const Point &p : bad) {
            Point q = p;
            EXPECT_FALSE(t->TryTransform(q.lat, q.lon, q.h, q.X, q.Y, q.Z));
            // The points are compared byte by byte because EXPECT_EQ on a NaN would never hold,
            // even for an untouched point.
            EXPECT_EQ(std::memcmp(&q, &p, sizeof q), 0);
        }
    }
}

TEST(GeocentricTranslations, ShiftForwardAndBack)
{
    for (int method : {1031, 1035, 9603}) {
        SCOPED_TRACE(method);
        // Translations of -87, -98 and -121 m give Xs - 87 forward. The reverse must add the same
        // amounts back.
        Operation o(method, Helmert{-87.0, -98.0, -121.0, 0, 0, 0, 0});
        Ptr f = CreateOk(o.op), r = CreateOk(o.op, true);
        ASSERT_TRUE(f && r);
        const Point p = Geocentric(*f, Xs, Ys, Zs);
        EXPECT_DOUBLE_EQ(Xs - 87.0, p.X);
        EXPECT_DOUBLE_EQ(Ys - 98.0, p.Y);
        EXPECT_DOUBLE_EQ(Zs - 121.0, p.Z);
        const Point q = Geocentric(*r, p.X, p.Y, p.Z);
        EXPECT_DOUBLE_EQ(Xs, q.X);
        EXPECT_DOUBLE_EQ(Zs, q.Z);
    }
}

TEST(GeocentricSpace, AConversionThatFailsFailsThePointAndLeavesItAlone)
{
    struct Case {
        const char *name;
        int sourceKind, targetKind;
        bool breakSource;
    };
    for (const Case &c : {Case{"source datum without prime meridian", 4, 2, true},
                          Case{"target datum without prime meridian", 2, 4, false}}) {
        SCOPED_TRACE(c.name);
        Operation o(9603, Helmert{1.0, 2.0, 3.0, 0, 0, 0, 0}, c.sourceKind, c.targetKind);
        (c.breakSource ? o.op->sourceCRS : o.op->targetCRS)->datum->primeMeridian = nullptr;
        Ptr t = CreateOk(o.op);
        ASSERT_TRUE(t);
        // Both the geographic and the geocentric parts hold values, so the checks below see any
        // part that is overwritten.
        Point p{0.9, 0.1, 10.0, Xs, Ys, Zs};
        EXPECT_FALSE(t->TryTransform(p.lat, p.lon, p.h, p.X, p.Y, p.Z));
        EXPECT_EQ(0.9, p.lat);
        EXPECT_EQ(0.1, p.lon);
        EXPECT_EQ(10.0, p.h);
        EXPECT_EQ(Xs, p.X);
        EXPECT_EQ(Zs, p.Z);
    }
}

// ---- Molodensky-Badekas ---------------------------------------------------------------------

namespace {
// EPSG Guidance Note 7-2, Molodensky-Badekas example La Canoa to REGVEN (coordinate frame).
constexpr Helmert LaCanoa{-270.933, 115.599, -360.226, -5.266, -1.238, 2.381, -5.109};
// XP, YP and ZP are the example's evaluation point. XLC, YLC and ZLC are its La Canoa input point.
constexpr double XP = 2464351.59, YP = -5783466.61, ZP = 974809.81;
constexpr double XLC = 2550408.96, YLC = -5749912.26, ZLC = 1054891.11;
} // namespace

TEST(MolodenskyBadekas, GuidanceNoteExampleAndExactReverse)
{
    Operation o(1034, LaCanoa, 2, 2);
    o.EvaluationPoint(XP, YP, ZP);
    Ptr f = CreateOk(o.op), r = CreateOk(o.op, true);
    ASSERT_TRUE(f && r);
    // Input and output of the example are rounded to centimetres.
    const Point p = Geocentric(*f, XLC, YLC, ZLC);
    EXPECT_NEAR(2550138.46, p.X, 0.01);
    EXPECT_NEAR(-5749799.87, p.Y, 0.01);
    EXPECT_NEAR(1054530.82, p.Z, 0.01);
    const Point q = Geocentric(*r, p.X, p.Y, p.Z);
    EXPECT_NEAR(XLC, q.X, 1e-6);
    EXPECT_NEAR(YLC, q.Y, 1e-6);
    EXPECT_NEAR(ZLC, q.Z, 1e-6);
}

TEST(MolodenskyBadekas, ReverseOfAPointDoesNotDependOnEarlierPoints)
{
    // Each point is first run alone through a freshly created reverse transformation, then all
    // three through one shared transformation. Equal results show that no state left by one point
    // changes the next.
    Operation o(1063, LaCanoa, 4, 4);
    o.EvaluationPoint(XP, YP, ZP);
    const double points[3][3] = {{XLC, YLC, ZLC}, {XLC + 5000.0, YLC - 3000.0, ZLC + 100.0}, {XP, YP, ZP}};
    Point alone[3];
    for (int i = 0; i < 3; ++i) {
        Ptr r = CreateOk(o.op, true);
        ASSERT_TRUE(r);
        alone[i] = Geocentric(*r, points[i][0], points[i][1], points[i][2]);
    }
    Ptr r = CreateOk(o.op, true);
    ASSERT_TRUE(r);
    for (int i = 0; i < 3; ++i) {
        const Point p = Geocentric(*r, points[i][0], points[i][1], points[i][2]);
        EXPECT_EQ(alone[i].lat, p.lat);
        EXPECT_EQ(alone[i].lon, p.lon);
        EXPECT_EQ(alone[i].h, p.h);
    }
}

TEST(MolodenskyBadekas, AtTheOriginItIsTheSevenParameterTransformation)
{
    struct Case {
        int molodensky, sevenParameter;
    };
    // 1034 and 9636 pair with the coordinate frame method 9607, and 1061 and 1063 with the
    // position vector method 9606. With the evaluation point at the origin, the Molodensky-Badekas
    // formula has nothing to subtract.
    for (const Case &c : {Case{1034, 9607}, Case{9636, 9607}, Case{1061, 9606}, Case{1063, 9606}}) {
        SCOPED_TRACE(c.molodensky);
        Operation mb(c.molodensky, LaCanoa, 2, 2), helmert(c.sevenParameter, LaCanoa, 2, 2);
        mb.EvaluationPoint(0.0, 0.0, 0.0);
        Ptr a = CreateOk(mb.op), b = CreateOk(helmert.op);
        ASSERT_TRUE(a && b);
        const Point pa = Geocentric(*a, XLC, YLC, ZLC), pb = Geocentric(*b, XLC, YLC, ZLC);
        EXPECT_NEAR(pb.X, pa.X, 1e-6);
        EXPECT_NEAR(pb.Y, pa.Y, 1e-6);
        EXPECT_NEAR(pb.Z, pa.Z, 1e-6);
    }
}

// ---- time-dependent Helmert -----------------------------------------------------------------

namespace {
// EPSG Guidance Note 7-2, time-dependent coordinate frame example ITRF2008 to GDA94.
struct TimeDependent {
    // Both CRSs are geocentric on GRS 1980. The method is left to the caller so that 1053 and 1056
    // share the same values.
    Bank bank;
    CoordOp *op;
    explicit TimeDependent(int method)
    {
        op = bank.MakeOperation("ITRF2008 to GDA94 (1)", method, "Time-dependent Coordinate Frame rotation (geocen)",
                                bank.Geographic("ITRF2008", bank.grs80, nullptr, 2),
                                bank.Geographic("GDA94", bank.grs80, nullptr, 2));
        bank.AddValue(op, 8605, -84.68, bank.millimetre);
        bank.AddValue(op, 8606, -19.42, bank.millimetre);
        bank.AddValue(op, 8607, 32.01, bank.millimetre);
        bank.AddValue(op, 8608, -0.4254, bank.milliarcSecond);
        bank.AddValue(op, 8609, 2.2578, bank.milliarcSecond);
        bank.AddValue(op, 8610, 2.4015, bank.milliarcSecond);
        bank.AddValue(op, 8611, 9.71, bank.ppb);
        // Codes 1040 to 1046 hold the per-year rates of the seven values, and 1047 the reference
        // epoch 1994.0 at which the values hold.
        bank.AddValue(op, 1040, 1.42, bank.mmPerYear);
        bank.AddValue(op, 1041, 1.34, bank.mmPerYear);
        bank.AddValue(op, 1042, 0.90, bank.mmPerYear);
        bank.AddValue(op, 1043, 1.5461, bank.masPerYear);
        bank.AddValue(op, 1044, 1.1820, bank.masPerYear);
        bank.AddValue(op, 1045, 1.1551, bank.masPerYear);
        bank.AddValue(op, 1046, 0.109, bank.ppbPerYear);
        bank.AddValue(op, 1047, 1994.0, bank.year, false);
    }
};
} // namespace

TEST(TimeDependentHelmert, GuidanceNoteExampleAtTheCoordinateEpoch)
{
    TimeDependent td(1056);
    Ptr t = CreateOk(td.op);
    ASSERT_TRUE(t);
    // The epoch must be set before transforming. 2013.9 is 19.9 years after 1994.0, the span over
    // which each rate is applied.
    t->SetCoordinateEpoch(2013.9);
    const Point p = Geocentric(*t, -3789470.710, 4841770.404, -1690893.952);
    EXPECT_NEAR(-3789470.004, p.X, 0.002);
    EXPECT_NEAR(4841770.686, p.Y, 0.002);
    EXPECT_NEAR(-1690895.108, p.Z, 0.002);
}

TEST(TimeDependentHelmert, AtTheReferenceEpochItIsTheSevenParameterTransformation)
{
    struct Case {
        int timeDependent, sevenParameter;
    };
    // 1056 pairs with the coordinate frame method 1038, and 1053 with the position vector method
    // 1037.
    for (const Case &c : {Case{1056, 1038}, Case{1053, 1037}}) {
        SCOPED_TRACE(c.timeDependent);
        TimeDependent td(c.timeDependent);
        // The time-dependent values in Operation's units: -84.68 mm is -0.08468 m, -0.4254 mas is
        // -0.0004254", and 9.71 ppb is 0.00971 ppm.
        Operation helmert(c.sevenParameter, Helmert{-0.08468, -0.01942, 0.03201, -0.0004254, 0.0022578, 0.0024015, 0.00971});
        Ptr a = CreateOk(td.op), b = CreateOk(helmert.op);
        ASSERT_TRUE(a && b);
        // At the reference epoch the rates are multiplied by zero years, so only the base values
        // act.
        a->SetCoordinateEpoch(1994.0);
        const Point pa = Geocentric(*a, Xs, Ys, Zs), pb = Geocentric(*b, Xs, Ys, Zs);
        EXPECT_NEAR(pb.X, pa.X, 1e-7);
        EXPECT_NEAR(pb.Y, pa.Y, 1e-7);
        EXPECT_NEAR(pb.Z, pa.Z, 1e-7);
    }
}

TEST(TimeDependentHelmert, OneYearLaterEveryParameterHasMovedByItsRate)
{
    TimeDependent td(1056);
    // The same transformation with the values of 1995.0 and no rates.
    Operation helmert(1038, Helmert{-0.08468 + 0.00142, -0.01942 + 0.00134, 0.03201 + 0.00090,
                                    -0.0004254 + 0.0015461, 0.0022578 + 0.0011820,
                                    0.0024015 + 0.0011551, 0.00971 + 0.000109});
    Ptr a = CreateOk(td.op), b = CreateOk(helmert.op);
    ASSERT_TRUE(a && b);
    a->SetCoordinateEpoch(1995.0);
    const Point pa = Geocentric(*a, Xs, Ys, Zs), pb = Geocentric(*b, Xs, Ys, Zs);
    EXPECT_NEAR(pb.X, pa.X, 1e-7);
    EXPECT_NEAR(pb.Y, pa.Y, 1e-7);
    EXPECT_NEAR(pb.Z, pa.Z, 1e-7);

    // Reverse: values and rates negated, reference epoch kept.
    Ptr r = CreateOk(td.op, true);
    ASSERT_TRUE(r);
    r->SetCoordinateEpoch(1995.0);
    const Point back = Geocentric(*r, pa.X, pa.Y, pa.Z);
    // The round trip with negated values and rates is not exact, so this allows 0.1 mm rather than
    // the micrometre of the exact reverses above.
    EXPECT_NEAR(Xs, back.X, 1e-4);
    EXPECT_NEAR(Ys, back.Y, 1e-4);
    EXPECT_NEAR(Zs, back.Z, 1e-4);
}

// ---- scales that are no scale -----------------------------------------------------------------

// A scale difference of -1 or less (a scale 1 + ds of 0 or below) sends every point to the
// translation, or through it to the other side: the set-up refuses it by name, in both
// directions, for the seven-parameter, Molodensky-Badekas and time-dependent methods alike, in the
// value's own unit. Just above the limit the transformation is set up and its reverse still gives
// the point back.
TEST(ScaleDifference, AScaleOfZeroOrBelowIsRefusedAtSetUpByName)
{
    struct Case {
        const char *what;
        int method;
        double ds;
        // The unit is a pointer to a Bank member because each loop pass builds its own Operation,
        // with its own Bank, from which the unit is then read.
        UOM *Bank::*unit;
        const char *refusal; // null: set up
    } const cases[] = {
        {"position vector, -1e6 ppm", 9606, -1e6, &Bank::ppm,
         "\"scale factor difference\" (8611) is -1000000 parts per million, where it must be greater than -1000000 parts per "
         "million"},
        {"coordinate frame, -2e6 ppm", 1038, -2e6, &Bank::ppm,
         "\"scale factor difference\" (8611) is -2000000 parts per million, where it must be greater than -1000000 parts per "
         "million"},
        {"Molodensky-Badekas, -1 unity", 1034, -1.0, &Bank::unity,
         "\"scale factor difference\" (8611) is -1 unity, where it must be greater than -1 unity"},
        {"time-dependent, -1e9 ppb", 1053, -1e9, &Bank::ppb,
         "\"scale factor difference\" (8611) is -1000000000 parts per billion, where it must be greater than -1000000000 "
         "parts per billion"},
        {"position vector, -999999 ppm", 1037, -999999.0, &Bank::ppm, nullptr},
        {"Molodensky-Badekas, -0.5 unity", 1034, -0.5, &Bank::unity, nullptr},
    };
    // Every case is tried in both directions, since the refusal must come at set-up whichever way
    // the operation is run.
    for (const Case &c : cases)
        for (const bool reverse : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (reverse ? " reverse" : ""));
            Operation o(c.method, WGS72toWGS84);
            // Method 1034 cannot be set up without an evaluation point, so the example's input
            // point is used.
            if (c.method == 1034)
                o.EvaluationPoint(Xs, Ys, Zs);
            // Method 1053 also needs rates and a reference epoch. All rates are zero and the epoch
            // is 2000.0, so only the scale is in play. Units follow the code: 1040–1042 mm/yr,
            // 1043–1045 mas/yr, 1046 ppb/yr, 1047 year.
            if (c.method == 1053)
                for (int code : {1040, 1041, 1042, 1043, 1044, 1045, 1046, 1047})
                    o.bank.AddValue(o.op, code, code == 1047 ? 2000.0 : 0.0,
                                    code < 1043 ? o.bank.mmPerYear : code < 1046 ? o.bank.masPerYear
                                              : code == 1046 ? o.bank.ppbPerYear : o.bank.year,
                                    false);
            // Operation always adds the scale difference in ppm. The value, its unit and the
            // unit's code are rewritten together so that they stay consistent.
            for (CoordOpParmVal *value : o.op->parameterValues)
                if (value->parameterCode == 8611) {
                    value->value = c.ds;
                    value->uom = o.bank.*c.unit;
                    value->uomCode = value->uom->GetCode();
                }
            std::string error;
            // The factory is called directly rather than through CreateOk, because a refusal is
            // the expected outcome here.
            Ptr t(CreateCoordinateTransformation(o.op, reverse, error, ""));
            if (c.refusal == nullptr) {
                ASSERT_TRUE(t) << error;
                // -999999 ppm leaves a scale of 1e-6. The transformation is set up, and the
                // opposite direction must still bring the point back.
                Point p = Geocentric(*t, Xs, Ys, Zs);
                Ptr back(CreateCoordinateTransformation(o.op, !reverse, error, ""));
                ASSERT_TRUE(back) << error;
                Point q = Geocentric(*back, p.X, p.Y, p.Z);
                EXPECT_NEAR(q.X, Xs, 1e-6);
                EXPECT_NEAR(q.Y, Ys, 1e-6);
                EXPECT_NEAR(q.Z, Zs, 1e-6);
                continue;
            }
            EXPECT_FALSE(t);
            EXPECT_EQ(error, std::string("test operation\n\nThe value of parameter ") + c.refusal +
                                 ": the transformation cannot be computed with it.");
        }
}

// A scale difference of -999,999 ppm shrinks the earth to a few metres around its centre: the
// point comes out near the north pole's foot point, as the exact latitude has it (40 digits), not
// in the southern hemisphere, and its geographic result lies on the geocentric point computed.
TEST(ScaleDifference, APointShrunkNextToTheCentreKeepsItsHemisphere)
{
    Bank bank;
    CoordRefSys *source = bank.Geographic("source", bank.grs80, nullptr, 4);
    CoordRefSys *target = bank.Geographic("target", bank.grs80, nullptr, 4);
    CoordOp *op = bank.MakeOperation("shrinking", 1037, "Position Vector transformation (geog3D domain)", source, target);
    // Codes 8605–8607 are the translations in metres and 8608–8610 the rotations in arc-seconds.
    // All are zero, so only the scale acts.
    for (int code = 8605; code <= 8610; ++code)
        bank.AddValue(op, code, 0.0, code < 8608 ? bank.metre : bank.arcSecond);
    // The scale becomes 1 + ds = 1e-6, so a surface point of about 6.4e6 m lands a few metres from
    // the earth's centre.
    bank.AddValue(op, 8611, -999999.0, bank.ppm);
    Ptr t = CreateOk(op);
    ASSERT_TRUE(t);
    Point p;
    p.lat = 30.0 * Deg;
    p.lon = 40.0 * Deg;
    ASSERT_TRUE(t->TryTransform(p.lat, p.lon, p.h, p.X, p.Y, p.Z));
    EXPECT_NEAR(p.lat / Deg, 89.992607081265, 1e-10);
    EXPECT_NEAR(p.lon / Deg, 40.0, 1e-12);
    // A point a few metres from the centre lies close to the polar axis. Its height is nearly
    // minus GRS 1980's semi-minor axis of 6356752.314 m, which is the -6356749 m expected here.
    EXPECT_NEAR(p.h, -6356749.14341, 1e-4);
    double X = 0, Y = 0, Z = 0;
    // The target is geographic, yet X, Y and Z were filled too. Converting the geographic result
    // back must agree with them to a micrometre.
    ASSERT_TRUE(DatumGeographicToGeocentric(target->datum, p.lat, p.lon, p.h, &X, &Y, &Z));
    EXPECT_LT(std::hypot(X - p.X, Y - p.Y, Z - p.Z), 1e-6);
}

// A scale difference of 0 at 2000.0 falling by 0.1 a year reaches a scale of 0 in 2010: from then
// on a point is refused in both directions, naming its epoch and the scale there; before, it is
// computed and comes back.
TEST(TimeDependentHelmert, APointAtAnEpochWhereTheScaleIsZeroOrBelowIsRefused)
{
    struct Row {
        double epoch;
        const char *scale; // null: computed
    };
    // The scale is 1 + 0 - 0.1 × (epoch - 2000). 2009.5 gives 0.05 and is computed. 2010.0 gives
    // 0, 2013.9 gives 1 - 1.39 = -0.39, and 2100.0 gives -9, so all three are refused.
    const Row rows[] = {{1995.0, nullptr}, {2009.5, nullptr}, {2010.0, "0"}, {2013.9, "-0.39"}, {2100.0, "-9"}};
    for (const int method : {1053, 1056})
        for (const Row &row : rows)
            for (const bool reverse : {false, true}) {
                SCOPED_TRACE(testing::Message() << method << " " << row.epoch << (reverse ? " reverse" : ""));
                // The scale difference is 0 at the reference epoch, so set-up accepts the
                // operation and any refusal can only come per point.
                Operation o(method, Helmert{1.0, 2.0, 3.0, 0.1, 0.2, 0.3, 0.0});
                for (int code : {1040, 1041, 1042, 1043, 1044, 1045})
                    o.bank.AddValue(o.op, code, 0.0, code < 1043 ? o.bank.mmPerYear : o.bank.masPerYear, false);
                // A rate of -1e8 ppb a year is -0.1 of scale a year, which brings the scale to 0
                // ten years after 2000.0.
                o.bank.AddValue(o.op, 1046, -1e8, o.bank.ppbPerYear);
                o.bank.AddValue(o.op, 1047, 2000.0, o.bank.year, false);
                // The reverse direction must be accepted at set-up too. The epoch is checked only
                // when a point is transformed.
                Ptr t = CreateOk(o.op, reverse);
                ASSERT_TRUE(t);
                t->SetCoordinateEpoch(row.epoch);
                Point p{0.0, 0.0, 0.0, Xs, Ys, Zs};
                const bool ok = t->TryTransform(p.lat, p.lon, p.h, p.X, p.Y, p.Z);
                if (row.scale == nullptr) {
                    ASSERT_TRUE(ok) << t->GetErrorText();
                    Ptr back = CreateOk(o.op, !reverse);
                    ASSERT_TRUE(back);
                    back->SetCoordinateEpoch(row.epoch);
                    // The point is run back at the same epoch, so the same rated values apply in
                    // both directions.
                    ASSERT_TRUE(back->TryTransform(p.lat, p.lon, p.h, p.X, p.Y, p.Z));
                    EXPECT_NEAR(p.X, Xs, 1e-6);
                    EXPECT_NEAR(p.Y, Ys, 1e-6);
                    EXPECT_NEAR(p.Z, Zs, 1e-6);
                    continue;
                }
                EXPECT_FALSE(ok);
                // A refused point keeps its geocentric input.
                EXPECT_EQ(p.X, Xs);
                char epoch[32];
                // "%g" writes 2010.0 as "2010" and 2013.9 as "2013.9", the form the message is
                // expected to use.
                std::snprintf(epoch, sizeof epoch, "%g", row.epoch);
                EXPECT_EQ(t->GetErrorText(), std::string("at the point's epoch ") + epoch +
                                                 " the scale of the transformation (1 + scale difference with its "
                                                 "rate) is " + row.scale + ": a scale of 0 or below has no result");
            }
}
