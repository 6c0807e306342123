#include "Domain/Computations/GridComputations.h"

#include <cmath>

#include "Domain/EPSG/Geodesy/Epsg_geo.h"
#include "Utils/Mathutils.h"

namespace Domain {

void GridForward(double easting, double northing, double distance, double bearing,
                 double &toEasting, double &toNorthing)
{
    toEasting = easting + distance * std::sin(bearing);
    toNorthing = northing + distance * std::cos(bearing);
}

void GridInverse(double easting1, double northing1, double easting2, double northing2,
                 double &distance, double &bearing)
{
    const double dE = easting2 - easting1;
    const double dN = northing2 - northing1;
    distance = std::sqrt(dE * dE + dN * dN);
    bearing = ArcTan2(dE, dN);
    if (bearing < 0.0)
        bearing += 2.0 * M_PI;
}

bool GridScaleFactor(EPSG::Ellipsoid *ellipsoid, double latitude1, double longitude1,
                     double latitude2, double longitude2, double planeDistance, double &factor)
{
    if (ellipsoid == nullptr)
        return false;
    double geodesic = 0.0;
    double azimuth = 0.0;
    double back = 0.0;
    if (!EPSG::GeodesicInverse(ellipsoid, latitude1, longitude1, latitude2, longitude2, &geodesic,
                               &azimuth, &back))
        return false;
    if (!(geodesic > 0.0) || !std::isfinite(geodesic) || !std::isfinite(planeDistance))
        return false;
    factor = planeDistance / geodesic;
    return true;
}

} // namespace Domain
