// The rules of the numeric reference records: units of the kind their values need, and values
// in their range.
#include "Domain/EPSG/Entities/RecordRules.h"

#include <algorithm>
#include <cmath>

#include "Domain/EPSG/Entities/AngleTexts.h"
#include "Domain/EPSG/Entities/CoordAxis.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/CoordSys.h"
#include "Domain/EPSG/Entities/Datum.h"
#include "Domain/EPSG/Entities/Ellipsoid.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Entities/ParameterUnits.h"
#include "Domain/EPSG/Entities/PrimeMeridian.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Utils/Stringutils.h"

namespace Domain::EPSG {

namespace {

// Half a turn in radians, the bound of a prime meridian's longitude.
constexpr double Pi = 3.14159265358979323846;
// The unit factors of the dataset (pi to 15 digits) put 180 degrees a few units of rounding
// either side of pi.
constexpr double LimitTolerance = 1e-12;

const char *const UnitField = "Unit of Measure";

bool Contains(const std::string &text, const char *part) { return text.find(part) != std::string::npos; }

std::string Quoted(const std::string &name, int code)
{
    return "\"" + name + "\" (" + std::to_string(code) + ")";
}

// `<kind> "<name>" (<code>): <field>: <text>`, or empty.
std::string Named(const char *kind, const std::string &name, int code, const FieldFault &fault)
{
    // A fault with empty text gives an empty string, so callers test the result for emptiness.
    return fault ? std::string(kind) + " " + Quoted(name, code) + ": " + fault.Message() : std::string();
}

} // namespace

std::string FieldFault::Message() const { return text.empty() ? std::string() : field + ": " + text; }

bool UnitKinds::Admits(const UOM &unit) const
{
    // The extra code is admitted before the rate and kind tests, whatever its type; the guard
    // keeps an alsoCode of 0 from admitting a unit whose code is 0.
    if (alsoCode != 0 && unit.GetCode() == alsoCode)
        return true;
    // A rate (metres per year) is typed by what changes, but it is no length, angle or scale.
    return !IsRateUnit(unit) && std::find(types.begin(), types.end(), unit.GetType()) != types.end();
}

std::string UnitKinds::Text() const
{
    std::string text = "a unit of ";
    // Commas separate the kinds and "or" the last two, unless an extra code follows: {length,
    // angle, scale} gives "a unit of length, angle or scale", {length} with the bin gives "a unit
    // of length or the bin".
    for (std::size_t i = 0; i < types.size(); ++i) {
        if (i > 0)
            text += i + 1 == types.size() && alsoCode == 0 ? " or " : ", ";
        text += GetUOMTypeName(types[i]);
    }
    // Only the bin is named; any other extra code leaves the text as the kinds alone.
    if (alsoCode == uomBin)
        text += " or the bin";
    return text;
}

UnitKinds EllipsoidUnitKinds() { return {{utLength}, 0}; }

UnitKinds PrimeMeridianUnitKinds() { return {{utAngle}, 0}; }

UnitKinds AxisUnitKinds(int csType, const std::string &axisName, const std::string &orientation)
{
    // Lowercased so that "Up" or "Ellipsoidal height" match the tests below.
    const std::string name = ToLowerText(axisName);
    const std::string towards = ToLowerText(orientation);
    switch (csType) {
    case csEllipsoidal:
    case csSpherical: {
        const bool vertical = towards == "up" || towards == "down" || Contains(name, "height") ||
                              Contains(name, "radius");
        return {{vertical ? utLength : utAngle}, 0};
    }
    case csCartesian:
    case csObliqueCartesian:
    case csProjected:
    case csVertical:
    case csGravityRelated:
    case csAffine:
        // rfind from position 0 is a prefix test: "Bin grid I" matches, "Inline bin grid" does
        // not.
        return {{utLength}, name.rfind("bin grid", 0) == 0 ? uomBin : 0};
    default:
        // Also reached with -1, the type used when the coordinate system is unknown.
        return {{utLength, utAngle, utScale}, 0};
    }
}

UnitKinds AxisUnitKinds(const CoordAxis &axis, const CoordSys *cs)
{
    return AxisUnitKinds(cs != nullptr ? cs->type : -1, axis.GetName(), axis.orientation);
}

bool ConvertsByCode(int uomCode)
{
    return IsAngleTextUOM(uomCode) || uomCode == uomSexagesimalDMS || uomCode == uomSexagesimalDM ||
           uomCode == uomSexagesimalDMSs || uomCode == uomCoefficient;
}

FieldFault UnitConversionFault(int code, int type, int targetCode, const UOM *target, double factorB,
                               double factorC)
{
    // The factor checks are skipped only when both factors are 0 and the unit converts by its
    // code; B = 1 with C = -1 fails on Factor C, B = -2 with C = -3 passes.
    if (!(factorB == 0 && factorC == 0 && ConvertsByCode(code))) {
        if (factorB == 0)
            return {"Factor B", "must not be 0"};
        if (factorC == 0)
            return {"Factor C", "must not be 0"};
        if ((factorB < 0) != (factorC < 0))
            return {"Factor C", "must have the sign of factor B"};
    }
    // A unit that is its own target needs no lookup or type test.
    if (targetCode == code)
        return {};
    if (target == nullptr)
        return {"Target", "unit " + std::to_string(targetCode) + " is not in the database"};
    if (target->GetType() != type)
        return {"Target", target->GetName() + " is not a unit of " + GetUOMTypeName(type)};
    return {};
}

FieldFault UnitConversionFault(const UOM &unit)
{
    FieldFault fault = UnitConversionFault(unit.GetCode(), unit.GetType(), unit.GetTargetUOMCode(),
                                           unit.GetTargetUOM(), unit.GetFactorB(), unit.GetFactorC());
    // A target that was never looked up is no fault of the unit's own: only what is stored counts.
    if (fault.field == "Target" && unit.GetTargetUOM() == nullptr)
        return {};
    return fault;
}

FieldFault UnitKindFault(const UOM *unit, const UnitKinds &kinds)
{
    if (unit == nullptr)
        return {}; // a missing unit is the missing references' to say
    // Kind is judged first, so a unit of the wrong kind is reported for that even when its factors
    // are unsound too.
    if (!kinds.Admits(*unit))
        return {UnitField, unit->GetName() + " is not " + kinds.Text()};
    // The unit's own fault is nested in the message, as in "... converts nothing sound (Factor B:
    // must not be 0)".
    if (const FieldFault own = UnitConversionFault(*unit))
        return {UnitField, unit->GetName() + " converts nothing sound (" + own.Message() + ")"};
    return {};
}

FieldFault PrimeMeridianLongitudeFault(double longitude, const UOM &unit)
{
    if (unit.GetType() != utAngle)
        return {};
    // Infinite or NaN longitudes fail isfinite and are refused; 180 degree converts to within
    // LimitTolerance of pi and passes, 181 degree does not.
    if (std::isfinite(longitude) && std::fabs(unit.ConvertToBase(longitude)) <= Pi + LimitTolerance)
        return {};
    // Rounding to eight decimals shows the grad limit as 200 rather than a value a few units of
    // rounding off it.
    const std::string limit = FloatToText(std::round(unit.ConvertFromBase(Pi) * 1e8) / 1e8);
    return {"Greenwich longitude", "must lie from -" + limit + " to " + limit + " " + unit.GetName()};
}

std::string EllipsoidRefusal(const Ellipsoid &ellipsoid)
{
    return Named("Ellipsoid", ellipsoid.name, ellipsoid.code, UnitKindFault(ellipsoid.uom, EllipsoidUnitKinds()));
}

std::string PrimeMeridianRefusal(const PrimeMeridian &meridian)
{
    FieldFault fault = UnitKindFault(meridian.uom, PrimeMeridianUnitKinds());
    // The longitude is judged only once the unit is present and of the right kind, since its
    // conversion needs an angle.
    if (!fault && meridian.uom != nullptr)
        fault = PrimeMeridianLongitudeFault(meridian.greenwichLongitude, *meridian.uom);
    return Named("Prime meridian", meridian.name, meridian.code, fault);
}

std::string CoordAxisRefusal(const CoordAxis &axis, const CoordSys *cs)
{
    const FieldFault fault = UnitKindFault(axis.uom, AxisUnitKinds(axis, cs));
    if (!fault)
        return std::string();
    std::string text = "Coordinate axis " + Quoted(axis.GetName(), axis.code);
    if (cs != nullptr)
        text += " of the coordinate system " + Quoted(cs->name, cs->code);
    return text + ": " + fault.Message();
}

std::string CoordSysRefusal(const CoordSys &cs)
{
    // Axes are tried in order 1, 2, 3, absent ones skipped, and the first refusal wins.
    for (const CoordAxis *axis : {cs.axis1, cs.axis2, cs.axis3})
        if (axis != nullptr)
            if (std::string refusal = CoordAxisRefusal(*axis, &cs); !refusal.empty())
                return refusal;
    return std::string();
}

namespace {

std::string RecordsRefusal(const CoordRefSys &crs, int depth)
{
    // Depths 0 to 8 are visited, so a chain of CRSs referring round in a loop stops after nine
    // levels instead of recursing without end.
    if (depth > 8) // a base CRS that names itself through others: nothing more to look at
        return std::string();
    if (crs.coordSys != nullptr)
        if (std::string refusal = CoordSysRefusal(*crs.coordSys); !refusal.empty())
            return refusal;
    if (const Datum *datum = crs.datum) {
        if (datum->ellipsoid != nullptr)
            if (std::string refusal = EllipsoidRefusal(*datum->ellipsoid); !refusal.empty())
                return refusal;
        if (datum->primeMeridian != nullptr)
            if (std::string refusal = PrimeMeridianRefusal(*datum->primeMeridian); !refusal.empty())
                return refusal;
    }
    // A CRS naming itself as a part is skipped outright; parts come after the coordinate system
    // and datum, and this order decides which refusal is reported.
    for (const CoordRefSys *part : {crs.baseCRS, crs.horizontalCRS, crs.verticalCRS})
        if (part != nullptr && part != &crs)
            if (std::string refusal = RecordsRefusal(*part, depth + 1); !refusal.empty())
                return refusal;
    return std::string();
}

} // namespace

std::string CRSRecordsRefusal(const CoordRefSys &crs)
{
    const std::string refusal = RecordsRefusal(crs, 0);
    // The prefix names the CRS asked about, even when the refusing record belongs to one of its
    // parts.
    return refusal.empty() ? refusal
                           : "The CRS " + Quoted(crs.name, crs.code) + " cannot be computed: " + refusal;
}

} // namespace Domain::EPSG
