// What an ellipsoid, a prime meridian, a coordinate axis and a unit of measure must hold before
// anything is computed with them: units of the kind their values need, and values in their
// range. The detail forms ask these rules before a record is saved, and the set-up of a
// projection, a transformation or a geodetic computation asks them of every record it is given,
// so a record the forms refuse is refused there too, whoever stored it.
//
// Each rule gives a FieldFault: the field, as the forms label it, and what is wrong with its
// value. The forms show "<field>: <text>"; the set-up names the record before it.
#pragma once

#include <string>
#include <vector>

namespace Domain::EPSG {

class CoordAxis;
class CoordRefSys;
class CoordSys;
class Ellipsoid;
class PrimeMeridian;
class UOM;

struct FieldFault {
    std::string field; // "Unit of Measure", "Greenwich longitude", "Factor B", "Target"
    std::string text;  // "year is not a unit of length"; empty when nothing is wrong

    explicit operator bool() const { return !text.empty(); }
    // "<field>: <text>"; empty when nothing is wrong.
    std::string Message() const;
};

// The kinds of unit a value takes (UOMType numbers; never a rate, which the dataset types by
// what changes), and one unit beside them (0 for none): the bin (1024) on the I and J axes of a
// seismic bin grid.
struct UnitKinds {
    std::vector<int> types;
    int alsoCode = 0;

    bool Admits(const UOM &unit) const;
    // "a unit of length", "a unit of length or angle", "a unit of length or the unit (bin)".
    std::string Text() const;
};

// Both axes of an ellipsoid: a length.
UnitKinds EllipsoidUnitKinds();
// A prime meridian's Greenwich longitude: an angle.
UnitKinds PrimeMeridianUnitKinds();
// An axis of a coordinate system of type `csType` (a CSType number, -1 when unknown), by the
// axis' name and orientation:
//   ellipsoidal and spherical: an angle for the latitude and the longitude, a length for the
//     height or radius (an axis oriented up or down, or named a height or radius);
//   Cartesian, oblique Cartesian, projected, vertical, gravity-related and affine: a length, and
//     the bin on a bin grid's I and J axes (their names begin "Bin grid");
//   every other kind (polar, cylindrical, ordinal, multi-linear, unknown): a length, an angle
//     or a scale.
UnitKinds AxisUnitKinds(int csType, const std::string &axisName, const std::string &orientation);
// The kinds of unit for `axis` in `cs` (its own coordinate system; null when unknown).
UnitKinds AxisUnitKinds(const CoordAxis &axis, const CoordSys *cs);

// A unit of measure converts by its code and needs no factors: the angle-text units (9107,
// 9108, 9115 to 9120), the packed sexagesimal units (9110, 9111, 9121) and the coefficient.
bool ConvertsByCode(int uomCode);

// Whether a unit's factors and target convert anything sound: B and C both 0 only for a unit
// that converts by its code; else both non-zero and of one sign; the target unit of the unit's
// own type. `target` is the target unit (null when the database lacks it); a unit
// that is its own target (`targetCode` equal to `code`) is of its own type.
FieldFault UnitConversionFault(int code, int type, int targetCode, const UOM *target, double factorB,
                               double factorC);
// The same for a stored unit; its target is judged only when it was looked up.
FieldFault UnitConversionFault(const UOM &unit);

// Whether `unit` serves a value of `kinds` (nothing is said of a null unit: a missing reference
// is refused as one where it is looked up), under the field name
// "Unit of Measure": "year is not a unit of length"; a unit whose own factors convert nothing
// sound is refused with its fault ("feet33 converts nothing: Factor B: must not be 0").
FieldFault UnitKindFault(const UOM *unit, const UnitKinds &kinds);

// A Greenwich longitude in `unit` (an angle) must lie from -180 to 180 degrees, given in the
// unit: "must lie from -200 to 200 grad". Nothing is said of a unit that is no angle (that is
// UnitKindFault's).
FieldFault PrimeMeridianLongitudeFault(double longitude, const UOM &unit);

// The stored records as the set-up refuses them, the record named first:
//   `Ellipsoid "Year spheroid" (40100): Unit of Measure: year is not a unit of length`;
// empty when the record may be computed with.
std::string EllipsoidRefusal(const Ellipsoid &ellipsoid);
std::string PrimeMeridianRefusal(const PrimeMeridian &meridian);
std::string CoordAxisRefusal(const CoordAxis &axis, const CoordSys *cs);
std::string CoordSysRefusal(const CoordSys &cs);

// The first refusal among the records a CRS is computed with: its coordinate system's axes, its
// datum's ellipsoid and prime meridian, and those of its base CRS or of the two parts of a
// compound CRS. `The CRS "..." (code) cannot be computed: <refusal>`; empty when none refuses.
std::string CRSRecordsRefusal(const CoordRefSys &crs);

} // namespace Domain::EPSG
