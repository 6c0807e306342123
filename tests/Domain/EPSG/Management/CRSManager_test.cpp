// The CRS manager: validation messages on the small reference fixture; saves, copies and deletes
// on the reference built from proj-data, a user database file and a working database.
#include "Domain/EPSG/Management/CRSManager.h"

#include "Domain/EPSG/Database/RefDbFixture.h"
#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordOpParmVal.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "ManagementFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

using namespace Domain::EPSG;
using namespace ManagementTest;

// ---------------------------------------------------------------------------------------------
// Validation, on the small reference fixture

// A typed parameter value in a unit.
ParmOptions Typed(const std::string &text, int unit)
{
    // Only the text and the unit code are set; every other ParmOptions field keeps its default, so
    // a case that needs more sets it after the call.
    ParmOptions value;
    value.value = text;
    value.uomCode = unit;
    return value;
}

// A projected CRS on the fixture's ED50 with a new projection by the method.
void NewProjectedOnED50(CRSOptions &o, EPSG_DB *d, int method)
{
    // newProjection makes the save build a projection from projectionOptions instead of looking up
    // a stored one, and parameterValues is left empty, so each caller adds the values and the
    // first one missing or wrong decides the error; the kind is left at its default, as in the
    // "projected without projection code" case.
    o.newProjection = true;
    o.baseCRS = EntitySource(4230, d);
    o.coordinateSystem = EntitySource(4400, d);
    o.projectionOptions.method = EntitySource(method, d);
}

// The same text for every Transverse Mercator value, each in its unit but the longitude, which
// is in `longitudeUnit`.
void TypeTransverseMercator(CRSOptions &o, const std::string &text, int longitudeUnit)
{
    // Five parameter codes each get the same text, and all but 8802 get a fixed unit. For example,
    // TypeTransverseMercator(o, "3", 9001) stores "3" in 9001 for 8802, which the cases expect to
    // be refused as not an angle unit.
    for (auto [code, unit] : {std::pair{8801, 9102}, {8802, longitudeUnit}, {8805, 9201},
                              {8806, 9001}, {8807, 9001}})
        o.projectionOptions.parameterValues[code] = Typed(text, unit);
}

// One row of the validation table: `what` labels a failing expectation, `fill` sets only the parts
// the case is about on options that already carry a name, and `message` is the exact text
// GetLastError must return.
struct ValidationCase {
    const char *what;
    std::function<void(CRSOptions &, EPSG_DB *)> fill;
    const char *message;
};

// Each case runs against the same fixture database with a fresh manager and fresh options. Because
// a refusal must write nothing, the row counts of the three tables a save touches are compared
// before and after.
TEST(CRSManagerValidation, TheFirstFailingCheckNamesThePartAndNothingIsWritten)
{
    // The owning handle stays alive for the whole test, and the raw pointer `d` is what the
    // options and the manager receive.
    auto db = RefDb::Open();
    EPSG_DB *d = db.get();
    // The order of the cases does not matter, since nothing a case writes survives. Each message
    // shows which check fired first for that combination of parts.
    const ValidationCase cases[] = {
        {"geographic 2D on a cartesian CS",
         [](CRSOptions &o, EPSG_DB *d) {
             o.kind = crsGeographic2D;
             o.geodeticDatum = EntitySource(6230, d);
             o.coordinateSystem = EntitySource(4400, d);
         },
         "coordinate system 4400 is type cartesian but expected ellipsoidal"},
        // An engineering CRS is a local Cartesian grid or an affine bin grid, of two axes.
        {"engineering on an ellipsoidal CS",
         [](CRSOptions &o, EPSG_DB *d) {
             o.kind = crsEngineering;
             // An engineering datum given for an engineering CRS passes, so the coordinate
             // system's ellipsoidal type is what gets refused.
             o.engineeringDatum = EntitySource(6230, d);
             o.coordinateSystem = EntitySource(6422, d);
         },
         "coordinate system 6422 is type ellipsoidal but expected cartesian or affine"},
        {"engineering CS missing",
         [](CRSOptions &o, EPSG_DB *d) {
             o.kind = crsEngineering;
             o.engineeringDatum = EntitySource(6230, d);
             // Code 0 with a valid database counts as "not given", not as a lookup that fails.
             o.coordinateSystem = EntitySource(0, d);
         },
         "code not given for engineering coordinate system"},
        {"geographic 3D on a 2D CS",
         [](CRSOptions &o, EPSG_DB *d) {
             o.kind = crsGeographic3D;
             o.geodeticDatum = EntitySource(6230, d);
             o.coordinateSystem = EntitySource(6422, d);
         },
         "coordinate system 6422 has 2 dimensions but expected 3"},
        {"projected without projection code",
         [](CRSOptions &o, EPSG_DB *d) {
             o.baseCRS = EntitySource(4230, d);
             // The projection has a database but code 0; with newProjection false the stored
             // projection is required, so the missing code is reported.
             o.projection.database = d;
             o.coordinateSystem = EntitySource(4400, d);
         },
         "code not given for projection"},
        {"geographic datum missing",
         [](CRSOptions &o, EPSG_DB *d) {
             o.kind = crsGeographic2D;
             // 6999 is a code the fixture does not hold; the message reports the lookup failure
             // with the code in it.
             o.geodeticDatum = EntitySource(6999, d);
             o.coordinateSystem = EntitySource(6422, d);
         },
         "unable to find geographic datum with code 6999 in database"},
        {"compound without database",
         [](CRSOptions &o, EPSG_DB *d) {
             o.kind = crsCompound;
             // Only the vertical part is given. The horizontal part keeps its default EntitySource
             // with no database, and the message shows that it is checked and reported under the
             // label "horizontal CRS".
             o.verticalCRS = EntitySource(4230, d);
         },
         "invalid database for CRS horizontal CRS"},
        {"vertical judged by its own checks",
         [](CRSOptions &o, EPSG_DB *d) {
             o.kind = crsVertical;
             // For a vertical CRS the engineering datum is not read. The vertical datum stays
             // default, with no database, so that check fires before the coordinate system is
             // looked at.
             o.engineeringDatum = EntitySource(6230, d);
             o.coordinateSystem = EntitySource(6422, d);
         },
         "invalid database for CRS vertical datum"},
        {"new projection without a parameter",
         [](CRSOptions &o, EPSG_DB *d) {
             NewProjectedOnED50(o, d, 9807);
             // 8802 is given but 8801 is absent from the map. The message names 8801, so a key
             // that is not there at all reads as "no value", and 8801 is checked before 8802.
             o.projectionOptions.parameterValues[8802] = {};
             o.projectionOptions.parameterValues[8802].value = "3";
         },
         "no value for method parm 8801: Latitude of natural origin"},
        {"new projection with a value its unit cannot read",
         [](CRSOptions &o, EPSG_DB *d) {
             NewProjectedOnED50(o, d, 9807);
             TypeTransverseMercator(o, "0", 9102);
             // Every value is "0" in a valid unit except the scale factor, whose comma decimal its
             // unit cannot parse; the error names 8805, not "no value".
             o.projectionOptions.parameterValues[8805].value = "0,9996";
         },
         "invalid value for method parm 8805: Scale factor at natural origin"},
        // A number without a unit would be taken in radians (or metres) whatever was meant.
        {"new projection with a value without unit",
         [](CRSOptions &o, EPSG_DB *d) {
             NewProjectedOnED50(o, d, 9807);
             TypeTransverseMercator(o, "3", 0);
         },
         "no unit of measure for method parm 8802: Longitude of natural origin"},
        // A longitude in metres would be taken as radians.
        {"new projection with a value in a unit of another kind",
         [](CRSOptions &o, EPSG_DB *d) {
             NewProjectedOnED50(o, d, 9807);
             TypeTransverseMercator(o, "3", 9001);
         },
         "a unit of angle is required for method parm 8802: Longitude of natural origin"},
        {"new projection method missing",
         [](CRSOptions &o, EPSG_DB *d) {
             // The method code is missing from the fixture, so validation stops there; no
             // parameter values were typed and none are asked for.
             NewProjectedOnED50(o, d, 9999);
         },
         "unable to find projection method with code 9999 in database"},
        {"geocentric is not made here", [](CRSOptions &o, EPSG_DB *) { o.kind = crsGeocentric; },
         ""},
    };
    // Each iteration is independent: new options, a new manager, and a fresh count of rows.
    for (const ValidationCase &c : cases) {
        // A sum across epsg_coordinatereferencesystem, epsg_usage and epsg_scope; a refusal that
        // wrote into any of them would raise it.
        const int before = RefDb::Count(*d, "epsg_coordinatereferencesystem") +
                           RefDb::Count(*d, "epsg_usage") + RefDb::Count(*d, "epsg_scope");
        CRSOptions options;
        options.name = "New";
        // The name is set before fill, so no case fails for want of a name.
        c.fill(options, d);
        CRSManager manager;
        // Appending `c.what` labels a failure with the case it came from, since the loop shares
        // one source location.
        EXPECT_FALSE(manager.SaveNewCRS(d, options)) << c.what;
        EXPECT_EQ(manager.GetLastError(), c.message) << c.what;
        // A refused save leaves `result` null, so callers cannot mistake it for a success.
        EXPECT_EQ(options.result, nullptr);
        EXPECT_EQ(RefDb::Count(*d, "epsg_coordinatereferencesystem") +
                      RefDb::Count(*d, "epsg_usage") + RefDb::Count(*d, "epsg_scope"),
                  before)
            << c.what;
    }
}

