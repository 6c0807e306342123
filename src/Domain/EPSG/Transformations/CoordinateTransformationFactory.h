// The coordinate transformation factory: picks the class for an EPSG coordinate operation by its
// method code (any operation of concatenated type becomes a concatenated transformation), builds
// it, lets it load and read its parameters, and hands back a ready object.
#pragma once

#include <string>

namespace Domain::EPSG {

class CoordOp;
class CoordRefSys;
class CoordinateTransformation;

// `reverse`: apply the operation from its target CRS to its source CRS. `dataFolder`: the folder
// of the open database, below which the "Nadcon" and "NTv2" grid folders lie.
// Returns a new object, owned by the caller (delete through the base), or null with the reason in
// `error`. On success `error` is left as it was.
CoordinateTransformation *CreateCoordinateTransformation(CoordOp *operation, bool reverse,
                                                         std::string &error,
                                                         const std::string &dataFolder);

// The same for a conversion that names no CRSs of its own (the dataset's geographic/geocentric
// conversions): `source` and `target` are the CRSs the caller converts between, in the
// operation's direction (source to target forwards), and give the conversion its ellipsoid. An
// operation that names its CRSs keeps them.
CoordinateTransformation *CreateCoordinateTransformation(CoordOp *operation, CoordRefSys *source, CoordRefSys *target,
                                                         bool reverse, std::string &error,
                                                         const std::string &dataFolder);

// Why the operation cannot be set up as a conversion sets it up (a grid file missing, cut short or
// of another kind, a value without its unit, steps that do not meet), in the factory's words;
// empty when it can. For a record just saved, to say what keeps it from being used yet.
std::string SetUpRefusal(CoordOp *operation, const std::string &dataFolder);

} // namespace Domain::EPSG
