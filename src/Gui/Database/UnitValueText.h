// The text of a stored value in the detail forms and parameter grids: whole in its unit
// (UOM::FormatWholeValue), or, without a unit, the general form with every digit it needs.
#pragma once

#include <QString>

#include "Domain/EPSG/Entities/UOM.h"
#include "Utils/Stringutils.h"

namespace Gui {

// axis: 1 latitude, 2 longitude, 0 anything else (as UOM::FormatValue takes it).
inline QString WholeValueText(double value, const Domain::EPSG::UOM *unit, int axis = 0)
{
    return QString::fromStdString(unit ? unit->FormatWholeValue(value, axis)
                                       : FloatToShortestText(value));
}

} // namespace Gui
