// Coordinate axis names.
#include "Domain/EPSG/Entities/CoordAxisName.h"

namespace Domain::EPSG {

CoordAxisName::CoordAxisName() : Entity(etCoordAxisName) {}

CoordAxisName::~CoordAxisName() = default;

// Left empty on purpose: the name's text appears in the row of each axis that uses it.
void CoordAxisName::AppendDescription(std::vector<std::string> &, int) const {}

} // namespace Domain::EPSG
