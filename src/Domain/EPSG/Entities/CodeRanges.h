// Which codes belong to the EPSG dataset and which to the user, and the classes of EPSG
// parameter and method codes (default unit, latitude, longitude, coordinate-difference units).
#pragma once

namespace Domain::EPSG {

// EPSG codes: every non-zero code below 33000 (negative codes included) and the codes strictly
// between 60000000 and 70000000. Every other code is a user code.
inline constexpr int EPSGCodeLimit = 33000;          // first code that is not an EPSG code
inline constexpr int EPSGExtendedRangeLow = 60000000; // exclusive lower bound of the high range
inline constexpr int EPSGExtendedRangeHigh = 70000000; // exclusive upper bound of the high range
// New user records get their codes from this range (both ends included).
inline constexpr int FirstUserCode = 33000;
inline constexpr int LastUserCode = 59999999;

bool IsEPSGCode(int code);
// The complement of IsEPSGCode (0 included).
bool IsUserCode(int code);
// Within the range from which new user codes are taken (33000 to 59999999).
bool IsInUserCodeRange(int code);

// The unit in which a parameter's value is entered and shown when nothing else is given:
// 9203 coefficient, 9108 degree minute second hemisphere, 9001 metre, 9104 arc-second, 9202 parts
// per million, 9201 unity, 1024 bin, 9102 degree, 9107 degree minute second; for the rates of a
// time-dependent Helmert transformation 1042 metres per year, 1043 arc-seconds per year and 1041
// parts per million per year, for its reference epoch (and a transformation reference epoch)
// 1029 year; metres for the ordinates of an evaluation point, but degrees where `methodCode` is a
// polynomial method or the vertical offset and slope (there the point is a latitude and a
// longitude); 0 for a parameter that takes no number (a grid file) or is not known.
int GetParameterDefaultUOMCode(int parameterCode, int methodCode = 0);

// The kind of unit (UOMType: length, angle, scale, time) a value of the parameter is given in,
// the kind of its default unit; -1 where the parameter's values come in units of more than one
// kind (the coefficients of polynomial and affine methods, the ordinates of an evaluation point),
// are bin values or file names, or the parameter is not known.
int GetParameterUnitType(int parameterCode);

// Parameters whose value is the name of a file (a grid), not a number: they take no unit.
bool IsFileParameterCode(int parameterCode);

// Parameters whose value must be greater than 0: the scale factor, the bin widths and the node
// increments of a seismic bin grid (8737, 8738, 8739, 8741, 8742), and the scale factors of the
// map projections (8805 at the natural origin, 8815 on the initial line). At 0 every bin or
// point falls onto the origin or the formulas divide by 0; below it the grid turns inside out.
bool IsPositiveParameterCode(int parameterCode);

// The methods whose source and target coordinate-difference units are shown and stored with the
// operation (9630, 9631, 9632, 9648, 9651, 9652, 9653, 9654).
bool MethodUsesCoordDiffUOM(int methodCode);

// Parameters whose values are latitudes (N/S letters) or longitudes (E/W letters).
bool IsLatitudeParameterCode(int parameterCode);
bool IsLongitudeParameterCode(int parameterCode);

} // namespace Domain::EPSG