// Geocentric translations from ED50 to WGS 84 in metres, but for the Y translation, which is
// typed as given.
void TranslationsED50ToWGS84(TransformationOptions &o, EPSG_DB *d, const std::string &y, int yUnit)
{
    // Source 4230 and target 4326 both come from the fixture with method 9603 and three
    // translations. Only 8606 varies, so its text and unit alone decide each case.
    o.sourceCRS = EntitySource(4230, d);
    o.targetCRS = EntitySource(4326, d);
    o.method = EntitySource(9603, d);
    o.parameterValues[8605] = Typed("-87", 9001);
    o.parameterValues[8606] = Typed(y, yUnit);
    o.parameterValues[8607] = Typed("-121", 9001);
}

// The transformation checks in their order: source database, target lookup, concatenated steps,
// then the value, unit and unit kind of each method parameter.
TEST(CRSManagerValidation, TransformationChecks)
{
    auto db = RefDb::Open();
    EPSG_DB *d = db.get();
    // Unlike ValidationCase, the fill captures the fixture pointer `d`, so it takes only the
    // options.
    struct Case {
        const char *what;
        std::function<void(TransformationOptions &)> fill;
        const char *message;
    };
    const Case cases[] = {
        {"no source database", [](TransformationOptions &) {}, "invalid database for source CRS"},
        {"target missing",
         [d](TransformationOptions &o) {
             o.sourceCRS = EntitySource(4230, d);
             // The label is set on the source only. The error concerns the target, whose message
             // carries "target CRS" and code 4999.
             o.sourceCRS.label = "source CRS";
             o.targetCRS = EntitySource(4999, d);
         },
         "unable to find target CRS with code 4999 in database"},
        {"step missing",
         [d](TransformationOptions &o) {
             o.operationType = otConcatenated;
             o.sourceCRS = EntitySource(4230, d);
             o.targetCRS = EntitySource(4326, d);
             // 1133 is found and 1999 is not. Steps are looked up in order, and the message names
             // the first one missing, as "concat step".
             o.steps = {EntitySource(1133, d), EntitySource(1999, d)};
         },
         "unable to find concat step with code 1999 in database"},
        {"method parameter without value",
         [d](TransformationOptions &o) { TranslationsED50ToWGS84(o, d, "  ", 9001); },
         "no value for method parm 8606: Y-axis translation"},
        {"method parameter in a unit the database lacks",
         [d](TransformationOptions &o) { TranslationsED50ToWGS84(o, d, "-98", 1042); },
         "no unit of measure for method parm 8606: Y-axis translation"},
        {"method parameter in a unit of another kind",
         [d](TransformationOptions &o) { TranslationsED50ToWGS84(o, d, "-98", 9102); },
         "a unit of length is required for method parm 8606: Y-axis translation"},
    };
    // Only the return value and the last error are checked here; unlike the CRS cases, row counts
    // are not compared.
    for (const Case &c : cases) {
        TransformationOptions options;
        c.fill(options);
        CRSManager manager;
        EXPECT_FALSE(manager.SaveNewTransformation(d, options)) << c.what;
        EXPECT_EQ(manager.GetLastError(), c.message) << c.what;
    }
}

// ---------------------------------------------------------------------------------------------
// Saves, copies and deletes on real databases

struct Listener : CRSManagerListener {
    std::vector<std::pair<int, int>> crss, transformations;
    void OnNewCRS(int mode, int code) override { crss.emplace_back(mode, code); }
    void OnNewTransformation(int mode, int code) override
    {
        transformations.emplace_back(mode, code);
    }
};

// Ref(), User() and Working() come from RealDatabases, along with Count, Text and Exec. Records
// saved in one test are not assumed in another; each test builds what it needs.
class CRSManagerTest : public RealDatabases {
protected:
    // A geographic 2D CRS on the reference's ED50 datum and the user database's CS 6422.
    CRSOptions GeographicOnED50()
    {
        // The fixture builds the CRS parts; this adds a scope and an extent from the reference, so
        // a save writes one usage row and one scope row besides the CRS.
        CRSOptions options = RealDatabases::GeographicOnED50("My ED50", User());
        options.scope = "Site survey.";
        options.extent = EntitySource(1262, &Ref());
        return options;
    }

    // The transformation of PositionVector (35000, from the reference's ED50 to its WGS 84) and
    // "Chain" (35001), the concatenated operation of that one step.
    void SaveTransformationAndItsChain(CRSManager &manager)
    {
        // The first save copies 4230 and 4326 from the reference into the user database, so the
        // chain can name them there. In an empty user database the transformation takes code
        // 35000, which the chain's only step refers to.
        TransformationOptions options = PositionVector(4230, &Ref());
        // A failing ASSERT here returns only from this helper. That is why callers check
        // HasFatalFailure before going on.
        ASSERT_TRUE(manager.SaveNewTransformation(&User(), options)) << manager.GetLastError();
        TransformationOptions chain;
        chain.operationType = otConcatenated;
        chain.name = "Chain";
        // The source and target are the user database's copies made by the save above, not the
        // reference's records.
        chain.sourceCRS = EntitySource(4230, &User());
        chain.targetCRS = EntitySource(4326, &User());
        chain.steps = {EntitySource(35000, &User())};
        ASSERT_TRUE(manager.SaveNewTransformation(&User(), chain)) << manager.GetLastError();
    }

    // A position vector transformation (method 9606) from the given source CRS to the reference's
    // 4326, over extent 1262, with seven typed values.
    TransformationOptions PositionVector(int source, EPSG_DB *sourceDb)
    {
        TransformationOptions options;
        options.name = "My ED50 to WGS 84";
        options.sourceCRS = EntitySource(source, sourceDb);
        options.targetCRS = EntitySource(4326, &Ref());
        options.method = EntitySource(9606, &Ref());
        options.extent = EntitySource(1262, &Ref());
        // Seven parameters in ascending code order. The codes, not the array order, decide each
        // unit below.
        const std::pair<int, const char *> values[] = {{8605, "-87"},  {8606, "-98"},
                                                      {8607, "-121"}, {8608, "1.5"},
                                                      {8609, "0"},    {8610, "0"},
                                                      {8611, "2.5"}};
        for (const auto &[code, text] : values) {
            options.parameterValues[code].value = text;
            // Translations 8605–8607 get 9001, 8611 gets 9202, and rotations 8608–8610 get 9104.
            // For example, 8608 "1.5" gets 9104, which the transformation test reads back as
            // parameterValues[3].
            options.parameterValues[code].uomCode = code <= 8607 ? 9001 : code == 8611 ? 9202 : 9104;
        }
        return options;
    }
};

