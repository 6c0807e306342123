// Coordinate reference systems and coordinate systems.
#include "Domain/EPSG/Entities/CoordAxis.h"
#include "Domain/EPSG/Entities/CoordAxisName.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/CoordSys.h"
#include "Domain/EPSG/Entities/Datum.h"
#include "Domain/EPSG/Entities/Scope.h"

#include <gtest/gtest.h>

using namespace Domain::EPSG;

namespace {

using Messages = std::vector<std::string>;

// Sets only the kind, so each test controls exactly which links the CRS has.
CoordRefSys MakeCRS(int kind) {
    CoordRefSys crs;
    crs.kind = kind;
    return crs;
}

} // namespace

// Required links depend on the kind. A projected CRS needs a coordinate system, a base geographic
// CRS and a projection, but no datum. A compound CRS needs only its horizontal and vertical parts.
// Every other kind, including the unknown -1, needs a coordinate system and a datum, reported in
// that order.
TEST(CoordRefSys, CompletenessByKind) {
    struct Case {
        int kind;
        Messages messages;
    };
    // This expected list is shared by all the kinds that need a coordinate system and a datum.
    const Messages csAndDatum{"coordinate system is missing", "datum is missing"};
    const Case cases[] = {
        {crsProjected,
         {"coordinate system is missing", "base geographic CRS is missing",
          "projection is missing"}},
        {crsCompound, {"horizontal CRS is missing", "vertical CRS is missing"}},
        {crsGeographic2D, csAndDatum},
        {crsGeographic3D, csAndDatum},
        {crsGeocentric, csAndDatum},
        {crsEngineering, csAndDatum},
        {crsVertical, csAndDatum},
        {crsImage, csAndDatum},
        {crsDerived, csAndDatum},
        {-1, csAndDatum},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        CoordRefSys crs = MakeCRS(c.kind);
        crs.CheckCompleteness();
        EXPECT_EQ(crs.GetIntegrityMessages(), c.messages);
    }

    // A geographic CRS with both a coordinate system and a datum set passes with no messages.
    CoordSys cs;
    Datum datum;
    CoordRefSys geographic = MakeCRS(crsGeographic2D);
    geographic.coordSys = &cs;
    geographic.datum = &datum;
    geographic.CheckCompleteness();
    EXPECT_FALSE(geographic.HasIntegrityMessages());
}

// Filter 0 matches every kind. Filter 1 matches geographic 2D and 3D, and filter 2 matches
// projected. Filter 3 matches geographic 2D and projected, and filter 4 adds geographic 3D to
// that. Filter 5 also adds geocentric. Filter 6 matches vertical and filter 7 engineering.
TEST(CoordRefSys, KindTestsAndKindFilter) {
    struct Case {
        int kind;
        bool filter[8]; // filters 0 .. 7
    };
    const Case cases[] = {
        {crsCompound, {1, 0, 0, 0, 0, 0, 0, 0}},     {crsEngineering, {1, 0, 0, 0, 0, 0, 0, 1}},
        {crsGeocentric, {1, 0, 0, 0, 0, 1, 0, 0}},   {crsGeographic2D, {1, 1, 0, 1, 1, 1, 0, 0}},
        {crsGeographic3D, {1, 1, 0, 0, 1, 1, 0, 0}}, {crsImage, {1, 0, 0, 0, 0, 0, 0, 0}},
        {crsProjected, {1, 0, 1, 1, 1, 1, 0, 0}},    {crsVertical, {1, 0, 0, 0, 0, 0, 1, 0}},
        {crsDerived, {1, 0, 0, 0, 0, 0, 0, 0}},      {-1, {1, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        const CoordRefSys crs = MakeCRS(c.kind);
        for (unsigned filter = 0; filter < 8; ++filter)
            EXPECT_EQ(crs.MatchesKindFilter(filter), c.filter[filter]) << "filter " << filter;
        EXPECT_FALSE(crs.MatchesKindFilter(8));
        // Very large filter numbers also match nothing, just like 8.
        EXPECT_FALSE(crs.MatchesKindFilter(0xFFFFFFFFu));
        EXPECT_EQ(crs.IsCompound(), c.kind == crsCompound);
        EXPECT_EQ(crs.IsEngineering(), c.kind == crsEngineering);
        EXPECT_EQ(crs.IsGeocentric(), c.kind == crsGeocentric);
        // IsGeographic covers both the 2D and the 3D kinds.
        EXPECT_EQ(crs.IsGeographic(), c.kind == crsGeographic2D || c.kind == crsGeographic3D);
        EXPECT_EQ(crs.IsProjected(), c.kind == crsProjected);
    }
}

// The base CRS is returned only when the kind is projected. For any other kind the result is null,
// even when baseCRS is set.
TEST(CoordRefSys, ProjectedBaseCRSOnlyForProjectedCRSs) {
    CoordRefSys base = MakeCRS(crsGeographic2D);
    CoordRefSys projected = MakeCRS(crsProjected);
    EXPECT_EQ(projected.GetProjectedBaseCRS(), nullptr);
    projected.baseCRS = &base;
    EXPECT_EQ(projected.GetProjectedBaseCRS(), &base);
    CoordRefSys geographic3D = MakeCRS(crsGeographic3D);
    geographic3D.baseCRS = &base;
    EXPECT_EQ(geographic3D.GetProjectedBaseCRS(), nullptr);
}

// The display text is the name followed by the kind label in parentheses. An unknown kind gives
// empty parentheses. A linked scope entity takes precedence over the stored scope text, and
// showCRS starts out true.
TEST(CoordRefSys, ScopeAndDisplayTexts) {
    CoordRefSys crs = MakeCRS(crsGeographic2D);
    crs.name = "WGS 84";
    crs.scopeText = "stored scope";
    EXPECT_EQ(crs.GetDisplayText(), "WGS 84 (geographic 2D)");
    EXPECT_EQ(crs.GetScopeText(), "stored scope");
    Scope scope;
    scope.scope = "Horizontal component of 3D system.";
    crs.scope = &scope;
    EXPECT_EQ(crs.GetScopeText(), "Horizontal component of 3D system.");
    crs.kind = -1;
    EXPECT_EQ(crs.GetDisplayText(), "WGS 84 ()");
    crs.kind = crsDerived;
    EXPECT_EQ(crs.GetDisplayText(), "WGS 84 (derived)");
    EXPECT_TRUE(CoordRefSys().showCRS);
}

// The coordinate system and the projection are nested one level deeper. The base CRS appears only
// as a name row at the CRS's own level. No datum row appears here because that pointer is null.
// Coordinate system type 0 prints as "cartesian".
TEST(CoordRefSys, DescriptionNamesTheBaseCRSAndNestsTheRest) {
    CoordSys cs;
    cs.code = 4400;
    cs.type = 0;
    cs.dimension = 0;
    CoordRefSys base = MakeCRS(crsGeographic2D);
    base.name = "WGS 84";
    CoordOp projection;
    projection.code = 16031;
    projection.name = "UTM zone 31N";
    Scope scope;
    CoordRefSys projected = MakeCRS(crsProjected);
    projected.code = 32631;
    projected.name = "WGS 84 / UTM zone 31N";
    projected.coordSys = &cs;
    projected.baseCRS = &base;
    projected.projection = &projection;
    // The scope is linked but adds no rows.
    projected.scope = &scope; // never described
    std::vector<std::string> rows;
    projected.AppendDescription(rows, 0);
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "0,Coordinate Reference System,code,32631",
                        "0,Coordinate Reference System,name,WGS 84 / UTM zone 31N",
                        "0,Coordinate Reference System,type,projected",
                        "1,Coordinate System,code,4400",
                        "1,Coordinate System,type,cartesian",
                        "1,Coordinate System,dimension,0",
                        "0,Coordinate Reference System,base geographic CRS,WGS 84",
                        "1,Coordinate Operation,code,16031",
                        "1,Coordinate Operation,name,UTM zone 31N",
                        "1,Coordinate Operation,type,conversion",
                    }));
    // Without a base CRS, no base-CRS row is written at all, rather than a row with an empty
    // value.
    projected.baseCRS = nullptr;
    rows.clear();
    projected.AppendDescription(rows, 0);
    for (const std::string &row : rows)
        EXPECT_EQ(row.find("base geographic CRS"), std::string::npos);
}

