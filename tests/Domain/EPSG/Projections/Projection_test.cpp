// The projection base and factory: the checks of the construction chain, parameter loading in
// base units, the guarded wrappers, the unit conversions of the CRS's axes and the shared rules for
// point and line scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Domain/EPSG/Entities/CoordOpParm.h"
#include "Domain/EPSG/Entities/MethodCodes.h"
#include "Domain/EPSG/Projections/Projection.h"
#include "Domain/EPSG/Projections/ProjectionFactory.h"
#include "Domain/EPSG/Projections/ProjectionTestSupport.h"
#include "Utils/MathError.h"

using namespace Domain::EPSG;
using namespace ProjectionTest;

namespace {

std::unique_ptr<Projection> Create(CRSFixture &f, std::string &error)
{
    // Takes ownership of the factory's raw pointer so each test frees the projection it builds.
    // The fixture's CRS is passed by address, so the fixture must outlive the call.
    return std::unique_ptr<Projection>(CreateProjection(&f.crs, error));
}

TEST(ProjectionFactory, RefusesWhatIsNoUsableProjectedCRS)
{
    // The string starts non-empty, so the check below shows that the factory writes its message
    // over the caller's text on a null CRS instead of leaving it.
    std::string error = "untouched";
    EXPECT_EQ(CreateProjection(nullptr, error), nullptr);
    EXPECT_EQ(error, "Invalid CRS");

    // Each case spoils one link of an otherwise valid Utm31N fixture, so only the check for that
    // link fails and its message alone is expected.
    struct Case {
        const char *name;
        // Capture-free lambdas convert to this plain function pointer, which lets the table be a
        // constant array of aggregates.
        void (*breakIt)(CRSFixture &);
        const char *expected;
    };
    // The expected texts show three message shapes. The first three name the CRS by code and name.
    // The link checks name the CRS and then a blank line. The count check names the conversion and
    // the method, with the required and found counts.
    const Case cases[] = {
        {"geographic CRS", [](CRSFixture &f) { f.crs.kind = 3; },
         "CRS 32000 test projected CRS is not a projected CRS"},
        {"no conversion", [](CRSFixture &f) { f.crs.projection = nullptr; },
         "CRS 32000 test projected CRS does not have a projection operation"},
        {"no method", [](CRSFixture &f) { f.conversion.method = nullptr; },
         "Unable to find projection method for CRS 32000 test projected CRS"},
        {"unsupported method", [](CRSFixture &f) { f.method.code = 1024; f.method.name = "Popular Visualisation Pseudo Mercator"; },
         "Popular Visualisation Pseudo Mercator\n\nMethod not supported - please contact ZELQ"},
        {"no base CRS", [](CRSFixture &f) { f.crs.baseCRS = nullptr; },
         "test projected CRS\n\nBase Geographic CRS undefined"},
        {"no datum", [](CRSFixture &f) { f.baseCRS.datum = nullptr; }, "test projected CRS\n\nDatum undefined"},
        {"no ellipsoid", [](CRSFixture &f) { f.datum.ellipsoid = nullptr; },
         "test projected CRS\n\nEllipsoid undefined"},
        {"no prime meridian", [](CRSFixture &f) { f.datum.primeMeridian = nullptr; },
         "test projected CRS\n\nPrime meridian undefined"},
        {"ellipsoid without unit", [](CRSFixture &f) { f.ellipsoid.uom = nullptr; },
         "test projected CRS\n\nCannot compute Ellipsoid constants"},
        {"one parameter value short", [](CRSFixture &f) { f.conversion.parameterValues.pop_back(); },
         "test conversion\nTransverse Mercator\n\nParameters required: 5\nParameters found: 4"},
    };
    // Each case gets a fresh fixture because breakIt mutates it; reusing one would carry an
    // earlier spoilt link into later cases and change which check fails first.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f = Utm31N();
        c.breakIt(*f);
        std::string text;
        // A refusal returns null and leaves its reason in the string passed in.
        EXPECT_EQ(Create(*f, text), nullptr);
        EXPECT_EQ(text, c.expected);
    }
}