// A geographic CRS on the reference datum copies datum 6230, and its ellipsoid with it, into the
// user database, and the listener hears of the CRS once, in user mode.
TEST_F(CRSManagerTest, GeographicCRSOnAReferenceDatumCopiesTheDatumAndWritesItsUsage)
{
    Listener listener;
    CRSManager manager(&listener);
    CRSOptions options = GeographicOnED50();
    ASSERT_TRUE(manager.SaveNewCRS(&User(), options)) << manager.GetLastError();
    // ASSERT rather than EXPECT: the next line dereferences the result.
    ASSERT_NE(options.result, nullptr);
    const int code = options.result->code;
    // 40000 is the first code a new CRS takes in the user database here.
    EXPECT_EQ(code, 40000);
    EXPECT_EQ(manager.GetLastError(), "");
    // coalesce turns a null base CRS into 0; in SQLite, `||` with NULL makes the whole string NULL
    // and the comparison would fail.
    EXPECT_EQ(Text(User(), "select coord_sys_code || '|' || datum_code || '|' || "
                           "coalesce(base_crs_code, 0) || '|' || coord_ref_sys_kind from "
                           "epsg_coordinatereferencesystem where coord_ref_sys_code = 40000"),
              "6422|6230|0|geographic 2D");
    // The datum's copy keeps its ellipsoid code, so the ellipsoid came across with it.
    EXPECT_EQ(Text(User(), "select ellipsoid_code from epsg_datum where datum_code = 6230"), "7022");
    // The usage row is joined to its scope row to check that the extent and the scope text were
    // both written for the new CRS.
    EXPECT_EQ(Text(User(), "select u.extent_code || '|' || s.scope from epsg_usage u join "
                           "epsg_scope s on s.scope_code = u.scope_code where "
                           "u.object_table_name = 'epsg_coordinatereferencesystem' and "
                           "u.object_code = 40000"),
              "1262|Site survey.");
    EXPECT_TRUE(manager.GetLog().empty()); // a datum is not logged
    ASSERT_EQ(listener.crss.size(), 1u);
    // The listener sees only the new CRS, 40000; the datum copy does not reach it.
    EXPECT_EQ(listener.crss[0], std::make_pair(EPSG_DB::UserMode, 40000));
}

// A datum or coordinate system of another kind than the CRS's is refused by name, by the new-CRS
// validation (every part required) and by the check of a stored record's parts (a part not
// given may be left blank); an ensemble is judged by its members.
TEST_F(CRSManagerTest, PartsOfAnotherKindAreRefusedByNameAndBlankPartsMayBeLeft)
{
    // Suffix shared by the refusals of a vertical datum under a geodetic-kind CRS.
    const std::string geodetic = " but expected geodetic or dynamic geodetic";
    struct Case {
        const char *what;
        int kind;
        int datum;
        int coordSys;
        bool blanksAllowed;
        // With blanksAllowed the case goes to CheckCRSParts(options, true), the check of a stored
        // record where a blank part passes; otherwise to ValidateCRSOptions, where every part is
        // required.
        std::string message; // empty: the parts fit
    } cases[] = {
        {"a vertical datum under a geographic CRS", crsGeographic2D, 5103, 0, true,
         "datum 5103 is type vertical" + geodetic},
        {"the same as a new CRS", crsGeographic2D, 5103, 6422, false, "datum 5103 is type vertical" + geodetic},
        {"a vertical datum under a geocentric CRS", crsGeocentric, 5103, 6500, true,
         "datum 5103 is type vertical" + geodetic},
        {"WGS 84 under a vertical CRS", crsVertical, 6326, 0, true,
         "datum 6326 is type ensemble of dynamic geodetic but expected vertical"},
        {"a vertical CS under a geographic 3D CRS", crsGeographic3D, 6230, 6499, true,
         "coordinate system 6499 is type vertical but expected ellipsoidal"},
        {"a blank CS and datum of a stored record", crsGeographic2D, 0, 0, true, ""},
        {"a blank datum of a new CRS", crsGeographic2D, 0, 6422, false, "code not given for geographic datum"},
        {"WGS 84 under a geographic CRS", crsGeographic2D, 6326, 6422, false, ""},
        {"a height ensemble under a vertical CRS", crsVertical, 1288, 6499, false, ""},
    };
    // Each case uses a new manager and options, so the last error belongs to that case alone.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CRSOptions options;
        // The kind is set first, and the next line then writes the datum into verticalDatum for a
        // vertical CRS and into geodeticDatum for every other kind.
        options.kind = c.kind;
        (c.kind == crsVertical ? options.verticalDatum : options.geodeticDatum) = EntitySource(c.datum, &Ref());
        options.coordinateSystem = EntitySource(c.coordSys, &Ref());
        CRSManager manager;
        const bool fits =
            c.blanksAllowed ? manager.CheckCRSParts(options, true) : manager.ValidateCRSOptions(options);
        // A check passes exactly when no message is expected; after a pass, the last error must be
        // empty as well.
        EXPECT_EQ(fits, c.message.empty());
        EXPECT_EQ(manager.GetLastError(), c.message);
    }
}

// A projected CRS with a new projection: the base CRS comes from the reference and the coordinate
// system from the user database. The degrees, minutes and hemisphere text of the longitude is
// expected to be stored as 3.5.
TEST_F(CRSManagerTest, ProjectedCRSWithANewTransverseMercatorProjection)
{
    CRSManager manager;
    CRSOptions options;
    options.name = "ED50 / Site TM";
    options.baseCRS = EntitySource(4230, &Ref());
    // Parts may come from different databases; the save copies those it needs into the target.
    options.coordinateSystem = EntitySource(4400, &User());
    options.newProjection = true;
    ProjectionOptions &tm = options.projectionOptions;
    tm.name = "Site TM";
    tm.method = EntitySource(9807, &Ref());
    tm.extent = EntitySource(1262, &Ref());
    // "3 30 0 E" in 9108 is expected to read as 3.5; the other values are plain numbers in their
    // units.
    const std::pair<int, std::pair<const char *, int>> values[] = {
        {8801, {"0", 9102}},      {8802, {"3 30 0 E", 9108}}, {8805, {"0.9996", 9201}},
        {8806, {"500000", 9001}}, {8807, {"0", 9001}}};
    for (const auto &[code, value] : values) {
        tm.parameterValues[code].value = value.first;
        tm.parameterValues[code].uomCode = value.second;
    }
    ASSERT_TRUE(manager.SaveNewCRS(&User(), options)) << manager.GetLastError();
    CoordRefSys *crs = options.result;
    ASSERT_NE(crs, nullptr);
    ASSERT_NE(crs->projection, nullptr);
    // The new conversion takes 35000, the first operation code in the user database.
    EXPECT_EQ(crs->projectionCode, 35000);
    EXPECT_EQ(crs->baseCRSCode, 4230);
    EXPECT_EQ(crs->projection->methodCode, 9807);
    ASSERT_EQ(crs->projection->parameterValues.size(), 5u);
    // Indices 1 and 2 hold 8802 and 8805, the second and third codes in ascending order, so stored
    // values follow the code order of the typed ones.
    EXPECT_DOUBLE_EQ(crs->projection->parameterValues[1]->value, 3.5);
    EXPECT_DOUBLE_EQ(crs->projection->parameterValues[2]->value, 0.9996);
    // The base CRS was copied and logged; the conversion has a usage of its extent, the CRS
    // (given none) no usage at all.
    ASSERT_EQ(manager.GetLog().size(), 1u);
    // The single log entry is the copy of base CRS 4230. The datum and ellipsoid it brought are
    // not logged, as in the geographic test.
    EXPECT_EQ(manager.GetLog()[0].sourceCode, 4230);
    // group_concat over both codes shows only the conversion's usage. The CRS, given no extent,
    // has none.
    EXPECT_EQ(Text(User(), "select group_concat(object_code || '|' || extent_code) from epsg_usage "
                           "where object_code in (35000, 40000)"),
              "35000|1262");
}