// In these cases only missing axes 1 and 2 are reported. Dimension 3 reports axis 2 when axes 1
// and 3 are set. Dimensions 0, -1, 1 and 4 report nothing for the axes given.
TEST(CoordSys, CompletenessByDimension) {
    struct Case {
        int dimension;
        bool axis1, axis2, axis3;
        Messages messages;
    };
    const Case cases[] = {
        {2, false, false, false, {"axis 1 is missing", "axis 2 is missing"}},
        {3, true, false, true, {"axis 2 is missing"}},
        {0, false, false, false, {}},
        {-1, false, false, false, {}},
        {4, true, true, true, {}},
        {1, true, false, false, {}},
    };
    CoordAxis axis;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dimension);
        CoordSys cs;
        cs.dimension = c.dimension;
        cs.axis1 = c.axis1 ? &axis : nullptr;
        cs.axis2 = c.axis2 ? &axis : nullptr;
        cs.axis3 = c.axis3 ? &axis : nullptr;
        cs.CheckCompleteness();
        EXPECT_EQ(cs.GetIntegrityMessages(), c.messages);
    }
}

// The coordinate system's name is not described. The rows are code, type label and dimension, then
// each linked axis at one level deeper.
TEST(CoordSys, DescriptionOmitsTheNameAndNestsTheAxes) {
    CoordAxisName latName;
    latName.name = "Geodetic latitude";
    CoordAxisName lonName;
    lonName.name = "Geodetic longitude";
    CoordAxis lat;
    lat.abbreviation = "Lat";
    lat.orientation = "north";
    lat.axisName = &latName;
    CoordAxis lon;
    lon.abbreviation = "Lon";
    lon.orientation = "east";
    lon.axisName = &lonName;
    CoordSys cs;
    cs.code = 6422;
    cs.name = "Ellipsoidal 2D CS. Axes: latitude, longitude.";
    cs.type = GetCSTypeIndex("ellipsoidal");
    cs.dimension = 2;
    cs.axis1 = &lat;
    cs.axis2 = &lon;
    std::vector<std::string> rows;
    cs.AppendDescription(rows, 1);
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "1,Coordinate System,code,6422",
                        "1,Coordinate System,type,ellipsoidal",
                        "1,Coordinate System,dimension,2",
                        "2,Coordinate Axis,description,Lat Geodetic latitude north ",
                        "2,Coordinate Axis,description,Lon Geodetic longitude east ",
                    }));
    // An unrecognised type string maps to -1, which describes as an empty type value.
    cs.type = GetCSTypeIndex("not a type");
    EXPECT_EQ(cs.type, -1);
    rows.clear();
    cs.AppendDescription(rows, 0);
    EXPECT_EQ(rows[1], "0,Coordinate System,type,");
}
