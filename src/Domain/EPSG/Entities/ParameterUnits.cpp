// The unit check of stored parameter values.
#include "Domain/EPSG/Entities/ParameterUnits.h"

#include "Domain/EPSG/Entities/CodeRanges.h"
#include "Domain/EPSG/Entities/CoordOpMethod.h"
#include "Domain/EPSG/Entities/CoordOpParm.h"
#include "Domain/EPSG/Entities/CoordOpParmVal.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Entities/MethodCodes.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Utils/Stringutils.h"

namespace Domain::EPSG {

namespace {

// A rate's unit is one of a kind per time: its base unit is metres, radians or unity per second.
constexpr int RateBaseUnits[] = {1026, 1035, 1036};

bool IsRateUnit(const UOM &unit)
{
    for (const int base : RateBaseUnits)
        if (unit.GetCode() == base || unit.GetTargetUOMCode() == base)
            return true;
    return false;
}

// The rates of change of a time-dependent transformation: their default units are rates.
bool IsRateParameter(int parameterCode)
{
    const int unit = GetParameterDefaultUOMCode(parameterCode);
    return unit == 1041 || unit == 1042 || unit == 1043;
}

// A parameter whose values come in units of more than one kind: one with a default unit but no
// single kind (GetParameterUnitType).
bool IsMultiKindParameter(int parameterCode)
{
    return GetParameterUnitType(parameterCode) < 0 && GetParameterDefaultUOMCode(parameterCode) != 0;
}

std::string KindText(int type, bool rate)
{
    return "a unit of " + GetUOMTypeName(type) + (rate ? " per time" : "");
}

} // namespace

bool UnitFitsParameter(const UOM &unit, int parameterCode)
{
    const int kind = GetParameterUnitType(parameterCode);
    // Where values come in more than one kind (an evaluation point in metres or degrees, a
    // coefficient), still none is a time or a rate. A parameter the program does not know is not
    // checked.
    if (kind < 0)
        return !IsMultiKindParameter(parameterCode) ||
               ((unit.GetType() == utLength || unit.GetType() == utAngle || unit.GetType() == utScale) &&
                !IsRateUnit(unit));
    // A length is no rate of one: metres taken as metres per second, or metres per year as
    // metres, would be off by the seconds of the years between the epochs.
    if (IsRateUnit(unit) != IsRateParameter(parameterCode))
        return false;
    if (unit.GetType() == kind)
        return true;
    // Some deprecated EPSG conversions give their scale factor "in metres": the metre leaves the
    // number as it stands, so they compute what they mean.
    return kind == utScale && unit.GetType() == utLength && unit.IsBaseUnit();
}

std::string ParameterUnitKindText(int parameterCode)
{
    const int kind = GetParameterUnitType(parameterCode);
    if (kind < 0)
        return IsMultiKindParameter(parameterCode) ? "a unit of length, angle or scale" : std::string();
    return KindText(kind, IsRateParameter(parameterCode));
}

std::string ParameterUnitFault(const CoordOpParmVal &value)
{
    // A file name takes no unit, also under a parameter the program does not list as a file
    // (the point motion velocity grids, 1050).
    if (IsFileParameterCode(value.parameterCode) || !value.fileName.empty())
        return std::string();
    if (value.uom == nullptr)
        return value.uomCode == 0 ? std::string("has no unit of measure")
                                  : "has the unit code " + std::to_string(value.uomCode) +
                                        ", which the database does not hold";
    if (!UnitFitsParameter(*value.uom, value.parameterCode)) {
        const int type = value.uom->GetType();
        return "is in " + value.uom->GetName() +
               (type >= utLength && type < utOther ? ", " + KindText(type, IsRateUnit(*value.uom)) : std::string()) +
               ", where the parameter takes " + ParameterUnitKindText(value.parameterCode);
    }
    return std::string();
}

std::string ParameterNameOf(const CoordOpMethod *method, int parameterCode)
{
    if (method != nullptr)
        for (const CoordOpParm *parameter : method->parameters)
            if (parameter != nullptr && parameter->code == parameterCode)
                return parameter->name;
    const std::string shortName = GetParameterShortName(parameterCode);
    return shortName.empty() ? "code " + std::to_string(parameterCode) : shortName;
}

std::string ParameterUnitRefusal(const CoordOpParmVal &value, const CoordOpMethod *method,
                                 const std::string &of)
{
    const std::string fault = ParameterUnitFault(value);
    if (fault.empty())
        return fault;
    return "The value of parameter \"" + ParameterNameOf(method, value.parameterCode) + "\" (" +
           std::to_string(value.parameterCode) + ")" + of + " " + fault;
}

std::string ParameterRangeRefusal(const CoordOpParmVal &value, const CoordOpMethod *method)
{
    if (!IsPositiveParameterCode(value.parameterCode) || value.value > 0.0)
        return std::string();
    return "The value of parameter \"" + ParameterNameOf(method, value.parameterCode) + "\" (" +
           std::to_string(value.parameterCode) + ") is " + FloatToText(value.value) +
           ", where it must be greater than 0";
}

} // namespace Domain::EPSG