// A usage ties a new record to an extent: without one nothing is written but the record, and a
// scope given without one is refused by its name with nothing written at all.
TEST_F(CRSManagerTest, ANewRecordWithoutAnExtentHasNoUsageAndAScopeAloneIsRefused)
{
    // A sum across the four tables a CRS or transformation save can write.
    const auto rows = [this] {
        return Count(User(), "epsg_coordinatereferencesystem") +
               Count(User(), "epsg_coordoperation") + Count(User(), "epsg_usage") +
               Count(User(), "epsg_scope");
    };
    struct Case {
        const char *what;
        std::function<bool(CRSManager &)> save;
        std::string refusal; // empty: saved, with no usage
    };
    // Shared tail of every scope-without-extent refusal; the message begins with "Scope" or
    // "Projection scope".
    const std::string scope = ": an extent is needed for a scope; choose an extent or clear the scope";
    // Clearing the extent with a default EntitySource leaves only the scope to decide the case.
    const auto crs = [this](const char *scopeText) {
        CRSOptions options = GeographicOnED50();
        options.extent = EntitySource();
        options.scope = scopeText;
        return options;
    };
    const auto projected = [this](const char *scopeText) {
        CRSOptions options;
        options.kind = crsProjected;
        options.name = "ED50 / Site TM";
        options.baseCRS = EntitySource(4230, &Ref());
        options.coordinateSystem = EntitySource(4400, &User());
        // The CRS itself has an extent and no scope. Only the projection's scope, given without an
        // extent of its own, is refused, under "Projection scope".
        options.extent = EntitySource(1262, &Ref());
        options.newProjection = true;
        options.projectionOptions.name = "Site TM";
        options.projectionOptions.method = EntitySource(9807, &Ref());
        options.projectionOptions.scope = scopeText;
        for (auto [code, unit] : {std::pair{8801, 9102}, {8802, 9102}, {8805, 9201}, {8806, 9001}, {8807, 9001}})
            options.projectionOptions.parameterValues[code] = Typed(code == 8805 ? "1" : "0", unit);
        return options;
    };
    // PositionVector sets an extent, so it is cleared here, and the scope text alone decides the
    // case.
    const auto transformation = [this](const char *scopeText) {
        TransformationOptions options = PositionVector(4230, &Ref());
        options.extent = EntitySource();
        options.scope = scopeText;
        return options;
    };
    // Saved cases leave their records in the user database for the cases after them, so each case
    // measures its own before and after.
    const Case cases[] = {
        {"a CRS with a scope", [&](CRSManager &m) { auto o = crs("Site survey."); return m.SaveNewCRS(&User(), o); }, "Scope" + scope},
        {"a new projection with a scope", [&](CRSManager &m) { auto o = projected("Site grid."); return m.SaveNewCRS(&User(), o); }, "Projection scope" + scope},
        {"a transformation with a scope", [&](CRSManager &m) { auto o = transformation("Site survey."); return m.SaveNewTransformation(&User(), o); }, "Scope" + scope},
        {"a CRS with blanks for a scope", [&](CRSManager &m) { auto o = crs(" \n"); return m.SaveNewCRS(&User(), o); }, ""},
        {"a transformation without a scope", [&](CRSManager &m) { auto o = transformation(""); return m.SaveNewTransformation(&User(), o); }, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Taken per case because a saved case changes the total for the next.
        const int before = rows();
        // Only usages of new records, with codes 35000 and above, are counted. Copied reference
        // records may bring usages under their own lower codes, as datum 6230 does.
        const int usages = Count(User(), "epsg_usage where object_code >= 35000");
        CRSManager manager;
        // A save succeeds exactly when no refusal is expected, and the last error must then be
        // empty.
        EXPECT_EQ(c.save(manager), c.refusal.empty());
        EXPECT_EQ(manager.GetLastError(), c.refusal);
        // Only a refusal promises that nothing was written; a success writes the record and any
        // copied parts.
        if (!c.refusal.empty())
            EXPECT_EQ(rows(), before);
        // In every case the count of new-record usages stays the same: a refusal writes none, and
        // a success without an extent writes none.
        EXPECT_EQ(Count(User(), "epsg_usage where object_code >= 35000"), usages);
        // A refusal mid-save must not leave a transaction open on the user database.
        EXPECT_FALSE(User().IsInTransaction());
    }
    // Over all cases, no usage row was written with an extent or scope code of 0.
    EXPECT_EQ(Count(User(), "epsg_usage where extent_code = 0 or scope_code = 0"), 0);
}

TEST_F(CRSManagerTest, AValueIsStoredInTheUnitItWasTypedInWhereverTheUnitLies)
{
    // The working database holds no units yet: the projection's units come from the method's
    // database, so "3 30" in degrees and minutes is 3.5, not a plain number.
    CRSManager manager;
    // Every part is from the reference, and the save goes to the working database, which lacks
    // unit 9115 until the save.
    CRSOptions options;
    options.name = "ED50 / Site TM";
    options.baseCRS = EntitySource(4230, &Ref());
    options.coordinateSystem = EntitySource(4400, &Ref());
    options.newProjection = true;
    ProjectionOptions &tm = options.projectionOptions;
    tm.name = "Site TM";
    tm.method = EntitySource(9807, &Ref());
    // Four parameters in plain "0" with fixed units; 8805 is then overwritten with the real scale
    // factor, and 8802 is set apart with its own unit.
    for (auto [code, unit] : {std::pair{8801, 9102}, {8805, 9201}, {8806, 9001}, {8807, 9001}})
        tm.parameterValues[code] = Typed("0", unit);
    tm.parameterValues[8805].value = "0.9996";
    tm.parameterValues[8802].value = "3 30";
    tm.parameterValues[8802].uomCode = 9115;
    // A precondition: the unit must be absent, so the value can only be read through the method's
    // database.
    ASSERT_EQ(Count(Working(), "epsg_unitofmeasure where uom_code = 9115"), 0);
    ASSERT_TRUE(manager.SaveNewCRS(&Working(), options)) << manager.GetLastError();
    ASSERT_NE(options.result->projection, nullptr);
    const CoordOpParmVal *longitude = options.result->projection->parameterValues[1];
    EXPECT_EQ(longitude->parameterCode, 8802);
    // The value is parsed in the typed unit, and both the number and the unit code are kept on the
    // parameter value.
    EXPECT_DOUBLE_EQ(longitude->value, 3.5);
    EXPECT_EQ(longitude->uomCode, 9115);
    // The save brought the unit into the working database so the stored value's unit code resolves
    // there.
    EXPECT_EQ(Count(Working(), "epsg_unitofmeasure where uom_code = 9115"), 1);
}

TEST_F(CRSManagerTest, TheNewCodeIsTakenAfterAUserCodedPartWasCopied)
{
    // A user-coded geographic CRS of the working database, copied in as the base CRS, takes the
    // user database's next CRS code; the new CRS must take the one after, not overwrite it.
    CRSManager manager;
    // Saved to the working database with its coordinate system from the reference, so the working
    // database's own first CRS code, 40000, is taken.
    CRSOptions site = GeographicOnED50();
    site.name = "Working ED50";
    site.coordinateSystem = EntitySource(6422, &Ref());
    ASSERT_TRUE(manager.SaveNewCRS(&Working(), site)) << manager.GetLastError();
    ASSERT_EQ(site.result->code, 40000);

    CRSOptions options;
    options.name = "Working ED50 / UTM 31N";
    // The base CRS is the working database's 40000, a user code. Copying it into the user database
    // takes that database's next CRS code, which is also 40000 there.
    options.baseCRS = EntitySource(40000, &Working());
    options.projection = EntitySource(16031, &Ref());
    options.coordinateSystem = EntitySource(4400, &User());
    options.extent = EntitySource(1262, &Ref());
    ASSERT_TRUE(manager.SaveNewCRS(&User(), options)) << manager.GetLastError();
    // The new CRS takes 40001, the code after the copied base, and its base code points at that
    // copy.
    EXPECT_EQ(options.result->code, 40001);
    EXPECT_EQ(options.result->baseCRSCode, 40000);
    // The name check shows that the copy, not the new CRS, holds 40000.
    EXPECT_EQ(Text(User(), "select coord_ref_sys_name from epsg_coordinatereferencesystem "
                           "where coord_ref_sys_code = 40000"),
              "Working ED50");
    EXPECT_EQ(Count(User(), "epsg_usage where object_table_name = "
                            "'epsg_coordinatereferencesystem' and object_code = 40001"),
              1);
}

TEST_F(CRSManagerTest, APartThatCannotBeCopiedFailsTheSaveAndLeavesNothing)
{
    // The trigger makes any insert of ellipsoid 7022 abort with the text "refused", so copying
    // datum 6230 fails partway.
    Exec(User(), "CREATE TRIGGER refuse_7022 BEFORE INSERT ON epsg_ellipsoid WHEN "
                 "new.ellipsoid_code = 7022 BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    const int before = Count(User(), "epsg_coordinatereferencesystem") +
                       Count(User(), "epsg_datum") + Count(User(), "epsg_usage") +
                       Count(User(), "epsg_scope");
    CRSManager manager;
    CRSOptions options = GeographicOnED50();
    EXPECT_FALSE(manager.SaveNewCRS(&User(), options));
    // The trigger's text is appended to the import error, which names the datum that could not be
    // copied.
    EXPECT_EQ(manager.GetLastError(), "unable to import Datum 6230: refused");
    EXPECT_EQ(options.result, nullptr);
    EXPECT_EQ(Count(User(), "epsg_coordinatereferencesystem") + Count(User(), "epsg_datum") +
                  Count(User(), "epsg_usage") + Count(User(), "epsg_scope"),
              before);
    // After the refusal the save rolled back and closed its transaction.
    EXPECT_FALSE(User().IsInTransaction());

    // No copy survived, so the log holds no entry for one.
    EXPECT_TRUE(manager.GetLog().empty());

    // A usage that cannot be saved fails likewise, and the copies the request logged go with it.
    Exec(User(), "DROP TRIGGER refuse_7022; CREATE TRIGGER refuse_usage BEFORE INSERT ON "
                 "epsg_usage WHEN new.object_table_name = 'epsg_coordoperation' BEGIN "
                 "SELECT RAISE(ABORT, 'refused'); END;");
    // With the ellipsoid trigger gone, 4230 and its parts can be copied; the new trigger aborts
    // only the usage of an operation, after the copies are made.
    TransformationOptions transformation = PositionVector(4230, &Ref());
    EXPECT_FALSE(manager.SaveNewTransformation(&User(), transformation));
    // The usage failure is reported with the trigger's text.
    EXPECT_EQ(manager.GetLastError(), "unable to save usage to database: refused");
    EXPECT_EQ(Count(User(), "epsg_coordoperation"), 0);
    // The 4230 copy made earlier in the same request was rolled back too.
    EXPECT_EQ(Count(User(), "epsg_coordinatereferencesystem where coord_ref_sys_code = 4230"), 0);
    // The same manager is reused: the log entry for the rolled-back copy of 4230 was removed with
    // it.
    EXPECT_TRUE(manager.GetLog().empty());
}

TEST_F(CRSManagerTest, TransformationAndConcatenatedOperation)
{
    Listener listener;
    CRSManager manager(&listener);
    TransformationOptions options = PositionVector(4230, &Ref());
    // Saved into the user database from reference parts; the new operation takes 35000.
    ASSERT_TRUE(manager.SaveNewTransformation(&User(), options)) << manager.GetLastError();
    CoordOp *op = options.result;
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->code, 35000);
    EXPECT_EQ(op->sourceCRSCode, 4230);
    EXPECT_EQ(op->targetCRSCode, 4326);
    ASSERT_EQ(op->parameterValues.size(), 7u);
    // Index 3 is 8608, typed "1.5" in 9104 by PositionVector.
    EXPECT_DOUBLE_EQ(op->parameterValues[3]->value, 1.5);
    EXPECT_EQ(op->parameterValues[3]->uomCode, 9104);
    // Exactly one callback, for the transformation itself; the copies of its CRSs do not reach the
    // listener.
    EXPECT_EQ(listener.transformations,
              (std::vector<std::pair<int, int>>{{EPSG_DB::UserMode, 35000}}));

    // There and back: the reference's step runs reversed.
    TransformationOptions chain;
    // The chain starts and ends at 4230. Step 35000 runs from 4230 to 4326, so reference step 1133
    // must run from 4326 back to 4230, against its own direction.
    chain.operationType = otConcatenated;
    chain.name = "ED50 to WGS 84 and back";
    chain.sourceCRS = EntitySource(4230, &User());
    chain.targetCRS = EntitySource(4230, &User());
    // Steps may mix databases; the reference step is copied into the user database under its own
    // code.
    chain.steps = {EntitySource(35000, &User()), EntitySource(1133, &Ref())};
    ASSERT_TRUE(manager.SaveNewTransformation(&User(), chain)) << manager.GetLastError();
    EXPECT_EQ(chain.result->code, 35001);
    // A concatenated operation has no method; its code stays 0.
    EXPECT_EQ(chain.result->methodCode, 0);
    // The subquery orders the path rows by step number before group_concat joins them, so the
    // string lists the steps in path order.
    EXPECT_EQ(Text(User(), "select group_concat(single_operation_code || ':' || op_path_step) "
                           "from (select * from epsg_coordoperationpath where "
                           "concat_operation_code = 35001 order by op_path_step)"),
              "35000:1,1133:2");
}

// A concatenated operation is saved only when its steps lead from its source CRS to its target
// CRS; a refusal names the step and the CRSs that do not meet, and writes nothing.
TEST_F(CRSManagerTest, AChainIsSavedOnlyWhenItsStepsLeadFromSourceToTarget)
{
    // `error` is the exact last error expected; the source and target are reference CRS codes, and
    // steps are reference operation codes.
    struct Case {
        const char *what;
        int source, target;
        std::vector<int> steps;
        std::string error; // empty: saved
    };
    // The common prefix of a refusal that names the chain's source and target CRSs with their
    // codes.
    const std::string edToWgs = "the steps do not lead from ED50 (4230) to WGS 84 (4326): ";
    // 1147 runs from ED50 to ED87 and 1146 from ED87 to WGS 84, as the messages name them. The
    // second case shows that a chain may run its steps backwards when it goes from 4326 to 4230.
    const Case cases[] = {
        {"steps that meet", 4230, 4326, {1147, 1146}, ""},
        {"the same steps against their definition", 4326, 4230, {1146, 1147}, ""},
        {"a last step that ends elsewhere", 4230, 4326, {1147},
         edToWgs + "the last step, step 1 \"ED50 to ED87 (2)\", ends at ED87 (4231), not at the "
                   "target CRS WGS 84 (4326)"},
        {"a first step that starts elsewhere", 4230, 4326, {1146},
         edToWgs + "step 1 \"ED87 to WGS 84 (1)\" runs between ED87 (4231) and WGS 84 (4326), "
                   "neither of which meets ED50 (4230), the source CRS, where the chain starts"},
        {"no steps", 4230, 4326, {}, "a concatenated operation needs at least one step"},
    };
    // One manager for all cases, so each save must reset the last error; a success after a refusal
    // expects an empty one.
    CRSManager manager;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int before = Count(User(), "epsg_coordoperation") + Count(User(), "epsg_usage") +
                           Count(User(), "epsg_coordoperationpath");
        TransformationOptions chain;
        chain.operationType = otConcatenated;
        chain.name = c.what;
        chain.sourceCRS = EntitySource(c.source, &Ref());
        chain.targetCRS = EntitySource(c.target, &Ref());
        for (int step : c.steps)
            chain.steps.emplace_back(step, &Ref());
        // Saved chains stay, so later cases count their rows from what the earlier ones left.
        EXPECT_EQ(manager.SaveNewTransformation(&User(), chain), c.error.empty());
        // The empty-steps refusal has no prefix: it is caught before any step is walked.
        EXPECT_EQ(manager.GetLastError(), c.error);
        if (!c.error.empty()) {
            EXPECT_EQ(Count(User(), "epsg_coordoperation") + Count(User(), "epsg_usage") +
                          Count(User(), "epsg_coordoperationpath"),
                      before);
        }
    }
}

