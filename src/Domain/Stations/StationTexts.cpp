#include "Domain/Stations/StationTexts.h"

#include "Domain/EPSG/Entities/AngleTexts.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/Stations/KelvarinStation.h"
#include "Utils/Stringutils.h"

namespace Domain {

std::string StationValueText(const EPSG::UOM *unit, double value, int axis)
{
    if (!unit)
        return FloatToText(value);
    if (!unit->IsLengthUnit())
        return unit->FormatValue(value, axis);
    // The unit's own format: the mask of a value without decimals of its own ("0.000" for the
    // metre and the foot, "0.000000" for the kilometre), not the 12 decimals a conversion leaves.
    const std::string mask = unit->GetLengthFormat(0.0);
    const std::size_t point = mask.find('.');
    return FloatToFixedText(value, point == std::string::npos ? 0 : static_cast<int>(mask.size() - point - 1));
}

bool HoldsNoHeight(const KelvarinStation &s) { return s.height_uom_code == 0 && s.height == 0.0; }

bool HoldsNoGeocentric(const KelvarinStation &s)
{
    return s.geocen_uom_code == 0 && s.X == 0.0 && s.Y == 0.0 && s.Z == 0.0;
}

bool HoldsNoElevation(const KelvarinStation &s) { return s.elevation_uom_code == 0 && s.elevation == 0.0; }

std::string ConvergenceText(double radians)
{
    return radians == StationNotComputed ? NotComputedText : EPSG::RadiansToDMSText(radians, 2);
}

std::string ScaleText(double scale)
{
    return scale == StationNotComputed ? NotComputedText : FloatToFixedText(scale, 9);
}

} // namespace Domain
