// The projection factory: picks the projection class from the EPSG method code of a projected
// CRS's conversion, builds it and sets it up.
#pragma once

#include <string>

#include "Domain/EPSG/Projections/Projection.h"

namespace Domain::EPSG {

// Returns a ready projection for the projected CRS, owned by the caller, or null with the reason
// assigned to `error` (left untouched on success).
Projection *CreateProjection(CoordRefSys *crs, std::string &error);

} // namespace Domain::EPSG
