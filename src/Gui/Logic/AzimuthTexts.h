// Azimuths as the computing windows show them: clockwise from north, from 0 to below a full
// turn, whatever turn the computation gave them in.
#pragma once

#include <string>

namespace Domain::EPSG {
class UOM;
}

namespace Gui {

// The azimuth (radians, of any turn) in [0, 2 pi).
double AzimuthWithinTurn(double radians);

// The azimuth as text of the unit (its FormatValue) in [0, 360) degrees: a value within a turn
// whose text would still round up to the full turn ("360.00000000", "360 00 00.000") is shown
// as 0. `valueInUnit`, when given, receives the value in the unit that the text stands for.
std::string AzimuthText(const Domain::EPSG::UOM &unit, double radians, double *valueInUnit = nullptr);

} // namespace Gui
