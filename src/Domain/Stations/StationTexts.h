// How a station's values are written for the user: in the station windows, the data table and the
// question a save asks when another copy of the program changed the same station.
#pragma once

#include <string>

#include "Domain/Stations/KelvarinStation.h"

namespace Domain::EPSG {
class UOM;
}

namespace Domain {

// What stands for a convergence or scale factor that was not computed.
inline constexpr char NotComputedText[] = "NOT COMPUTED";

// A value of the unit as the station windows show it: a length in the unit's own format (three
// decimals in metres and feet, one more for each power of ten the unit exceeds the metre by),
// whatever decimals a conversion left; any other unit as its FormatValue; without a unit the
// number as it stands. `axis` is the angle texts' axis kind (0 none, 1 latitude, 2 longitude).
std::string StationValueText(const EPSG::UOM *unit, double value, int axis);

// A station imported without a height holds none (no unit, and 0), and then no X, Y, Z computed
// from one; one without an elevation likewise. Shown empty, never as 0.
bool HoldsNoHeight(const KelvarinStation &s);
bool HoldsNoGeocentric(const KelvarinStation &s);
bool HoldsNoElevation(const KelvarinStation &s);

// Convergence (radians) and scale factor as the windows show them ("NOT COMPUTED" for the marker).
std::string ConvergenceText(double radians);
std::string ScaleText(double scale);

} // namespace Domain
