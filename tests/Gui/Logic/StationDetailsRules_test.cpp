// The station details rules without a window: texts follow their unit through every unit change,
// and a save reads every number whole or stores nothing.
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/EPSG/Grids/NTv2TestFiles.h"
#include "Domain/EPSG/Transformations/TransformationTestSupport.h"
#include "Gui/Logic/StationDetailsRules.h"
#include "support/TestSupport.h"
#include "Utils/Stringutils.h"

namespace {

using namespace Gui;
using Domain::EPSG::UOM;

constexpr double Pi = 3.14159265358979323846;
constexpr double UsSurveyFoot = 1200.0 / 3937.0; // metres

// The units the tests need, as the EPSG dataset defines them.
class Units {
public:
    Units()
    {
        Add(9001, "metre", Domain::EPSG::utLength, 9001, 1, 1);
        Add(9003, "US survey foot", Domain::EPSG::utLength, 9001, 12, 39.37);
        Add(9036, "kilometre", Domain::EPSG::utLength, 9001, 1000, 1);
        Add(9101, "radian", Domain::EPSG::utAngle, 9101, 1, 1);
        Add(9102, "degree", Domain::EPSG::utAngle, 9101, Pi, 180);
        Add(9105, "grad", Domain::EPSG::utAngle, 9101, Pi, 200);
        Add(9108, "degree minute second hemisphere", Domain::EPSG::utAngle, 9101, 0, 0);
    }
    UnitLookup Lookup()
    {
        return [this](int code) -> UOM * {
            auto it = units_.find(code);
            return it == units_.end() ? nullptr : &it->second;
        };
    }
    UOM *operator[](int code) { return Lookup()(code); }

private:
    void Add(int code, const char *name, int type, int target, double b, double c)
    {
        units_.emplace(code, UOM(code, name, type, target, b, c));
    }
    std::map<int, UOM> units_;
};

// A station shown in the sheet: DMS latitude and longitude, heights and coordinates in metres,
// a grid CRS held.
KelvarinStation Station()
{
    KelvarinStation s;
    s.latitude = 37.75 * Pi / 180;
    s.longitude = -122.25 * Pi / 180;
    s.geog_uom_code = 9108;
    s.height = 100;
    s.height_uom_code = 9001;
    s.X = -2709000.5;
    s.Y = -4265000.25;
    s.Z = 3881000.125;
    s.geocen_uom_code = 9001;
    s.grid_crs_code = 26910;
    s.easting = 552000.5;
    s.northing = 4178000.25;
    s.grid_uom_code = 9001;
    s.elevation = 10;
    s.elevation_uom_code = 9001;
    s.epoch = 2010.5;
    s.convergence = StationNotComputed;
    s.scale_factor = 0.9996;
    return s;
}

class StationDetailsRulesTest : public ::testing::Test {
protected:
    StationSheet Shown(const KelvarinStation &s)
    {
        StationSheet sheet;
        ShowStationInSheet(s, units.Lookup(), sheet);
        return sheet;
    }
    Units units;
};

TEST_F(StationDetailsRulesTest, AShownStationSavesBackToTheSameValues)
{
    const KelvarinStation stored = Station();
    StationSheet sheet = Shown(stored);
    EXPECT_EQ(sheet[sfLat], "37 45 00.000000 N");
    EXPECT_EQ(sheet.remembered[ulHeight], 9001);
    EXPECT_TRUE(SheetMatchesStation(sheet, true, units.Lookup(), stored));

    KelvarinStation saved;
    ASSERT_TRUE(ReadStationSheet(sheet, true, units.Lookup(), saved).ok);
    EXPECT_NEAR(saved.latitude, stored.latitude, 1e-12);
    EXPECT_NEAR(saved.longitude, stored.longitude, 1e-12);
    EXPECT_NEAR(saved.X, stored.X, 1e-9);
    EXPECT_EQ(saved.convergence, StationNotComputed);
    EXPECT_NEAR(saved.scale_factor, 0.9996, 1e-12);
    EXPECT_EQ(saved.geog_uom_code, 9108);
    EXPECT_DOUBLE_EQ(saved.epoch, 2010.5);
}

// Lengths show in their unit's format whatever decimals a conversion left (an elevation of
// 82.231 m in US survey feet is 269.786205833333); a station is unchanged while every field shows
// the text its stored value shows as, and what nobody edited is stored to the last bit.
TEST_F(StationDetailsRulesTest, ConvertedLengthsShowInTheirUnitsFormatAndAreKeptUntouched)
{
    EXPECT_EQ(StationValueText(units[9003], 82.231 / UsSurveyFoot, 0), "269.786");
    EXPECT_EQ(StationValueText(units[9001], 0.123456, 0), "0.123");
    EXPECT_EQ(StationValueText(units[9036], 1.5, 0), "1.500000");
    EXPECT_EQ(StationValueText(units[9102], 50.5, 1), "50.50000000");
    EXPECT_EQ(StationValueText(nullptr, 55.5, 0), "55.5");

    KelvarinStation stored = Station();
    stored.elevation_uom_code = stored.height_uom_code = stored.grid_uom_code = 9003;
    stored.elevation = 82.231 / UsSurveyFoot;
    stored.height = 100 / UsSurveyFoot;
    stored.easting = 6055738.446212345;
    StationSheet sheet = Shown(stored);
    EXPECT_EQ(sheet[sfElevation], "269.786");
    EXPECT_EQ(sheet[sfHeight], "328.083");
    EXPECT_TRUE(SheetMatchesStation(sheet, true, units.Lookup(), stored));
    KelvarinStation saved = stored;
    ASSERT_TRUE(ReadStationSheet(sheet, true, units.Lookup(), saved).ok);
    EXPECT_EQ(saved.elevation, stored.elevation);
    EXPECT_EQ(saved.height, stored.height);
    EXPECT_EQ(saved.easting, stored.easting);
    EXPECT_EQ(saved.latitude, stored.latitude);

    // An edited field is read from its text; the others keep their stored values.
    sheet[sfElevation] = "269.787";
    EXPECT_FALSE(SheetMatchesStation(sheet, true, units.Lookup(), stored));
    ASSERT_TRUE(ReadStationSheet(sheet, true, units.Lookup(), saved).ok);
    EXPECT_EQ(saved.elevation, 269.787);
    EXPECT_EQ(saved.height, stored.height);
    // Another unit is a change even where the text happens to be the same.
    sheet = Shown(stored);
    sheet.selected[ulElevation] = sheet.remembered[ulElevation] = 9001;
    EXPECT_FALSE(SheetMatchesStation(sheet, true, units.Lookup(), stored));
}

// A latitude or longitude off the globe is refused by name like a text that does not read, also
// when it is the stored value shown unchanged; the limits themselves are taken, also as radians
// written to nine decimals.
TEST_F(StationDetailsRulesTest, PositionsOffTheGlobeAreRefusedByName)
{
    const struct {
        StationField field;
        int unit;
        const char *text;
        const char *refusal; // empty: taken
    } cases[] = {
        {sfLat, 9108, "95 00 00.000000 N", "Latitude: latitude 95.0000000 is outside -90..90 degrees"},
        {sfLat, 9105, "-100.000000111", "Latitude: latitude -90.0000001 is outside -90..90 degrees"},
        {sfLon, 9102, "190", "Longitude: longitude 190.0000000 is outside -180..180 degrees"},
        {sfLat, 9101, "1.570796327", ""},
        {sfLon, 9101, "-3.141592654", ""},
        {sfLat, 9105, "100", ""},
        {sfLon, 9108, "180 00 00.000000 W", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        StationSheet sheet = Shown(Station());
        SelectListUnit(sheet, ulGeo, c.unit, units.Lookup());
        sheet[c.field] = c.text;
        KelvarinStation saved = Station();
        const StationOutcome outcome = ReadStationSheet(sheet, true, units.Lookup(), saved);
        EXPECT_EQ(outcome.ok, *c.refusal == 0);
        EXPECT_EQ(outcome.message, c.refusal);
        if (!outcome.ok) {
            EXPECT_EQ(outcome.field, c.field);
            EXPECT_EQ(saved.latitude, Station().latitude);
            EXPECT_EQ(saved.longitude, Station().longitude);
            // Computing from it is refused alike.
            EXPECT_EQ(ComputeGeocentricTexts(sheet, nullptr, units.Lookup()).message, c.refusal);
        }
    }
    KelvarinStation beyond = Station();
    beyond.latitude = 95 * Pi / 180;
    EXPECT_FALSE(ReadStationSheet(Shown(beyond), true, units.Lookup(), beyond).ok);
}

// A height of 100 m moved to US survey feet by the program (a change to a CRS in feet) or by the
// user stays 100 m: its text is converted and the list remembers the new unit, so the save and a
// later change both read it in the unit it is written in.
TEST_F(StationDetailsRulesTest, AUnitChangeKeepsTheValueWhoeverMakesIt)
{
    StationSheet sheet = Shown(Station());
    EXPECT_EQ(sheet[sfHeight], "100.000");
    SelectListUnit(sheet, ulHeight, 9003, units.Lookup());
    SelectListUnit(sheet, ulCart, 9003, units.Lookup());
    SelectListUnit(sheet, ulElevation, 9003, units.Lookup());
    EXPECT_EQ(sheet[sfHeight], "328.083"); // 100 m in the foot's format
    EXPECT_EQ(sheet.remembered[ulHeight], 9003);
    EXPECT_EQ(sheet[sfElevation], "32.808");

    KelvarinStation saved = Station();
    ASSERT_TRUE(ReadStationSheet(sheet, true, units.Lookup(), saved).ok);
    EXPECT_EQ(saved.height_uom_code, 9003);
    EXPECT_NEAR(saved.height * UsSurveyFoot, 100.0, 1e-3); // as shown: 328.083 ft
    EXPECT_EQ(saved.geocen_uom_code, 9003);
    EXPECT_NEAR(saved.X * UsSurveyFoot, -2709000.5, 1e-3);
    EXPECT_NEAR(saved.elevation * UsSurveyFoot, 10.0, 1e-3);

    // Back to metres from the right unit.
    SelectListUnit(sheet, ulHeight, 9001, units.Lookup());
    EXPECT_EQ(sheet[sfHeight], "100.000");

    // Latitude in grads and back; the previous values follow when there are any.
    sheet[sfLat0] = "37 00 00.000000 N";
    sheet[sfLon0] = "122 00 00.000000 W";
    SelectListUnit(sheet, ulGeo, 9105, units.Lookup());
    EXPECT_NEAR(std::stod(sheet[sfLat]), 37.75 / 0.9, 1e-9);
    EXPECT_NEAR(std::stod(sheet[sfLon0]), -122.0 / 0.9, 1e-9);
    SelectListUnit(sheet, ulGeo, 9108, units.Lookup());
    EXPECT_EQ(sheet[sfLat], "37 45 00.000000 N");
}

TEST_F(StationDetailsRulesTest, AListWithoutAKnownUnitConvertsNothing)
{
    StationSheet sheet = Shown(Station());
    sheet.remembered[ulHeight] = NoRememberedUnit;
    sheet.selected[ulHeight] = 9003;
    EXPECT_FALSE(ChangeListUnit(sheet, ulHeight, units.Lookup()));
    EXPECT_EQ(sheet[sfHeight], "100.000");
    EXPECT_EQ(sheet.remembered[ulHeight], NoRememberedUnit);
    sheet.remembered[ulHeight] = 9001;
    sheet.selected[ulHeight] = 1234; // not in the database
    EXPECT_FALSE(ChangeListUnit(sheet, ulHeight, units.Lookup()));
    EXPECT_EQ(sheet.remembered[ulHeight], 9001);
}

// A value that has no finite value in the new unit refuses the change by the field's name: the
// sheet keeps every text, value and unit (the grid's northing, typed after a 1e308 m easting,
// is not rewritten either).
TEST_F(StationDetailsRulesTest, AUnitChangeAValueCannotFollowChangesNothing)
{
    StationSheet sheet = Shown(Station());
    sheet.Show(sfE, "1e308");
    const StationSheet before = sheet;
    sheet.selected[ulGrid] = 9003;
    std::string refusal;
    EXPECT_FALSE(ChangeListUnit(sheet, ulGrid, units.Lookup(), &refusal));
    EXPECT_EQ(refusal.rfind(StationFieldLabel(sfE) + ": 1E308 ", 0), 0u) << refusal;
    for (const StationField field : {sfE, sfN}) {
        EXPECT_EQ(sheet[field], before[field]) << StationFieldLabel(field);
        EXPECT_EQ(sheet.Held(field), before.Held(field)) << StationFieldLabel(field);
    }
    EXPECT_EQ(sheet.remembered[ulGrid], before.remembered[ulGrid]);
}

// The unit codes of a station, in the order of the unit lists.
std::array<Unaligned<std::int32_t> *, ulListCount> UnitCodes(KelvarinStation &s)
{
    return {&s.geog_uom_code, &s.height_uom_code, &s.geocen_uom_code, &s.grid_uom_code, &s.elevation_uom_code};
}

// A station whose units the database does not hold, shown after one whose units it holds: its own
// numbers as they are stored, no unit selected or remembered, and a save keeps numbers and codes.
TEST_F(StationDetailsRulesTest, UnitsTheDatabaseDoesNotHoldShowTheStoredNumbersAndKeepThem)
{
    StationSheet sheet = Shown(Station());
    constexpr int Unknown[ulListCount] = {1201, 1234, 1235, 1236, 1237};
    KelvarinStation stored = Station();
    for (int l = 0; l < ulListCount; ++l)
        *UnitCodes(stored)[l] = Unknown[l];
    stored.height = 55.5;
    ShowStationInSheet(stored, units.Lookup(), sheet);
    const std::pair<StationField, std::string> shown[] = {{sfLat, FloatToText(stored.latitude)},
                                                          {sfHeight, "55.5"},
                                                          {sfX, "-2709000.5"},
                                                          {sfE, "552000.5"},
                                                          {sfElevation, "10"}};
    for (const auto &[field, text] : shown)
        EXPECT_EQ(sheet[field], text) << StationFieldLabel(field);
    for (int l = 0; l < ulListCount; ++l) {
        EXPECT_EQ(sheet.selected[l], 0) << l;
        EXPECT_EQ(sheet.remembered[l], l == ulGeo ? 9101 : NoRememberedUnit) << l; // lat, lon: radians
    }
    EXPECT_TRUE(SheetMatchesStation(sheet, true, units.Lookup(), stored));
    {
        // A unit chosen for latitude and longitude converts them from radians.
        StationSheet degrees = sheet;
        SelectListUnit(degrees, ulGeo, 9102, units.Lookup());
        EXPECT_NEAR(std::stod(degrees[sfLat]), 37.75, 1e-9);
    }

    KelvarinStation saved = stored;
    saved.latitude = saved.height = saved.X = saved.easting = saved.elevation = 0;
    ASSERT_TRUE(ReadStationSheet(sheet, true, units.Lookup(), saved).ok);
    EXPECT_NEAR(saved.latitude, stored.latitude, 1e-14);
    EXPECT_EQ(saved.height, 55.5);
    EXPECT_EQ(saved.X, stored.X);
    EXPECT_EQ(saved.easting, stored.easting);
    EXPECT_EQ(saved.elevation, stored.elevation);
    for (int l = 0; l < ulListCount; ++l)
        EXPECT_EQ(*UnitCodes(saved)[l], Unknown[l]) << l;
}

// Every number and angle of the window, each bad text: refused with the field named and the text
// quoted, the station left as it was.
TEST_F(StationDetailsRulesTest, ASaveRefusesEveryFieldThatDoesNotReadWhole)
{
    const char *const badTexts[] = {"4x8 abc", "abc", "--1", "", "1e999", "nan", "12,5"};
    const std::pair<StationField, std::string> fields[] = {
        {sfLat, "an angle in degree minute second hemisphere"},
        {sfLon, "an angle in degree minute second hemisphere"},
        {sfHeight, "a length in metre"},
        {sfEpoch, "a number"},
        {sfX, "a length in metre"},
        {sfY, "a length in metre"},
        {sfZ, "a length in metre"},
        {sfE, "a length in metre"},
        {sfN, "a length in metre"},
        {sfElevation, "a length in metre"},
        {sfConvergence, "an angle in degree minute second hemisphere"},
        {sfScaleFactor, "a number"}};
    const KelvarinStation stored = Station();
    for (const auto &[field, expected] : fields) {
        for (const char *bad : badTexts) {
            const bool emptyMeansNone = field == sfEpoch || field == sfConvergence || field == sfScaleFactor;
            if (emptyMeansNone && std::string(bad).empty())
                continue;
            SCOPED_TRACE(StationFieldLabel(field) + " \"" + bad + "\"");
            StationSheet sheet = Shown(stored);
            sheet[field] = bad;
            KelvarinStation s = stored;
            const StationOutcome outcome = ReadStationSheet(sheet, true, units.Lookup(), s);
            EXPECT_FALSE(outcome.ok);
            EXPECT_EQ(outcome.field, field);
            EXPECT_EQ(outcome.message, FieldRefusal(StationFieldLabel(field), bad, expected));
            EXPECT_EQ(std::memcmp(&s, &stored, sizeof s), 0);
            if (!emptyMeansNone) { // a text that does not read is an unsaved change
                EXPECT_FALSE(SheetMatchesStation(sheet, true, units.Lookup(), stored));
            }
        }
    }
    StationSheet sheet = Shown(stored);
    sheet[sfLat] = "4x8 abc";
    KelvarinStation s = stored;
    EXPECT_EQ(ReadStationSheet(sheet, true, units.Lookup(), s).message,
              "Latitude: \"4x8 abc\" is not an angle in degree minute second hemisphere");
}

TEST_F(StationDetailsRulesTest, EmptyMeansNoneOnlyWhereTheRecordHasANone)
{
    // A station without an epoch shows none, not an epoch 0; an epoch typed is a change.
    KelvarinStation withoutEpoch = Station();
    withoutEpoch.epoch = 0.0;
    StationSheet none = Shown(withoutEpoch);
    EXPECT_EQ(none[sfEpoch], "");
    EXPECT_TRUE(SheetMatchesStation(none, true, units.Lookup(), withoutEpoch));
    none[sfEpoch] = "2024.5";
    EXPECT_FALSE(SheetMatchesStation(none, true, units.Lookup(), withoutEpoch));
    EXPECT_EQ(Shown(Station())[sfEpoch], "2010.5");

    StationSheet sheet = Shown(Station());
    for (StationField field : {sfEpoch, sfConvergence, sfScaleFactor})
        sheet[field] = "";
    KelvarinStation s = Station();
    ASSERT_TRUE(ReadStationSheet(sheet, true, units.Lookup(), s).ok);
    EXPECT_EQ(s.epoch, 0.0);
    EXPECT_EQ(s.convergence, StationNotComputed);
    EXPECT_EQ(s.scale_factor, StationNotComputed);

    // Without a grid CRS the grid page may be empty; with one it may not.
    for (StationField field : {sfE, sfN, sfElevation})
        sheet[field] = "";
    EXPECT_TRUE(ReadStationSheet(sheet, false, units.Lookup(), s).ok);
    EXPECT_EQ(s.easting, 0.0);
    const StationOutcome outcome = ReadStationSheet(sheet, true, units.Lookup(), s);
    EXPECT_EQ(outcome.field, sfE);
    EXPECT_EQ(outcome.message, "Easting: a length in metre is required");

    // A station imported without a height holds none (no unit) and no X, Y, Z: it shows none of
    // them, computes none from a height it lacks, and is saved as it was.
    KelvarinStation noHeight = Station();
    noHeight.height = noHeight.X = noHeight.Y = noHeight.Z = 0.0;
    noHeight.height_uom_code = noHeight.geocen_uom_code = 0;
    StationSheet without = Shown(noHeight);
    for (StationField field : {sfHeight, sfX, sfY, sfZ})
        EXPECT_EQ(without[field], "") << StationFieldLabel(field);
    EXPECT_TRUE(SheetMatchesStation(without, true, units.Lookup(), noHeight));
    ASSERT_TRUE(ComputeGeocentricTexts(without, nullptr, units.Lookup()).ok);
    for (StationField field : {sfX, sfY, sfZ})
        EXPECT_EQ(without[field], "") << StationFieldLabel(field);
    KelvarinStation saved = noHeight;
    ASSERT_TRUE(ReadStationSheet(without, true, units.Lookup(), saved).ok);
    EXPECT_EQ(std::memcmp(&saved, &noHeight, sizeof saved), 0);
}

// A save wants a unit only for a value the station holds: a station without a height or an
// elevation needs none for them, a previous position is only shown, and the grid's lists count
// only with a grid CRS.
TEST_F(StationDetailsRulesTest, ASaveWantsAUnitOnlyForAValueTheStationHolds)
{
    KelvarinStation bare = Station();
    bare.height = bare.elevation = 0.0;
    bare.height_uom_code = bare.elevation_uom_code = 0;
    const StationSheet shown = Shown(bare);
    ASSERT_EQ(shown.selected[ulHeight], 0);
    ASSERT_EQ(shown.selected[ulElevation], 0);
    struct Case {
        const char *what;
        StationField field;
        const char *text;
        bool gridHeld;
        std::vector<StationUnitList> missing;
    } cases[] = {
        {"nothing typed", sfEpoch, "", true, {}},
        {"a height typed", sfHeight, "3", true, {ulHeight}},
        {"blanks only", sfHeight, "  ", true, {}},
        {"a previous height", sfHeight0, "100", true, {}},
        {"an elevation typed", sfElevation, "12.5", true, {ulElevation}},
        {"an elevation without a grid CRS", sfElevation, "12.5", false, {}},
    };
    for (const Case &c : cases) {
        StationSheet sheet = shown;
        sheet[c.field] = c.text;
        EXPECT_EQ(UnitsMissingForSave(sheet, c.gridHeld), c.missing) << c.what;
    }
    StationSheet noAngleUnit = shown;
    noAngleUnit.selected[ulGeo] = 0;
    EXPECT_EQ(UnitsMissingForSave(noAngleUnit, true), std::vector<StationUnitList>{ulGeo});
}

TEST_F(StationDetailsRulesTest, GridLabelsFallBackToEastingAndNorthing)
{
    EXPECT_EQ(GridAxisLabels(nullptr), (std::pair<std::string, std::string>{"Easting", "Northing"}));
}

// A station the grid of its transformation does not reach is not transformed, and the details
// say why; a station inside is.
TEST_F(StationDetailsRulesTest, ATransformationThatFailsForTheStationSaysWhy)
{
    TestSupport::TempDir dir;
    std::filesystem::create_directories(dir / "NTv2");
    {
        std::ofstream f(dir / "NTv2" / "bay.gsb", std::ios::binary);
        f << NTv2TestFiles::GsbBytes({NTv2TestFiles::Grid("BAY", "NONE", 37, 38, -123, -122, 0.5, 1, 1)});
    }
    TransformationTest::Bank bank;
    Domain::EPSG::CoordOp *op = bank.MakeOperation("A to B", 9615, "NTv2", bank.Geographic("A", bank.grs80),
                                                   bank.Geographic("B", bank.grs80));
    bank.AddFile(op, 8656, "bay.gsb");

    KelvarinStation inside = Station();
    StationSheet sheet = Shown(inside);
    EXPECT_TRUE(TransformTexts(sheet, op, false, op->sourceCRS, dir.Path().string(), units.Lookup()).ok);
    EXPECT_EQ("37 45 01.0000", sheet[sfLat].substr(0, 13)); // shifted 1" north

    KelvarinStation outside = Station();
    outside.latitude = 36.5 * Pi / 180;
    sheet = Shown(outside);
    const StationOutcome outcome =
        TransformTexts(sheet, op, false, op->sourceCRS, dir.Path().string(), units.Lookup());
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ("Coordinates not transformed: outside the extent of grid file bay.gsb", outcome.message);
    EXPECT_EQ("36 30 00.000000 N", sheet[sfLat]);
}

// A time-dependent transformation works at the station's epoch; a station without one is not
// transformed (it would be computed for the year 0), and the details say why.
TEST_F(StationDetailsRulesTest, ATimeDependentTransformationNeedsTheStationsEpoch)
{
    TransformationTest::Bank bank;
    Domain::EPSG::CoordOp *op = bank.MakeOperation("A to B", 1054, "Time-dependent Position Vector tfm (geog2D)",
                                                   bank.Geographic("A", bank.grs80), bank.Geographic("B", bank.grs80));
    for (int code : {8605, 8606, 8607})
        bank.AddValue(op, code, 0.0, bank.metre);
    for (int code : {8608, 8609, 8610})
        bank.AddValue(op, code, 0.0, bank.arcSecond);
    bank.AddValue(op, 8611, 0.0, bank.ppm);
    for (int code : {1040, 1041, 1042})
        bank.AddValue(op, code, code == 1042 ? 100.0 : 0.0, bank.mmPerYear); // Z moves 0.1 m a year
    for (int code : {1043, 1044, 1045})
        bank.AddValue(op, code, 0.0, bank.masPerYear);
    bank.AddValue(op, 1046, 0.0, bank.ppbPerYear);
    bank.AddValue(op, 1047, 2000.0, bank.year, false);

    KelvarinStation withoutEpoch = Station();
    withoutEpoch.epoch = 0.0;
    StationSheet sheet = Shown(withoutEpoch);
    const std::string latitude = sheet[sfLat];
    const StationOutcome outcome = TransformTexts(sheet, op, false, op->sourceCRS, "", units.Lookup());
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message,
              "Coordinates not transformed: the transformation is time-dependent and the point has no coordinate epoch");
    EXPECT_EQ(sheet[sfLat], latitude);

    sheet = Shown(Station()); // epoch 2010.5
    ASSERT_TRUE(TransformTexts(sheet, op, false, op->sourceCRS, "", units.Lookup()).ok);
    EXPECT_NE(sheet[sfLat], latitude); // 1.05 m along Z moves the latitude
}

// A station without a height is shifted at its elevation, read in the unit it is in (1000 m in
// US survey feet), needs no unit for a height or for X, Y, Z, and keeps none of them. PROJ, DHDN
// to ETRS89 (2) reversed, at 1000 m:
//   echo "9.175 50.5 1000 0" | cct -d 10 +proj=pipeline +step +proj=unitconvert +xy_in=deg
//       +xy_out=rad +step +proj=cart +ellps=GRS80 +step +inv +proj=helmert +x=598.1 +y=73.7
//       +z=418.2 +rx=0.202 +ry=0.045 +rz=-2.455 +s=6.7 +convention=position_vector
//       +step +inv +proj=cart +ellps=bessel +step +proj=unitconvert +xy_in=rad +xy_out=deg
//   9.1760697765 50.5012033795 (at 0 m 50.5012035678, at 3280.833 m 50.5012029502: 2 and 5 cm off)
TEST_F(StationDetailsRulesTest, AStationWithoutAHeightIsShiftedAtItsElevationAndKeepsNone)
{
    TransformationTest::Bank bank;
    Domain::EPSG::Ellipsoid *bessel = bank.MakeEllipsoid(7004, "Bessel 1841", 6377397.155, 299.1528128);
    Domain::EPSG::CoordOp *op =
        bank.MakeOperation("DHDN to ETRS89 (2)", 9606, "Position Vector transformation (geog2D domain)",
                           bank.Geographic("DHDN", bessel), bank.Geographic("ETRS89", bank.grs80));
    const double values[] = {598.1, 73.7, 418.2, 0.202, 0.045, -2.455, 6.7};
    for (int i = 0; i < 7; ++i)
        bank.AddValue(op, 8605 + i, values[i], i < 3 ? bank.metre : i < 6 ? bank.arcSecond : bank.ppm);

    KelvarinStation s = Station();
    s.geog_uom_code = 9102;
    s.latitude = 50.5 * Pi / 180;
    s.longitude = 9.175 * Pi / 180;
    s.height = s.X = s.Y = s.Z = 0.0;
    s.height_uom_code = s.geocen_uom_code = 0;
    s.elevation = 1000.0 / UsSurveyFoot;
    s.elevation_uom_code = 9003;
    s.epoch = 0.0;
    StationSheet sheet = Shown(s);
    const std::string elevation = sheet[sfElevation];
    const StationOutcome outcome = TransformTexts(sheet, op, true, op->targetCRS, "", units.Lookup());
    ASSERT_TRUE(outcome.ok) << outcome.message;
    ASSERT_TRUE(sheet.Held(sfLat) && sheet.Held(sfLon));
    EXPECT_NEAR(*sheet.Held(sfLat), 50.5012033795, 1e-8);
    EXPECT_NEAR(*sheet.Held(sfLon), 9.1760697765, 1e-8);
    for (const StationField field : {sfHeight, sfX, sfY, sfZ, sfHeight0})
        EXPECT_EQ(sheet[field], "") << StationFieldLabel(field);
    EXPECT_EQ(sheet[sfElevation], elevation);
    EXPECT_EQ(sheet.selected[ulHeight], 0);
    EXPECT_EQ(sheet.selected[ulCart], 0);

    // An elevation that does not read is refused by name; nothing is shifted.
    sheet = Shown(s);
    sheet.Show(sfElevation, "1o00");
    const std::string latitude = sheet[sfLat];
    const StationOutcome refused = TransformTexts(sheet, op, true, op->targetCRS, "", units.Lookup());
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.field, sfElevation);
    EXPECT_EQ(refused.message.rfind("Elevation: \"1o00\"", 0), 0u) << refused.message;
    EXPECT_EQ(sheet[sfLat], latitude);
}

} // namespace
