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

// The base units of the rates, a kind per time: metres, radians and unity per second.
inline constexpr int RateBaseUnits[] = {1026, 1035, 1036};

// A rate's unit is one of a kind per time: its base unit is metres, radians or unity per second
// (the dataset types metres per year a "length").
bool IsRateUnit(const UOM &unit);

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

// Why a parameter value, in base units (radians, unity), lies outside what the method's formulas
// can compute with:
//   NotPositive  at or below 0 where the parameter takes only positive values
//                (IsPositiveParameterCode: a scale factor, a bin width);
//   BeyondPole   a latitude (of an origin, a projection centre, a standard parallel) beyond
//                +-90 degrees: no place on the ellipsoid;
//   AtPole       a latitude at a pole where the method divides by the cosine there or by the
//                logarithm of t = 0 (the standard parallel of Mercator variant B, the standard
//                parallels of Lambert conic conformal 2SP, the projection centre of Hotine
//                oblique Mercator);
//   AtPoleOrEquator  the same, and at the equator, where the cone constant sin(phi0) is 0
//                (the latitude of natural origin of Lambert conic conformal 1SP);
//   OffPole      a latitude other than a pole where the method's formulas hold only at one
//                (the latitude of natural origin of polar stereographic variant A);
//   OffEquator   a latitude anywhere but the equator where the method's formulas have no place
//                for it (the latitude of natural origin of Mercator variant A, whose scale
//                factor is the one on the equator);
//   ScaleAtOrBelowZero  a scale difference (8611) of -1 or less, a scale of 1 + ds at or below
//                0: every point of a Helmert or Molodensky-Badekas transformation would go to
//                its translation, or through it to the other side.
// A positive-only value may be given in its own unit: its sign is the unit's.
// A value within 1e-12 rad of a limit counts as at the limit: the unit factors of the dataset
// (pi to 15 digits) put 90 degrees a few units of rounding either side of pi/2.
enum class ParameterRangeFault { None, NotPositive, BeyondPole, AtPole, AtPoleOrEquator, OffPole, OffEquator,
                                 ScaleAtOrBelowZero };
ParameterRangeFault CheckParameterRange(int parameterCode, int methodCode, double baseValue);

// The range a value must lie in, with the limits in `unit` (degrees where it is null or no
// angle): "greater than 0", "from -90 to 90 degree", "between -100 and 100 grad, the poles
// excluded", "between -90 and 90 degree, the poles and the equator excluded", "at a pole, -90 or
// 90 degree", "at 0 degree (the equator)", "greater than -1000000 parts per million"; empty for None.
std::string ParameterRangeText(ParameterRangeFault fault, const UOM *unit);

// What a value of the parameter is called before its range: "a latitude" for the latitudes of
// places, "a number" for everything else.
std::string ParameterRangeNoun(int parameterCode);

// Standard parallels (8823 and 8824, radians) of a conic method, Lambert conic conformal (2SP)
// or Albers equal area, that lie symmetric about the equator make the cone's constant 0 (a
// cylinder, which these formulas cannot compute): `The standard parallels "Latitude of 1st
// standard parallel" (8823) and "Latitude of 2nd standard parallel" (8824) lie symmetric about
// the equator, where the cone's constant is 0`. Parallels so nearly symmetric that the cone's
// constant is below MinimumConeConstant are refused too, with that constant: the radii of such a
// cone, some hundred thousand Earth radii and more, cannot keep a grid point to the millimetre.
// Empty for every other method or pair.
constexpr double MinimumConeConstant = 1e-4;
std::string SymmetricParallelsRefusal(int methodCode, double phi1, double phi2);

// A Hotine oblique Mercator projection centre (8811, radians) on the equator with its initial
// line's azimuth (8813, radians) east or west there (90 or 270 degrees), each to the rounding of
// their units (1e-12): the initial line is the equator itself.
bool InitialLineIsTheEquator(double centreLatitude, double azimuth);

// A Hotine oblique Mercator variant A (9812) whose initial line is the equator
// (InitialLineIsTheEquator): that line crosses the aposphere's equator everywhere, so that
// variant A, measured from that crossing, has no natural origin. `The projection centre
// "Latitude of projection centre" (8811) lies on the equator and "Azimuth at projection centre"
// (8813) runs east-west there: the initial line is the equator, on which variant A has no natural
// origin to measure the grid from`; empty for every other method or definition. Variant B
// (9815) is measured from the centre and computes that line: its limit is a Mercator projection.
std::string EquatorialInitialLineRefusal(int methodCode, double centreLatitude, double azimuth);

// `The value of parameter "<name>" (<code>) is <value>, where it must be greater than 0` for a
// value at or below 0 of a parameter that takes only positive values (IsPositiveParameterCode);
// `... is 91 degree, where it must lie from -90 to 90 degree` for a latitude beyond a pole, and
// so on for every fault of CheckParameterRange (the method is the value's own, or `method`);
// else empty. The sign does not depend on the unit: every unit converts by a positive factor.
// A value without a usable unit is left to ParameterUnitRefusal. `of` as there.
std::string ParameterRangeRefusal(const CoordOpParmVal &value, const CoordOpMethod *method,
                                  const std::string &of = std::string());

} // namespace Domain::EPSG
