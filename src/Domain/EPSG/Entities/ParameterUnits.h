// Whether a stored parameter value can be brought to base units: the one check that projections
// and transformations make when they are set up, and the CRS Manager when a value is saved.
//
// A number without a unit, with a unit the database does not hold, or with a unit of another
// kind than its parameter takes (a latitude in metres) would be computed in whatever base unit
// happens to apply: it is refused, never computed.
#pragma once

#include <string>

namespace Domain::EPSG {

class CoordOpMethod;
class CoordOpParmVal;
class UOM;

// True when `unit` is of the kind the parameter takes (GetParameterUnitType), a rate (a unit per
// time, metres per year) for the rates of change of a time-dependent transformation and none
// for every other parameter; where the parameter takes more than one kind, any unit of length,
// angle or scale that is no rate.
bool UnitFitsParameter(const UOM &unit, int parameterCode);

// "a unit of angle" (or "a unit of angle per time" for a rate) for the kind the parameter takes,
// "a unit of length, angle or scale" where it takes more than one.
std::string ParameterUnitKindText(int parameterCode);

// Why a stored value cannot be computed, empty when it can: "has no unit of measure", "has the
// unit code 1041, which the database does not hold", "is in metre, a unit of length, where the
// parameter takes a unit of angle". A file name takes no unit.
std::string ParameterUnitFault(const CoordOpParmVal &value);

// The parameter's name as the method lists it, else the program's own short name, else
// "code <n>".
std::string ParameterNameOf(const CoordOpMethod *method, int parameterCode);

// `The value of parameter "<name>" (<code>)<of> <fault>`, or empty when the value's unit serves;
// `of` names what the value belongs to where the caller's heading does not.
std::string ParameterUnitRefusal(const CoordOpParmVal &value, const CoordOpMethod *method,
                                 const std::string &of = std::string());

// `The value of parameter "<name>" (<code>) is <value>, where it must be greater than 0` for a
// value at or below 0 of a parameter that takes only positive values (IsPositiveParameterCode),
// else empty. The sign does not depend on the unit: every unit converts by a positive factor.
std::string ParameterRangeRefusal(const CoordOpParmVal &value, const CoordOpMethod *method);

} // namespace Domain::EPSG
