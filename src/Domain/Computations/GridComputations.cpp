/*
 * Solves the plane forward and inverse problems with sine, cosine, hypot and a two-argument
 * arctangent, and gets a scale factor by dividing a plane distance by the ellipsoid's geodesic
 * distance. OnOneGrid decides whether two stations' grids share one plane. Equal codes always do.
 * Otherwise both CRSs must be projected on the same nonzero base datum, with conversions that
 * share a code, or share a method and have parameter lists matched value by value in base units.
 * GridName renders a grid for messages.
 */
#include "Domain/Computations/GridComputations.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordOpParmVal.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/EPSG/Geodesy/Epsg_geo.h"
#include "Utils/Mathutils.h"

namespace Domain {

void GridForward(double easting, double northing, double distance, double bearing,
                 double &toEasting, double &toNorthing)
{
    // Bearing runs clockwise from grid north, so the sine feeds easting and the cosine northing:
    // distance 10 on bearing pi/2 adds 10 to easting only.
    toEasting = easting + distance * std::sin(bearing);
    toNorthing = northing + distance * std::cos(bearing);
}

void GridInverse(double easting1, double northing1, double easting2, double northing2,
                 double &distance, double &bearing)
{
    const double dE = easting2 - easting1;
    const double dN = northing2 - northing1;
    // The root of the sum of squares, without squaring: a leg of 1e200 m is no overflow.
    distance = std::hypot(dE, dN);
    bearing = ArcTan2(dE, dN);
    // A negative result, a point to the west, gets a full turn added so the bearing lands in 0..2
    // pi: -pi/2 becomes 3pi/2.
    if (bearing < 0.0)
        bearing += 2.0 * M_PI;
}

bool GridScaleFactor(EPSG::Ellipsoid *ellipsoid, double latitude1, double longitude1,
                     double latitude2, double longitude2, double planeDistance, double &factor)
{
    if (ellipsoid == nullptr)
        return false;
    double geodesic = 0.0;
    double azimuth = 0.0;
    double back = 0.0;
    if (!EPSG::GeodesicInverse(ellipsoid, latitude1, longitude1, latitude2, longitude2, &geodesic,
                               &azimuth, &back))
        return false;
    // The negated comparison also rejects a NaN geodesic; a zero distance means coincident
    // stations, which have no ratio.
    if (!(geodesic > 0.0) || !std::isfinite(geodesic) || !std::isfinite(planeDistance))
        return false;
    // A plane distance near the largest double over a geodesic of a few nanometres has no ratio.
    const double ratio = planeDistance / geodesic;
    if (!std::isfinite(ratio))
        return false;
    factor = ratio;
    return true;
}

namespace {

// A parameter value in base units (metres, radians, unity); a value without a unit as stored.
double BaseValue(const EPSG::CoordOpParmVal &value)
{
    return value.uom != nullptr ? value.uom->ConvertToBase(value.value) : value.value;
}

// One parameter of two conversions. Published values of one zone in two units agree to the
// digits printed: a false easting of 6,561,666.667 US survey feet is 2,000,000.0001 m.
bool SameParameterValue(const EPSG::CoordOpParmVal &a, const EPSG::CoordOpParmVal &b)
{
    constexpr double RelativeTolerance = 1e-9;
    // Values match only with the same code and file name, and with both or neither carrying a
    // unit. The tolerance scales with the larger magnitude but never below 1, so values near zero
    // compare to an absolute 1e-9.
    if (a.parameterCode != b.parameterCode || a.fileName != b.fileName || (a.uom == nullptr) != (b.uom == nullptr))
        return false;
    const double va = BaseValue(a), vb = BaseValue(b);
    return std::abs(va - vb) <= RelativeTolerance * std::max({1.0, std::abs(va), std::abs(vb)});
}

std::vector<const EPSG::CoordOpParmVal *> GivenValues(const EPSG::CoordOp &conversion)
{
    std::vector<const EPSG::CoordOpParmVal *> values;
    for (const EPSG::CoordOpParmVal *value : conversion.parameterValues)
        if (value != nullptr)
            values.push_back(value);
    return values;
}

bool SameProjection(const EPSG::CoordOp *a, const EPSG::CoordOp *b)
{
    if (a == nullptr || b == nullptr)
        return false;
    // Identical conversion codes are one projection without comparing values; a method code of 0
    // never matches anything.
    if (a->GetCode() == b->GetCode())
        return true;
    if (a->methodCode == 0 || a->methodCode != b->methodCode)
        return false;
    const auto valuesA = GivenValues(*a), valuesB = GivenValues(*b);
    // Each value of A must find some match in B, with equal counts; one value of B may match
    // several values of A.
    if (valuesA.empty() || valuesA.size() != valuesB.size())
        return false;
    return std::all_of(valuesA.begin(), valuesA.end(), [&valuesB](const EPSG::CoordOpParmVal *value) {
        return std::any_of(valuesB.begin(), valuesB.end(), [value](const EPSG::CoordOpParmVal *other) {
            return SameParameterValue(*value, *other);
        });
    });
}

int BaseDatumCode(const EPSG::CoordRefSys &crs)
{
    const EPSG::CoordRefSys *base = crs.GetProjectedBaseCRS();
    // 0 when there is no projected base, which OnOneGrid treats as no shared datum.
    return base != nullptr ? base->datumCode : 0;
}

} // namespace

bool OnOneGrid(const StationGrid &a, const StationGrid &b)
{
    // Equal codes, including two stations both at 0 (no grid), count as one grid.
    if (a.code == b.code)
        return true;
    if (a.crs == nullptr || b.crs == nullptr || !a.crs->IsProjected() || !b.crs->IsProjected())
        return false;
    const int datum = BaseDatumCode(*a.crs);
    return datum != 0 && datum == BaseDatumCode(*b.crs) && SameProjection(a.crs->projection, b.crs->projection);
}

std::string GridName(const StationGrid &grid)
{
    // The code is checked before the CRS, so code 0 reads as no grid whatever the pointer holds.
    if (grid.code == 0)
        return "no grid CRS";
    if (grid.crs == nullptr)
        return "CRS " + std::to_string(grid.code) + " (not in the active database)";
    return "CRS " + grid.crs->GetCodeAndName(" ");
}

} // namespace Domain
