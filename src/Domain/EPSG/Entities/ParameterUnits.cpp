// The unit check of stored parameter values.
#include "Domain/EPSG/Entities/ParameterUnits.h"

#include "Domain/EPSG/Entities/CodeRanges.h"
#include "Domain/EPSG/Entities/CoordOpMethod.h"
#include "Domain/EPSG/Entities/CoordOpParm.h"
#include "Domain/EPSG/Entities/CoordOpParmVal.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Entities/MethodCodes.h"
#include "Domain/EPSG/Entities/UOM.h"

namespace Domain::EPSG {

bool UnitFitsParameter(const UOM &unit, int parameterCode)
{
    const int kind = GetParameterUnitType(parameterCode);
    if (kind < 0 || unit.GetType() == kind)
        return true;
    // Some deprecated EPSG conversions give their scale factor "in metres": the metre leaves the
    // number as it stands, so they compute what they mean.
    return kind == utScale && unit.GetType() == utLength && unit.IsBaseUnit();
}

std::string ParameterUnitKindText(int parameterCode)
{
    const int kind = GetParameterUnitType(parameterCode);
    return kind < 0 ? std::string() : "a unit of " + GetUOMTypeName(kind);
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
               (type >= utLength && type < utOther ? ", a unit of " + GetUOMTypeName(type) : std::string()) +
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

} // namespace Domain::EPSG
