// A station holds one position: its given coordinates and everything derived from them through
// its CRSs. These functions derive the rest of a record from the coordinates it was given, so
// that whoever writes a record (a computation window's save, the import) writes one position and
// never keeps a value that belonged to another point.
#pragma once

#include <optional>
#include <string>

#include "Domain/Stations/KelvarinStation.h"

namespace Domain::EPSG {
class CoordinateTransformation;
class EPSG_DB;
class Projection;
} // namespace Domain::EPSG

namespace Domain {

// Convergence (radians, grid north to true north) and point scale factor of the projection at a
// point (radians), as the geographic-to-grid computation gives them: each is StationNotComputed
// where the projection gives none (Cassini-Soldner) or cannot take the point.
void ProjectionFactorsAt(const EPSG::Projection &projection, double latitude, double longitude,
                         double &convergence, double &scale);

// Which coordinates of a record are given; the others are derived from them.
enum class StationGiven {
    Grid,       // easting and northing, in the grid unit, on the grid CRS
    Geographic, // latitude and longitude (radians) on the geographic CRS
};

// Completes the record from its given coordinates through its CRSs and units (looked up in the
// database), the height as it holds it:
// - from the grid: latitude and longitude by the inverse projection;
// - from geographic coordinates: easting and northing in the grid unit (a record without a grid
//   CRS holds none: 0 and 0);
// then geocentric X, Y, Z in the geocentric unit (none, with no unit, for a record without a
// height: one with no height unit), and the convergence and point scale factor at
// the point (StationNotComputed where they cannot be computed). Name, units, height, elevation,
// epoch and the text fields are kept.
// Empty when done; otherwise why the position cannot be completed (it names the CRS or unit at
// fault), and the record is left as it was.
std::string CompleteStationPosition(KelvarinStation &station, StationGiven given, EPSG::EPSG_DB &db);

// One point on its way to another geographic CRS.
struct ShiftedPoint {
    double latitude = 0.0, longitude = 0.0; // radians
    std::optional<double> height;           // ellipsoidal, metres; none: the point has none
    double X = 0.0, Y = 0.0, Z = 0.0;       // geocentric, metres (the input from a geocentric CRS)
    double epoch = 0.0;                     // decimal year; 0: none
};

// Moves the point through `transformation` at its epoch, as every change of a station's CRS
// does (the import, the file conversion, the station details window): latitude, longitude and
// X, Y, Z take what the transformation gives, and so does the height of a point that has one.
// A point without a height is shifted at the approximate height the shift needs, its elevation
// in metres (none: 0), and keeps none: the height the shift gives it is nobody's measurement,
// and an elevation (or a depth) is not moved by a change of horizontal datum. Its X, Y, Z then
// belong to that approximate height, not to the point.
// False when the transformation fails for the point (the reason in its GetErrorText).
bool ShiftPoint(EPSG::CoordinateTransformation &transformation, ShiftedPoint &point,
                std::optional<double> elevation);

} // namespace Domain
