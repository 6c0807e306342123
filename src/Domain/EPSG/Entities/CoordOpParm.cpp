// Coordinate operation parameters and their classification by EPSG parameter code.
#include "Domain/EPSG/Entities/CoordOpParm.h"

#include <algorithm>
#include <initializer_list>

#include "Domain/EPSG/Entities/CodeRanges.h"
#include "Domain/EPSG/Entities/CoordOpParmVal.h"
#include "Utils/Stringutils.h"

namespace Domain::EPSG {

namespace {

bool IsOneOf(int code, std::initializer_list<int> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

} // namespace

CoordOpParm::CoordOpParm() : Entity(etCoordOpParm) {}

CoordOpParm::~CoordOpParm() = default;

void CoordOpParm::AppendDescription(std::vector<std::string> &, int) const {}

int CoordOpParm::GetDefaultUOMCode(int methodCode) const
{
    return GetParameterDefaultUOMCode(code, methodCode);
}

bool CoordOpParm::IsLatitudeParameter() const { return IsLatitudeParameterCode(code); }

bool CoordOpParm::IsLongitudeParameter() const { return IsLongitudeParameterCode(code); }

bool CoordOpParm::IsEastingParameter() const { return IsOneOf(code, {8735, 8806, 8816, 8826}); }

bool CoordOpParm::IsNorthingParameter() const { return IsOneOf(code, {8736, 8807, 8817, 8827}); }

bool CoordOpParm::IsEvaluationPointParameter() const {
    return (code >= 8617 && code <= 8622) || code == 8667;
}

bool CoordOpParm::IsFileParameter() const { return IsFileParameterCode(code); }

int CoordOpParm::GetValuePrecision() const {
    // Angles to 8 decimals (about 1 mm on the ground in degrees), eastings and northings to the
    // decimetre, Helmert translations and rotations to 3, the scale difference to 7 (ppm),
    // bin widths to 1.
    if (IsLatitudeParameter() || IsLongitudeParameter())
        return 8;
    if (IsEastingParameter() || IsNorthingParameter())
        return 1;
    if ((code >= 8605 && code <= 8610) || (code >= 8614 && code <= 8616))
        return 3;
    if (code == 8611)
        return 7;
    if (code == 8738 || code == 8739)
        return 1;
    return 0;
}

std::string CoordOpParm::FormatParameterValue(const CoordOpParmVal *value) const {
    if (value == nullptr)
        return std::string();
    if (IsFileParameter())
        return value->fileName;
    const int precision = GetValuePrecision();
    if (precision > 0)
        return FloatToFixedText(value->value, precision);
    return value->GetValueText();
}

} // namespace Domain::EPSG
