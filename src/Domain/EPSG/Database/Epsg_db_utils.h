// Standard records: the few EPSG records that user definitions are built on, written into a
// database (in practice the user database) when their codes are missing.
//
// Records that exist are left as they are, whatever their content; so calling the functions
// again changes nothing they made before. The records keep their EPSG codes (below 33000) in
// the user database. The coordinate systems 6422 and 6423 and the units they use are not made
// here: the reference-data population provides them.
#pragma once

namespace Domain::EPSG {

class CoordRefSys;
class EPSG_DB;

// Prime meridian 8901 "Greenwich" (longitude 0, unit 9102). False when it could not be saved.
bool EnsureGreenwichMeridian(EPSG_DB *db);

// WGS 84: the Greenwich meridian, ellipsoid 7030, the Transit realization 1166 (epoch 1984.0)
// as first member (sequence 1) of the ensemble datum 6326, and CRS 4326 (2D) or 4979 (3D).
// Returns that CRS as found or saved, or null when it or a record it needs could not be saved.
// What is found or saved belongs to the database's data-access objects, caching on or off.
CoordRefSys *EnsureWGS84CRS(EPSG_DB *db, bool threeDimensional);

} // namespace Domain::EPSG