TEST_F(CRSManagerTest, DeleteRefusesWhileUsedAndTakesOperationsAndUsagesAlong)
{
    CRSManager manager;
    // Importing from the reference keeps the reference code, so 23031 arrives as 23031, together
    // with the base CRS 4230 it stands on.
    ASSERT_EQ(manager.ImportEntity(&Ref(), &User(), etCoordRefSys, 23031), 23031);
    TransformationOptions options = PositionVector(4230, &User());
    ASSERT_TRUE(manager.SaveNewTransformation(&User(), options)) << manager.GetLastError();

    // Seeded with one default entry: the size check below shows FindUsages replaces the vector's
    // contents rather than appending to them.
    std::vector<UsageSummary> users{UsageSummary{}};
    // FindUsages lists only the projected CRS, while the refusal below also names the
    // transformation that refers to 4230.
    EXPECT_TRUE(manager.FindUsages(&User(), etCoordRefSys, 4230, users));
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(CRSManager::FormatUsage(users[0]),
              "Coordinate Reference System: 23031 - ED50 / UTM zone 31N");
    // The refusal names every record that refers to the CRS, its transformation too.
    EXPECT_FALSE(manager.DeleteEntity(&User(), etCoordRefSys, 4230));
    // The refusal lists every record using 4230, each on its own line with blank lines between.
    EXPECT_EQ(manager.GetLastError(),
              "Coordinate Reference System code 4230 cannot be deleted because it is still used "
              "by the following:\n\nCoordinate Reference System: 23031 - ED50 / UTM zone "
              "31N\n\nCoordinate Operation: 35000 - My ED50 to WGS 84\n\n");

    // 4230 stays for its transformation, and with it what it stands on; the conversion and the
    // extent only the projected CRS uses are offered.
    std::vector<UsageSummary> dependents;
    // Only records that nothing else in the user database uses are collected: the conversion and
    // the two extents, not 4230, which the transformation still needs.
    manager.CollectExclusiveDependents(&User(), etCoordRefSys, 23031, dependents);
    EXPECT_EQ(FormatUsages(dependents),
              (std::vector<std::string>{"Coordinate Operation: 16031 - UTM zone 31N",
                                        "Extent: 1634 - Europe - 0\u00B0E to 6\u00B0E and ED50 by country",
                                        "Extent: 1933 - World - N hemisphere - 0\u00B0E to 6\u00B0E"}));

    // Log entries from here on belong to the deletes, so the loop below reads only those.
    const std::size_t logBefore = manager.GetLog().size();
    // The projected CRS has no users, so it goes; its own usage row goes with it.
    ASSERT_TRUE(manager.DeleteEntity(&User(), etCoordRefSys, 23031)) << manager.GetLastError();
    EXPECT_EQ(Count(User(), "epsg_usage where object_table_name = "
                            "'epsg_coordinatereferencesystem' and object_code = 23031"),
              0);
    // The collected dependents are deleted in a second call: the conversion, its parameter values,
    // its usage and the two extents.
    ASSERT_TRUE(manager.DeleteDependents(&User(), dependents)) << manager.GetLastError();
    for (const char *gone : {"epsg_coordoperation where coord_op_code = 16031",
                             "epsg_coordoperationparamvalue where coord_op_code = 16031",
                             "epsg_usage where object_code = 16031",
                             "epsg_extent where extent_code in (1634, 1933)"})
        EXPECT_EQ(Count(User(), gone), 0) << gone;

    // Now the geographic CRS goes with its transformation, named in the plan.
    const DeletePlan plan = manager.PlanDelete(&User(), etCoordRefSys, {4230});
    // With 23031 gone, only the transformation refers to 4230, and the plan names it with its
    // counts instead of refusing. On failure the message adds the plan's error and its named
    // users.
    ASSERT_FALSE(plan.Refused()) << plan.error << CRSManager::UsedByText("4230", plan.NamedUsers());
    EXPECT_NE(CRSManager::GoesWithText(plan).find("Coordinate Operation: 35000 - My ED50 to WGS 84 "
                                                  "(with 7 parameter values, 1 usage, 1 scope)"),
              std::string::npos)
        << CRSManager::GoesWithText(plan);
    // `true` deletes the offered dependents as well; the datum, the ellipsoid and their usages go
    // with the CRS.
    ASSERT_TRUE(manager.ExecuteDelete(&User(), plan, true)) << manager.GetLastError();
    for (const char *gone : {"epsg_coordinatereferencesystem where coord_ref_sys_code = 4230",
                             "epsg_coordoperation where coord_op_code = 35000",
                             "epsg_datum where datum_code = 6230",
                             "epsg_ellipsoid where ellipsoid_code = 7022",
                             "epsg_usage where object_code in (4230, 6230, 35000)"})
        EXPECT_EQ(Count(User(), gone), 0) << gone;
    // 4326 is the transformation's target but is not deleted with it.
    EXPECT_EQ(Count(User(), "epsg_coordinatereferencesystem where coord_ref_sys_code = 4326"), 1);
    const CRSManagerLog &log = manager.GetLog();
    std::vector<std::pair<int, int>> logged;
    // Every delete is logged in order as Deleted in user mode. The transformation precedes 4230,
    // so an operation goes before the CRS it refers to.
    for (std::size_t i = logBefore; i < log.size(); ++i) {
        logged.emplace_back(log[i].entityType, log[i].targetCode);
        EXPECT_EQ(log[i].action, CRSManagerLogEntry::Deleted);
        EXPECT_EQ(log[i].targetMode, EPSG_DB::UserMode);
    }
    EXPECT_EQ(logged, (std::vector<std::pair<int, int>>{{etCoordRefSys, 23031},
                                                       {etCoordOp, 16031},
                                                       {etCoordOp, 35000},
                                                       {etCoordRefSys, 4230}}));
}

