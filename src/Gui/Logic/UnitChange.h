// The one rule of every window whose unit list rewrites the values shown in it when the user
// picks another unit (the grid and geodetic forward/inverse windows, the station details, an
// operation's parameter values): a value, finite in its unit, is rewritten only when it has a
// finite value in the new unit. 1e308 metres are more feet than a double holds: shown as "INF",
// the typed value would be lost, and turning the unit back would not bring it back. Such a
// change is refused whole, as a unit of another kind is refused: every value and its unit stay,
// and the message names the field.
#pragma once

#include <string>

namespace Domain::EPSG {
class UOM;
}

namespace Gui {

struct UnitChange {
    double value = 0.0;  // in the new unit, when converted
    std::string refusal; // empty when converted
};

// `value` (in `from`) of the field named `field` in the unit `to`, or the refusal:
// `Distance: 1E308 metre is too large to be shown in foot; the value and its unit are kept`.
UnitChange ConvertForUnitChange(const std::string &field, const Domain::EPSG::UOM &from,
                                const Domain::EPSG::UOM &to, double value);

} // namespace Gui