// A projection whose constants raise a math error (the logarithm of 0), as a formula at the edge
// of its domain does.
class ConstantsRaise : public Projection {
public:
    // Utm31N carries five parameter values, as the count case above shows (required 5, found 4
    // after one is removed). With a count of 5 the count check passes and SetUp reaches
    // ComputeConstants.
    explicit ConstantsRaise(CoordRefSys *crs) : Projection(crs) { m_RequiredParameterCount = 5; }
    std::string GetName() const override { return "raises"; }
    void ReadParameters() override {}
    // The only step that fails: the logarithm of 0 raises a math error of type SING inside the
    // checked wrapper.
    void ComputeConstants() override { checked::log(0.0); }
    bool Forward(double, double, double *, double *, bool, double *, double *) const override { return false; }
    bool Inverse(double, double, double *, double *) const override { return false; }
    void PointScaleAndConvergence(double, double, double *, double *) const override {}
    double LineScaleFactor(double, double, double, double) const override { return 0.0; }
    double OriginLatitude() const override { return 0.0; }
    double OriginLongitude() const override { return 0.0; }
};

TEST(ProjectionFactory, MathErrorsOfTheSetUpAreReportedNotThrown)
{
    Fixture f = Utm31N();
    ConstantsRaise p(&f->crs);
    // Before SetUp nothing is recorded, so the error seen afterwards comes from SetUp itself.
    ASSERT_FALSE(p.HasError());
    EXPECT_NO_THROW(p.SetUp());
    EXPECT_TRUE(p.HasError());
    // rfind with position 0 tests for a prefix only, so the text may continue after "log" with
    // whatever detail the math error adds.
    EXPECT_EQ(p.GetErrorText().rfind("test projected CRS\n\nCannot compute projection constants: Math error type SING: log", 0), 0u)
        << p.GetErrorText();
}

// Each method is given one parameter value too many, so its count check fails. The message then
// proves that the factory reached the class for that code and that the class holds its own
// required count.
TEST(ProjectionFactory, BuildsTheClassOfEveryProjectionMethod)
{
    struct Case {
        int code;
        int parameters;
        int variant;
    };
    // Required parameter counts and variants by method code.
    const Case cases[] = {{9801, 5, 4}, {9802, 6, 5}, {9804, 5, 1}, {9805, 4, 2}, {9806, 4, 0}, {9807, 5, 0},
                          {9808, 5, 0}, {9809, 5, 0}, {9810, 5, 1}, {9811, 4, 0}, {9812, 7, 1}, {9815, 7, 2},
                          {9818, 4, 0}, {9820, 4, 0}, {9822, 6, 0}, {9829, 4, 2}, {9830, 4, 3}};
    // The factory's methods and the entity model's list of supported projection methods agree.
    std::vector<int> listed = GetSupportedProjectionMethodCodes();
    // Equal sizes plus the membership of all 17 distinct codes mean the two lists hold exactly the
    // same codes, with no extra and no duplicate in the listed ones.
    ASSERT_EQ(listed.size(), std::size(cases));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_NE(std::find(listed.begin(), listed.end(), c.code), listed.end());
        // A count check failure names the class's own count, so one value too many shows it
        // without depending on any class's formulas.
        CRSFixture f(c.code, "method " + std::to_string(c.code), 6378137.0, 298.257223563);
        // The loop runs from 0 up to parameters inclusive, so it adds parameters + 1 values with
        // codes 9000 + i. For 9805, which requires 4, it adds 9000 to 9004, and the message reads
        // "required: 4" and "found: 5". None of these codes belongs to any method, so the count is
        // checked before any value is looked up by its code.
        for (int i = 0; i <= c.parameters; ++i)
            f.Unity(9000 + i, 0.0);
        std::string error;
        EXPECT_EQ(Create(f, error), nullptr);
        EXPECT_EQ(error, "test conversion\nmethod " + std::to_string(c.code) + "\n\nParameters required: " +
                             std::to_string(c.parameters) + "\nParameters found: " + std::to_string(c.parameters + 1));
    }
}

