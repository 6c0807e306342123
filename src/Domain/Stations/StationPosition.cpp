/*
 * Fills in the coordinates a station record lacks from the ones it was given, and moves points
 * between geographic CRSs. Every database lookup goes through ByCode, which turns a missing DAO, a
 * zero code or a lookup that throws into null. LengthUnit lets code 0 stand for metres.
 * CompleteStationPosition works on a copy of the record and stores it back only on success.
 * ShiftPoint sets the point's epoch on the transformation before each transform.
 */
#include "Domain/Stations/StationPosition.h"

#include <exception>
#include <memory>

#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/EPSG/Geodesy/Epsg_geo.h"
#include "Domain/EPSG/Projections/Projection.h"
#include "Domain/EPSG/Projections/ProjectionFactory.h"
#include "Domain/EPSG/Transformations/CoordinateTransformation.h"

namespace Domain {

namespace {

template <typename T, typename DAO> T *ByCode(const DAO &dao, int code)
{
    // A null DAO or a code 0 gives null without a lookup. A lookup that throws also gives null, so
    // callers handle a single "not in the database" case.
    if (!dao || code == 0)
        return nullptr;
    try {
        return dao->GetByCode(code);
    } catch (const std::exception &) {
        return nullptr;
    }
}

// A length unit of the record: code 0 holds metres. False, with the reason, for a code the
// database does not hold.
bool LengthUnit(EPSG::EPSG_DB &db, int code, const char *what, const EPSG::UOM *&unit, std::string &reason)
{
    unit = ByCode<EPSG::UOM>(db.UOMDAO, code);
    // Code 0 succeeds with a null unit; ToBase and FromBase then pass values through unchanged, as
    // metres.
    if (unit || code == 0)
        return true;
    reason = std::string("the unit of its ") + what + " (" + std::to_string(code) + ") is not in the database";
    return false;
}

double ToBase(const EPSG::UOM *unit, double value) { return unit ? unit->ConvertToBase(value) : value; }
double FromBase(const EPSG::UOM *unit, double value) { return unit ? unit->ConvertFromBase(value) : value; }

std::string CRSText(int code) { return "CRS " + std::to_string(code); }

} // namespace

void ProjectionFactorsAt(const EPSG::Projection &projection, double latitude, double longitude,
                         double &convergence, double &scale)
{
    double easting = 0, northing = 0;
    // When the projection cannot take the point, both factors become StationNotComputed. The
    // easting and northing computed here are only scratch values.
    if (!projection.TryForward(latitude, longitude, &easting, &northing, &convergence, &scale))
        convergence = scale = StationNotComputed;
}

std::string CompleteStationPosition(KelvarinStation &station, StationGiven given, EPSG::EPSG_DB &db)
{
    // Every early return leaves the caller's record as it was, because station is assigned only at
    // the two successful returns.
    KelvarinStation s = station;
    std::string reason;
    EPSG::CoordRefSys *geogCRS = ByCode<EPSG::CoordRefSys>(db.CoordRefSysDAO, s.geog_crs_code);
    if (!geogCRS)
        return "its geographic " + CRSText(s.geog_crs_code) + " is not in the database";
    const EPSG::UOM *gridUnit = nullptr, *heightUnit = nullptr, *geocenUnit = nullptr;
    if (!LengthUnit(db, s.grid_uom_code, "easting and northing", gridUnit, reason) ||
        !LengthUnit(db, s.height_uom_code, "height", heightUnit, reason) ||
        !LengthUnit(db, s.geocen_uom_code, "geocentric coordinates", geocenUnit, reason))
        return reason;

    std::unique_ptr<EPSG::Projection> projection;
    EPSG::CoordRefSys *gridCRS = nullptr;
    if (s.grid_crs_code != 0) {
        gridCRS = ByCode<EPSG::CoordRefSys>(db.CoordRefSysDAO, s.grid_crs_code);
        if (!gridCRS)
            return "its grid " + CRSText(s.grid_crs_code) + " is not in the database";
        if (!gridCRS->projection)
            return "its grid CRS " + gridCRS->GetName() + " has no projection";
        std::string error;
        projection.reset(EPSG::CreateProjection(gridCRS, error));
        if (!projection)
            return "the projection of " + gridCRS->GetName() + " cannot be made: " + error;
    } else if (given == StationGiven::Grid) {
        return "it has no grid CRS to read its easting and northing on";
    }

    if (given == StationGiven::Grid) {
        double latitude = 0, longitude = 0;
        if (!projection->TryInverse(ToBase(gridUnit, s.easting), ToBase(gridUnit, s.northing), &latitude,
                                    &longitude))
            return "its easting and northing lie outside the projection of " + gridCRS->GetName();
        s.latitude = latitude;
        s.longitude = longitude;
    } else if (projection) {
        double easting = 0, northing = 0;
        if (!projection->GeographicToGrid(s.latitude, s.longitude, &easting, &northing))
            return "its latitude and longitude lie outside the projection of " + gridCRS->GetName();
        s.easting = FromBase(gridUnit, easting);
        s.northing = FromBase(gridUnit, northing);
    } else {
        s.easting = s.northing = 0.0;
    }
    if (projection) {
        double convergence = 0, scale = 0;
        ProjectionFactorsAt(*projection, s.latitude, s.longitude, convergence, scale);
        s.convergence = convergence;
        s.scale_factor = scale;
    } else {
        s.convergence = s.scale_factor = StationNotComputed;
    }

    // Without a height (none read or known, no unit) there is nothing to compute X, Y, Z from.
    if (s.height_uom_code == 0) {
        s.X = s.Y = s.Z = 0.0;
        s.geocen_uom_code = 0;
        station = s;
        return {};
    }
    double x = 0, y = 0, z = 0;
    std::string error;
    // The height goes to base units first, and X, Y, Z come back in the record's geocentric unit.
    if (!EPSG::GeographicToGeocentric(geogCRS, s.latitude, s.longitude, ToBase(heightUnit, s.height), &x, &y, &z,
                                      error))
        return "its geocentric coordinates cannot be computed on " + geogCRS->GetName() +
               (error.empty() ? std::string() : ": " + error);
    s.X = FromBase(geocenUnit, x);
    s.Y = FromBase(geocenUnit, y);
    s.Z = FromBase(geocenUnit, z);
    station = s;
    return {};
}

bool ShiftPoint(EPSG::CoordinateTransformation &transformation, ShiftedPoint &point, std::optional<double> elevation)
{
    // The epoch is set for each point because the transformation object keeps it between calls.
    transformation.SetCoordinateEpoch(point.epoch);
    // For example, height 5 is shifted at 5. No height with elevation 12 is shifted at 12. Neither
    // gives 0.
    double height = point.height.value_or(elevation.value_or(0.0));
    if (!transformation.TryTransform(point.latitude, point.longitude, height, point.X, point.Y, point.Z))
        return false;
    // Only a point that had a height takes the value the transform left in height. Otherwise it
    // stays empty, and X, Y, Z belong to the approximate height.
    if (point.height)
        point.height = height;
    return true;
}

} // namespace Domain
