// Coordinate transformation factory and base class (parameter loading, sign reversal, CRS checks,
// coordinate epoch, guarded transform), the geographic methods, the degree-4 polynomial and the
// seismic bin grid transformations.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "Domain/EPSG/Entities/CoordOpMethod.h"
#include "Domain/EPSG/Entities/CoordOpParm.h"
#include "Domain/EPSG/Transformations/CoordinateTransformation.h"
#include "Domain/EPSG/Transformations/CoordinateTransformationFactory.h"
#include "Domain/EPSG/Geodesy/Epsg_geo.h"
#include "Domain/EPSG/Transformations/Molodensky_Badekas_CoordinateTransformation.h"
#include "Utils/MathError.h"
#include "Domain/EPSG/Transformations/TransformationTestSupport.h"

using namespace Domain::EPSG;
using namespace TransformationTest;

namespace {

using Ptr = std::unique_ptr<CoordinateTransformation>;

// Hands the raw pointer from the factory to a unique_ptr, so each test owns and frees the
// transformation it builds; a null result comes back as an empty pointer.
Ptr Create(CoordOp *op, bool reverse, std::string &error, const std::string &folder = "")
{
    return Ptr(CreateCoordinateTransformation(op, reverse, error, folder));
}

// EXPECT_TRUE records a failure with the factory's text but lets the test go on, so an empty
// pointer is still returned and callers follow with ASSERT_TRUE before using it.
Ptr CreateOk(CoordOp *op, bool reverse = false)
{
    std::string error;
    Ptr t = Create(op, reverse, error);
    EXPECT_TRUE(t) << error;
    return t;
}

// Looks the code up in the loaded parameter map and returns -12345.0 when it is absent, so a test
// can tell a code that is missing from one that is stored as 0.
double Param(const CoordinateTransformation &t, int code)
{
    auto it = t.GetParameters().find(static_cast<PC>(code));
    return it == t.GetParameters().end() ? -12345.0 : it->second;
}

// A seven-parameter position vector operation between two geographic CRSs.
CoordOp *SevenParameter(Bank &bank, int valueCount = 7)
{
    // Builds one operation per call in the bank; the parameter values are added below, each equal
    // to its index plus one (1 to 7) in the matching unit.
    auto *op = bank.MakeOperation("A to B (1)", 9606, "Position Vector transformation (geog2D domain)",
                                  bank.Geographic("A", bank.wgs72Ellipsoid),
                                  bank.Geographic("B", bank.wgs84Ellipsoid));
    const int codes[] = {8605, 8606, 8607, 8608, 8609, 8610, 8611};
    UOM *units[] = {bank.metre, bank.metre, bank.metre, bank.arcSecond, bank.arcSecond,
                    bank.arcSecond, bank.ppm};
    // valueCount below 7 leaves out the last codes, so SevenParameter(bank, 6) has no value for
    // 8611 and the factory's parameter count check fails.
    for (int i = 0; i < valueCount; ++i)
        bank.AddValue(op, codes[i], i + 1.0, units[i]);
    return op;
}

// A Molodensky-Badekas transformation between two geocentric CRSs: translations 10 m, rotations
// 1", scale 2 ppm, evaluation point 1000 m on each axis.
CoordOp *MolodenskyBadekas(Bank &bank)
{
    // Both CRSs share the GRS 1980 ellipsoid, so the test covers parameter handling, not a change
    // of ellipsoid.
    CoordOp *mb = bank.MakeOperation("MB", 1034, "Molodensky-Badekas (CF geocentric domain)",
                                     bank.Geographic("C", bank.grs80, nullptr, 2),
                                     bank.Geographic("D", bank.grs80, nullptr, 2));
    for (int code : {8605, 8606, 8607})
        bank.AddValue(mb, code, 10.0, bank.metre);
    for (int code : {8608, 8609, 8610})
        bank.AddValue(mb, code, 1.0, bank.arcSecond);
    bank.AddValue(mb, 8611, 2.0, bank.ppm);
    // The evaluation point values are added with false as the last argument, unlike the
    // translations, rotations and scale above.
    for (int code : {8617, 8618, 8667})
        bank.AddValue(mb, code, 1000.0, bank.metre, false);
    return mb;
}

} // namespace

// ---- factory --------------------------------------------------------------------------------

TEST(TransformationFactory, RefusesWhatItCannotBuildWithItsText)
{
    Bank bank;
    std::string error;
    // A null operation is refused before anything else is read, with a fixed text that names no
    // operation.
    EXPECT_FALSE(Create(nullptr, false, error));
    EXPECT_EQ("invalid coordinate operation", error);

    // The method code and name are known, but the factory builds nothing for them; the error text
    // begins with the method name and a blank line.
    CoordOp *unsupported = bank.MakeOperation("X to Y", 9604, "Molodensky", bank.Geographic("X", bank.grs80),
                                              bank.Geographic("Y", bank.grs80));
    EXPECT_FALSE(Create(unsupported, false, error));
    EXPECT_EQ("Molodensky\n\nMethod not supported - contact ZELQ", error);

    // An operation with method code 0, an empty name and no CRSs: the text is the operation name
    // followed directly by the factory's message.
    CoordOp *noMethod = bank.MakeOperation("No method", 0, "", nullptr, nullptr);
    EXPECT_FALSE(Create(noMethod, false, error));
    EXPECT_EQ("No methodinvalid transformation method", error);

    CoordOp *codeZero = bank.MakeOperation("Code zero", 9603, "Geocentric translations", nullptr, nullptr);
    // The method object stays attached but its code is zeroed, which gives a different message
    // from the case above: the operation name, a blank line, then "No method for operation".
    codeZero->method->code = 0;
    EXPECT_FALSE(Create(codeZero, false, error));
    EXPECT_EQ("Code zero\n\nNo method for operation", error);
}

TEST(TransformationFactory, LeavesTheErrorTextAloneOnSuccess)
{
    Bank bank;
    // The factory writes the error string only when it fails, so on success the earlier text is
    // still there; a caller must not treat a non-empty string as a failure.
    std::string error = "earlier text";
    Ptr t = Create(SevenParameter(bank), false, error);
    ASSERT_TRUE(t);
    EXPECT_EQ("earlier text", error);
    EXPECT_FALSE(t->HasError());
}

TEST(TransformationFactory, CountsParameterValues)
{
    Bank bank;
    std::string error;
    // Six values against the seven the method needs: the text gives the operation name, the method
    // name and both counts.
    EXPECT_FALSE(Create(SevenParameter(bank, 6), false, error));
    EXPECT_EQ("A to B (1)\nPosition Vector transformation (geog2D domain)\n\n"
              "Parameters required: 7\nParameters found: 6",
              error);
}

