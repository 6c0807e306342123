// A station holds one position: a record completed from its grid or its geographic coordinates,
// and the stations an import makes from grid coordinates, agree with PROJ at every point in
// every derived value (latitude and longitude, easting and northing, geocentric coordinates,
// convergence and point scale factor), in US survey feet as in metres; what cannot be computed
// is marked so, and a record that cannot be completed is left as it was.
#include "Domain/Stations/StationPosition.h"

#include "Domain/Stations/StationFile.h"
#include "Domain/Stations/StationImport.h"
#include "StationDbFixture.h"
#include "StationTestSupport.h"
#include "support/ProjPoint.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;
constexpr double kUsFoot = 1200.0 / 3937.0;
// The Paris meridian as PROJ places it (2 deg 20 min 14.025 s east of Greenwich).
constexpr double kParis = (2.0 + 20.0 / 60.0 + 14.025 / 3600.0) * kDeg;
constexpr double kAngle = ProjPoint::kAngle;

class StationPositionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        if (StationTest::ReferenceDb(&why) == nullptr)
            GTEST_SKIP() << why;
    }
    Domain::EPSG::EPSG_DB &Db() { return *StationTest::ReferenceDb(); }
};

// A record of the template kind the computation windows copy: every value of another point.
KelvarinStation Template(int geog, int grid, int unit)
{
    KelvarinStation s = StationTest::MakeStation(34000, "CA-01");
    s.geog_crs_code = geog;
    s.grid_crs_code = grid;
    s.grid_uom_code = s.height_uom_code = s.elevation_uom_code = unit;
    s.latitude = 0.1;
    s.longitude = 0.2;
    s.height = 30.0;
    s.X = s.Y = s.Z = 4e6;
    s.easting = s.northing = 123.0;
    s.convergence = 0.01;
    s.scale_factor = 0.9;
    return s;
}

TEST_F(StationPositionTest, ARecordIsCompletedFromItsGivenCoordinates)
{
    struct Case {
        const char *what;
        int geog, grid, unit;
        double unitMetres;
        Domain::StationGiven given;
        double first, second; // easting and northing in the unit, or latitude and longitude in degrees
        const char *ellipsoid = "GRS80";
        double primeMeridian = 0.0; // Greenwich longitude of the CRS's meridian
    };
    const Case cases[] = {
        {"2227 from the grid, US survey feet", 4269, 2227, 9003, kUsFoot, Domain::StationGiven::Grid, 6050000.0,
         2110000.0},
        {"25832 from the grid", 4258, 25832, 9001, 1.0, Domain::StationGiven::Grid, 612345.678, 5712345.678},
        {"4258 with 25832 from latitude and longitude", 4258, 25832, 9001, 1.0, Domain::StationGiven::Geographic,
         51.2, 10.7},
        {"2227 from latitude and longitude, in feet", 4269, 2227, 9003, kUsFoot, Domain::StationGiven::Geographic,
         37.7, -122.3},
        {"4258 without a grid", 4258, 0, 9001, 1.0, Domain::StationGiven::Geographic, -33.5, 151.1},
        // Longitudes counted from the Paris meridian, on Clarke 1880 (IGN).
        {"27572 on the Paris meridian from the grid", 4807, 27572, 9001, 1.0, Domain::StationGiven::Grid, 650000.0,
         2250000.0, "clrk80ign", kParis},
        {"4807 with 27572 from latitude and longitude", 4807, 27572, 9001, 1.0, Domain::StationGiven::Geographic,
         47.3, -1.2, "clrk80ign", kParis},
    };
    for (const Case &c : cases) {
        KelvarinStation s = Template(c.geog, c.grid, c.unit);
        if (c.given == Domain::StationGiven::Grid) {
            s.easting = c.first;
            s.northing = c.second;
        } else {
            s.latitude = c.first * kDeg;
            s.longitude = c.second * kDeg;
        }
        const KelvarinStation given = s;
        ASSERT_EQ(Domain::CompleteStationPosition(s, c.given, Db()), "") << c.what;
        ProjPoint::ExpectOnePosition(s, c.unitMetres, c.unitMetres, c.what, c.ellipsoid, c.primeMeridian);
        // What was given, and everything not derived, stays.
        if (c.given == Domain::StationGiven::Grid) {
            EXPECT_EQ(s.easting, given.easting) << c.what;
            EXPECT_EQ(s.northing, given.northing) << c.what;
        } else {
            EXPECT_EQ(s.latitude, given.latitude) << c.what;
            EXPECT_EQ(s.longitude, given.longitude) << c.what;
        }
        EXPECT_EQ(s.GetName(), "CA-01") << c.what;
        EXPECT_EQ(s.height, 30.0) << c.what;
        EXPECT_EQ(s.grid_uom_code, c.unit) << c.what;
    }
}

