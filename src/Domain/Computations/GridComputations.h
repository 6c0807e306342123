// The forward and inverse problems on the plane of a projected CRS: eastings and northings in
// metres, bearings in radians clockwise from grid north; and the scale factor between two
// stations, the plane distance over the geodesic one.
#pragma once

namespace Domain {

namespace EPSG {
class Ellipsoid;
}

// The point at `distance` on `bearing` from (easting, northing).
void GridForward(double easting, double northing, double distance, double bearing,
                 double &toEasting, double &toNorthing);

// Distance and bearing (0 up to 2 pi; 0 for coincident points) from point 1 to point 2.
void GridInverse(double easting1, double northing1, double easting2, double northing2,
                 double &distance, double &bearing);

// planeDistance / the geodesic distance between the two geographic positions (radians) on the
// ellipsoid. False ("Cannot compute scale factor") without an ellipsoid, when the geodesic fails,
// or when the geodesic distance is 0 (coincident stations), where no ratio exists.
bool GridScaleFactor(EPSG::Ellipsoid *ellipsoid, double latitude1, double longitude1,
                     double latitude2, double longitude2, double planeDistance, double &factor);

} // namespace Domain