TEST(TransformationFactory, BuildsAConcatenatedOperationWithoutMethodButNotWithoutSteps)
{
    Bank bank;
    CoordRefSys *a = bank.Geographic("A", bank.grs80);
    CoordRefSys *b = bank.Geographic("B", bank.grs80);
    CoordOp *step = bank.MakeOperation("A to B", 9603, "Geocentric translations", a, b);
    for (int code : {8605, 8606, 8607})
        bank.AddValue(step, code, 0.0, bank.metre);
    // Method code 0 and an empty method name, as in the refused case above; here the operation
    // carries a step, and that is what lets it be built.
    CoordOp *op = bank.MakeOperation("Chain", 0, "", a, b, 2);
    // The single step translates by 0 m on each axis between the same two CRSs, so it can be built
    // by itself.
    op->steps = {step};
    EXPECT_TRUE(CreateOk(op));
    // Without steps nothing leads from A to B: refused, never a transformation whose every
    // point fails.
    op->steps.clear();
    std::string error;
    // The operation is the same object with its steps emptied; it fails with the concatenation
    // message, not the "invalid transformation method" text the empty method gets on its own.
    EXPECT_FALSE(Create(op, false, error));
    EXPECT_EQ(error, "Chain\n\na concatenated operation needs at least one step");
}

// ---- parameter loading ----------------------------------------------------------------------

TEST(TransformationParameters, AreLoadedInBaseUnits)
{
    Bank bank;
    CoordOp *op = SevenParameter(bank); // values 1 .. 7
    // Index 3 is code 8608 in arc-seconds and index 6 is 8611 in ppm; the other values stay at i +
    // 1.
    op->parameterValues[3]->value = 0.554; // arc-seconds
    op->parameterValues[6]->value = 1.0;   // ppm
    Ptr t = CreateOk(op);
    ASSERT_TRUE(t);
    // Code 8606 is index 1, value 2 in metres, and metres are already the base unit, so it loads
    // unchanged.
    EXPECT_DOUBLE_EQ(2.0, Param(*t, 8606));
    // Arc-seconds are scaled to radians by ArcSec, and 1 ppm becomes 0.000001 as a plain ratio.
    EXPECT_DOUBLE_EQ(0.554 * ArcSec, Param(*t, 8608));
    EXPECT_DOUBLE_EQ(0.000001, Param(*t, 8611));
}

TEST(TransformationParameters, ReverseNegatesOnlyFlaggedValuesExceptWhereItSolvesTheFormula)
{
    Bank bank;
    CoordOp *translations = bank.MakeOperation("A to B (2)", 9603, "Geocentric translations (geog2D domain)",
                                               bank.Geographic("A", bank.wgs72Ellipsoid),
                                               bank.Geographic("B", bank.wgs84Ellipsoid));
    bank.AddValue(translations, 8605, 1.0, bank.metre);
    bank.AddValue(translations, 8606, 2.0, bank.metre)->signReversal = false; // keeps its sign
    bank.AddValue(translations, 8607, 3.0, bank.metre);
    // The second argument true asks for the reverse: values whose sign-reversal flag is set are
    // negated while loading, and 8606 keeps its 2.0.
    Ptr t = CreateOk(translations, true);
    ASSERT_TRUE(t);
    EXPECT_DOUBLE_EQ(-1.0, Param(*t, 8605));
    EXPECT_DOUBLE_EQ(2.0, Param(*t, 8606));
    EXPECT_DOUBLE_EQ(-3.0, Param(*t, 8607));

    // The seven-parameter reverse solves the forward formula: its values stay as stored.
    Ptr seven = CreateOk(SevenParameter(bank), true);
    ASSERT_TRUE(seven);
    // All seven values come back exactly as stored and converted: 1 m, 4 arc-seconds in radians, 7
    // ppm as 7e-6.
    EXPECT_DOUBLE_EQ(1.0, Param(*seven, 8605));
    EXPECT_DOUBLE_EQ(4.0 * ArcSec, Param(*seven, 8608));
    EXPECT_DOUBLE_EQ(7.0e-6, Param(*seven, 8611));

    // A fresh Molodensky-Badekas operation in the same bank; its reverse also keeps its stored
    // values, so 10 m, 1 arc-second and 2 ppm load unchanged.
    CoordOp *mb = MolodenskyBadekas(bank);
    Ptr r = CreateOk(mb, true);
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(10.0, Param(*r, 8605));
    EXPECT_DOUBLE_EQ(ArcSec, Param(*r, 8610));
    EXPECT_DOUBLE_EQ(2.0e-6, Param(*r, 8611));
}

TEST(TransformationParameters, ACodeNotGivenReadsAsZero)
{
    Bank bank;
    CoordOp *op = SevenParameter(bank);
    // The number of values still matches, so the count check passes; the value now carries code
    // 9999, which the method does not read.
    op->parameterValues[0]->parameterCode = 9999; // right count, wrong code
    Ptr t = CreateOk(op);
    ASSERT_TRUE(t);
    // Gets 0.0, not the -12345.0 that Param returns for an absent key, so the loader keeps an
    // entry for each expected code and sets it to zero when the operation has no value for it.
    EXPECT_DOUBLE_EQ(0.0, Param(*t, 8605));
}

