// A NADCON pair (.las latitude shifts, .los longitude shifts) as the grid reader opens one named
// pair: the input is split in two at a point its first two bytes choose, then points are shifted
// forwards and in reverse over the area the headers claim and at points that are no place.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "Domain/EPSG/Grids/Nadcon.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t split = std::min<std::size_t>(size - 2, (std::size_t(data[0]) << 8 | data[1]));
    const std::string las = FuzzSupport::WriteInput("pair.las", data + 2, split);
    const std::string los = FuzzSupport::WriteInput("pair.los", data + 2 + split, size - 2 - split);
    bool ok = false;
    Domain::EPSG::NadCon grids(las, los, ok);
    if (!ok)
        return 0;
    const double deg = 3.14159265358979323846 / 180.0;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double places[][2] = {{nan, 0.0}, {0.0, inf}, {-inf, nan}, {1e300, -1e300}};
    for (const auto &place : places)
        for (int direction : {1, -1}) {
            double lat = place[0], lon = place[1];
            grids.Shift(lat, lon, direction);
        }
    for (double lat = -90.0; lat <= 90.0; lat += 7.5)
        for (double lon = -180.0; lon <= 180.0; lon += 7.5)
            for (int direction : {1, -1}) {
                double phi = lat * deg, lambda = lon * deg;
                grids.Shift(phi, lambda, direction);
            }
    return 0;
}
