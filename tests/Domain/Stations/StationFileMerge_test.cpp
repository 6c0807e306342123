// Two copies of the program save one station of a station file, each on what it read: the save
// made second is made on the other copy's version, a value with its unit and the position whole.
// A copy that only showed a value in another unit changed nothing the other copy's change must
// yield to; where both changed a value or the position, the save is refused with both versions
// as the station window would ask about them. Whatever is stored is one copy's version of the
// position, its every form computed from one place.
#include "Domain/Stations/StationFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Domain/Stations/StationPosition.h"
#include "StationDbFixture.h"
#include "StationTestSupport.h"
#include "support/TestSupport.h"

namespace {

using Change = std::function<void(KelvarinStation &)>;
using StationTest::InUnit;
using StationTest::Metres;
using StationTest::Recompute;
using enum StationTest::UnitList;

constexpr int Code = 34001;

// The station file of the Californian office with A01 and S020 (at 34001), and the two copies of
// the program that read it: `there` saves first, `here` second.
struct Office {
    explicit Office(const KelvarinStation &s020) : path((dir / "site.stn").string())
    {
        KelvarinStation a01 = StationTest::CaliforniaStation("A01", 37.7, -122.2, 5.0);
        a01.code = Code - 1;
        KelvarinStation s = s020;
        s.code = Code;
        std::string bytes(reinterpret_cast<const char *>(&a01), sizeof a01);
        bytes.append(reinterpret_cast<const char *>(&s), sizeof s);
        StationTest::WriteBytes(path, bytes);
        for (auto *copy : {&there, &here}) {
            *copy = std::make_unique<StationFile>(path, nullptr);
            (*copy)->SetLookup(StationTest::Lookup());
            EXPECT_TRUE((*copy)->Read()) << (*copy)->GetErrorText();
        }
    }
    // The copy's S020 changed and saved, as the details window saves it; the record it saved.
    static KelvarinStation Save(StationFile &copy, const Change &change, bool &saved)
    {
        const int position = copy.IndexOfCode(Code);
        KelvarinStation s = copy.GetStation(position);
        change(s);
        saved = copy.ReplaceStation(position, s);
        return s;
    }
    KelvarinStation OnDisk() const
    {
        StationFile disk(path, nullptr);
        EXPECT_TRUE(disk.Read());
        return disk.GetStation(disk.IndexOfCode(Code));
    }

    TestSupport::TempDir dir;
    std::string path;
    std::unique_ptr<StationFile> there, here;
};

// ---- What the colleagues do to S020 ---------------------------------------------------------------

// Its values shown in another unit, as a window's unit list converts them: the same quantities.
Change ShownIn(StationTest::UnitList list, int unit)
{
    return [list, unit](KelvarinStation &s) { StationTest::ShowInUnit(s, list, unit); };
}
// A height typed (in the height's unit) and the rest of the position computed from it.
Change HeightTyped(double height)
{
    return [height](KelvarinStation &s) {
        s.height = height;
        Recompute(s);
    };
}
Change Moved(double northMetres, double eastMetres)
{
    return [northMetres, eastMetres](KelvarinStation &s) { s = StationTest::MovedBy(s, northMetres, eastMetres); };
}
// Easting and northing typed (in the grid unit), latitude and longitude computed from them.
Change GridTyped(double eastingMetres, double northingMetres)
{
    return [eastingMetres, northingMetres](KelvarinStation &s) {
        s.easting = s.easting + InUnit(eastingMetres, s.grid_uom_code);
        s.northing = s.northing + InUnit(northingMetres, s.grid_uom_code);
        EXPECT_EQ(Domain::CompleteStationPosition(s, Domain::StationGiven::Grid, *StationTest::ReferenceDb()), "");
    };
}
// Another grid CRS, in metres, its grid computed.
Change GridCRS(int code)
{
    return [code](KelvarinStation &s) {
        s.grid_crs_code = code;
        s.grid_uom_code = 9001;
        Recompute(s);
    };
}
Change ElevationTyped(double value, int unit)
{
    return [value, unit](KelvarinStation &s) {
        s.elevation = value;
        s.elevation_uom_code = unit;
    };
}
Change Then(Change a, Change b)
{
    return [a, b](KelvarinStation &s) {
        a(s);
        b(s);
    };
}

class StationFileMerge : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        if (!StationTest::ReferenceDb(&why))
            GTEST_SKIP() << why;
    }
};