// A number without a unit has no base-unit value: the operation is refused by the parameter's
// name, never computed with the number taken as metres, radians or seconds.
TEST(TransformationParameters, AValueWithoutAUsableUnitIsRefusedByName)
{
    struct Case {
        const char *what;
        int index;     // of the value that loses its unit
        int unitCode;  // what the value still names
        const char *error;
    } const cases[] = {
        {"no unit at all", 4, 0,
         "A to B (1)\n\nThe value of parameter \"Y-axis rotation\" (8609) has no unit of "
         "measure: the transformation cannot be computed until the value is given its unit."},
        {"a unit the database does not hold", 6, 1041,
         "A to B (1)\n\nThe value of parameter \"scale factor difference\" (8611) has the unit "
         "code 1041, which the database does not hold: the transformation cannot be computed "
         "until the value is given its unit."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Bank bank;
        CoordOp *op = SevenParameter(bank);
        // Index 4 is 8609 and index 6 is 8611 in SevenParameter's order; the unit pointer is
        // cleared and only the code is left, 0 or one the bank does not hold.
        op->parameterValues[c.index]->uom = nullptr;
        op->parameterValues[c.index]->uomCode = c.unitCode;
        // The unit check runs in both directions with the same text, so reversing does not skip it
        // or change the message.
        for (const bool reverse : {false, true}) {
            std::string error;
            EXPECT_FALSE(Create(op, reverse, error));
            EXPECT_EQ(error, c.error);
        }
        // The method's own name for the parameter, where the method lists it.
        auto *parameter = bank.Make<CoordOpParm>();
        parameter->code = op->parameterValues[c.index]->parameterCode;
        parameter->name = "Its name in the database";
        // The parameter is added to this case's method only, because each case builds a new Bank
        // and operation.
        op->method->parameters.push_back(parameter);
        std::string error;
        EXPECT_FALSE(Create(op, false, error));
        EXPECT_NE(error.find("\"Its name in the database\""), std::string::npos) << error;
    }
}

// A unit of another kind than the value's would bring it to base units as a number of another
// kind: a rate taken as a length or a length as a rate, an evaluation point as years.
TEST(TransformationParameters, AValueInAUnitOfAnotherKindIsRefusedByName)
{
    // One operation is shared by every case; each case puts the original unit back when it ends,
    // so only one value is wrong at a time.
    Bank bank;
    CoordOp *mb = MolodenskyBadekas(bank);
    struct Case {
        const char *what;
        int index; // of the value given `unit`
        UOM *unit;
        const char *why; // empty: computed
    } const cases[] = {
        {"a translation in millimetres per year", 0, bank.mmPerYear,
         "is in millimetres per year, a unit of length per time, where the parameter takes a unit "
         "of length"},
        {"a rotation in milliarc-seconds per year", 3, bank.masPerYear,
         "is in milliarc-seconds per year, a unit of angle per time, where the parameter takes a "
         "unit of angle"},
        {"an evaluation point in years", 7, bank.year,
         "is in year, a unit of time, where the parameter takes a unit of length, angle or scale"},
        {"an evaluation point in millimetres per year", 8, bank.mmPerYear,
         "is in millimetres per year, a unit of length per time, where the parameter takes a unit "
         "of length, angle or scale"},
        {"an evaluation point in degrees", 9, bank.degree, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Indices follow MolodenskyBadekas's order: 0 is 8605, 3 is 8608, and 7, 8 and 9 are the
        // evaluation point codes 8617, 8618 and 8667.
        CoordOpParmVal *value = mb->parameterValues[c.index];
        UOM *kept = value->uom;
        value->uom = c.unit;
        // Both the pointer and the code are replaced, so the unit cannot be found again from the
        // old code.
        value->uomCode = c.unit->GetCode();
        std::string error;
        Ptr t(CreateCoordinateTransformation(mb, false, error, ""));
        // An empty reason means the operation must be built: degrees on an evaluation point are
        // accepted, since that parameter takes length, angle or scale.
        EXPECT_EQ(t != nullptr, std::string(c.why).empty());
        if (!t) {
            EXPECT_NE(error.find(c.why), std::string::npos) << error;
        }
        // Restoring the metre unit here keeps the next case from seeing two wrong values at once.
        value->uom = kept;
        value->uomCode = kept->GetCode();
    }
}

TEST(TransformationParameters, CoordinateEpochIsStoredInSeconds)
{
    Bank bank;
    Ptr t = CreateOk(SevenParameter(bank));
    ASSERT_TRUE(t);
    // The epoch starts at 0.0 until it is set, and it is compared exactly.
    EXPECT_EQ(0.0, t->GetCoordinateEpoch());
    t->SetCoordinateEpoch(2010.0);
    // The expected value is 2010 × 31556925.445 s, so SetCoordinateEpoch takes decimal years and
    // stores seconds.
    EXPECT_DOUBLE_EQ(63429420144.45, t->GetCoordinateEpoch());
}

// ---- CRS checks -----------------------------------------------------------------------------

TEST(TransformationCRS, UnusableCRSsAreNamedWithTheirPlace)
{
    struct Case {
        const char *name;
        // Breaks the operation's CRSs; returns the expected text after the operation name.
        std::string (*breakIt)(Bank &, CoordOp *);
    };
    // Each case breaks a fresh operation and returns the text expected after the operation name;
    // the factory reports the first CRS problem it keeps, in the form "Input" or "Output" and then
    // the missing part.
    const Case cases[] = {
        {"no source CRS", [](Bank &, CoordOp *op) { op->sourceCRS = nullptr; return std::string(": Input CRS undefined"); }},
        {"no target datum", [](Bank &, CoordOp *op) { op->targetCRS->datum = nullptr; return std::string(": Output Datum undefined"); }},
        {"no ellipsoid", [](Bank &, CoordOp *op) { op->sourceCRS->datum->ellipsoid = nullptr; return std::string(": Input Ellipsoid undefined"); }},
        {"ellipsoid without unit", [](Bank &b, CoordOp *op) {
             op->sourceCRS->datum->ellipsoid = b.MakeEllipsoid(1, "no unit", 6378137.0, 298.0);
             op->sourceCRS->datum->ellipsoid->uom = nullptr;
             return std::string(": Input Ellipsoid - cannot compute constants"); }},
        {"both fail: the second stands", [](Bank &, CoordOp *op) {
             // With both CRSs gone, the text names only the output, so the check of the target
             // overwrites the message left by the check of the source.
             op->sourceCRS = nullptr; op->targetCRS = nullptr; return std::string(": Output CRS undefined"); }},
        {"compound without horizontal part", [](Bank &b, CoordOp *op) {
             // A compound CRS with no datum of its own and only a vertical part: the text puts
             // "Input , " before the part that is missing.
             CoordRefSys *compound = b.MakeCRS("compound", 0, nullptr);
             compound->verticalCRS = b.MakeCRS("height", 7, b.MakeDatum("vertical", nullptr, nullptr, 1));
             op->sourceCRS = compound;
             return std::string(": Input , Horizontal CRS undefined"); }},
        {"compound whose vertical part has a geodetic datum without ellipsoid", [](Bank &b, CoordOp *op) {
             CoordRefSys *compound = b.MakeCRS("compound", 0, nullptr);
             compound->horizontalCRS = b.Geographic("horizontal", b.grs80);
             // The vertical part's datum is made with a null ellipsoid, so the check reaches the
             // vertical datum's ellipsoid and reports it as undefined.
             compound->verticalCRS = b.MakeCRS("height", 7, b.MakeDatum("geodetic", nullptr));
             op->sourceCRS = compound;
             return std::string(": Input , Vertical Ellipsoid undefined"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bank bank;
        CoordOp *op = SevenParameter(bank);
        // The name is read before breakIt runs, because some cases replace or clear the CRSs.
        const std::string expected = op->name + c.breakIt(bank, op);
        std::string error;
        EXPECT_FALSE(Create(op, false, error));
        EXPECT_EQ(expected, error);
    }
}

TEST(TransformationCRS, ProjectedAndVerticalCRSsNeedNoEllipsoid)
{
    Bank bank;
    CoordOp *op = SevenParameter(bank);
    // A projected source with no datum and a vertical target whose datum has no ellipsoid: the
    // geographic checks above would refuse these, but here the operation is built.
    op->sourceCRS = bank.MakeCRS("projected", 6, nullptr, bank.metre);
    op->targetCRS = bank.MakeCRS("height", 7, bank.MakeDatum("vertical", nullptr, nullptr, 1));
    EXPECT_TRUE(CreateOk(op));
}

TEST(TransformationCRS, AConversionRecordsNoCRSsAndNoDatums)
{
    Bank bank;
    // A conversion with no CRSs: the factory builds it, and both getters below return null instead
    // of a default CRS or datum.
    CoordOp *op = bank.MakeOperation("3D to 2D", 9659, "Geographic3D to 2D conversion", nullptr, nullptr, 0);
    Ptr t = CreateOk(op);
    ASSERT_TRUE(t);
    EXPECT_EQ(nullptr, t->GetSourceCRS());
    EXPECT_EQ(nullptr, t->GetTargetDatum());
}

TEST(TransformationCRS, ReverseSwapsTheCRSsAndDatums)
{
    Bank bank;
    CoordOp *op = SevenParameter(bank);
    Ptr t = CreateOk(op, true);
    ASSERT_TRUE(t);
    // In reverse the source getter returns the operation's target CRS, and the target datum is the
    // source CRS's datum.
    EXPECT_EQ(op->targetCRS, t->GetSourceCRS());
    EXPECT_EQ(op->sourceCRS->datum, t->GetTargetDatum());
}

// ---- guarded transform ----------------------------------------------------------------------

namespace {
// A method whose transform raises what a test asks for.
class Raising : public CoordinateTransformation {
public:
    Raising(CoordOp *op, int what) : CoordinateTransformation(op, false), m_what(what) {}
    void ReadParameters() override {}
    bool Transform(double &lat, double &, double &, double &, double &, double &) override
    {
        // Case 1 raises a math error inside Transform; case 2 throws an int, which is not a math
        // error; case 0 returns true.
        if (m_what == 1)
            lat = checked::log(0.0); // raises X_EMathError
        if (m_what == 2)
            throw 42;
        return true;
    }

private:
    int m_what;
};
} // namespace

TEST(TransformationGuard, AMathErrorFailsThePointAndOtherExceptionsPassOn)
{
    Bank bank;
    CoordOp *op = SevenParameter(bank);
    Point p;
    Raising mathError(op, 1);
    // TryTransform catches the math error and reports the point as failed, so the exception does
    // not reach the caller.
    EXPECT_FALSE(mathError.TryTransform(p.lat, p.lon, p.h, p.X, p.Y, p.Z));
    Raising fine(op, 0);
    EXPECT_TRUE(fine.TryTransform(p.lat, p.lon, p.h, p.X, p.Y, p.Z));
    Raising other(op, 2);
    // Only math errors are turned into a failed point; the int escapes TryTransform unchanged.
    EXPECT_THROW(other.TryTransform(p.lat, p.lon, p.h, p.X, p.Y, p.Z), int);
}

// ---- geographic methods ---------------------------------------------------------------------

TEST(LongitudeRotation, GradsAreRadiansAndReverseSubtracts)
{
    Bank bank;
    CoordOp *op = bank.MakeOperation("NTF (Paris) to NTF (1)", 9601, "Longitude rotation",
                                     bank.Geographic("NTF (Paris)", bank.grs80, bank.paris),
                                     bank.Geographic("NTF", bank.grs80));
    // 200 grads is Pi radians, so the forward loads Pi and the reverse, with the sign flipped,
    // loads -Pi.
    bank.AddValue(op, 8602, 200.0, bank.grad);
    for (bool reverse : {false, true}) {
        Ptr t = CreateOk(op, reverse);
        ASSERT_TRUE(t);
        EXPECT_DOUBLE_EQ(reverse ? -Pi : Pi, Param(*t, 8602));
        Point p{0.8, 0.1, 5.0, 1.0, 2.0, 3.0};
        EXPECT_TRUE(t->TryTransform(p.lat, p.lon, p.h, p.X, p.Y, p.Z));
        // Forwards 0.1 + pi, given back on the same meridian within -pi..pi.
        EXPECT_DOUBLE_EQ(0.1 - Pi, p.lon);
        // Latitude, height and Z are left untouched; only the longitude moves. In reverse, 0.1 -
        // Pi is already in range, so both directions end on the same value.
        EXPECT_EQ(0.8, p.lat);
        EXPECT_EQ(5.0, p.h);
        EXPECT_EQ(3.0, p.Z);
    }
}

TEST(GeographicOffsets, AddLatitudeLongitudeAndForTheHeightMethodTheHeight)
{
    struct Case {
        int method;
        bool reverse;
        double dLat, dLon, dH; // seconds, seconds, metres expected
    };
    // Method 9619 changes only latitude and longitude; 9618 also adds the 8604 height offset, and
    // every offset flips sign in reverse.
    const Case cases[] = {
        {9619, false, 5.0, -3.0, 0.0},
        {9619, true, -5.0, 3.0, 0.0},
        {9618, false, 5.0, -3.0, 12.5},
        {9618, true, -5.0, 3.0, -12.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.method) + (c.reverse ? " reverse" : " forward"));
        Bank bank;
        CoordOp *op = bank.MakeOperation("offsets", c.method, "Geographic2D offsets",
                                         bank.Geographic("A", bank.grs80), bank.Geographic("B", bank.grs80));
        bank.AddValue(op, 8601, 5.0, bank.arcSecond);
        bank.AddValue(op, 8602, -3.0, bank.arcSecond);
        if (c.method == 9618)
            bank.AddValue(op, 8604, 12.5, bank.metre);
        Ptr t = CreateOk(op, c.reverse);
        ASSERT_TRUE(t);
        Point p{0.5, 0.2, 100.0, 7.0, 8.0, 9.0};
        EXPECT_TRUE(t->TryTransform(p.lat, p.lon, p.h, p.X, p.Y, p.Z));
        // 5 and -3 arc-seconds are turned into radians and added to latitude 0.5 and longitude
        // 0.2; the 1e-15 tolerance allows for rounding in that addition.
        EXPECT_NEAR(0.5 + c.dLat * ArcSec, p.lat, 1e-15);
        EXPECT_NEAR(0.2 + c.dLon * ArcSec, p.lon, 1e-15);
        // For 9619 dH is 0, so the height of 100 m must stay unchanged.
        EXPECT_DOUBLE_EQ(100.0 + c.dH, p.h);
        EXPECT_EQ(9.0, p.Z);
    }
}

// Rotations and offsets at and across 180 degrees and next to each pole, forwards and in reverse:
// a longitude computed beyond -180..180 is given back on the same meridian within it, a value in
// range exactly as computed (180 and -180 included), and a point carried beyond a pole is refused
// with that reason. A geocentric method onto a CRS on the Paris meridian does the same.
TEST(GeographicMethods, LongitudesComeBackWithin180AndLatitudesBeyondAPoleAreRefused)
{
    struct Row {
        const char *what;
        int method;             // 9601 rotation, 9618/9619 offsets
        double dLat, dLon;      // degrees (dLon in grads for the Paris rotation)
        bool grads, reverse;
        double lat, lon;        // degrees, in
        double wantLat, wantLon; // degrees; NaN latitude: refused
    };
    // A NaN expected latitude marks a row where the point must be refused; its longitude
    // expectation is not used.
    const double refused = std::nan("");
    // The Paris meridian in degrees: 2.5969213 grads × 0.9 = 2.33722917.
    const double paris = 2.5969213 * 0.9; // degrees
    const Row rows[] = {
        {"rotation -8.53507, reverse across 180", 9601, 0, -8.53507, false, true, 10, 179.9999995, 10,
         179.9999995 + 8.53507 - 360},
        {"rotation -8.53507, forwards in range", 9601, 0, -8.53507, false, false, 10, 179.9999995, 10,
         179.9999995 - 8.53507},
        {"Paris rotation, reverse at -180", 9601, 0, 2.5969213, true, true, 0, -180, 0, 180 - paris},
        {"Paris rotation, forwards at 180", 9601, 0, 2.5969213, true, false, -30, 180, -30, paris - 180},
        {"Paris rotation, forwards at the north pole", 9601, 0, 2.5969213, true, false, 90, -179, 90,
         -179 + paris},
        {"offsets, forwards across 180", 9619, 0.01, 0.02, false, false, 50, 179.99, 50.01, -179.99},
        {"offsets, reverse across -180", 9619, 0.01, 0.02, false, true, 50, -179.99, 49.99, 179.99},
        {"offsets, forwards onto 180", 9619, 0.01, 0.01, false, false, 50, 179.99, 50.01, 180},
        {"offsets, forwards at 180", 9619, 0.01, 0, false, false, 50, 180, 50.01, 180},
        {"offsets, forwards at -180", 9619, 0.01, 0, false, false, 50, -180, 50.01, -180},
        {"offsets, forwards beyond the north pole", 9619, 0.01, 0.02, false, false, 89.995, 10, refused, 0},
        {"offsets, reverse beyond the south pole", 9619, 0.01, 0.02, false, true, -89.995, 10, refused, 0},
        {"offsets, onto the north pole", 9619, 0.005, 0.02, false, false, 89.995, 10, 90, 10.02},
        {"offsets with height, across 180", 9618, -0.01, 0.02, false, false, -89.99, 179.995, -90, -179.985},
        {"offsets with height, beyond the south pole", 9618, -0.01, 0.02, false, false, -89.995, 179.995, refused,
         0},
        {"offsets with height, a latitude 149 degrees on", 9618, 148.9986, 0, false, false, -52.952, 87.524,
         refused, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Bank bank;
        CoordOp *op = bank.MakeOperation("edge", row.method, "edge", bank.Geographic("A", bank.grs80),
                                         bank.Geographic("B", bank.grs80));
        // The rotation reads only 8602; the offsets also need the latitude offset 8601.
        if (row.method != 9601)
            bank.AddValue(op, 8601, row.dLat, bank.degree);
        // Only the Paris rows give the longitude in grads, which the loader turns into radians the
        // same way as degrees.
        bank.AddValue(op, 8602, row.dLon, row.grads ? bank.grad : bank.degree);
        if (row.method == 9618)
            bank.AddValue(op, 8604, 3.0, bank.metre);
        Ptr t = CreateOk(op, row.reverse);
        ASSERT_TRUE(t);
        // Rows are in degrees and are turned into radians before the call; the getters and the
        // checks below work in radians.
        Point p{row.lat * Deg, row.lon * Deg, 100.0, 0.0, 0.0, 0.0};
        const Point in = p;
        const bool ok = t->TryTransform(p.lat, p.lon, p.h, p.X, p.Y, p.Z);
        // Refused rows include 89.995 + 0.01 = 90.005 and -52.952 + 148.9986 = 96.0466 in
        // latitude; onto the pole, 89.995 + 0.005 = 90 exactly, is accepted.
        if (std::isnan(row.wantLat)) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(t->GetErrorText().rfind("the result lies beyond a pole: latitude ", 0), 0u) << t->GetErrorText();
            // A refused point is not partly written: latitude and longitude keep their input
            // values.
            EXPECT_EQ(p.lat, in.lat); // the point stays as it was
            EXPECT_EQ(p.lon, in.lon);
            continue;
        }
        ASSERT_TRUE(ok) << t->GetErrorText();
        EXPECT_NEAR(p.lat / Deg, row.wantLat, 1e-10);
        EXPECT_NEAR(p.lon / Deg, row.wantLon, 1e-10);
        EXPECT_LE(std::fabs(p.lon), Pi);
        // A longitude the method computed within range is given back to the last digit.
        const double computed = in.lon + Param(*t, 8602);
        // When in.lon plus the loaded 8602 already lies within ±Pi, no wrap is applied, so the
        // result must match to the last bit; rows that cross ±180, such as the Paris reverse at
        // -180, skip this check.
        if (std::fabs(computed) <= Pi)
            EXPECT_EQ(p.lon, computed);
    }

    // Geocentric translations onto a datum on the Paris meridian: -179 degrees from Greenwich is
    // 178.66277083 from Paris, not -181.33722917.
    Bank bank;
    // Zero translations between two WGS 84 based CRSs, one with the Paris prime meridian, so the
    // only change in longitude comes from the meridian.
    CoordOp *op = bank.MakeOperation("to Paris", 9603, "Geocentric translations (geog2D domain)",
                                     bank.Geographic("WGS 84", bank.wgs84Ellipsoid),
                                     bank.Geographic("Paris", bank.wgs84Ellipsoid, bank.paris));
    for (int code : {8605, 8606, 8607})
        bank.AddValue(op, code, 0.0, bank.metre);
    for (const bool reverse : {false, true}) {
        SCOPED_TRACE(reverse ? "from Paris" : "to Paris");
        Ptr t = CreateOk(op, reverse);
        ASSERT_TRUE(t);
        // -179° from Greenwich minus 2.33722917 gives -181.33722917, and +360 brings it to
        // 178.66277083; in reverse, 179 + 2.33722917 - 360 gives -178.66277083.
        Point p{45.0 * Deg, (reverse ? 179.0 : -179.0) * Deg, 0.0, 0.0, 0.0, 0.0};
        ASSERT_TRUE(t->TryTransform(p.lat, p.lon, p.h, p.X, p.Y, p.Z));
        EXPECT_NEAR(p.lon / Deg, reverse ? -178.66277083 : 178.66277083, 1e-9);
        EXPECT_NEAR(p.lat / Deg, 45.0, 1e-12);
    }
}

TEST(Geographic3Dto2D, DropsHeightAndZBothWays)
{
    Bank bank;
    CoordOp *op = bank.MakeOperation("3D to 2D", 9659, "Geographic3D to 2D conversion",
                                     bank.Geographic("3D", bank.grs80, nullptr, 4), bank.Geographic("2D", bank.grs80));
    for (bool reverse : {false, true}) {
        Ptr t = CreateOk(op, reverse);
        ASSERT_TRUE(t);
        // The same input is used for both directions: the conversion zeros height and Z both ways
        // and leaves latitude and Y as they were.
        Point p{0.5, 0.2, 100.0, 7.0, 8.0, 9.0};
        EXPECT_TRUE(t->TryTransform(p.lat, p.lon, p.h, p.X, p.Y, p.Z));
        EXPECT_EQ(0.0, p.h);
        EXPECT_EQ(0.0, p.Z);
        EXPECT_EQ(0.5, p.lat);
        EXPECT_EQ(8.0, p.Y);
    }
}

TEST(GeographicGeocentric, ForwardWritesXYZAndReverseWritesLatLonH)
{
    Bank bank;
    CoordRefSys *geog = bank.Geographic("WGS 84", bank.wgs84Ellipsoid, nullptr, 4);
    CoordRefSys *geocentric = bank.MakeCRS("WGS 84 geocentric", 2, geog->datum);
    CoordOp *op = bank.MakeOperation("geog to geocentric", 9602, "Geographic/geocentric conversions", geog, geocentric);

    Ptr forward = CreateOk(op);
    ASSERT_TRUE(forward);
    // The latitude and longitude are given in degrees, minutes and seconds through DMS, which
    // gives radians, with the height in metres.
    Point p{DMS(53, 48, 33.82), DMS(2, 7, 46.38), 73.0, 0.0, 0.0, 0.0};
    EXPECT_TRUE(forward->TryTransform(p.lat, p.lon, p.h, p.X, p.Y, p.Z));
    // EPSG Guidance Note 7-2, geographic/geocentric conversions example.
    EXPECT_NEAR(3771793.968, p.X, 0.001);
    EXPECT_NEAR(140253.342, p.Y, 0.001);
    EXPECT_NEAR(5124304.349, p.Z, 0.001);
    EXPECT_EQ(73.0, p.h);

    Ptr reverse = CreateOk(op, true);
    ASSERT_TRUE(reverse);
    // Only X, Y and Z are given; the reverse must rebuild latitude, longitude and height from them
    // alone.
    Point q{0.0, 0.0, 0.0, p.X, p.Y, p.Z};
    EXPECT_TRUE(reverse->TryTransform(q.lat, q.lon, q.h, q.X, q.Y, q.Z));
    EXPECT_NEAR(DMS(53, 48, 33.82), q.lat, 1e-11);
    EXPECT_NEAR(DMS(2, 7, 46.38), q.lon, 1e-11);
    EXPECT_NEAR(73.0, q.h, 1e-4);
    // The reverse writes latitude, longitude and height and leaves the geocentric inputs
    // unchanged.
    EXPECT_EQ(p.X, q.X);
}

// The dataset's geographic/geocentric operations are conversions that name no CRSs: made alone
// they could convert no point, so the factory refuses them (it once reported success and every
// point then failed); given the caller's CRS pair they convert, on its ellipsoid. A conversion
// that names its CRSs uses them.
TEST(GeographicGeocentric, ConversionsTakeTheirEllipsoidFromTheCRSPair)
{
    Bank bank;
    CoordRefSys *geog = bank.Geographic("WGS 84", bank.wgs84Ellipsoid, nullptr, 4);
    CoordRefSys *geocentric = bank.MakeCRS("WGS 84 geocentric", 2, geog->datum);
    // An operation with no CRSs: made by itself it has no ellipsoid, so the factory refuses it and
    // its text contains "No ellipsoid".
    CoordOp *bare = bank.MakeOperation("WGS 84 geocentric to geog3D", 9602, "Geographic/geocentric conversions",
                                       nullptr, nullptr, otConversion);
    std::string error;
    EXPECT_FALSE(Create(bare, false, error));
    EXPECT_NE(error.find("No ellipsoid"), std::string::npos) << error;

    CoordOp *named = bank.MakeOperation("WGS 84 geocentric to geog3D", 9602, "Geographic/geocentric conversions",
                                        geocentric, geog, otConversion);
    // The overload that takes a CRS pair is tried both on the bare operation and on one whose CRSs
    // are named; in both cases the pair is geocentric first and geographic second.
    for (CoordOp *op : {bare, named})
        for (bool reverse : {false, true}) {
            SCOPED_TRACE(testing::Message() << (op == bare ? "pair given" : "named CRSs") << " reverse " << reverse);
            std::string text;
            // The pair supplies the WGS 84 ellipsoid that the bare operation lacks; the same call
            // is used for the named operation so both paths are checked.
            Ptr t(CreateCoordinateTransformation(op, geocentric, geog, reverse, text, ""));
            ASSERT_TRUE(t) << text;
            Point p{DMS(53, 48, 33.82), DMS(2, 7, 46.38), 73.0, 3771793.968, 140253.342, 5124304.349};
            // Forward starts from latitude, longitude and height with zero X, Y, Z; reverse starts
            // from the Guidance Note's X, Y, Z with zero angles.
            Point q = reverse ? Point{0.0, 0.0, 0.0, p.X, p.Y, p.Z} : Point{p.lat, p.lon, p.h, 0.0, 0.0, 0.0};
            ASSERT_TRUE(t->TryTransform(q.lat, q.lon, q.h, q.X, q.Y, q.Z));
            if (reverse) { // from X, Y, Z rounded to the millimetre: 2e-10 rad
                EXPECT_NEAR(p.lat, q.lat, 2e-10);
                EXPECT_NEAR(p.lon, q.lon, 2e-10);
                EXPECT_NEAR(p.h, q.h, 1e-3);
            } else {
                EXPECT_NEAR(p.X, q.X, 1e-3);
                EXPECT_NEAR(p.Y, q.Y, 1e-3);
                EXPECT_NEAR(p.Z, q.Z, 1e-3);
            }
        }
}

// ---- degree-4 polynomial --------------------------------------------------------------------

namespace {
// A 9651 operation with the evaluation point (degrees), the scaling factor and the 30
// coefficients, all 0 unless set afterwards through the returned operation's values.
CoordOp *Polynomial(Bank &bank, double lat0, double lon0, double m)
{
    // The evaluation point (8617, 8618) and the scaling factor 8696 come first, then one zero
    // value for each entry of Poly4Coefficients, which is 30 values for this method.
    CoordOp *op = bank.MakeOperation("poly", 9651, "Reversible polynomial of degree 4",
                                     bank.Geographic("A", bank.grs80), bank.Geographic("B", bank.grs80));
    bank.AddValue(op, 8617, lat0, bank.degree, false);
    bank.AddValue(op, 8618, lon0, bank.degree, false);
    bank.AddValue(op, 8696, m, bank.unity, false);
    // Each coefficient takes its code from the table, so SetCoefficient can later find it by code.
    for (const auto &c : Geodesy::Poly4Coefficients)
        bank.AddValue(op, c.code, 0.0, bank.coefficient);
    return op;
}

void SetCoefficient(CoordOp *op, int code, double value)
{
    // Sets every value with the given code; an unknown code changes nothing, so the coefficient
    // stays 0.
    for (CoordOpParmVal *v : op->parameterValues)
        if (v->parameterCode == code)
            v->value = value;
}

Point RunDegrees(CoordinateTransformation &t, double latDeg, double lonDeg)
{
    // Height 3 and Z 6 are set so the caller can check that the polynomial changes only latitude
    // and longitude.
    Point p{latDeg * Deg, lonDeg * Deg, 3.0, 4.0, 5.0, 6.0};
    EXPECT_TRUE(t.TryTransform(p.lat, p.lon, p.h, p.X, p.Y, p.Z));
    EXPECT_EQ(3.0, p.h);
    EXPECT_EQ(6.0, p.Z);
    // Converts the result back to degrees for comparison; height and the other members are
    // returned as they are.
    return Point{p.lat / Deg, p.lon / Deg, p.h, p.X, p.Y, p.Z};
}
} // namespace

TEST(Polynomial, ConstantTermsMoveEveryPointAndReverseNegatesThem)
{
    struct Case {
        const char *name;
        double m;
        bool reverse;
        double lat, lon;       // degrees in
        double dLat, dLon;     // degrees expected
    };
    const Case cases[] = {
        {"forward", 1.0, false, 52.0, 5.0, 0.001, -0.002},
        {"reverse", 1.0, true, 52.0, 5.0, -0.001, 0.002},
        {"scaling factor 0: the terms in U and V vanish", 0.0, false, 40.0, -3.0, 0.001, -0.002},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bank bank;
        CoordOp *op = Polynomial(bank, 50.0, 4.0, c.m);
        // 8623 and 8639 are the constant terms A0 and B0 that the table test below reads; they
        // move every point by 0.001° in latitude and -0.002° in longitude.
        SetCoefficient(op, 8623, 0.001);
        SetCoefficient(op, 8639, -0.002);
        // With scaling factor 0, U and V are both 0, so the coefficients set to 1 here have no
        // effect and only A0 and B0 remain.
        if (c.m == 0.0) {
            SetCoefficient(op, 8716, 1.0);
            SetCoefficient(op, 8653, 1.0);
        }
        // The reverse flips the sign of the constants, giving -0.001 and +0.002, because they were
        // added with the sign-reversal default.
        Ptr t = CreateOk(op, c.reverse);
        ASSERT_TRUE(t);
        const Point p = RunDegrees(*t, c.lat, c.lon);
        EXPECT_NEAR(c.lat + c.dLat, p.lat, 1e-12);
        EXPECT_NEAR(c.lon + c.dLon, p.lon, 1e-12);
    }
}

TEST(Polynomial, TermsUseTheScaledOffsetsFromTheEvaluationPoint)
{
    Bank bank;
    // Evaluation point 50°, 10° and scaling factor 2, so U and V are twice the offsets in degrees.
    CoordOp *op = Polynomial(bank, 50.0, 10.0, 2.0);
    SetCoefficient(op, 8719, 1.0);  // Au1v1
    SetCoefficient(op, 8637, 10.0); // Au0v4
    SetCoefficient(op, 8644, 0.5);  // Bu0v2
    SetCoefficient(op, 8645, -1.0); // Bu3v0
    Ptr t = CreateOk(op);
    ASSERT_TRUE(t);
    // U = 2 (50.1 - 50) = 0.2, V = 2 (10.2 - 10) = 0.4.
    const Point p = RunDegrees(*t, 50.1, 10.2);
    // Latitude adds Au1v1·U·V = 0.2 × 0.4 = 0.08 and Au0v4·V⁴ = 10 × 0.0256 = 0.256.
    EXPECT_NEAR(50.1 + 0.2 * 0.4 + 10.0 * 0.0256, p.lat, 1e-12);
    // Longitude adds Bu0v2·V² = 0.5 × 0.16 = 0.08 and Bu3v0·U³ = -1 × 0.008.
    EXPECT_NEAR(10.2 + 0.5 * 0.16 - 0.008, p.lon, 1e-12);
}

TEST(Polynomial, TheImportedCoefficientTableGivesA0AndB0AtTheEvaluationPoint)
{
    Bank bank;
    CoordOp *op = bank.MakeOperation("poly", 9651, "Reversible polynomial of degree 4",
                                     bank.Geographic("A", bank.grs80), bank.Geographic("B", bank.grs80));
    // Only the evaluation point and scaling factor are added by hand; the 30 coefficients come
    // from MakePoly4ParameterValues.
    bank.AddValue(op, 8617, 52.0, bank.degree, false);
    bank.AddValue(op, 8618, 5.0, bank.degree, false);
    bank.AddValue(op, 8696, 1.0, bank.unity, false);
    std::vector<std::unique_ptr<CoordOpParmVal>> owned;
    // The values are kept alive by owned, while op holds only raw pointers to them, so owned must
    // last as long as the transformation uses them.
    MakePoly4ParameterValues(owned, false);
    double A0 = 0.0, B0 = 0.0;
    for (const auto &owner : owned) {
        CoordOpParmVal *v = owner.get();
        // Sign reversal and the coefficient unit are set here rather than taken as given, so the
        // values load the same way as in the Polynomial helper.
        v->signReversal = true;
        v->uom = bank.coefficient;
        op->parameterValues.push_back(v);
        if (v->parameterCode == 8623)
            A0 = v->value;
        if (v->parameterCode == 8639)
            B0 = v->value;
    }
    // 3 hand-added values plus 30 imported coefficients.
    ASSERT_EQ(33u, op->parameterValues.size());
    Ptr t = CreateOk(op);
    ASSERT_TRUE(t);
    // At the evaluation point U = V = 0, so every term with U or V drops out and only the imported
    // A0 and B0 move the point.
    const Point p = RunDegrees(*t, 52.0, 5.0);
    EXPECT_DOUBLE_EQ(52.0 + A0, p.lat);
    EXPECT_DOUBLE_EQ(5.0 + B0, p.lon);
}

// ---- seismic bin grids ----------------------------------------------------------------------

namespace {
struct BinGrid {
    Bank bank;
    CoordRefSys *projected;
    CoordRefSys *bins;
    CoordOp *op;

    // theta in degrees; unit of the projected CRS's axes.
    BinGrid(int method, double I0, double J0, double E0, double N0, double k, double wI, double wJ,
            double theta, UOM *unit = nullptr)
    {
        // Only the first axis's unit is read by the feet test, which changes it after
        // construction; the default is metres.
        projected = bank.MakeCRS("projected", 6, nullptr, unit ? unit : bank.metre);
        bins = bank.MakeCRS("bin grid", 1, bank.MakeDatum("survey", nullptr, nullptr, 2));
        op = bank.MakeOperation("bin grid", method, "P6 seismic bin grid coordinate operation", projected, bins);
        // Stored under codes 8733 to 8742 in this order; the last two, both 1.0, are the node
        // increments that the zero-value test names as 8741 and 8742.
        const double values[] = {I0, J0, E0, N0, k, wI, wJ, theta, 1.0, 1.0};
        UOM *units[] = {bank.unity, bank.unity, bank.metre, bank.metre, bank.unity,
                        bank.metre, bank.metre, bank.degree, bank.unity, bank.unity};
        // Each value is added with false as the last argument, so a reverse does not negate the
        // origin, widths or angle.
        for (int i = 0; i < 10; ++i)
            bank.AddValue(op, 8733 + i, values[i], units[i], false);
    }
};

std::pair<double, double> Apply(CoordinateTransformation &t, double a, double b)
{
    Point p{a, b, 1.0, 2.0, 3.0, 4.0};
    EXPECT_TRUE(t.TryTransform(p.lat, p.lon, p.h, p.X, p.Y, p.Z));
    EXPECT_EQ(1.0, p.h);
    return {p.lat, p.lon};
}
} // namespace

TEST(SeismicBinGrid, GuidanceNoteExampleBothWays)
{
    // EPSG Guidance Note 7-2, P6 I=J+90 example: bin node (300, 247).
    BinGrid g(9666, 1.0, 1.0, 456781.0, 5836723.0, 0.99984, 25.0, 12.5, 20.0);
    // The operation runs from the projected CRS to the bin grid, so the reverse is what takes bin
    // node (300, 247) to easting and northing.
    Ptr toProjected = CreateOk(g.op, true);
    ASSERT_TRUE(toProjected);
    auto [E, N] = Apply(*toProjected, 300.0, 247.0);
    EXPECT_NEAR(464855.62, E, 0.005);
    EXPECT_NEAR(5837055.90, N, 0.005);
    Ptr toBin = CreateOk(g.op);
    ASSERT_TRUE(toBin);
    // The forward then takes the computed easting and northing back to the node, to within 1e-9.
    auto [I, J] = Apply(*toBin, E, N);
    EXPECT_NEAR(300.0, I, 1e-9);
    EXPECT_NEAR(247.0, J, 1e-9);
}

TEST(SeismicBinGrid, TheSenseOfTheIAxisDependsOnTheMethod)
{
    struct Case {
        int method;
        double dE, dN, dI, dJ;
    };
    const Case cases[] = {
        {9666, 25.0, 0.0, 1.0, 0.0},
        {1049, 25.0, 0.0, -1.0, 0.0},
        {9666, 0.0, 25.0, 0.0, 1.0},
        {1049, 0.0, 25.0, 0.0, 1.0},
        {9666, 0.0, 0.0, 0.0, 0.0},
        {1049, 0.0, 0.0, 0.0, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.method) + " dE " + std::to_string(c.dE) + " dN " + std::to_string(c.dN));
        // Bin widths of 25 m, scale factor 1 and no rotation, so each 25 m step moves one node.
        BinGrid g(c.method, 10.0, 20.0, 500000.0, 6000000.0, 1.0, 25.0, 25.0, 0.0);
        Ptr t = CreateOk(g.op);
        ASSERT_TRUE(t);
        auto [I, J] = Apply(*t, 500000.0 + c.dE, 6000000.0 + c.dN);
        EXPECT_NEAR(10.0 + c.dI, I, 1e-12);
        EXPECT_NEAR(20.0 + c.dJ, J, 1e-12);
        Ptr back = CreateOk(g.op, true);
        ASSERT_TRUE(back);
        auto [E, N] = Apply(*back, I, J);
        EXPECT_NEAR(500000.0 + c.dE, E, 1e-6);
        EXPECT_NEAR(6000000.0 + c.dN, N, 1e-6);
    }
}

TEST(SeismicBinGrid, ProjectedValuesInFeetAreConvertedOnBothSides)
{
    BinGrid g(9666, 0.0, 0.0, 0.0, 0.0, 1.0, 25.0, 25.0, 0.0, nullptr);
    // The axis unit is changed after construction, which the factory reads when the transformation
    // is built.
    g.projected->coordSys->axis1->uom = g.bank.usFoot;
    Ptr toBin = CreateOk(g.op);
    ASSERT_TRUE(toBin);
    // 50 m expressed in US survey feet, with one foot = 12/39.37 m.
    const double feet = 50.0 * 39.37 / 12.0; // 50 m
    auto [I, J] = Apply(*toBin, feet, 2.0 * feet);
    // 50 m is two 25 m bins in I, and 100 m is four in J, so feet are turned into metres before
    // the grid is applied, and back again in the reverse.
    EXPECT_NEAR(2.0, I, 1e-9);
    EXPECT_NEAR(4.0, J, 1e-9);
    Ptr toProjected = CreateOk(g.op, true);
    ASSERT_TRUE(toProjected);
    auto [E, N] = Apply(*toProjected, 2.0, 4.0);
    EXPECT_NEAR(feet, E, 1e-9);
    EXPECT_NEAR(2.0 * feet, N, 1e-9);
}

// A width, an increment or a scale factor at or below 0 would put every bin onto the origin (or
// divide by 0) and report it as computed: the set-up refuses it, both ways, by name.
TEST(SeismicBinGrid, AValueAtOrBelowZeroIsRefusedAtSetUpByName)
{
    const struct {
        int parameter;
        double value;
        const char *named;
    } cases[] = {{8737, 0.0, "\"Scale factor of bin grid\" (8737) is 0"},
                 {8738, 0.0, "\"Bin width on I-axis\" (8738) is 0"},
                 {8739, -12.5, "\"Bin width on J-axis\" (8739) is -12.5"},
                 {8741, 0.0, "\"Bin node increment on I-axis\" (8741) is 0"},
                 {8742, -1.0, "\"Bin node increment on J-axis\" (8742) is -1"}};
    for (const auto &c : cases)
        for (int method : {9666, 1049})
            for (bool reverse : {false, true}) {
                SCOPED_TRACE(std::to_string(c.parameter) + " " + std::to_string(method) +
                             (reverse ? " reverse" : ""));
                // A valid grid with theta 30°; one value is then set to zero or below, and every
                // method and direction must refuse it.
                BinGrid g(method, 5.0, 5.0, 1000.0, 2000.0, 1.0, 25.0, 25.0, 30.0);
                // The value is found by parameter code, so the case table does not depend on where
                // BinGrid put it.
                for (CoordOpParmVal *value : g.op->parameterValues)
                    if (value->parameterCode == c.parameter)
                        value->value = c.value;
                std::string error;
                EXPECT_FALSE(Create(g.op, reverse, error));
                // The text begins with the operation name and a blank line, then names the
                // parameter, its code and the value as given (0, -12.5, -1).
                EXPECT_EQ(error, std::string("bin grid\n\nThe value of parameter ") + c.named +
                                     ", where it must be greater than 0: the transformation "
                                     "cannot be computed with it.");
            }
}

TEST(SeismicBinGrid, NeedsOneProjectedAndOneBinGridCRS)
{
    BinGrid g(9666, 0.0, 0.0, 0.0, 0.0, 1.0, 25.0, 25.0, 0.0);
    // The target is replaced by a second projected CRS, so there is no bin grid CRS on either
    // side.
    g.op->targetCRS = g.bank.MakeCRS("other projected", 6, nullptr, g.bank.metre);
    std::string error;
    EXPECT_FALSE(Create(g.op, false, error));
    // The text does not include the operation name, unlike the other set-up refusals in this file.
    EXPECT_EQ("Bin grid transformation must be applied to one projected and one bin grid CRS", error);
}
