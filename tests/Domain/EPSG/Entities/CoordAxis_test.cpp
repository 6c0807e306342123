// Areas, coordinate axes and axis names.
#include "Domain/EPSG/Entities/Area.h"
#include "Domain/EPSG/Entities/CoordAxis.h"
#include "Domain/EPSG/Entities/CoordAxisName.h"
#include "Domain/EPSG/Entities/UOM.h"

#include <gtest/gtest.h>

using namespace Domain::EPSG;

// The four orientation tests decide from the linked axis name's text, not from the orientation
// field. The table shows that "NORTHING" still counts as north, so case is ignored. Names such as
// "Geocentric X" or "Geodetic latitude" match none of the four directions.
TEST(CoordAxis, OrientationTestsReadTheAxisName) {
    struct Case {
        const char *name;
        bool north, east, south, west;
    };
    const Case cases[] = {
        {"Easting", false, true, false, false},
        {"Westing", false, false, false, true},
        {"Northing", true, false, false, false},
        {"Southing", false, false, true, false},
        {"NORTHING", true, false, false, false},
        {"Geocentric X", false, false, false, false},
        {"Geodetic latitude", false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The axis keeps only a pointer to this local name, so the name must stay alive for as
        // long as the axis is queried within each pass.
        CoordAxisName axisName;
        axisName.name = c.name;
        CoordAxis axis;
        axis.orientation = "north"; // the orientation field plays no part
        axis.axisName = &axisName;
        EXPECT_EQ(axis.IsNorthAxis(), c.north);
        EXPECT_EQ(axis.IsEastAxis(), c.east);
        EXPECT_EQ(axis.IsSouthAxis(), c.south);
        EXPECT_EQ(axis.IsWestAxis(), c.west);
    }
}

// With no axis name linked, every orientation test is false, even with orientation "east". GetName
// returns an empty string, and SetName changes nothing, because the name is stored only in the
// axis name entity.
TEST(CoordAxis, WithoutAxisNameOrUnit) {
    CoordAxis axis;
    axis.abbreviation = "E";
    axis.orientation = "east";
    EXPECT_FALSE(axis.IsNorthAxis() || axis.IsEastAxis() || axis.IsSouthAxis() ||
                 axis.IsWestAxis());
    EXPECT_EQ(axis.GetName(), "");
    axis.SetName("Easting");
    EXPECT_EQ(axis.GetName(), "");

    // Messages come in a fixed order: the axis name first, then the unit.
    axis.CheckCompleteness();
    EXPECT_EQ(axis.GetIntegrityMessages(),
              (std::vector<std::string>{"coordinate axis name is missing", "uom is missing"}));
    std::vector<std::string> rows;
    // A description row joins the abbreviation, name, orientation and unit name with single
    // spaces. Here the empty name and missing unit leave a double space after "E" and a trailing
    // space.
    axis.AppendDescription(rows, 2);
    EXPECT_EQ(rows, std::vector<std::string>{"2,Coordinate Axis,description,E  east "});
}

// SetName writes through the shared axis name entity. A rename made through the second axis
// therefore shows up on the first one too.
TEST(CoordAxis, NameIsSharedThroughTheAxisNameEntity) {
    UOM metre(9001, "metre", utLength, 9001, 1.0, 1.0);
    CoordAxisName axisName;
    axisName.name = "Easting";
    CoordAxis first;
    first.axisName = &axisName;
    first.abbreviation = "E";
    first.orientation = "east";
    first.uom = &metre;
    CoordAxis second;
    second.axisName = &axisName;
    second.SetName("Westing");
    EXPECT_EQ(first.GetName(), "Westing");
    EXPECT_EQ(second.GetName(), "Westing");

    std::vector<std::string> rows;
    first.AppendDescription(rows, 1);
    EXPECT_EQ(rows, std::vector<std::string>{"1,Coordinate Axis,description,E Westing east metre"});
    first.CheckCompleteness();
    EXPECT_FALSE(first.HasIntegrityMessages());
}

// Eleven rows come in a fixed order. Commas in the text are not escaped, bounds print in shortest
// form (-90, 179.5), and unset text fields give empty values.
TEST(Area, DescriptionRows) {
    Area area;
    area.code = 1262;
    area.name = "World";
    area.areaOfUse = "World, with commas";
    area.southBoundLat = -90.0;
    area.northBoundLat = 90.0;
    area.westBoundLon = -180.0;
    area.eastBoundLon = 179.5;
    area.isoA2Code = "XX";
    std::vector<std::string> rows;
    area.AppendDescription(rows, 0);
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "0,Area,code,1262",
                        "0,Area,name,World",
                        "0,Area,area of use,World, with commas",
                        "0,Area,area bound south lat,-90",
                        "0,Area,area bound north lat,90",
                        "0,Area,area bound west lon,-180",
                        "0,Area,area bound east lon,179.5",
                        "0,Area,polygon file ref,",
                        "0,Area,ISO a2 code,XX",
                        "0,Area,ISO a3 code,",
                        "0,Area,ISO n code,",
                    }));
    // A default Area has zero bounds, and CheckCompleteness reports nothing for it.
    Area empty;
    rows.clear();
    empty.AppendDescription(rows, 0);
    EXPECT_EQ(rows[3], "0,Area,area bound south lat,0");
    empty.CheckCompleteness();
    EXPECT_FALSE(empty.HasIntegrityMessages());
}
