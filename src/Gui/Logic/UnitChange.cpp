#include "Gui/Logic/UnitChange.h"

#include <cmath>

#include "Domain/EPSG/Entities/UOM.h"
#include "Utils/Stringutils.h"

namespace Gui {

UnitChange ConvertForUnitChange(const std::string &field, const Domain::EPSG::UOM &from,
                                const Domain::EPSG::UOM &to, double value)
{
    UnitChange change;
    change.value = from.ConvertValue(&to, value);
    // A value that was none already (nothing a field reads as one) is not the change's doing.
    if (std::isfinite(change.value) || !std::isfinite(value))
        return change;
    change.refusal = field + ": " + FloatToText(value) + " " + from.GetName() +
                     " is too large to be shown in " + to.GetName() +
                     "; the value and its unit are kept";
    return change;
}

} // namespace Gui
