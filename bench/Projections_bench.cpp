// Points per second of the conic, cylindrical and polar projections (forward without and with
// convergence and scale, inverse) beside PROJ on the same definitions and the same points (when
// PROJ is available). Each projection first checks that both libraries agree on its points; the
// table at the end gives our rate over PROJ's. How each side is measured: BenchSupport.h.
#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"

using namespace BenchSupport;
using namespace ProjectionTest;

namespace {

// Polar stereographic variant C puts its false origin on the standard parallel; PROJ wants the
// northing of the pole, which our projection gives.
std::string WithPoleNorthing(const Domain::EPSG::Projection &projection, const std::string &format)
{
    double poleNorthing = 0, E = 0;
    projection.GeographicToGrid(-90.0 * Deg, 140.0 * Deg, &E, &poleNorthing);
    char definition[512];
    std::snprintf(definition, sizeof definition, format.c_str(), poleNorthing);
    return definition;
}

const std::vector<ProjectionCase> &Cases()
{
    static const std::vector<ProjectionCase> cases = {
        {"Lambert1SP", JamaicaGrid, 17.0, 19.0, -79.0, -75.5,
         "+proj=lcc +lat_1=18 +lat_0=18 +lon_0=-77 +k_0=1 +x_0=250000 +y_0=150000 +a=6378206.4 +rf=294.9787"},
        {"Lambert2SP", TexasSouthCentral, 27.5, 31.0, -101.0, -93.0,
         "+proj=lcc +lat_0=27.8333333333333 +lon_0=-99 +lat_1=28.3833333333333 +lat_2=30.2833333333333 "
         "+x_0=609601.219202438 +y_0=0 +a=6378206.4 +rf=294.9787"},
        {"MercatorA", Neiez, -10.0, 6.0, 95.0, 141.0,
         "+proj=merc +lon_0=110 +k=0.997 +x_0=3900000 +y_0=900000 +a=6377397.155 +rf=299.1528128"},
        {"MercatorB", CaspianSea, 35.0, 48.0, 46.0, 56.0,
         "+proj=merc +lat_ts=42 +lon_0=51 +x_0=0 +y_0=0 +a=6378245 +rf=298.3"},
        {"CassiniSoldner", TrinidadGrid, 9.8, 11.5, -62.0, -60.5,
         "+proj=cass +lat_0=10.4416666666667 +lon_0=-61.3333333333333 +x_0=86501.46392052 +y_0=65379.0134283 "
         "+a=6378293.64520876 +b=6356617.98767984"},
        {"TransverseMercator", BritishNationalGrid, 49.8, 61.0, -9.0, 2.0,
         "+proj=tmerc +lat_0=49 +lon_0=-2 +k=0.9996012717 +x_0=400000 +y_0=-100000 +a=6377563.396 +rf=299.3249646"},
        {"TransverseMercatorSO", Lo29, -35.0, -22.0, 28.0, 30.0,
         "+proj=tmerc +axis=wsu +lat_0=0 +lon_0=29 +k=1 +x_0=0 +y_0=0 +ellps=WGS84"},
        {"PolarStereoA", UpsNorth, 60.0, 89.0, -180.0, 180.0,
         "+proj=stere +lat_0=90 +lon_0=0 +k=0.994 +x_0=2000000 +y_0=2000000 +ellps=WGS84"},
        {"PolarStereoB", AustralianAntarctic, -89.0, -60.0, -180.0, 180.0,
         "+proj=stere +lat_0=-90 +lat_ts=-71 +lon_0=70 +x_0=6000000 +y_0=6000000 +ellps=WGS84"},
        {"PolarStereoC", TerreAdelie, -70.0, -63.0, 135.0, 145.0,
         "+proj=stere +lat_0=-90 +lat_ts=-67 +lon_0=140 +x_0=300000 +y_0=%.6f +a=6378388 +rf=297",
         WithPoleNorthing},
    };
    return cases;
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> names = RegisterProjectionCases(Cases());
    benchmark::Initialize(&argc, argv);
    RateCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintProjectionTable(reporter, "projection", 22, names);
    benchmark::Shutdown();
    return 0;
}
