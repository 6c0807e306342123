// The worked examples of EPSG Guidance Note 7-2 for the conic, cylindrical and polar projections,
// in both directions and in the units of each CRS's axes, and round trips over each grid's area.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <memory>
#include <string>

#include "Domain/EPSG/Projections/Projection.h"
#include "Domain/EPSG/Projections/ProjectionFactory.h"
#include "Domain/EPSG/Projections/ProjectionTestSupport.h"

using namespace Domain::EPSG;
using namespace ProjectionTest;

namespace {

struct Example {
    const char *name;
    Fixture (*make)();
    double latitude, longitude; // radians
    double easting, northing;   // in the unit of the CRS's axes
    double tolerance;           // same unit: the examples are given to two decimals
};

const Example Examples[] = {
    {"Lambert 1SP, Jamaica", JamaicaGrid, DMS(17, 55, 55.80), DMS(-76, 56, 37.26), 255966.58, 142493.51, 0.01},
    {"Lambert 2SP, Texas South Central (US ft)", TexasSouthCentral, DMS(28, 30), DMS(-96), 2963503.91, 254759.80,
     0.01},
    {"Mercator A, NEIEZ", Neiez, DMS(-3), DMS(120), 5009726.58, 569150.82, 0.01},
    {"Mercator B, Caspian Sea", CaspianSea, DMS(53), DMS(53), 165704.29, 5171848.07, 0.01},
    {"Cassini-Soldner, Trinidad (links)", TrinidadGrid, DMS(10), DMS(-62), 66644.94, 82536.22, 0.01},
    {"Transverse Mercator, British National Grid", BritishNationalGrid, DMS(50, 30), DMS(0, 30), 577274.98, 69740.49,
     0.01},
    {"Transverse Mercator South Orientated, Lo29", Lo29, DMS(-25, 43, 55.302), DMS(28, 16, 57.479), 71984.48,
     2847342.74, 0.01},
    {"Polar stereographic A, UPS North", UpsNorth, DMS(73), DMS(44), 3320416.75, 632668.43, 0.01},
    {"Polar stereographic B, Australian Antarctic", AustralianAntarctic, DMS(-75), DMS(120), 7255380.79, 7053389.56,
     0.01},
    {"Polar stereographic C, Terre Adelie", TerreAdelie, DMS(-66, 36, 18.820), DMS(140, 4, 17.040), 303169.52,
     244055.72, 0.01},
};

class ExampleTest : public ::testing::TestWithParam<Example> {};

TEST_P(ExampleTest, ForwardAndInverseMatchTheGuidanceNote)
{
    const Example &ex = GetParam();
    Fixture f = ex.make();
    std::string error;
    std::unique_ptr<Projection> p(CreateProjection(&f->crs, error));
    ASSERT_NE(p, nullptr) << error;

    double E = 0.0, N = 0.0, convergence = 0.0, scale = 0.0;
    ASSERT_TRUE(p->ForwardInCRSUnits(ex.latitude, ex.longitude, &E, &N, &convergence, &scale));
    EXPECT_NEAR(E, ex.easting, ex.tolerance);
    EXPECT_NEAR(N, ex.northing, ex.tolerance);

    // The inverse of the published grid point lands within the rounding of the published values
    // (0.005 unit is below 1e-9 rad on the ground for every unit here).
    double latitude = 0.0, longitude = 0.0;
    ASSERT_TRUE(p->InverseFromCRSUnits(ex.easting, ex.northing, &latitude, &longitude));
    EXPECT_NEAR(latitude, ex.latitude, 2e-9);
    EXPECT_NEAR(longitude, ex.longitude, 2e-9);

    // And our own grid point returns exactly to the geographic point.
    ASSERT_TRUE(p->InverseFromCRSUnits(E, N, &latitude, &longitude));
    EXPECT_NEAR(latitude / Deg, ex.latitude / Deg, 1e-9);
    EXPECT_NEAR(longitude / Deg, ex.longitude / Deg, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(GuidanceNote, ExampleTest, ::testing::ValuesIn(Examples),
                         [](const ::testing::TestParamInfo<Example> &info) {
                             std::string name;
                             for (const char *c = info.param.name; *c != '\0'; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// Forward then inverse over the usual area of each grid returns the point within 1e-9 degrees.
struct Area {
    const char *name;
    Fixture (*make)();
    double south, north, west, east; // degrees
};

const Area Areas[] = {
    {"Lambert 1SP", JamaicaGrid, 17.0, 19.0, -79.0, -75.5},
    {"Lambert 2SP", TexasSouthCentral, 27.5, 31.0, -101.0, -93.0},
    {"Mercator A", Neiez, -10.0, 6.0, 95.0, 141.0},
    {"Mercator B", CaspianSea, 35.0, 48.0, 46.0, 56.0},
    {"World Mercator", WorldMercator, -80.0, 84.0, -180.0, 180.0},
    {"Cassini-Soldner", TrinidadGrid, 9.8, 11.5, -62.0, -60.5},
    {"Transverse Mercator", BritishNationalGrid, 49.8, 61.0, -9.0, 2.0},
    {"UTM", Utm31N, -80.0, 84.0, 0.0, 6.0},
    {"Transverse Mercator South Orientated", Lo29, -35.0, -22.0, 28.0, 30.0},
    {"Polar stereographic A north", UpsNorth, 60.0, 89.9, -180.0, 180.0},
    {"Polar stereographic A south", UpsSouth, -89.9, -60.0, -180.0, 180.0},
    {"Polar stereographic B", AustralianAntarctic, -89.9, -60.0, -180.0, 180.0},
    {"Polar stereographic C", TerreAdelie, -70.0, -63.0, 135.0, 145.0},
};

TEST(ProjectionRoundTrip, ForwardThenInverseReturnsThePoint)
{
    constexpr int Steps = 12;
    for (const Area &area : Areas) {
        SCOPED_TRACE(area.name);
        Fixture f = area.make();
        std::string error;
        std::unique_ptr<Projection> p(CreateProjection(&f->crs, error));
        ASSERT_NE(p, nullptr) << error;
        for (int i = 0; i <= Steps; ++i) {
            for (int j = 0; j <= Steps; ++j) {
                const double lat = area.south + (area.north - area.south) * i / Steps;
                double lon = area.west + (area.east - area.west) * j / Steps;
                // +-180 degrees are one meridian: stay just inside so the comparison holds.
                if (std::fabs(lon) == 180.0)
                    lon *= 1.0 - 1e-12;
                double E = 0.0, N = 0.0, c = 0.0, k = 0.0, lat2 = 0.0, lon2 = 0.0;
                ASSERT_TRUE(p->TryForward(lat * Deg, lon * Deg, &E, &N, &c, &k)) << lat << " " << lon;
                ASSERT_TRUE(p->TryInverse(E, N, &lat2, &lon2)) << lat << " " << lon;
                EXPECT_NEAR(lat2 / Deg, lat, 1e-9) << lat << " " << lon;
                EXPECT_NEAR(lon2 / Deg, lon, 1e-9) << lat << " " << lon;
            }
        }
    }
}

} // namespace