// The table of the two colleagues: a unit changed there and its value typed here, for the
// height, X, Y, Z, easting and northing, the elevation and the angle unit; a value typed there
// and its unit changed here; the same quantity typed in two units; a value without a unit shown in
// feet there and typed in metres here; a move there and a height here; another grid CRS there and
// easting and northing here; the latitude there and the longitude here; and a unit changed there
// without the database to compare units with. The file holds, for S020, the version of one copy
// whole, with its every value as that copy's window showed it, one position; or the save here is
// refused with both versions and the file keeps what the other copy wrote.
TEST_F(StationFileMerge, AValueIsMergedWithItsUnitAndAPositionAsOnePlace)
{
    enum Stored { Here, There, Refused };
    struct Case {
        const char *what;
        Change before; // S020 as both read it, from the station at 0 m
        Change there, here;
        Stored stored;
        std::vector<std::string> said; // in the refusal
        bool lookup = true;
        std::function<void(const KelvarinStation &)> expect = nullptr; // on the stored record
    };
    const Change none = [](KelvarinStation &) {};
    const Case cases[] = {
        {"0 m shown in US survey feet there, 35.2 m typed here", none, ShownIn(Height, 9003), HeightTyped(35.2), Here,
         {}, true,
         [](const KelvarinStation &s) {
             EXPECT_EQ(static_cast<double>(s.height), 35.2);
             EXPECT_EQ(s.height_uom_code, 9001) << "35.2 typed in metres is 35.2 m";
         }},
        {"10 m shown in feet there (32.808398950131235 ft), 12 m typed here", HeightTyped(10.0), ShownIn(Height, 9002),
         HeightTyped(12.0), Here, {}, true,
         [](const KelvarinStation &s) {
             EXPECT_EQ(static_cast<double>(s.height), 12.0);
             EXPECT_EQ(s.height_uom_code, 9001);
         }},
        {"X, Y, Z shown in US survey feet there, the place 50 m east typed here", none, ShownIn(Geocentric, 9003),
         Moved(0.0, 50.0), Here, {}},
        {"the grid shown in metres there, easting and northing typed here", none, ShownIn(Grid, 9001),
         GridTyped(20.0, -30.0), Here, {}},
        {"the elevation shown in US survey feet there, 12 m typed here", none, ShownIn(Elevation, 9003),
         ElevationTyped(12.0, 9001), Here, {}, true,
         [](const KelvarinStation &s) {
             EXPECT_EQ(static_cast<double>(s.elevation), 12.0);
             EXPECT_EQ(s.elevation_uom_code, 9001);
         }},
        {"latitude and longitude shown in grads there, moved 30 m north here", none,
         [](KelvarinStation &s) { s.geog_uom_code = 9105; }, Moved(30.0, 0.0), Here, {}},
        {"12 m typed there, the height shown in US survey feet here", none, HeightTyped(12.0), ShownIn(Height, 9003),
         There, {}},
        {"the same height typed in metres there and in feet here", none, HeightTyped(12.0),
         Then(ShownIn(Height, 9002), HeightTyped(InUnit(12.0, 9002))), There, {}},
        {"an elevation without a unit shown in feet there, 12 m typed here",
         [](KelvarinStation &s) { s.elevation_uom_code = 0, s.elevation = 5.0; },
         [](KelvarinStation &s) { s.elevation_uom_code = 9002; }, ElevationTyped(12.0, 9001), Refused,
         {"Elevation: here 12.000 metre, there 5.000 foot"}},
        {"moved 100 m north there, a height typed here", none, Moved(100.0, 0.0), HeightTyped(12.0), Refused,
         {"Position here:\n  EPSG 4269 NAD83: latitude 37.75000000 degree, longitude -122.25000000 degree, height "
          "12.000 metre\n  X ",
          "\nPosition there:\n  EPSG 4269 NAD83: latitude 37.75089932 degree, longitude -122.25000000 degree, height "
          "0.000 metre\n  X ",
          "\n  EPSG 2227 NAD83 / California zone 3 (ftUS): easting "}},
        {"another grid CRS there, easting and northing typed here", none, GridCRS(26910), GridTyped(20.0, -30.0),
         Refused,
         {"Position here:\n  EPSG 4269 NAD83: latitude 37.74973311 degree", "\n  EPSG 2227 NAD83 / California zone 3 (ftUS): easting ",
          "\nPosition there:\n  EPSG 4269 NAD83: latitude 37.75000000 degree",
          "\n  EPSG 26910 NAD83 / UTM zone 10N: easting "}},
        {"the latitude typed there, the longitude here", none, Moved(40.0, 0.0), Moved(0.0, 40.0), Refused,
         {"Position here:\n  EPSG 4269 NAD83: latitude 37.75000000 degree, longitude -122.24954",
          "\nPosition there:\n  EPSG 4269 NAD83: latitude 37.75035973 degree, longitude -122.25000000 degree"}},
        {"without the database: 0 m shown in US survey feet there, 35.2 m typed here", none, ShownIn(Height, 9003),
         HeightTyped(35.2), Refused,
         {"height 35.2 unit 9001 (not in the database)", "height 0 unit 9003 (not in the database)"}, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        KelvarinStation s020 = StationTest::CaliforniaStation("S020", 37.75, -122.25, 0.0);
        k.before(s020);
        Office office(s020);
        if (!k.lookup)
            office.here->SetLookup({});
        bool saved = false;
        const KelvarinStation there = Office::Save(*office.there, k.there, saved);
        ASSERT_TRUE(saved) << office.there->GetErrorText();
        const std::string written = StationTest::FileBytes(office.path);
        const KelvarinStation here = Office::Save(*office.here, k.here, saved);
        const KelvarinStation stored = office.OnDisk();
        if (k.stored == Refused) {
            EXPECT_FALSE(saved);
            const std::string error = office.here->GetErrorText();
            EXPECT_NE(error.find("station 34001 \"S020\" was changed here and there"), std::string::npos) << error;
            for (const std::string &said : k.said)
                EXPECT_NE(error.find(said), std::string::npos) << "\"" << said << "\" in:\n" << error;
            EXPECT_TRUE(StationTest::FileBytes(office.path) == written) << "the file keeps what the other copy wrote";
            continue;
        }
        EXPECT_TRUE(saved) << office.here->GetErrorText();
        const KelvarinStation &expected = k.stored == Here ? here : there;
        EXPECT_EQ(std::memcmp(&stored, &expected, sizeof stored), 0)
            << "S020 as " << (k.stored == Here ? "here" : "there") << " saved it; stored: height "
            << static_cast<double>(stored.height) << " in " << stored.height_uom_code << ", elevation "
            << static_cast<double>(stored.elevation) << " in " << stored.elevation_uom_code;
        EXPECT_TRUE(StationTest::HoldsOnePosition(stored));
        if (k.expect)
            k.expect(stored);
    }
}

// The units cannot be looked up (the database cannot be read): the save fails with the reason,
// before anything is written, and the copy keeps its change, which a later save writes.
TEST_F(StationFileMerge, ASaveWhoseUnitsCannotBeLookedUpChangesNothing)
{
    Office office(StationTest::CaliforniaStation("S020", 37.75, -122.25, 0.0));
    bool saved = false;
    Office::Save(*office.there, ShownIn(Height, 9003), saved);
    ASSERT_TRUE(saved);
    const std::string written = StationTest::FileBytes(office.path);
    const KelvarinStation before = office.here->GetStation(office.here->IndexOfCode(Code));
    Domain::StationLookup failing = StationTest::Lookup();
    failing.unit = [](int) -> const Domain::EPSG::UOM * { throw std::runtime_error("the database is locked"); };
    office.here->SetLookup(failing);

    const KelvarinStation here = Office::Save(*office.here, HeightTyped(35.2), saved);
    EXPECT_FALSE(saved);
    EXPECT_NE(office.here->GetErrorText().find("the database is locked"), std::string::npos)
        << office.here->GetErrorText();
    EXPECT_TRUE(StationTest::FileBytes(office.path) == written);
    const KelvarinStation &held = office.here->GetStation(office.here->IndexOfCode(Code));
    EXPECT_EQ(std::memcmp(&held, &before, sizeof held), 0) << "the copy's record is as it was";
    EXPECT_FALSE(office.here->HasUnsavedChanges());

    office.here->SetLookup(StationTest::Lookup());
    ASSERT_TRUE(office.here->ReplaceStation(office.here->IndexOfCode(Code), here)) << office.here->GetErrorText();
    const KelvarinStation stored = office.OnDisk();
    EXPECT_EQ(std::memcmp(&stored, &here, sizeof stored), 0);
}

} // namespace