TEST_F(CRSManagerTest, ARefusalDeletesNothing)
{
    CRSManager manager;
    // Saves 35000 from 4230 to 4326 and chain 35001 with 35000 as its only step.
    SaveTransformationAndItsChain(manager);
    if (HasFatalFailure())
        return;

    // The chain runs between other CRSs and takes 4230's own transformation as a step: the
    // CRS stays, and so does everything.
    Exec(User(), "update epsg_coordoperation set source_crs_code = 4326 where coord_op_code = 35001");
    EXPECT_FALSE(manager.DeleteEntity(&User(), etCoordRefSys, 4230));
    EXPECT_EQ(manager.GetLastError(),
              "Coordinate Reference System code 4230 cannot be deleted because it is still used "
              "by the following:\n\nCoordinate Operation: 35001 - Chain\n\nCoordinate "
              "Operation: 35000 - My ED50 to WGS 84\n\n");
    // Both operations and the CRS are still there after the refusal.
    EXPECT_EQ(Count(User(), "epsg_coordoperation"), 2);
    EXPECT_EQ(Count(User(), "epsg_coordinatereferencesystem where coord_ref_sys_code = 4230"), 1);

    struct Case {
        int type;
        int code;
    };
    // A coordinate system, a unit, a CRS the database does not hold, and an extent: each is
    // refused with the same generic text built from its type name and code.
    for (const Case &c : {Case{etCoordSys, 4400}, Case{etUOM, 9001}, Case{etCoordRefSys, 4999},
                          Case{etArea, 1262}}) {
        EXPECT_FALSE(manager.DeleteEntity(&User(), c.type, c.code));
        EXPECT_EQ(manager.GetLastError(), "Unable to delete " + GetEntityTypeName(c.type) +
                                              " code " + std::to_string(c.code) +
                                              " from database");
    }

    // An ellipsoid used by two datums.
    ASSERT_EQ(manager.ImportEntity(&Ref(), &User(), etDatum, 6231), 6231); // also International 1924
    // Datums 6230 and 6231 both refer to 7022, and the refusal names both.
    EXPECT_FALSE(manager.DeleteEntity(&User(), etEllipsoid, 7022));
    EXPECT_EQ(manager.GetLastError(),
              "Ellipsoid code 7022 cannot be deleted because it is still used by the "
              "following:\n\nDatum: 6230 - European Datum 1950\n\nDatum: 6231 - European Datum "
              "1987\n\n");
}

TEST_F(CRSManagerTest, CopiesOfAUserCodedCRSLandOnOneCodeUntilTheCopyIsDeleted)
{
    CRSManager manager;
    CRSOptions first = GeographicOnED50();
    // The two saves take 40000 and 40001 in the user database.
    ASSERT_TRUE(manager.SaveNewCRS(&User(), first));
    CRSOptions second = GeographicOnED50();
    second.name = "Other ED50";
    ASSERT_TRUE(manager.SaveNewCRS(&User(), second));
    ASSERT_EQ(second.result->code, 40001);

    // A user-coded CRS is copied into the working database under a code chosen there; 0 would mean
    // the import failed.
    const int copy = manager.ImportEntity(&User(), &Working(), etCoordRefSys, 40000);
    ASSERT_NE(copy, 0) << manager.GetLastError();
    // A second import of the same record returns the earlier copy's code instead of adding another
    // row.
    EXPECT_EQ(manager.ImportEntity(&User(), &Working(), etCoordRefSys, 40000), copy);
    EXPECT_EQ(Count(Working(), "epsg_coordinatereferencesystem"), 1);
    // One usage and one scope of the copy, however often it is copied.
    EXPECT_EQ(Count(Working(), "epsg_usage where object_table_name = "
                               "'epsg_coordinatereferencesystem'"),
              1);
    // The scope text row is not duplicated by a repeated import.
    EXPECT_EQ(Count(Working(), "epsg_scope where scope = 'Site survey.'"), 1);

    // Deleted, and its code taken by another copy: the next copy must not overwrite that one.
    ASSERT_TRUE(manager.DeleteEntity(&Working(), etCoordRefSys, copy));
    // The next user CRS, 40001, is copied onto the freed code.
    ASSERT_EQ(manager.ImportEntity(&User(), &Working(), etCoordRefSys, 40001), copy);
    // 40000 is no longer tied to that code; its new copy takes another code, and the check below
    // confirms that 40001's copy was not overwritten.
    const int again = manager.ImportEntity(&User(), &Working(), etCoordRefSys, 40000);
    EXPECT_NE(again, copy);
    EXPECT_EQ(Text(Working(), "select coord_ref_sys_name from epsg_coordinatereferencesystem "
                              "where coord_ref_sys_code = " + std::to_string(copy)),
              "Other ED50");

    // A code absent from the source returns 0 and sets a message that names the type and the code.
    EXPECT_EQ(manager.ImportEntity(&User(), &Working(), etCoordRefSys, 49999), 0);
    EXPECT_EQ(manager.GetLastError(),
              "unable to import Coordinate Reference System 49999: the record was not found");
}

