// The grid forward and inverse problems and the scale factor between two stations.
#include <cmath>

#include <gtest/gtest.h>

#include "Domain/Computations/GridComputations.h"
#include "Domain/EPSG/Entities/Ellipsoid.h"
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
}
