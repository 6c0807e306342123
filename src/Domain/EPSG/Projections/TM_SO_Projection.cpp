// Transverse Mercator (South Orientated), EPSG 9808: the ordinary Transverse Mercator with both
// grid axes reversed about the false origin (westing W = FE - x, southing S = FN - y).
#include "Domain/EPSG/Projections/TM_SO_Projection.h"

namespace Domain::EPSG {

TM_SO_Projection::TM_SO_Projection(CoordRefSys *crs) : TM_Projection(crs, -1.0) {}

std::string TM_SO_Projection::GetName() const { return "Transverse Mercator South Oriented"; }

} // namespace Domain::EPSG
