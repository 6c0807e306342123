// The grid forward and inverse problems, the scale factor between two stations, and when two
// stations' grids are one plane.
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Domain/Computations/FiniteResults.h"
#include "Domain/Computations/GridComputations.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordOpParmVal.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/Ellipsoid.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Entities/UOM.h"

using namespace Domain;

TEST(GridComputations, ForwardAndInverseOnThePlane)
{
    double e = 0, n = 0;
    GridForward(1000.0, 2000.0, 100.0, 0.0, e, n); // 100 m at bearing 0: straight up the grid
    EXPECT_DOUBLE_EQ(e, 1000.0);
    EXPECT_DOUBLE_EQ(n, 2100.0);
    GridForward(1000.0, 2000.0, 100.0, M_PI / 2, e, n);
    EXPECT_NEAR(e, 1100.0, 1e-12);
    EXPECT_NEAR(n, 2000.0, 1e-12);

    struct Case {
        double e2, n2, distance, bearing;
    };
    const Case cases[] = {
        {0, 100, 100, 0}, {100, 0, 100, M_PI / 2}, {0, -100, 100, M_PI},
        {-100, 0, 100, 3 * M_PI / 2}, {0, 0, 0, 0}, {30, 40, 50, std::atan2(30.0, 40.0)},
    };
    for (const Case &c : cases) {
        double distance = -1, bearing = -1;
        GridInverse(0, 0, c.e2, c.n2, distance, bearing);
        EXPECT_NEAR(distance, c.distance, 1e-12);
        EXPECT_NEAR(bearing, c.bearing, 1e-15);
    }
}

TEST(GridComputations, ScaleFactorBetweenStations)
{
    Domain::EPSG::UOM metre(9001, "metre", 0, 9001, 1.0, 1.0);
    Domain::EPSG::Ellipsoid grs80;
    grs80.semiMajorAxis = 6378137.0;
    grs80.inverseFlattening = 298.257222101;
    grs80.uom = &metre;
    const double deg = M_PI / 180.0;
    // Flinders Peak to Buninyong: 54972.271 m on the ellipsoid.
    const double lat1 = -(37 + 57 / 60.0 + 3.72030 / 3600) * deg;
    const double lon1 = (144 + 25 / 60.0 + 29.52440 / 3600) * deg;
    const double lat2 = -(37 + 39 / 60.0 + 10.15610 / 3600) * deg;
    const double lon2 = (143 + 55 / 60.0 + 35.38390 / 3600) * deg;
    double factor = 0;
    ASSERT_TRUE(GridScaleFactor(&grs80, lat1, lon1, lat2, lon2, 54972.271 * 0.9996, factor));
    EXPECT_NEAR(factor, 0.9996, 1e-8);
    // Coincident stations have no ratio: "Cannot compute scale factor", not 0/0.
    factor = 7;
    EXPECT_FALSE(GridScaleFactor(&grs80, lat1, lon1, lat1, lon1, 0.0, factor));
    EXPECT_EQ(factor, 7);
    EXPECT_FALSE(GridScaleFactor(nullptr, lat1, lon1, lat2, lon2, 100.0, factor));
    // A plane distance near the largest double over a geodesic of millimetres has no ratio.
    EXPECT_FALSE(GridScaleFactor(&grs80, lat1, lon1, lat1 + 1e-9, lon1, 1e308, factor));
    EXPECT_EQ(factor, 7);
}

// A leg or a distance beyond the largest double (about 1.8e308) gives no number a window could
// show: the first such result is named; results near the limit that are still finite pass.
TEST(GridComputations, ResultsThatAreNoFiniteNumbersAreNamed)
{
    double e = 0, n = 0;
    GridForward(1.7e308, 5.5e6, 1e308, M_PI / 4, e, n);
    EXPECT_EQ(NonFiniteResultReason({{"Easting 2", e}, {"Northing 2", n}}),
              "Easting 2: the result is not a finite number");
    double distance = 0, bearing = 0;
    GridInverse(1.7e308, 0.0, -1.7e308, 0.0, distance, bearing);
    EXPECT_EQ(NonFiniteResultReason({{"Distance", distance}, {"Azimuth", bearing}}),
              "Distance: the result is not a finite number");
    // From that infinite easting to itself: infinity less infinity is no number at all.
    GridInverse(e, n, e, n, distance, bearing);
    EXPECT_EQ(NonFiniteResultReason({{"Distance", distance}, {"Azimuth", bearing}}),
              "Distance: the result is not a finite number");
    GridForward(1.7e308, 0.0, 1e307, 0.0, e, n);
    EXPECT_EQ(NonFiniteResultReason({{"Easting 2", e}, {"Northing 2", n}}), "");
    // A distance whose square lies beyond the limit is still one.
    GridInverse(0.0, 0.0, 1e200, 1e200, distance, bearing);
    EXPECT_EQ(NonFiniteResultReason({{"Distance", distance}, {"Azimuth", bearing}}), "");
    EXPECT_DOUBLE_EQ(distance, std::sqrt(2.0) * 1e200);
    EXPECT_DOUBLE_EQ(bearing, M_PI / 4);
}

namespace {

// Two grids as the database resolves them: each projected CRS with its base CRS (and its datum
// code) and its conversion with the parameter values in their units.
struct GridFixture {
    Domain::EPSG::UOM metre{9001, "metre", 0, 9001, 1.0, 1.0};
    Domain::EPSG::UOM usFoot{9003, "US survey foot", 0, 9001, 12.0, 39.37};
    Domain::EPSG::UOM degree{9102, "degree", 1, 9101, M_PI, 180.0};
    Domain::EPSG::UOM unity{9201, "unity", 2, 9201, 1.0, 1.0};
    std::vector<std::unique_ptr<Domain::EPSG::CoordOpParmVal>> values;
    std::vector<std::unique_ptr<Domain::EPSG::CoordOp>> conversions;
    std::vector<std::unique_ptr<Domain::EPSG::CoordRefSys>> crss;

