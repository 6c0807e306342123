// A save made on another copy's version of a station: each group of fields (a value with its
// unit, the position with all its forms) as the copy that changed it left it, and a group both
// changed named with both versions as the station window shows them.
#include "Domain/Stations/StationFields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "StationDbFixture.h"

namespace {

KelvarinStation Base()
{
    KelvarinStation s;
    s.code = 34001;
    s.SetName("S020");
    s.geog_crs_code = 4326;
    s.latitude = 51.5 * M_PI / 180.0;
    s.longitude = -0.1275 * M_PI / 180.0;
    s.height = 45.25;
    s.height_uom_code = 9001;
    s.X = 3980000.0;
    s.SetRemarks("pillar");
    return s;
}

bool Same(const KelvarinStation &a, const KelvarinStation &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Without a database: groups told apart by their bytes alone. A group is taken whole from the
// copy that changed it; a group both changed keeps theirs and is named, and Yes takes the window's
// group whole, so that a height typed here never joins a latitude moved there.
TEST(StationFields, EachGroupIsTakenWholeFromTheCopyThatChangedIt)
{
    using Change = std::function<void(KelvarinStation &)>;
    struct Case {
        const char *what;
        Change mine, theirs;
        Change expected;                 // on the base: what the merge gives
        std::vector<std::string> groups; // named in the conflicts
    };
    const auto name = [](const char *n) { return [n](KelvarinStation &s) { s.SetName(n); }; };
    const auto height = [](double h) { return [h](KelvarinStation &s) { s.height = h; s.X = 3980000.0 + h; }; };
    const auto moved = [](KelvarinStation &s) { s.latitude = s.latitude + 1.5e-5; s.X = s.X - 60.0; };
    const auto both = [](Change a, Change b) { return [a, b](KelvarinStation &s) { a(s); b(s); }; };
    const Change none = [](KelvarinStation &) {};
    const Case cases[] = {
        {"renamed there, height typed here", height(12.5), name("S020 renamed"),
         both(height(12.5), name("S020 renamed")), {}},
        {"changed only here", height(12.5), none, height(12.5), {}},
        {"changed only there", none, name("S020 renamed"), name("S020 renamed"), {}},
        {"the same change in both", height(12.5), height(12.5), height(12.5), {}},
        {"both renamed", name("S020 north"), name("S020 south"), name("S020 south"), {"Name"}},
        {"a height here, moved there", both(height(10.0), name("S020 north")), moved,
         both(moved, name("S020 north")), {"Position"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const KelvarinStation base = Base();
        KelvarinStation mine = base, theirs = base, expected = base;
        k.mine(mine);
        k.theirs(theirs);
        k.expected(expected);
        std::vector<Domain::StationFieldConflict> conflicts;
        const KelvarinStation merged = Domain::MergeStationFields(base, mine, theirs, conflicts, {});
        EXPECT_TRUE(Same(merged, expected)) << merged.GetName() << " " << static_cast<double>(merged.height);
        std::vector<std::string> said;
        for (const auto &c : conflicts)
            said.push_back(c.name);
        EXPECT_EQ(said, k.groups);
        // Yes to the question: the window's groups whole.
        KelvarinStation taken = merged;
        Domain::TakeStationFields(taken, mine, conflicts);
        if (!conflicts.empty()) {
            EXPECT_TRUE(Same(taken, mine));
        }
    }
}

// A value nobody changed is kept to the last bit, and bytes after a text's end are no change.
TEST(StationFields, AValueNobodyChangedIsKeptToTheLastBit)
{
    KelvarinStation base = Base();
    base.longitude = std::nextafter(static_cast<double>(base.longitude), 1.0);
    KelvarinStation mine = base;
    mine.SetRemarks("checked");
    KelvarinStation theirs = base;
    theirs.name[70] = 'x'; // after the name's NUL: the same name
    theirs.reserved[3] = 7;
    std::vector<Domain::StationFieldConflict> conflicts;
    const KelvarinStation merged = Domain::MergeStationFields(base, mine, theirs, conflicts, StationTest::Lookup());
    EXPECT_TRUE(conflicts.empty());
    EXPECT_EQ(std::memcmp(&merged.longitude, &base.longitude, sizeof merged.longitude), 0);
    EXPECT_EQ(merged.GetRemarks(), "checked");
    EXPECT_EQ(merged.name[70], 'x') << "the other copy's bytes are kept where this one changed nothing";
    EXPECT_EQ(merged.reserved[3], 7);
}

// The question shows each version as the station window shows it: values with their unit's
// name, CRSs by code and name, latitude and longitude in the record's angle unit, never a raw unit
// code or a 17-digit number; two values that read the same at the window's precision get the
// digits that tell them apart. A unit the database lacks is named as such.
TEST(StationFields, TheQuestionShowsEachVersionAsTheWindowDoes)
{
    if (!StationTest::ReferenceDb())
        GTEST_SKIP() << "no reference database";
    using Change = std::function<void(KelvarinStation &)>;
    struct Case {
        const char *what;
        Change base, mine, theirs;
        bool lookup;
        std::vector<std::string> said; // each in the text
    };
    const auto heightTo = [](double metres) {
        return [metres](KelvarinStation &s) {
            s.height = metres;
            StationTest::Recompute(s);
        };
    };
    const auto movedNorth = [](KelvarinStation &s) {
        s.latitude = s.latitude + 100.0 / 6371000.0;
        StationTest::Recompute(s);
    };
    const Change none = [](KelvarinStation &) {};
    const Case cases[] = {
        {"a height here, moved there, the grid in US survey feet", none, heightTo(12.0), movedNorth, true,
         {"Position here:\n  EPSG 4269 NAD83: latitude 37.75000000 degree, longitude -122.25000000 degree, "
          "height 12.000 metre\n  X ",
          " metre, Y ", "\n  EPSG 2227 NAD83 / California zone 3 (ftUS): easting ", " US survey foot, northing ",
          "\nPosition there:\n  EPSG 4269 NAD83: latitude 37.75089932 degree, longitude -122.25000000 degree, "
          "height 0.000 metre\n  X "}},
        {"in grads and in degrees minutes seconds",
         [](KelvarinStation &s) { s.geog_uom_code = 9105; },
         [](KelvarinStation &s) {
             s.longitude = s.longitude + 1e-6;
             StationTest::Recompute(s);
         },
         [movedNorth](KelvarinStation &s) {
             s.geog_uom_code = 9108;
             movedNorth(s);
         },
         true,
         {"Position here:\n  EPSG 4269 NAD83: latitude 41.944444444 grad, longitude -135.833269", "grad",
          "Position there:\n  EPSG 4269 NAD83: latitude 37 45 03.237558 N, longitude 122 15 00.000000 W, height"}},
        {"the same place, its grid factors computed here and not there",
         [](KelvarinStation &s) { s.convergence = s.scale_factor = StationNotComputed; },
         [](KelvarinStation &s) { StationTest::Recompute(s); },
         [](KelvarinStation &s) { s.scale_factor = 0.9999; }, true,
         {"northing 2100284.381 US survey foot\n  convergence 001 04 17.061841 E, scale factor 0.999929179\n",
          "northing 2100284.381 US survey foot\n  convergence NOT COMPUTED, scale factor 0.999900000"}},
        {"heights that read the same to the millimetre", none, heightTo(12.0004), heightTo(12.0001), true,
         {"height 12.0004 metre", "height 12.0001 metre"}},
        {"an elevation without a unit: shown in feet there, typed in metres here",
         [](KelvarinStation &s) { s.elevation_uom_code = 0; s.elevation = 5.0; },
         [](KelvarinStation &s) { s.elevation_uom_code = 9001; s.elevation = 12.0; },
         [](KelvarinStation &s) { s.elevation_uom_code = 9002; }, true,
         {"Elevation: here 12.000 metre, there 5.000 foot"}},
        {"without the database", none, heightTo(12.0),
         [](KelvarinStation &s) {
             s.height_uom_code = 9003;
             s.height = StationTest::InUnit(0.0, 9003);
         },
         false, {"height 12 unit 9001 (not in the database)", "height 0 unit 9003 (not in the database)",
                 "EPSG 4269 (not in the database)"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        KelvarinStation base = StationTest::CaliforniaStation("S020", 37.75, -122.25, 0.0);
        k.base(base);
        KelvarinStation mine = base, theirs = base;
        k.mine(mine);
        k.theirs(theirs);
        std::vector<Domain::StationFieldConflict> conflicts;
        Domain::MergeStationFields(base, mine, theirs, conflicts, k.lookup ? StationTest::Lookup() : Domain::StationLookup{});
        ASSERT_EQ(conflicts.size(), 1u);
        const std::string text = Domain::StationFieldConflictsText(conflicts);
        for (const std::string &said : k.said)
            EXPECT_NE(text.find(said), std::string::npos) << "\"" << said << "\" in:\n" << text;
        EXPECT_FALSE(std::regex_search(text, std::regex("[0-9]{16}"))) << "a number of 16 digits or more:\n" << text;
        if (k.lookup) {
            EXPECT_FALSE(std::regex_search(text, std::regex("(^|[ (])90(0[1-3]|10[0-9])($|[ )])")))
                << "a raw unit code:\n"
                << text;
        }
    }
}

} // namespace