// What a delete takes is planned before anything goes: the plan names the operations that go
// with a CRS and offers every record that only the deleted ones use.
std::vector<std::string> PlanLines(const std::vector<DeletePlanEntry> &entries)
{
    // Formats each entry in order, so tests can compare or search the lines as plain strings.
    std::vector<std::string> lines;
    for (const DeletePlanEntry &entry : entries)
        lines.push_back(CRSManager::FormatPlanEntry(entry));
    return lines;
}

TEST_F(CRSManagerTest, DeletingACopiedWgs84NamesItsTransformationAndOffersItsEnsemble)
{
    CRSManager manager;
    // Copies 4230 and 4326 into the user database, with the user's transformation between.
    TransformationOptions options = PositionVector(4230, &Ref());
    ASSERT_TRUE(manager.SaveNewTransformation(&User(), options)) << manager.GetLastError();

    // Planning writes nothing; the plan lists the operations that would go with 4326 and the
    // dependents only it uses.
    const DeletePlan plan = manager.PlanDelete(&User(), etCoordRefSys, {4326});
    ASSERT_FALSE(plan.Refused()) << plan.error;
    EXPECT_EQ(PlanLines(plan.operations),
              (std::vector<std::string>{"Coordinate Operation: 35000 - My ED50 to WGS 84 (with 7 "
                                        "parameter values, 1 usage, 1 scope)"}));
    EXPECT_NE(CRSManager::GoesWithText(plan).find("Coordinate Operation: 35000"), std::string::npos);
    // The ensemble, its seven member datums and their ellipsoid; Greenwich stays for ED50.
    std::vector<int> datums, ellipsoids, meridians;
    // Dependents are sorted into kinds by entity type; any other kind in the plan is ignored here.
    for (const DeletePlanEntry &entry : plan.dependents) {
        if (entry.record.entityType == etDatum)
            datums.push_back(entry.record.summary.code);
        else if (entry.record.entityType == etEllipsoid)
            ellipsoids.push_back(entry.record.summary.code);
        else if (entry.record.entityType == etPrimeMeridian)
            meridians.push_back(entry.record.summary.code);
    }
    // Sorted because the plan's order of datums is not what is tested.
    std::sort(datums.begin(), datums.end());
    EXPECT_EQ(datums, (std::vector<int>{1152, 1153, 1154, 1155, 1156, 1166, 1309, 6326}));
    EXPECT_EQ(ellipsoids, std::vector<int>{7030});
    EXPECT_TRUE(meridians.empty());
    // The question lists each offered record on its own line.
    EXPECT_NE(CRSManager::DependentsQuestion(plan).find("Ellipsoid: 7030 - WGS 84\n"), std::string::npos)
        << CRSManager::DependentsQuestion(plan);

    // With `true`, the ensemble, its members and the ellipsoid go with the CRS and its
    // transformation.
    ASSERT_TRUE(manager.ExecuteDelete(&User(), plan, true)) << manager.GetLastError();
    for (const char *gone :
         {"epsg_coordinatereferencesystem where coord_ref_sys_code = 4326",
          "epsg_coordoperation where coord_op_code = 35000",
          "epsg_coordoperationparamvalue where coord_op_code = 35000",
          "epsg_usage where object_code in (4326, 6326, 35000)",
          "epsg_datum where datum_code in (1152, 1153, 1154, 1155, 1156, 1166, 1309, 6326)",
          "epsg_datumensemblemember", "epsg_ellipsoid where ellipsoid_code = 7030"})
        EXPECT_EQ(Count(User(), gone), 0) << gone;
    // ED50's CRS and datum, and the prime meridian ED50 still uses, stay.
    for (const char *kept : {"epsg_coordinatereferencesystem where coord_ref_sys_code = 4230",
                             "epsg_datum where datum_code = 6230",
                             "epsg_primemeridian where prime_meridian_code = 8901"})
        EXPECT_EQ(Count(User(), kept), 1) << kept;
}

TEST_F(CRSManagerTest, DeletingACopiedProjectedCRSWithItsDependentsLeavesNothingItUsed)
{
    CRSManager manager;
    // Copies the projected CRS with the parts it stands on: its base CRS, conversion, datum and
    // ellipsoid.
    ASSERT_EQ(manager.ImportEntity(&Ref(), &User(), etCoordRefSys, 28992), 28992);
    const DeletePlan plan = manager.PlanDelete(&User(), etCoordRefSys, {28992});
    ASSERT_FALSE(plan.Refused()) << plan.error;
    const std::vector<std::string> offered = PlanLines(plan.dependents);
    // Matched as prefixes with rfind(line, 0) == 0, so anything a line carries after these words
    // does not matter.
    for (const char *line : {"Coordinate Reference System: 4289 - Amersfoort",
                             "Coordinate Operation: 19914 - RD New (with 5 parameter values, 1 usage, 1 scope)",
                             "Datum: 6289 - Amersfoort (with 1 usage, 1 scope)",
                             "Ellipsoid: 7004 - Bessel 1841"})
        EXPECT_NE(std::find_if(offered.begin(), offered.end(),
                               [line](const std::string &o) { return o.rfind(line, 0) == 0; }),
                  offered.end())
            << line;

    // Answered No: the CRS goes alone and the rest stays.
    ASSERT_TRUE(manager.ExecuteDelete(&User(), plan, false)) << manager.GetLastError();
    // With `false` only the CRS goes; its conversion stays in the user database.
    EXPECT_EQ(Count(User(), "epsg_coordoperation where coord_op_code = 19914"), 1);
    // Re-importing brings the CRS back under its reference code, ready for the second plan.
    ASSERT_EQ(manager.ImportEntity(&Ref(), &User(), etCoordRefSys, 28992), 28992);

    // Answered Yes: the user database held nothing but the copy, and holds nothing after.
    ASSERT_TRUE(manager.ExecuteDelete(&User(), manager.PlanDelete(&User(), etCoordRefSys, {28992}), true))
        << manager.GetLastError();
    // After the delete with `true`, every table a copy can fill is empty.
    for (const char *table : {"epsg_coordinatereferencesystem", "epsg_coordoperation",
                              "epsg_coordoperationparamvalue", "epsg_datum", "epsg_ellipsoid",
                              "epsg_primemeridian", "epsg_extent", "epsg_usage", "epsg_scope"})
        EXPECT_EQ(Count(User(), table), 0) << table;
}

