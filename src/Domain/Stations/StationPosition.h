// A station holds one position: its given coordinates and everything derived from them through
// its CRSs. These functions derive the rest of a record from the coordinates it was given, so
// that whoever writes a record (a computation window's save, the import) writes one position and
// never keeps a value that belonged to another point.
#pragma once

#include <string>

#include "Domain/Stations/KelvarinStation.h"

namespace Domain::EPSG {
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

} // namespace Domain
