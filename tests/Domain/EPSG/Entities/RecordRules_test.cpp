// The kinds of unit each axis takes by its coordinate system, and the range of a prime
// meridian's longitude in its own unit.
#include "Domain/EPSG/Entities/RecordRules.h"

#include <gtest/gtest.h>

#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Entities/UOM.h"

using namespace Domain::EPSG;

namespace {

// The arguments are code, name, unit type, target code, factor B and factor C, as in the UOM
// tests.
const UOM Metre{9001, "metre", utLength, 9001, 1.0, 1.0};
const UOM Foot{9003, "US survey foot", utLength, 9001, 12.0, 39.37};
const UOM Degree{9102, "degree", utAngle, 9101, 3.14159265358979, 180.0};
const UOM Grad{9105, "grad", utAngle, 9101, 3.14159265358979, 200.0};
// DMS has no factors, as with the sexagesimal units in the UOM tests, yet its longitude limits are
// still given as ±180.
const UOM DMS{9110, "sexagesimal DMS", utAngle, 9102, 0.0, 0.0};
const UOM Unity{9201, "unity", utScale, 9201, 1.0, 1.0};
// Bin and Unity share the same type and factors. The bin-grid cases accept Bin and refuse Unity,
// so the two differ only in code and name.
const UOM Bin{1024, "(bin)", utScale, 9201, 1.0, 1.0};
// Although typed utLength, this unit is refused on every axis below, including axes that accept a
// length.
const UOM MetresPerYear{1042, "metres per year", utLength, 1026, 1.0, 31556925.445};

// CS types by their number: 0 Cartesian, 3 ellipsoidal, 4 spherical, 9 vertical, 10 ordinal.
TEST(RecordRules, AnAxisTakesTheKindOfItsCoordinateSystemAndName)
{
    // Each case gives the CS type, axis name, orientation, unit, and the expected fault text,
    // which is empty when the unit is accepted.
    const struct {
        int csType;
        const char *name, *orientation;
        const UOM &unit;
        const char *fault;
    } cases[] = {
        {3, "Geodetic latitude", "north", Grad, ""},
        {3, "Geodetic latitude", "north", Metre, "metre is not a unit of angle"},
        {3, "Geodetic longitude", "east", DMS, ""},
        {3, "Ellipsoidal height", "up", Foot, ""},
        {3, "Ellipsoidal height", "up", Degree, "degree is not a unit of length"},
        {4, "Geocentric radius", "up", Metre, ""},
        {4, "Spherical latitude", "north", Degree, ""},
        {0, "Easting", "east", Foot, ""},
        {0, "Easting", "east", Degree, "degree is not a unit of length"},
        {0, "Easting", "east", Bin, "(bin) is not a unit of length"},
        {0, "Easting", "east", MetresPerYear, "metres per year is not a unit of length"},
        {0, "Bin grid I", "J-axis plus 90 degrees", Bin, ""},
        {0, "Bin grid J", "See associated operation", Metre, ""},
        {0, "Bin grid J", "See associated operation", Unity, "unity is not a unit of length or the bin"},
        {9, "Gravity-related height", "up", Grad, "grad is not a unit of length"},
        {10, "Column", "columnPositive", Unity, ""},
        {10, "Column", "columnPositive", MetresPerYear,
         "metres per year is not a unit of length, angle or scale"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in " + c.unit.GetName());
        // AxisUnitKinds derives the allowed unit kinds from the CS type, axis name and
        // orientation. UnitKindFault then checks the unit's kind against them.
        const FieldFault fault = UnitKindFault(&c.unit, AxisUnitKinds(c.csType, c.name, c.orientation));
        EXPECT_EQ(fault.text, c.fault);
        // Message() prefixes "Unit of Measure: " to a non-empty fault and is empty when there is
        // no fault.
        EXPECT_EQ(fault.Message(), *c.fault ? std::string("Unit of Measure: ") + c.fault : "");
    }
}

// -180..180 degrees in the meridian's unit: Ferro in packed DMS, Paris in grads, the
// antimeridian itself; a hair beyond it is refused with the limits in the unit.
TEST(RecordRules, APrimeMeridianLiesWithinTheAntimeridianInItsUnit)
{
    // Each case gives a longitude in the unit and the expected fault text, which is empty when the
    // longitude is accepted.
    const struct {
        double longitude;
        const UOM &unit;
        const char *fault;
    } cases[] = {
        {-17.4, DMS, ""},
        {2.5969213, Grad, ""},
        {-200.0, Grad, ""},
        {180.0, Degree, ""},
        {180.0001, Degree, "must lie from -180 to 180 degree"},
        {-400.0, Grad, "must lie from -200 to 200 grad"},
        {180.01, DMS, "must lie from -180 to 180 sexagesimal DMS"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.longitude);
        // The limits are ±180 degrees expressed in the unit, so they become ±200 for grads. The
        // bounds are inclusive: -200 grad and 180 degrees pass, while -400 grad and 180.0001
        // degrees fail.
        const FieldFault fault = PrimeMeridianLongitudeFault(c.longitude, c.unit);
        EXPECT_EQ(fault.text, c.fault);
        // The field name is checked only when there is a fault, which is when the fault tests
        // true.
        if (fault)
            EXPECT_EQ(fault.field, "Greenwich longitude");
    }
}

} // namespace