TEST_F(StationPositionTest, ACassiniGridGivesNoFactorsAndAPositionThatCannotBeMadeLeavesTheRecord)
{
    // Cassini-Soldner computes neither convergence nor scale factor: they are marked, the
    // position is still complete.
    KelvarinStation cassini = Template(4314, 3068, 9001);
    cassini.easting = 25000.0;
    cassini.northing = 21000.0;
    ASSERT_EQ(Domain::CompleteStationPosition(cassini, Domain::StationGiven::Grid, Db()), "");
    EXPECT_EQ(cassini.convergence, StationNotComputed);
    EXPECT_EQ(cassini.scale_factor, StationNotComputed);
    const ProjPoint::Geographic geo = ProjPoint::Inverse(3068, 25000.0, 21000.0);
    EXPECT_NEAR(cassini.latitude, geo.latitude, kAngle);
    EXPECT_NEAR(cassini.longitude, geo.longitude, kAngle);

    struct Refusal {
        const char *what;
        KelvarinStation record;
        Domain::StationGiven given;
        const char *reason;
    };
    KelvarinStation noGrid = Template(4258, 0, 9001);
    KelvarinStation unknownGrid = Template(4258, 999999, 9001);
    KelvarinStation unknownGeog = Template(999998, 25832, 9001);
    KelvarinStation offTheGrid = Template(4258, 25832, 9001);
    offTheGrid.latitude = 0.0;
    offTheGrid.longitude = 99.0 * kDeg; // a quarter turn from the central meridian: no transverse Mercator
    KelvarinStation unknownUnit = Template(4258, 25832, 9001);
    unknownUnit.geocen_uom_code = 1;
    const Refusal refusals[] = {
        {"no grid to read the grid on", noGrid, Domain::StationGiven::Grid, "no grid CRS"},
        {"a grid CRS the database lacks", unknownGrid, Domain::StationGiven::Grid, "999999"},
        {"a geographic CRS the database lacks", unknownGeog, Domain::StationGiven::Grid, "999998"},
        {"a point off the projection", offTheGrid, Domain::StationGiven::Geographic, "outside the projection"},
        {"a unit the database lacks", unknownUnit, Domain::StationGiven::Grid, "geocentric coordinates (1)"},
    };
    for (const Refusal &r : refusals) {
        KelvarinStation s = r.record;
        const std::string reason = Domain::CompleteStationPosition(s, r.given, Db());
        EXPECT_NE(reason.find(r.reason), std::string::npos) << r.what << ": " << reason;
        EXPECT_EQ(std::memcmp(&s, &r.record, sizeof s), 0) << r.what;
    }
}

// Imports of easting, northing and elevation: every station's convergence and scale factor are
// PROJ's at its point, also for a grid in US survey feet.
TEST_F(StationPositionTest, GridStationsImportedGetTheirConvergenceAndScaleFactor)
{
    struct Case {
        int crs;
        double unitMetres;
        std::vector<std::pair<double, double>> points; // easting, northing in the CRS's unit
    };
    const Case cases[] = {
        {25832, 1.0, {{312345.0, 5612345.0}, {487654.3, 5800000.0}, {712345.678, 6012345.0}, {450000.0, 5300000.0}}},
        {2227, kUsFoot, {{6050000.0, 2110000.0}, {5900000.0, 2000000.0}, {6200000.0, 2300000.0}}},
        {3068, 1.0, {{25000.0, 21000.0}}}, // Cassini-Soldner: no factors to compute
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("EPSG " + std::to_string(c.crs));
        TestSupport::TempDir dir;
        std::ostringstream text;
        text.precision(12);
        for (std::size_t i = 0; i < c.points.size(); ++i)
            text << "P" << i << "," << c.points[i].first << "," << c.points[i].second << ",12.5\n";
        const std::string input = (dir.Path() / "grid.csv").string();
        StationTest::WriteBytes(input, text.str());
        StationImportProcessParms p;
        p.input_crs = StationTest::Crs(c.crs);
        p.parms.input_file_type = ifDelimited;
        p.parms.format_string = "nENv";
        p.parms.delimiter = ",";
        p.parms.from_crs_code = c.crs;
        p.input_files.push_back(input);
        StationFile file((dir.Path() / "stations.stn").string(), StationTest::Crs(c.crs));
        ASSERT_TRUE(file.Read());
        StationTest::ScriptedPrompter prompter;
        Domain::StationImport run(p, StationTest::ReferenceDb(), &file, nullptr, &prompter);
        ASSERT_TRUE(run.Prepare() && run.Run());
        StationFile again(file.GetFileName(), nullptr);
        ASSERT_TRUE(again.Read());
        ASSERT_EQ(again.GetCount(), static_cast<int>(c.points.size()));
        for (int i = 0; i < again.GetCount(); ++i) {
            const KelvarinStation &s = again.GetStation(i);
            const std::string where = s.GetName();
            if (c.crs == 3068) {
                EXPECT_EQ(s.convergence, StationNotComputed) << where;
                EXPECT_EQ(s.scale_factor, StationNotComputed) << where;
                continue;
            }
            ProjPoint::ExpectOnePosition(s, c.unitMetres, 1.0, where);
            EXPECT_NE(s.convergence, 0.0) << where;
        }
    }
}

} // namespace
