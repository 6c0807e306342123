// Which station a record is, when a code may be given again: the station under a code is the one
// shown while it keeps its name or its place.
#include "Domain/Stations/StationIdentity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Radians per degree: the record's latitude and longitude hold radians, so test values given in
// degrees are multiplied by this.
constexpr double kDegree = M_PI / 180.0;

// Builds a station on the geographic CRS with code 4326, with its position given in degrees and
// stored in radians.
KelvarinStation Station(int code, const std::string &name, double latDeg, double lonDeg)
{
    KelvarinStation s;
    s.code = code;
    s.SetName(name);
    s.geog_crs_code = 4326;
    s.latitude = latDeg * kDegree;
    s.longitude = lonDeg * kDegree;
    return s;
}

TEST(StationIdentity, AStationKeepsItsIdentityThroughARenameOrAMoveButNotThroughBoth)
{
    const KelvarinStation shown = Station(34008, "S009", 51.5, -0.1275);
    struct Case {
        const char *what;
        KelvarinStation now;
        bool same;
    };
    KelvarinStation renamed = shown;
    renamed.SetName("S009 pillar");
    KelvarinStation moved = shown;
    moved.latitude = 51.6 * kDegree;
    KelvarinStation remarked = shown;
    remarked.SetRemarks("checked 2026");
    KelvarinStation recomputed = shown;
    // A shift of 1e-12 radians is about 6 micrometres on the ground (6.37e6 m × 1e-12), so it is
    // the same place.
    recomputed.longitude = recomputed.longitude + 1e-12;
    KelvarinStation otherCode = shown;
    otherCode.code = 34009;
    // Both on a grid whose position was never computed (zeros): that says nothing of the place.
    KelvarinStation gridShown = shown;
    // Only the grid code is set; easting and northing stay as the record was built.
    gridShown.grid_crs_code = 32631;
    KelvarinStation gridOther = Station(34008, "S002", 52.1, 4.3);
    gridOther.grid_crs_code = 32631;
    // Has a code and a CRS but no name, and no latitude or longitude was set.
    KelvarinStation blank;
    blank.code = 34008;
    blank.geog_crs_code = 4326;
    // Each case changes one thing at a time from `shown`. Only the station imported under the code
    // changes both name and place, so it alone of the edits counts as another station.
    const Case cases[] = {
        {"unchanged", shown, true},
        {"renamed there", renamed, true},
        {"moved there", moved, true},
        {"its remarks changed", remarked, true},
        {"its place recomputed to the last digits", recomputed, true},
        {"another station imported under the code", Station(34008, "S002", 52.1, 4.3), false},
        {"the same station under another code", otherCode, false},
        {"a blank record without a name or a place under the code", blank, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Domain::IsSameStation(shown, c.now), c.same) << c.what;
    // Stations without a position are told apart by name alone.
    KelvarinStation p1;
    p1.code = 34001;
    p1.SetName("P1");
    p1.geog_crs_code = 4326;
    KelvarinStation p8 = p1;
    p8.SetName("P8");
    KelvarinStation p1Remarked = p1;
    p1Remarked.SetRemarks("checked");
    const Case unplaced[] = {
        {"another unplaced station under the code", p8, false},
        {"the unplaced station, its remarks changed", p1Remarked, true},
    };
    for (const Case &c : unplaced)
        EXPECT_EQ(Domain::IsSameStation(p1, c.now), c.same) << c.what;
    // Their names differ and neither has a computed grid position, so they are not the same
    // station even though the grid code matches.
    EXPECT_FALSE(Domain::IsSameStation(gridShown, gridOther)) << "another station, neither grid position computed";
    EXPECT_TRUE(Domain::IsSameStation(blank, blank)) << "a blank record is itself";
}

TEST(StationIdentity, AGridStationIsKnownByItsGridPlace)
{
    // No geographic CRS is set, so only the grid values can place it.
    KelvarinStation shown;
    shown.code = 34000;
    shown.SetName("A");
    shown.grid_crs_code = 32631;
    shown.easting = 447123.456;
    shown.northing = 5712345.678;
    KelvarinStation renamed = shown;
    renamed.SetName("B");
    EXPECT_TRUE(Domain::IsSameStation(shown, renamed));
    KelvarinStation elsewhere = renamed;
    // Moves 76.544 m east, so with a new name as well it is another station.
    elsewhere.easting = 447200.0;
    EXPECT_FALSE(Domain::IsSameStation(shown, elsewhere));
    // The same numbers on another grid are another place.
    KelvarinStation otherGrid = renamed;
    otherGrid.grid_crs_code = 32632;
    EXPECT_FALSE(Domain::IsSameStation(shown, otherGrid));
}

TEST(StationIdentity, ADescriptionNamesTheStationAndWhereItLies)
{
    // Degrees become degrees, minutes and seconds: 51.5 is 51°30'00", and -0.1275 is 0.1275 × 60 =
    // 7.65', which is 7'39" W.
    EXPECT_EQ(Domain::StationDescription(Station(34008, "S002", 51.5, -0.1275)),
              "station 34008 \"S002\" at 51\u00b030'00.000\"N 0\u00b007'39.000\"W");
    // An empty name is left out of the text, and -37.95 is written as 37°57' S.
    EXPECT_EQ(Domain::StationDescription(Station(34000, "", -37.950, 145.0)),
              "station 34000 at 37\u00b057'00.000\"S 145\u00b000'00.000\"E");
    KelvarinStation grid;
    grid.code = 34001;
    grid.SetName("G");
    grid.grid_crs_code = 2227;
    grid.easting = 6000000.5;
    grid.northing = 2100000.25;
    // A grid position is written as easting and northing with three decimals.
    EXPECT_EQ(Domain::StationDescription(grid), "station 34001 \"G\" at E 6000000.500 N 2100000.250");
    KelvarinStation none;
    none.code = 34002;
    none.SetName("N");
    // With neither a geographic nor a grid CRS code set, no position is written.
    EXPECT_EQ(Domain::StationDescription(none), "station 34002 \"N\" (no position)");
}

} // namespace
