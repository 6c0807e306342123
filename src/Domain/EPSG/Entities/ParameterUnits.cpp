// The unit check of stored parameter values.
#include "Domain/EPSG/Entities/ParameterUnits.h"

#include <cmath>
#include <limits>

#include "Domain/EPSG/Entities/CodeRanges.h"
#include "Domain/EPSG/Entities/CoordOpMethod.h"
#include "Domain/EPSG/Entities/CoordOpParm.h"
#include "Domain/EPSG/Entities/CoordOpParmVal.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Entities/MethodCodes.h"
#include "Domain/EPSG/Entities/ParameterCodes.h"
#include "Domain/EPSG/Entities/RecordRules.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Utils/Stringutils.h"

namespace Domain::EPSG {

namespace {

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
    // A unit whose factors or target convert nothing (a factor B of 0 makes every value 0).
    if (const FieldFault own = UnitConversionFault(*value.uom))
        return "is in " + value.uom->GetName() + ", which converts nothing sound (" + own.Message() + ")";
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

namespace {

constexpr double HalfPi = 1.5707963267948966;
// How near a limit a value counts as at it (see CheckParameterRange).
constexpr double LimitTolerance = 1e-12;

// Latitudes that are places: origins, projection centres, standard parallels (not the latitude
// offsets of a transformation).
constexpr int PlaceLatitudeParameters[] = {8801, 8811, 8821, 8823, 8824, 8832};

// Per method, the latitudes whose formulas divide by zero at a pole (and, where said, at the
// equator).
struct PoleRule {
    int method;
    int parameter;
    ParameterRangeFault fault;
};
constexpr PoleRule PoleRules[] = {
    {9801, 8801, ParameterRangeFault::AtPoleOrEquator}, // Lambert 1SP: n = sin(phi0), t(phi0)^n
    {9802, 8823, ParameterRangeFault::AtPole},          // Lambert 2SP: ln m1, ln t1
    {9802, 8824, ParameterRangeFault::AtPole},
    {9805, 8823, ParameterRangeFault::AtPole},          // Mercator B: k0 = m(phi1) = 0
    {9812, 8811, ParameterRangeFault::AtPole},          // Hotine: D = B sqrt(1 - e^2) / cos(phic) ...
    {9815, 8811, ParameterRangeFault::AtPole},
    {9804, 8801, ParameterRangeFault::OffEquator},      // Mercator A: k0 is the equator's scale
    {9810, 8801, ParameterRangeFault::OffPole},         // Polar stereographic A: its origin is a pole
};

bool IsPlaceLatitude(int parameterCode)
{
    for (const int code : PlaceLatitudeParameters)
        if (code == parameterCode)
            return true;
    return false;
}

} // namespace

bool IsRateUnit(const UOM &unit)
{
    for (const int base : RateBaseUnits)
        if (unit.GetCode() == base || unit.GetTargetUOMCode() == base)
            return true;
    return false;
}

ParameterRangeFault CheckParameterRange(int parameterCode, int methodCode, double baseValue)
{
    if (IsPositiveParameterCode(parameterCode))
        return baseValue > 0.0 ? ParameterRangeFault::None : ParameterRangeFault::NotPositive;
    // A scale of 1 + ds at or below 0 turns the ellipsoid into a point or inside out.
    if (parameterCode == static_cast<int>(PC::ScaleDifference))
        return baseValue > -1.0 ? ParameterRangeFault::None : ParameterRangeFault::ScaleAtOrBelowZero;
    if (!IsPlaceLatitude(parameterCode))
        return ParameterRangeFault::None;
    const double size = std::fabs(baseValue);
    if (!(size <= HalfPi + LimitTolerance))
        return ParameterRangeFault::BeyondPole;
    for (const PoleRule &rule : PoleRules) {
        if (rule.method != methodCode || rule.parameter != parameterCode)
            continue;
        if (rule.fault == ParameterRangeFault::OffPole) {
            if (size < HalfPi - LimitTolerance)
                return rule.fault;
        } else if (rule.fault == ParameterRangeFault::OffEquator) {
            if (!(size < LimitTolerance))
                return rule.fault;
        } else if (size >= HalfPi - LimitTolerance ||
                   (rule.fault == ParameterRangeFault::AtPoleOrEquator && size < LimitTolerance)) {
            return rule.fault;
        }
    }
    return ParameterRangeFault::None;
}

std::string SymmetricParallelsRefusal(int methodCode, double phi1, double phi2)
{
    if (methodCode != 9802 && methodCode != 9822)
        return std::string();
    const std::string parallels = "The standard parallels \"Latitude of 1st standard parallel\" (8823) and \"Latitude "
                                  "of 2nd standard parallel\" (8824) lie ";
    if (std::fabs(phi1 + phi2) < LimitTolerance)
        return parallels + "symmetric about the equator, where the cone's constant is 0";
    // Nearly symmetric parallels give a cone so flat that its radii, about a / n, are too long for
    // the grid to keep its millimetre: a difference of two radii of 1e11 m and more leaves the
    // last bits of a double, 1e-5 m and more, for every point, the origin's too. The sphere's
    // constant tells it well enough: the ellipsoid's differs from it by less than a hundredth.
    double n = std::numeric_limits<double>::quiet_NaN();
    if (methodCode == 9822) {
        n = 0.5 * (std::sin(phi1) + std::sin(phi2));
    } else if (std::fabs(phi1) < HalfPi - LimitTolerance && std::fabs(phi2) < HalfPi - LimitTolerance) {
        // ln(cos phi1 / cos phi2) / ln(tan(pi/4 + phi2/2) / tan(pi/4 + phi1/2)), whose limit for
        // one parallel is the tangent cone's sin(phi1); a parallel at a pole is refused by its
        // own rule.
        n = std::fabs(phi1 - phi2) > LimitTolerance
                ? std::log(std::cos(phi1) / std::cos(phi2)) / (std::asinh(std::tan(phi2)) - std::asinh(std::tan(phi1)))
                : std::sin(phi1);
    }
    if (!(std::fabs(n) < MinimumConeConstant))
        return std::string();
    return parallels + "so nearly symmetric about the equator that the cone's constant is " + FloatToText(n) +
           ", where at least " + FloatToText(MinimumConeConstant) + " keeps the grid to the millimetre";
}

bool InitialLineIsTheEquator(double centreLatitude, double azimuth)
{
    return std::fabs(centreLatitude) < LimitTolerance && std::fabs(std::cos(azimuth)) < LimitTolerance;
}

std::string EquatorialInitialLineRefusal(int methodCode, double centreLatitude, double azimuth)
{
    if (methodCode != 9812 || !InitialLineIsTheEquator(centreLatitude, azimuth))
        return std::string();
    return "The projection centre \"Latitude of projection centre\" (8811) lies on the equator and \"Azimuth at "
           "projection centre\" (8813) runs east-west there: the initial line is the equator, on which variant A "
           "has no natural origin to measure the grid from";
}

std::string ParameterRangeText(ParameterRangeFault fault, const UOM *unit)
{
    if (fault == ParameterRangeFault::None)
        return std::string();
    if (fault == ParameterRangeFault::NotPositive)
        return "greater than 0";
    if (fault == ParameterRangeFault::ScaleAtOrBelowZero) {
        // -1 in the value's unit: -1000000 parts per million, -1 unity.
        if (unit == nullptr || unit->GetType() != utScale)
            return "greater than -1";
        return "greater than " + FloatToText(std::round(unit->ConvertFromBase(-1.0) * 1e8) / 1e8) + " " +
               unit->GetName();
    }
    // The pole in the value's own unit, rounded to what the unit's factor leaves of it (90
    // degrees, 100 grad, 1.57079633 radian).
    std::string limit = "90", unitName = "degrees";
    if (unit != nullptr && unit->GetType() == utAngle) {
        limit = FloatToText(std::round(unit->ConvertFromBase(HalfPi) * 1e8) / 1e8);
        unitName = unit->GetName();
    }
    if (fault == ParameterRangeFault::BeyondPole)
        return "from -" + limit + " to " + limit + " " + unitName;
    if (fault == ParameterRangeFault::OffPole)
        return "at a pole, -" + limit + " or " + limit + " " + unitName;
    if (fault == ParameterRangeFault::OffEquator)
        return "at 0 " + unitName + " (the equator)";
    return "between -" + limit + " and " + limit + " " + unitName +
           (fault == ParameterRangeFault::AtPole ? ", the poles excluded" : ", the poles and the equator excluded");
}

std::string ParameterRangeNoun(int parameterCode) { return IsPlaceLatitude(parameterCode) ? "a latitude" : "a number"; }

std::string ParameterRangeRefusal(const CoordOpParmVal &value, const CoordOpMethod *method, const std::string &of)
{
    if (IsFileParameterCode(value.parameterCode) || !value.fileName.empty() || !ParameterUnitFault(value).empty())
        return std::string();
    // The sign of a value does not depend on its unit (and a unit without factors, a bin, would
    // convert every number to 0): a positive-only value is checked as it stands.
    const double base = value.uom != nullptr && !IsPositiveParameterCode(value.parameterCode)
                            ? value.uom->ConvertToBase(value.value)
                            : value.value;
    const int methodCode = method != nullptr ? method->GetCode() : value.methodCode;
    const ParameterRangeFault fault = CheckParameterRange(value.parameterCode, methodCode, base);
    if (fault == ParameterRangeFault::None)
        return std::string();
    const std::string head = "The value of parameter \"" + ParameterNameOf(method, value.parameterCode) + "\" (" +
                             std::to_string(value.parameterCode) + ")" + of + " is " + FloatToText(value.value);
    if (fault == ParameterRangeFault::NotPositive)
        return head + ", where it must be greater than 0";
    const std::string inUnit = value.uom != nullptr ? " " + value.uom->GetName() : std::string();
    if (fault == ParameterRangeFault::ScaleAtOrBelowZero)
        return head + inUnit + ", where it must be " + ParameterRangeText(fault, value.uom);
    return head + inUnit + ", where it must lie " + ParameterRangeText(fault, value.uom);
}

} // namespace Domain::EPSG