    Domain::EPSG::CoordRefSys *Base(int code, int datum)
    {
        auto crs = std::make_unique<Domain::EPSG::CoordRefSys>();
        crs->code = code;
        crs->kind = Domain::EPSG::crsGeographic2D;
        crs->datumCode = datum;
        crss.push_back(std::move(crs));
        return crss.back().get();
    }
    // Transverse Mercator: latitude and longitude of origin, scale, false easting and northing,
    // the false ones in `length`.
    Domain::EPSG::CoordOp *TransverseMercator(int code, double lon0, double k0, double fe, double fn,
                                              Domain::EPSG::UOM *length, int method = 9807)
    {
        auto op = std::make_unique<Domain::EPSG::CoordOp>();
        op->code = code;
        op->methodCode = method;
        const struct {
            int parameter;
            double value;
            Domain::EPSG::UOM *unit;
        } given[] = {{8801, 0.0, &degree}, {8802, lon0, &degree}, {8805, k0, &unity},
                     {8806, fe, length},   {8807, fn, length}};
        for (const auto &g : given) {
            auto value = std::make_unique<Domain::EPSG::CoordOpParmVal>();
            value->parameterCode = g.parameter;
            value->operationCode = code;
            value->methodCode = method;
            value->value = g.value;
            value->uom = g.unit;
            value->uomCode = g.unit->GetCode();
            op->parameterValues.push_back(value.get());
            values.push_back(std::move(value));
        }
        conversions.push_back(std::move(op));
        return conversions.back().get();
    }
    Domain::EPSG::CoordRefSys *Projected(int code, const char *name, Domain::EPSG::CoordRefSys *base,
                                         Domain::EPSG::CoordOp *conversion)
    {
        auto crs = std::make_unique<Domain::EPSG::CoordRefSys>();
        crs->code = code;
        crs->name = name;
        crs->kind = Domain::EPSG::crsProjected;
        crs->baseCRS = base;
        crs->baseCRSCode = base->code;
        crs->projection = conversion;
        crs->projectionCode = conversion->code;
        crss.push_back(std::move(crs));
        return crss.back().get();
    }
};

} // namespace

// One plane is one CRS, or CRSs on one datum and one projection that differ in their axes alone;
// another datum or another projection is another plane.
TEST(GridComputations, StationsAreOnOneGridOnlyOnOnePlane)
{
    GridFixture f;
    Domain::EPSG::CoordRefSys *wgs84 = f.Base(4326, 6326);
    Domain::EPSG::CoordRefSys *wgs84Grads = f.Base(4999, 6326); // same datum, other angle unit
    Domain::EPSG::CoordRefSys *ed50 = f.Base(4230, 6230);
    Domain::EPSG::CoordOp *utm31 = f.TransverseMercator(16031, 3.0, 0.9996, 500000.0, 0.0, &f.metre);
    // The same zone with its false easting in US survey feet, as published to the thousandth.
    Domain::EPSG::CoordOp *utm31Feet =
        f.TransverseMercator(90001, 3.0, 0.9996, 1640416.667, 0.0, &f.usFoot);
    Domain::EPSG::CoordOp *shifted = f.TransverseMercator(90002, 3.0000001, 0.9996, 500000.0, 0.0, &f.metre);
    Domain::EPSG::CoordOp *otherScale = f.TransverseMercator(90003, 3.0, 0.9999, 500000.0, 0.0, &f.metre);
    Domain::EPSG::CoordOp *southOriented =
        f.TransverseMercator(90004, 3.0, 0.9996, 500000.0, 0.0, &f.metre, 9808);

    const Domain::StationGrid utm{32631, f.Projected(32631, "WGS 84 / UTM zone 31N", wgs84, utm31)};
    struct Case {
        const char *what;
        Domain::StationGrid other;
        bool one;
    };
    const Case cases[] = {
        {"the same CRS", utm, true},
        {"the same CRS the database lacks", {32631, nullptr}, true},
        {"axes in another order", {90010, f.Projected(90010, "(N,E)", wgs84, utm31)}, true},
        {"a base CRS in another unit", {90011, f.Projected(90011, "grads", wgs84Grads, utm31)}, true},
        {"the zone in US survey feet", {90012, f.Projected(90012, "ftUS", wgs84, utm31Feet)}, true},
        {"another datum", {23031, f.Projected(23031, "ED50 / UTM zone 31N", ed50, utm31)}, false},
        {"another central meridian", {90013, f.Projected(90013, "shifted", wgs84, shifted)}, false},
        {"another scale", {90014, f.Projected(90014, "scale", wgs84, otherScale)}, false},
        {"another method", {90015, f.Projected(90015, "south", wgs84, southOriented)}, false},
        {"a CRS the database lacks", {90016, nullptr}, false},
        {"no grid", {0, nullptr}, false},
        {"a geographic CRS", {4326, wgs84}, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(OnOneGrid(utm, c.other), c.one) << c.what;
        EXPECT_EQ(OnOneGrid(c.other, utm), c.one) << c.what << ", the other way round";
    }
    EXPECT_TRUE(OnOneGrid({0, nullptr}, {0, nullptr}));

    EXPECT_EQ(GridName(utm), "CRS 32631 WGS 84 / UTM zone 31N");
    EXPECT_EQ(GridName({90016, nullptr}), "CRS 90016 (not in the active database)");
    EXPECT_EQ(GridName({0, nullptr}), "no grid CRS");
}