TEST(ProjectionFactory, NamesAndVariantsOfTheConicCylindricalAndPolarClasses)
{
    struct Case {
        Fixture (*make)();
        const char *name;
        int variant;
    };
    // The variant numbers follow the suffix table tested below: 1 to 3 give A to C, 4 gives SP1, 5
    // gives SP2, and 0 gives no suffix.
    const Case cases[] = {
        {JamaicaGrid, "Lambert Conic Conformal Projection SP1", 4},
        {TexasSouthCentral, "Lambert Conic Conformal Projection SP2", 5},
        {Neiez, "Mercator Variant A", 1},
        {CaspianSea, "Mercator Variant B", 2},
        {TrinidadGrid, "Cassini Soldner", 0},
        {BritishNationalGrid, "Transverse Mercator", 0},
        {Lo29, "Transverse Mercator South Oriented", 0},
        {UpsNorth, "Polar Stereographic Variant A", 1},
        {AustralianAntarctic, "Polar Stereographic Variant B", 2},
        {TerreAdelie, "Polar Stereographic Variant C", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f = c.make();
        // The string keeps "untouched" on success, which shows the factory writes it only on a
        // refusal.
        std::string error = "untouched";
        auto p = Create(*f, error);
        ASSERT_NE(p, nullptr) << error;
        EXPECT_EQ(error, "untouched");
        EXPECT_EQ(p->GetName(), c.name);
        EXPECT_EQ(p->GetVariant(), c.variant);
        EXPECT_FALSE(p->HasError());
    }
}

TEST(ProjectionBase, VariantSuffixes)
{
    // Only 1 to 5 carry a suffix. Index 6 and -1 show that values outside that range give an empty
    // string, not an out-of-range read.
    const char *expected[] = {"", "A", "B", "C", "SP1", "SP2", ""};
    for (int v = 0; v <= 6; ++v)
        EXPECT_EQ(Projection::VariantSuffix(v), expected[v]) << v;
    EXPECT_EQ(Projection::VariantSuffix(-1), "");
}

TEST(ProjectionBase, ParametersArriveInBaseUnits)
{
    Fixture f = TexasSouthCentral();
    std::string error;
    auto p = Create(*f, error);
    ASSERT_NE(p, nullptr) << error;
    // The parameter map is keyed by parameter code and holds each value already converted from its
    // stored unit to the base unit.
    const auto &parms = p->GetParameters();
    // 27.50 in sexagesimal DMS is 27 degrees 50 minutes; 2000000 US survey feet in metres.
    EXPECT_NEAR(parms.at(PC::LatitudeOfFalseOrigin), DMS(27, 50), 1e-15);
    EXPECT_NEAR(parms.at(PC::LatitudeOf1stStandardParallel), DMS(28, 23), 1e-15);
    // 2000000 × 1200 / 3937 is about 609601.2192 m. The 1e-6 tolerance checks the US survey foot
    // factor, not the international foot.
    EXPECT_NEAR(parms.at(PC::EastingAtFalseOrigin), 2000000.0 * 1200.0 / 3937.0, 1e-6);
    // For this class both origin accessors read straight from the false-origin parameters.
    EXPECT_DOUBLE_EQ(p->OriginLatitude(), parms.at(PC::LatitudeOfFalseOrigin));
    EXPECT_DOUBLE_EQ(p->OriginLongitude(), parms.at(PC::LongitudeOfFalseOrigin));
}

TEST(ProjectionBase, AForeignParameterCodeLeavesTheClassParameterAtZero)
{
    // A conversion with the right number of values but a foreign code leaves the class's
    // parameter at 0.
    Fixture f = Utm31N();
    // Index 0 is the latitude of natural origin. The count of values is unchanged, so set-up
    // proceeds. The value is stored under the code it carries (8899), and the class's own key is
    // left at 0.
    f->conversion.parameterValues[0]->parameterCode = 8899;
    std::string error;
    auto p = Create(*f, error);
    ASSERT_NE(p, nullptr) << error;
    EXPECT_EQ(p->GetParameters().at(PC::LatitudeOfNaturalOrigin), 0.0);
    EXPECT_EQ(p->GetParameters().count(static_cast<PC>(8899)), 1u);
}

TEST(ProjectionFactory, AValueWithoutAUsableUnitIsRefusedNamingTheParameterTheConversionAndTheCRS)
{
    // A number would otherwise be taken in whatever base unit applies: a false easting of
    // 500000 without a unit as metres, a latitude in metres as radians.
    struct Case {
        const char *what;
        // Indices 0, 2, 3 and 4 are the latitude, the scale factor, the false easting and the
        // false northing, as the expected messages name them.
        int index;                          // of the value of Utm31N that is spoilt
        // The pointer-to-member picks one of the fixture's own units, so the value points at an
        // object that lives as long as the fixture.
        Domain::EPSG::UOM Units::*unit;     // the unit it is left with; null: none
        // It is kept apart from the unit so that a code with no unit object (9999) can be told
        // from no code at all (0), and each gets its own message.
        int unitCode;                       // the code it still names
        const char *fault;
    } const cases[] = {
        {"no unit at all", 3, nullptr, 0, "\"False easting\" (8806) of the conversion \"test conversion\" (19000) has no unit of measure"},
        {"a unit the database does not hold", 2, nullptr, 9999,
         "\"Scale factor at natural origin\" (8805) of the conversion \"test conversion\" (19000) has the unit code 9999, which the database does not hold"},
        {"a latitude in metres", 0, &Units::metre, 9001,
         "\"Latitude of natural origin\" (8801) of the conversion \"test conversion\" (19000) is in metre, a unit of length, where the parameter takes a unit of angle"},
        {"a false northing in degrees", 4, &Units::degree, 9102,
         "\"False northing\" (8807) of the conversion \"test conversion\" (19000) is in degree, a unit of angle, where the parameter takes a unit of length"},
        {"a scale factor in US survey feet", 2, &Units::usFoot, 9003,
         "\"Scale factor at natural origin\" (8805) of the conversion \"test conversion\" (19000) is in US survey foot, a unit of length, where the parameter takes a unit of scale"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f = Utm31N();
        Domain::EPSG::CoordOpParmVal *value = f->conversion.parameterValues[c.index];
        // The unit and its code are set separately, on purpose, to build each kind of fault.
        value->uom = c.unit != nullptr ? &(f->units.*c.unit) : nullptr;
        value->uomCode = c.unitCode;
        std::string error;
        EXPECT_EQ(Create(*f, error), nullptr);
        // Each unit fault ends with the same sentence after the parameter's description. The range
        // faults in the next test end differently.
        EXPECT_EQ(error, std::string("test projected CRS\n\nThe value of parameter ") + c.fault +
                             ": the projection cannot be computed until the value is given its unit.");
    }
    // The method's own name for the parameter, where the method lists it.
    Fixture f = Utm31N();
    // A parameter listed by the method, with the code of the false easting. It shows that the
    // message prefers the method's name for a parameter over the default name.
    Domain::EPSG::CoordOpParm parameter;
    parameter.code = 8806;
    parameter.name = "Its name in the database";
    f->method.parameters.push_back(&parameter);
    // Index 3 is the false easting (8806). Clearing its unit and code gives the "no unit" message,
    // which now carries the listed name.
    f->conversion.parameterValues[3]->uom = nullptr;
    f->conversion.parameterValues[3]->uomCode = 0;
    std::string error;
    EXPECT_EQ(Create(*f, error), nullptr);
    EXPECT_NE(error.find("\"Its name in the database\" (8806)"), std::string::npos) << error;
}

// A definition the formulas cannot compute with is refused at set-up, by the parameter's name,
// with the value and the range it must lie in: a latitude beyond a pole gives numbers for no
// place, a scale factor of 0 puts every point on the false origin (below 0 it mirrors the map),
// and a standard parallel at a pole makes Mercator B's scale and Lambert's cone constant 0 or
// 0/0 (the 1SP cone constant sin(phi0) at the equator too). Whatever computes at its limit is set
// up.
TEST(ProjectionFactory, ADefinitionThatCannotComputeIsRefusedNamingTheParameterItsValueAndItsRange)
{
    struct Case {
        const char *what;
        Fixture (*make)();
        // The parameter code. Its value is found by this code rather than by index, since the
        // fixtures hold different parameters.
        int code;
        double value;
        // The unit in which the value is stated. Ranges in the messages are given in this unit:
        // 101 grad is checked against -100 to 100 grad, and a DMS value against -90 to 90
        // sexagesimal DMS.
        Domain::EPSG::UOM Units::*unit;
        const char *fault; // null: it is set up
    } const cases[] = {
        {"TM, origin at 91 N", Utm31N, 8801, 91.0, &Units::degree,
         "\"Latitude of natural origin\" (8801) of the conversion \"test conversion\" (19000) is 91 degree, where it must lie from -90 to 90 degree"},
        {"TM, origin at 95 S", Utm31N, 8801, -95.0, &Units::degree,
         "\"Latitude of natural origin\" (8801) of the conversion \"test conversion\" (19000) is -95 degree, where it must lie from -90 to 90 degree"},
        {"TM, origin at 101 grad", Utm31N, 8801, 101.0, &Units::grad,
         "\"Latitude of natural origin\" (8801) of the conversion \"test conversion\" (19000) is 101 grad, where it must lie from -100 to 100 grad"},
        {"LAEA, origin at 91 N", LaeaEurope, 8801, 91.0, &Units::degree,
         "\"Latitude of natural origin\" (8801) of the conversion \"test conversion\" (19000) is 91 degree, where it must lie from -90 to 90 degree"},
        {"Cassini, origin at 91 N", TrinidadGrid, 8801, 91.0, &Units::dms,
         "\"Latitude of natural origin\" (8801) of the conversion \"test conversion\" (19000) is 91 sexagesimal DMS, where it must lie from -90 to 90 sexagesimal DMS"},
        {"Polyconic, origin at 91 N", PolyconicExample, 8801, 91.0, &Units::degree,
         "\"Latitude of natural origin\" (8801) of the conversion \"test conversion\" (19000) is 91 degree, where it must lie from -90 to 90 degree"},
        {"Oblique stereographic, origin at 91 S", RDNew, 8801, -91.0, &Units::degree,
         "\"Latitude of natural origin\" (8801) of the conversion \"test conversion\" (19000) is -91 degree, where it must lie from -90 to 90 degree"},
        {"Albers, false origin at 91 S", AlbersSouth, 8821, -91.0, &Units::degree,
         "\"Latitude of false origin\" (8821) of the conversion \"test conversion\" (19000) is -91 degree, where it must lie from -90 to 90 degree"},
        {"Polar stereographic B, parallel at 95 S", AustralianAntarctic, 8832, -95.0, &Units::degree,
         "\"Latitude of standard parallel\" (8832) of the conversion \"test conversion\" (19000) is -95 degree, where it must lie from -90 to 90 degree"},
        {"TM, scale 0", Utm31N, 8805, 0.0, &Units::unity,
         "\"Scale factor at natural origin\" (8805) of the conversion \"test conversion\" (19000) is 0, where it must be greater than 0"},
        {"TM, scale -0.5", Utm31N, 8805, -0.5, &Units::unity,
         "\"Scale factor at natural origin\" (8805) of the conversion \"test conversion\" (19000) is -0.5, where it must be greater than 0"},
        {"Oblique stereographic, scale 0", RDNew, 8805, 0.0, &Units::unity,
         "\"Scale factor at natural origin\" (8805) of the conversion \"test conversion\" (19000) is 0, where it must be greater than 0"},
        {"Lambert 1SP, scale 0", JamaicaGrid, 8805, 0.0, &Units::unity,
         "\"Scale factor at natural origin\" (8805) of the conversion \"test conversion\" (19000) is 0, where it must be greater than 0"},
        {"Hotine, scale 0", [] { return RSOBorneo(false); }, 8815, 0.0, &Units::unity,
         "\"Scale factor on initial line\" (8815) of the conversion \"test conversion\" (19000) is 0, where it must be greater than 0"},
        {"Lambert 1SP, origin at the pole", JamaicaGrid, 8801, 90.0, &Units::degree,
         "\"Latitude of natural origin\" (8801) of the conversion \"test conversion\" (19000) is 90 degree, where it must lie between -90 and 90 degree, the poles and the equator excluded"},
        {"Lambert 1SP, origin on the equator", JamaicaGrid, 8801, 0.0, &Units::degree,
         "\"Latitude of natural origin\" (8801) of the conversion \"test conversion\" (19000) is 0 degree, where it must lie between -90 and 90 degree, the poles and the equator excluded"},
        {"Lambert 2SP, 1st parallel at the north pole", TexasSouthCentral, 8823, 90.0, &Units::dms,
         "\"Latitude of 1st standard parallel\" (8823) of the conversion \"test conversion\" (19000) is 90 sexagesimal DMS, where it must lie between -90 and 90 sexagesimal DMS, the poles excluded"},
        {"Lambert 2SP, 2nd parallel at the south pole", TexasSouthCentral, 8824, -100.0, &Units::grad,
         "\"Latitude of 2nd standard parallel\" (8824) of the conversion \"test conversion\" (19000) is -100 grad, where it must lie between -100 and 100 grad, the poles excluded"},
        {"Mercator B, parallel at the pole", CaspianSea, 8823, 90.0, &Units::degree,
         "\"Latitude of 1st standard parallel\" (8823) of the conversion \"test conversion\" (19000) is 90 degree, where it must lie between -90 and 90 degree, the poles excluded"},
        {"Hotine, centre at the pole", [] { return RSOBorneo(true); }, 8811, -90.0, &Units::degree,
         "\"Latitude of projection centre\" (8811) of the conversion \"test conversion\" (19000) is -90 degree, where it must lie between -90 and 90 degree, the poles excluded"},
        {"Polar stereographic A, origin at 45 N", UpsNorth, 8801, 45.0, &Units::degree,
         "\"Latitude of natural origin\" (8801) of the conversion \"test conversion\" (19000) is 45 degree, where it must lie at a pole, -90 or 90 degree"},
        {"Polar stereographic A, origin on the equator", UpsSouth, 8801, 0.0, &Units::degree,
         "\"Latitude of natural origin\" (8801) of the conversion \"test conversion\" (19000) is 0 degree, where it must lie at a pole, -90 or 90 degree"},
        {"Polar stereographic A, origin 1e-6 degree from the pole", UpsSouth, 8801, -89.999999, &Units::degree,
         "\"Latitude of natural origin\" (8801) of the conversion \"test conversion\" (19000) is -89.999999 degree, where it must lie at a pole, -90 or 90 degree"},
        // Mercator A's scale factor is the equator's: a latitude of origin elsewhere is no
        // definition of it (its formulas would pass the latitude over).
        {"Mercator A, origin at 10 N", Neiez, 8801, 10.0, &Units::degree,
         "\"Latitude of natural origin\" (8801) of the conversion \"test conversion\" (19000) is 10 degree, where it must lie at 0 degree (the equator)"},
        {"Mercator A, origin at -41 grad", WorldMercator, 8801, -41.0, &Units::grad,
         "\"Latitude of natural origin\" (8801) of the conversion \"test conversion\" (19000) is -41 grad, where it must lie at 0 grad (the equator)"},
        {"Mercator A, origin 1e-6 degree off the equator", WorldMercator, 8801, 1e-6, &Units::degree,
         "\"Latitude of natural origin\" (8801) of the conversion \"test conversion\" (19000) is 1E-6 degree, where it must lie at 0 degree (the equator)"},
        // Only what cannot compute is refused: the limits themselves where the formulas take them.
        {"TM, origin at the north pole", Utm31N, 8801, 90.0, &Units::degree, nullptr},
        {"TM, origin at the south pole in grad", Utm31N, 8801, -100.0, &Units::grad, nullptr},
        {"LAEA, origin at the pole", LaeaEurope, 8801, -90.0, &Units::degree, nullptr},
        {"Oblique stereographic, origin at the pole", RDNew, 8801, 90.0, &Units::degree, nullptr},
        {"Polar stereographic A, origin at the south pole in grad", UpsNorth, 8801, -100.0, &Units::grad, nullptr},
        {"Polar stereographic A, origin at the north pole in DMS", UpsSouth, 8801, 90.0, &Units::dms, nullptr},
        {"Cassini, origin at the pole", TrinidadGrid, 8801, 90.0, &Units::dms, nullptr},
        {"Lambert 2SP, false origin at the pole", TexasSouthCentral, 8821, 90.0, &Units::dms, nullptr},
        {"Lambert 2SP, a parallel on the equator", TexasSouthCentral, 8823, 0.0, &Units::dms, nullptr},
        {"Lambert 1SP, origin near the pole", JamaicaGrid, 8801, 89.9999, &Units::degree, nullptr},
        {"Mercator B, parallel on the equator", CaspianSea, 8823, 0.0, &Units::degree, nullptr},
        {"Albers, a parallel at the pole", AlbersNorth, 8824, 90.0, &Units::degree, nullptr},
        {"Hotine, scale just above 0", [] { return RSOBorneo(false); }, 8815, 1e-9, &Units::unity, nullptr},
        {"Mercator A, origin on the equator in grad", WorldMercator, 8801, -0.0, &Units::grad, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f = c.make();
        // Value looks up the fixture's value by parameter code.
        Domain::EPSG::CoordOpParmVal &value = f->Value(c.code);
        // The expected messages show how the value is printed: 1e-6 appears as "1E-6", and
        // -89.999999 keeps all its digits. The Polar stereographic A case at -89.999999 shows its
        // origin must lie exactly at a pole, with no tolerance of 1e-6 degree.
        value.value = c.value;
        value.uom = &(f->units.*c.unit);
        // The code is taken from the unit itself, so the two agree and only the number can be at
        // fault.
        value.uomCode = value.uom->GetCode();
        std::string error;
        // Only whether a projection came back is recorded. The error text matters only for the
        // cases meant to be refused, and for an accepted case it is printed only when it fails.
        const bool made = Create(*f, error) != nullptr;
        if (c.fault == nullptr) {
            // Accepted limits include -0.0 grad for Mercator A, so a negative zero counts as the
            // equator. Lambert 1SP at 89.9999 degree is also accepted, since only the pole itself
            // is excluded.
            EXPECT_TRUE(made) << error;
            continue;
        }
        EXPECT_FALSE(made);
        EXPECT_EQ(error, std::string("test projected CRS\n\nThe value of parameter ") + c.fault +
                             ": the projection cannot be computed with it.");
    }
}

TEST(ProjectionFactory, AScaleFactorStoredInMetresComputesAsTheNumberItIs)
{
    // A few deprecated EPSG conversions give their scale factor in metres; the metre leaves the
    // number as it stands, so they are set up and compute what they mean.
    Fixture f = Utm31N();
    // Index 2 is the scale factor. The metre is the base length unit, so converting by it leaves
    // 0.9996 unchanged. The exact equality below shows that no factor was applied.
    f->conversion.parameterValues[2]->uom = &f->units.metre;
    f->conversion.parameterValues[2]->uomCode = 9001;
    std::string error;
    auto p = Create(*f, error);
    ASSERT_NE(p, nullptr) << error;
    EXPECT_EQ(p->GetParameters().at(PC::ScaleFactorAtNaturalOrigin), 0.9996);
}

TEST(ProjectionBase, GridCoordinatesInTheUnitOfTheAxes)
{
    Fixture f = TexasSouthCentral();
    std::string error;
    auto p = Create(*f, error);
    ASSERT_NE(p, nullptr) << error;
    // DMS with one argument gives whole degrees, here 96 degrees west.
    const double lat = DMS(28, 30), lon = DMS(-96);
    double Em = 0, Nm = 0, Ef = 0, Nf = 0, c = 0, k = 0;
    // TryForward gives metres, and ForwardInCRSUnits gives the same point in the unit of the first
    // axis. The 3937/1200 factor is metres to US survey feet, so a metre easting of 609601.2192
    // reads as 2000000.
    ASSERT_TRUE(p->TryForward(lat, lon, &Em, &Nm, &c, &k));
    ASSERT_TRUE(p->ForwardInCRSUnits(lat, lon, &Ef, &Nf, &c, &k));
    EXPECT_NEAR(Ef, Em * 3937.0 / 1200.0, 1e-6);
    EXPECT_NEAR(Nf, Nm * 3937.0 / 1200.0, 1e-6);
    double lat2 = 0, lon2 = 0;
    // The inverse takes grid values in axis units and converts them back before inverting, so the
    // round trip recovers the point to 1e-12 radians.
    ASSERT_TRUE(p->InverseFromCRSUnits(Ef, Nf, &lat2, &lon2));
    EXPECT_NEAR(lat2, lat, 1e-12);
    EXPECT_NEAR(lon2, lon, 1e-12);

    // Without a unit on the first axis (or without axes at all) the grid stays in metres.
    for (int variant = 0; variant < 2; ++variant) {
        if (variant == 0)
            f->SetAxisUnit(nullptr);
        else
            f->crs.coordSys = nullptr;
        ASSERT_TRUE(p->ForwardInCRSUnits(lat, lon, &Ef, &Nf, &c, &k));
        // Exact equality: with no unit there is no multiplication at all, not even by 1.
        EXPECT_EQ(Ef, Em);
        EXPECT_EQ(Nf, Nm);
        ASSERT_TRUE(p->InverseFromCRSUnits(Em, Nm, &lat2, &lon2));
        EXPECT_NEAR(lat2, lat, 1e-12);
    }
}

TEST(ProjectionBase, MathErrorsBecomeAFalseResult)
{
    // Mercator has no northing at either pole (the logarithm of 0 at the south pole).
    Fixture f = WorldMercator();
    std::string error;
    auto p = Create(*f, error);
    ASSERT_NE(p, nullptr) << error;
    double E = 0, N = 0, c = 0, k = 0;
    // All four entry points report the failure through their result, including the unguarded
    // Forward asked for scale and convergence.
    EXPECT_FALSE(p->Forward(-90.0 * Deg, 0.0, &E, &N, true, &c, &k));
    EXPECT_FALSE(p->TryForward(-90.0 * Deg, 0.0, &E, &N, &c, &k));
    EXPECT_FALSE(p->GeographicToGrid(-90.0 * Deg, 0.0, &E, &N));
    EXPECT_FALSE(p->ForwardInCRSUnits(-90.0 * Deg, 0.0, &E, &N, &c, &k));
    // At +90 degrees the tangent is finite in doubles (a northing of 2.4e8 m): as much a failure.
    EXPECT_FALSE(p->TryForward(90.0 * Deg, 0.0, &E, &N, &c, &k));
    EXPECT_FALSE(p->GeographicToGrid(90.0 * Deg, 0.0, &E, &N));

    // Transverse Mercator on the equator 90 degrees from the central meridian: atanh(1), a math
    // error raised inside Forward that the guarded wrapper turns into a failed point.
    Fixture utm = Utm31N();
    auto tm = Create(*utm, error);
    ASSERT_NE(tm, nullptr) << error;
    // TryForward catches the math error raised inside Forward and returns false instead of letting
    // it escape.
    EXPECT_FALSE(tm->TryForward(0.0, 93.0 * Deg, &E, &N, &c, &k));
}

// GeographicToGrid asks Forward for the grid coordinates only; every class must give the same
// grid coordinates as with convergence and scale.
TEST(ProjectionBase, GridCoordinatesWithoutScaleAreThoseWithScale)
{
    struct Area {
        Fixture (*make)();
        // The box is given in degrees and converted with Deg below. Each box covers the fixture's
        // area of use as the test chooses it. UpsNorth's box takes in the pole and both sides of
        // the antimeridian.
        double south, north, west, east; // degrees
    };
    const Area areas[] = {
        {JamaicaGrid, 17.0, 19.0, -79.0, -75.5},
        {TexasSouthCentral, 27.5, 31.0, -101.0, -93.0},
        {Neiez, -10.0, 6.0, 95.0, 141.0},
        {CaspianSea, 35.0, 48.0, 46.0, 56.0},
        {TrinidadGrid, 9.8, 11.5, -62.0, -60.5},
        {BritishNationalGrid, 49.8, 61.0, -9.0, 2.0},
        {Lo29, -35.0, -22.0, 28.0, 30.0},
        {UpsNorth, 60.0, 90.0, -180.0, 180.0},
        {AustralianAntarctic, -90.0, -60.0, -180.0, 180.0},
        {TerreAdelie, -70.0, -63.0, 135.0, 145.0},
        {RDNew, 50.5, 54.0, 3.0, 7.5},
        {NZMGExample, -47.5, -34.0, 166.0, 179.0},
        {[] { return RSOBorneo(false); }, 0.5, 7.5, 109.0, 119.5},
        {[] { return RSOBorneo(true); }, 0.5, 7.5, 109.0, 119.5},
        {PolyconicExample, 20.0, 50.0, -125.0, -67.0},
        {AlbersNorth, 38.0, 52.0, -95.0, -72.0},
        {LaeaEurope, 30.0, 72.0, -20.0, 40.0},
    };
    // Four steps per side give a 5 by 5 grid of 25 points per area, edges and corners included.
    // For JamaicaGrid the latitudes are 17, 17.5, 18, 18.5 and 19.
    constexpr int Steps = 4;
    for (const Area &area : areas) {
        Fixture f = area.make();
        std::string error;
        auto p = Create(*f, error);
        ASSERT_NE(p, nullptr) << error;
        SCOPED_TRACE(p->GetName());
        for (int i = 0; i <= Steps; ++i)
            for (int j = 0; j <= Steps; ++j) {
                // (north - south) * i is already a double, so dividing by Steps does not truncate.
                const double lat = (area.south + (area.north - area.south) * i / Steps) * Deg;
                const double lon = (area.west + (area.east - area.west) * j / Steps) * Deg;
                double E1 = 0, N1 = 0, E2 = 0, N2 = 0, c = 0, k = 0;
                // ASSERT stops the test at the first point that fails, so one bad class does not
                // flood the output.
                ASSERT_TRUE(p->GeographicToGrid(lat, lon, &E1, &N1)) << lat / Deg << " " << lon / Deg;
                ASSERT_TRUE(p->TryForward(lat, lon, &E2, &N2, &c, &k)) << lat / Deg << " " << lon / Deg;
                // EXPECT_DOUBLE_EQ allows only a few units in the last place, so the grid-only
                // path must compute the same numbers, not merely close ones.
                EXPECT_DOUBLE_EQ(E1, E2) << lat / Deg << " " << lon / Deg;
                EXPECT_DOUBLE_EQ(N1, N2) << lat / Deg << " " << lon / Deg;
            }
    }
}

TEST(ProjectionBase, SimpsonsRuleOnALineOfNoLengthGivesThePointScale)
{
    Fixture f = Utm31N();
    std::string error;
    auto p = Create(*f, error);
    ASSERT_NE(p, nullptr) << error;
    double c = 0, k = 0;
    // The point is given in grid coordinates, and the scale comes back in k for comparison with
    // the line scale below.
    p->PointScaleAndConvergence(650000.0, 5500000.0, &c, &k);
    // With both ends at the same point, every sample of Simpson's rule (weights 1, 4, 1 over 6)
    // lies at that point. The line scale therefore equals the point scale to rounding.
    EXPECT_NEAR(p->LineScaleFactor(650000.0, 5500000.0, 650000.0, 5500000.0), k, 1e-15);
    // A line along the central meridian has the central scale (to the 1e-13 to which the
    // series in n holds the grid's meridian).
    EXPECT_NEAR(p->LineScaleFactor(500000.0, 5000000.0, 500000.0, 5100000.0), 0.9996, 1e-12);
}

} // namespace