// A usage's scope row goes with the last usage that points at it, and the question names it
// first: a compound CRS deleted with the vertical CRS only it uses leaves no scope unused, and a
// scope that a record left behind still uses stays.
TEST_F(CRSManagerTest, DeletingACompoundWithItsVerticalCRSTakesTheScopesOnlyTheyUsed)
{
    CRSManager manager;
    CRSOptions vertical;
    vertical.kind = crsVertical;
    vertical.name = "Chart datum depth";
    vertical.scope = "Hydrography.";
    vertical.verticalDatum = EntitySource(1096, &Ref()); // Norway Normal Null 2000
    vertical.coordinateSystem = EntitySource(6498, &Ref()); // depth, metres
    vertical.extent = EntitySource(1352, &Ref());
    // Saves a user vertical CRS with its own scope row; its code is read from the result.
    ASSERT_TRUE(manager.SaveNewCRS(&User(), vertical)) << manager.GetLastError();
    const int verticalCode = vertical.result->code;
    CRSOptions compound;
    compound.kind = crsCompound;
    compound.name = "UTM 32N + chart datum depth";
    compound.scope = "Soundings.";
    compound.horizontalCRS = EntitySource(25832, &Ref());
    compound.verticalCRS = EntitySource(verticalCode, &User());
    compound.extent = EntitySource(1352, &Ref());
    // The compound uses the reference's 25832 and the user's vertical CRS and writes its own
    // scope, "Soundings.".
    ASSERT_TRUE(manager.SaveNewCRS(&User(), compound)) << manager.GetLastError();
    const int compoundCode = compound.result->code;
    // Another user CRS shares the vertical CRS's scope row: that row stays.
    CRSOptions other = GeographicOnED50();
    // This CRS's usage is then pointed at the vertical CRS's scope row, so that row has two users.
    ASSERT_TRUE(manager.SaveNewCRS(&User(), other)) << manager.GetLastError();
    Exec(User(), "update epsg_usage set scope_code = (select scope_code from epsg_usage where "
                 "object_code = " + std::to_string(verticalCode) + ") where object_code = " +
                 std::to_string(other.result->code));
    // Taken after the unused scope is deleted on the lines below has not yet happened; the count
    // here includes it, and the final count must be lower.
    const int scopesBefore = Count(User(), "epsg_scope");
    const std::string unused =
        "epsg_scope where scope_code not in (select scope_code from epsg_usage)";
    // The other CRS's original scope lost its only usage to the update above and is removed, so
    // the test starts with no unused scope.
    ASSERT_EQ(Count(User(), unused), 1) << "the other CRS's own scope, no longer used";
    Exec(User(), "delete from " + unused);

    // The plan for the compound names its own usage and its "Soundings." scope, which only it
    // uses.
    const DeletePlan plan = manager.PlanDelete(&User(), etCoordRefSys, {compoundCode});
    ASSERT_FALSE(plan.Refused()) << plan.error;
    EXPECT_NE(CRSManager::GoesWithText(plan).find(
                  "Coordinate Reference System: " + std::to_string(compoundCode) +
                  " - UTM 32N + chart datum depth (with 1 usage, 1 scope)"),
              std::string::npos)
        << CRSManager::GoesWithText(plan);
    const std::string question = CRSManager::DependentsQuestion(plan);
    // The vertical CRS is offered with its usage but no scope, because its scope row is shared
    // with the other CRS.
    EXPECT_NE(question.find("Coordinate Reference System: " + std::to_string(verticalCode) +
                            " - Chart datum depth (with 1 usage)\n"),
              std::string::npos)
        << question;

    ASSERT_TRUE(manager.ExecuteDelete(&User(), plan, true)) << manager.GetLastError();
    EXPECT_EQ(Count(User(), "epsg_coordinatereferencesystem where coord_ref_sys_code in (" +
                                std::to_string(compoundCode) + ", " +
                                std::to_string(verticalCode) + ")"),
              0);
    // No scope row is left without a usage after the delete.
    EXPECT_EQ(Count(User(), unused), 0);
    // Of the two scope texts, only the shared "Hydrography." row remains.
    EXPECT_EQ(Count(User(), "epsg_scope where scope in ('Soundings.', 'Hydrography.')"), 1)
        << "the shared one stays";
    EXPECT_LT(Count(User(), "epsg_scope"), scopesBefore);

    // Without the shared use, the vertical CRS's scope is named with it and goes too.
    CRSOptions again = vertical;
    // A copy of the vertical options under a new name; the save writes a scope row of its own, not
    // the shared one.
    again.name = "Chart datum depth 2";
    ASSERT_TRUE(manager.SaveNewCRS(&User(), again)) << manager.GetLastError();
    const DeletePlan alone = manager.PlanDelete(&User(), etCoordRefSys, {again.result->code});
    // The plan's records hold the CRS alone, counted with one usage and one scope.
    ASSERT_EQ(alone.records.size(), 1u);
    EXPECT_EQ(CRSManager::FormatPlanEntry(alone.records[0]),
              "Coordinate Reference System: " + std::to_string(again.result->code) +
                  " - Chart datum depth 2 (with 1 usage, 1 scope)");
    // Even with `false` the CRS's own scope goes with its usage, leaving no unused scope.
    ASSERT_TRUE(manager.ExecuteDelete(&User(), alone, false)) << manager.GetLastError();
    EXPECT_EQ(Count(User(), unused), 0);
}

// A transformation serves on its own: the delete of a chain never offers it as a part, also
// when the chain was its only user. A conversion step is a part, and is offered.
TEST_F(CRSManagerTest, DeletingAChainOffersItsConversionStepsButNeverATransformation)
{
    CRSManager manager;
    // Saves transformation 35000 and chain 35001, whose only step it is.
    SaveTransformationAndItsChain(manager);
    if (HasFatalFailure())
        return;
    // A conversion as a further step (as the dataset's vertical chains have them).
    Exec(User(), "insert into epsg_coordoperation (coord_op_code, coord_op_name, coord_op_type, "
                 "coord_op_method_code, data_source, revision_date, show_operation, deprecated) "
                 "values (35100, 'Axis swap', 'conversion', 9807, 'USER', '2026-01-01', 1, 0);"
                 "insert into epsg_coordoperationpath values (35001, 35100, 2);");
    // The conversion and the path row were written by plain SQL, so the user database's caches are
    // reset before the plan reads them.
    User().ResetCaches();

    // Planning the delete of the chain, as an operation.
    const DeletePlan plan = manager.PlanDelete(&User(), etCoordOp, {35001});
    ASSERT_FALSE(plan.Refused()) << plan.error;
    const std::vector<std::string> offered = PlanLines(plan.dependents);
    // The conversion step appears among the dependents exactly once.
    EXPECT_EQ(std::count_if(offered.begin(), offered.end(),
                            [](const std::string &line) {
                                return line.rfind("Coordinate Operation: 35100 - Axis swap", 0) == 0;
                            }),
              1)
        << CRSManager::DependentsQuestion(plan);
    // The transformation is never named in the question, although the chain was its only user.
    EXPECT_EQ(CRSManager::DependentsQuestion(plan).find("35000"), std::string::npos)
        << CRSManager::DependentsQuestion(plan);

    ASSERT_TRUE(manager.ExecuteDelete(&User(), plan, true)) << manager.GetLastError();
    // The chain and its conversion step are gone, while the transformation keeps its seven
    // parameter values.
    EXPECT_EQ(Count(User(), "epsg_coordoperation where coord_op_code in (35001, 35100)"), 0);
    EXPECT_EQ(Count(User(), "epsg_coordoperation where coord_op_code = 35000"), 1);
    EXPECT_EQ(Count(User(), "epsg_coordoperationparamvalue where coord_op_code = 35000"), 7);
}

TEST_F(CRSManagerTest, APlanThatNoLongerHoldsDeletesNothing)
{
    CRSManager manager;
    // The imported CRS has no operations using it yet, so the plan's list of operations is empty.
    ASSERT_EQ(manager.ImportEntity(&Ref(), &User(), etCoordRefSys, 4230), 4230);
    const DeletePlan plan = manager.PlanDelete(&User(), etCoordRefSys, {4230});
    ASSERT_TRUE(plan.operations.empty());
    // A transformation made after the question: the delete would take it unnamed.
    TransformationOptions options = PositionVector(4230, &User());
    // The transformation now uses 4230, but the plan was made without it.
    ASSERT_TRUE(manager.SaveNewTransformation(&User(), options)) << manager.GetLastError();
    // ExecuteDelete checks the plan again against the database and refuses when the records to
    // take no longer match.
    EXPECT_FALSE(manager.ExecuteDelete(&User(), plan, true));
    EXPECT_EQ(manager.GetLastError(), "The records to delete with Coordinate Reference System code "
                                      "4230 changed since the question was asked; nothing was "
                                      "deleted");
    // Nothing was deleted: both the CRS and the new transformation remain.
    EXPECT_EQ(Count(User(), "epsg_coordinatereferencesystem where coord_ref_sys_code = 4230"), 1);
    EXPECT_EQ(Count(User(), "epsg_coordoperation where coord_op_code = 35000"), 1);
}

TEST_F(CRSManagerTest, ExclusiveDependentsOfCRSsThatAreEachOthersBaseEndTheirWalk)
{
    // Two projected CRSs, each the other's base, written directly with no parts behind them.
    Exec(User(), R"(
        INSERT INTO epsg_coordinatereferencesystem (coord_ref_sys_code, coord_ref_sys_name,
          coord_ref_sys_kind, base_crs_code, data_source, revision_date, show_crs, deprecated)
          VALUES (45100, 'Loop A', 'projected', 45101, 'USER', '2024-01-01', 1, 0);
        INSERT INTO epsg_coordinatereferencesystem (coord_ref_sys_code, coord_ref_sys_name,
          coord_ref_sys_kind, base_crs_code, data_source, revision_date, show_crs, deprecated)
          VALUES (45101, 'Loop B', 'projected', 45100, 'USER', '2024-01-01', 1, 0);
    )");
    CRSManager manager;
    std::vector<UsageSummary> dependents;
    // The walk from 45100 reaches 45101, then 45100 again, and stops there.
    manager.CollectExclusiveDependents(&User(), etCoordRefSys, 45100, dependents);
    ASSERT_EQ(dependents.size(), 1u);
    // The start record itself is not listed among its dependents.
    EXPECT_EQ(dependents[0].summary.code, 45101);
}

} // namespace
