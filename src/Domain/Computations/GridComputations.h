// The forward and inverse problems on the plane of a projected CRS: eastings and northings in
// metres, bearings in radians clockwise from grid north; and the scale factor between two
// stations, the plane distance over the geodesic one.
#pragma once

#include <string>

namespace Domain {

namespace EPSG {
class CoordRefSys;
class Ellipsoid;
} // namespace EPSG

// The point at `distance` on `bearing` from (easting, northing).
void GridForward(double easting, double northing, double distance, double bearing,
                 double &toEasting, double &toNorthing);

// Distance and bearing (0 up to 2 pi; 0 for coincident points) from point 1 to point 2.
void GridInverse(double easting1, double northing1, double easting2, double northing2,
                 double &distance, double &bearing);

// planeDistance / the geodesic distance between the two geographic positions (radians) on the
// ellipsoid. False ("Cannot compute scale factor") without an ellipsoid, when the geodesic fails,
// or when the geodesic distance is 0 (coincident stations), where no ratio exists, or the ratio is
// not a finite number.
bool GridScaleFactor(EPSG::Ellipsoid *ellipsoid, double latitude1, double longitude1,
                     double latitude2, double longitude2, double planeDistance, double &factor);

// The grid of a station: the code of its projected CRS (0 when it has no grid coordinates) and
// that CRS as the database has it (null when the database lacks it).
struct StationGrid {
    int code = 0;
    const EPSG::CoordRefSys *crs = nullptr;
};

// Whether eastings and northings on the two grids lie on one plane, so that a distance and a
// bearing between them are one. The same code is one grid. Two codes are one grid only when both
// CRSs are projected, on one geodetic datum, and projected by the same conversion or by two of
// one method whose parameter values agree in base units (a zone in metres and the same zone in US
// survey feet): they differ in their axes alone, their units or order, which the units of the
// coordinates take care of. Another datum (WGS 84 and ED50 on one UTM zone), another projection,
// a CRS the database lacks, or no grid beside a grid is another grid.
bool OnOneGrid(const StationGrid &a, const StationGrid &b);

// The grid as a message names it: "CRS 2227 NAD83 / California zone 3 (ftUS)", "CRS 2227 (not in
// the database)", or "no grid CRS".
std::string GridName(const StationGrid &grid);

} // namespace Domain
