// Geodetic computations on one ellipsoid.
//
// Geographic/geocentric conversions follow EPSG Guidance Note 7 part 2, method 9602 (Bowring's
// closed formula for the way back). The geodesic problems are solved by GeographicLib's Geodesic
// (C. F. F. Karney, "Algorithms for geodesics", J. Geodesy 87, 2013): exact to a few nanometres
// and with an answer for every pair of points, antipodal ones included.
//
// Departures from the textbook steps, all deliberate:
// - the ellipsoidal height on the way back is h = p cos(phi) + Z sin(phi) - a sqrt(1 - e2 sin2(phi)),
//   which holds everywhere; the usual X / (cos(phi) cos(lambda)) - nu divides by zero at the poles
//   and on the meridians where cos(lambda) or sin(lambda) vanishes;
// - a point on the polar axis (p = 0) gets latitude +-90 degrees by the sign of Z;
// - a geodesic problem with a point that is no place (not finite, latitude beyond a pole) or an
//   ellipsoid GeographicLib cannot work on reports failure.
#include "Domain/EPSG/Geodesy/Epsg_geo.h"

#include <GeographicLib/Geodesic.hpp>

#include <cmath>
#include <exception>
#include <memory>
#include <numbers>

#include "Domain/EPSG/Entities/CoordOpParmVal.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/Datum.h"
#include "Domain/EPSG/Entities/Ellipsoid.h"
#include "Domain/EPSG/Entities/PrimeMeridian.h"
#include "Domain/EPSG/Entities/RecordRules.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Utils/MathError.h"
#include "Utils/Mathutils.h"

namespace Domain::EPSG {

namespace Geodesy {

namespace {
constexpr double Pi = std::numbers::pi;
constexpr double TwoPi = 2.0 * std::numbers::pi;
// Unit of measure of the polynomial coefficients ("coefficient"): never converted.
constexpr int CoefficientUnitCode = 9203;
} // namespace

const Poly4Coefficient Poly4Coefficients[Poly4CoefficientCount] = {
    {8623, -5.56098e-06}, {8716, -1.55391e-06}, {8717, -4.0262e-07},  {8718, -5.09693e-07},
    {8719, -8.19775e-07}, {8720, -2.47592e-07}, {8721, 1.36682e-07},  {8722, 1.86198e-07},
    {8723, 1.2335e-07},   {8632, 5.68797e-08},  {8633, -2.32217e-09}, {8634, -7.69931e-09},
    {8635, -7.86953e-09}, {8636, -6.12216e-09}, {8637, -4.01382e-09}, {8639, 1.48944e-05},
    {8724, 2.68191e-06},  {8725, 2.4529e-06},   {8726, 2.944e-07},    {8643, 1.5226e-06},
    {8644, 9.10592e-07},  {8645, -3.68241e-07}, {8646, -8.51732e-07}, {8647, -5.66713e-07},
    {8648, -1.85188e-07}, {8649, 2.84312e-08},  {8650, 6.84853e-08},  {8651, 5.00828e-08},
    {8652, 4.15937e-08},  {8653, 7.62236e-09},
};

void GeographicToGeocentric(double a, double e2, double latitude, double longitude, double height,
                            double *X, double *Y, double *Z) {
    const double sinPhi = std::sin(latitude);
    const double cosPhi = std::cos(latitude);
    // Prime-vertical radius of curvature.
    const double nu = a / checked::sqrt(1.0 - e2 * sinPhi * sinPhi);
    *X = (nu + height) * cosPhi * std::cos(longitude);
    *Y = (nu + height) * cosPhi * std::sin(longitude);
    *Z = ((1.0 - e2) * nu + height) * sinPhi;
}

void GeocentricToGeographic(double a, double b, double e2, double ep2, double X, double Y, double Z,
                            double *latitude, double *longitude, double *height) {
    const double lambda = ArcTan2(Y, X);
    const double p = checked::sqrt(X * X + Y * Y);
    double phi;
    if (p == 0.0) {
        // On the polar axis Bowring's formula divides by p; the point lies above a pole (or is
        // the centre, which is taken as lying above the north pole).
        phi = Z < 0.0 ? -Pi / 2.0 : Pi / 2.0;
    } else {
        const double q = std::atan(Z * a / (p * b));
        const double sinQ = std::sin(q);
        const double cosQ = std::cos(q);
        phi = std::atan((Z + ep2 * b * sinQ * sinQ * sinQ) / (p - e2 * a * cosQ * cosQ * cosQ));
    }
    const double sinPhi = std::sin(phi);
    // Height along the ellipsoid normal; a^2/nu = a sqrt(1 - e2 sin^2 phi). Exact at the poles and
    // on the equator, where the quotient forms have a zero divisor.
    *height = p * std::cos(phi) + Z * sinPhi - a * checked::sqrt(1.0 - e2 * sinPhi * sinPhi);
    *latitude = phi;
    *longitude = lambda;
}

namespace {

// The geodesic of the ellipsoid last asked for, kept per thread: GeographicLib's Geodesic works
// out its series coefficients when it is made, which would cost more than one problem.
const GeographicLib::Geodesic &GeodesicOf(double a, double f)
{
    thread_local double lastA = 0.0, lastF = 0.0;
    thread_local std::unique_ptr<GeographicLib::Geodesic> geodesic;
    if (!geodesic || a != lastA || f != lastF) {
        geodesic = std::make_unique<GeographicLib::Geodesic>(a, f);
        lastA = a;
        lastF = f;
    }
    return *geodesic;
}

// An ellipsoid GeographicLib can work on, and a point that is a place on it.
bool Usable(double a, double f) { return std::isfinite(a) && a > 0.0 && std::isfinite(f) && f < 1.0; }
bool IsPlace(double latitude, double longitude)
{
    return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= Pi / 2.0;
}

// An azimuth at point 2 (degrees, -180..180) turned to point back to point 1, radians in (0, 2 pi].
double BackAzimuth(double azimuth2Degrees)
{
    double back = (azimuth2Degrees + 180.0) * Pi / 180.0;
    if (back <= 0.0)
        back += TwoPi;
    return back;
}

} // namespace

bool Direct(double a, double f, double latitude1, double longitude1, double distance,
            double azimuth1, double *latitude2, double *longitude2, double *backAzimuth) {
    if (!Usable(a, f) || !IsPlace(latitude1, longitude1) || !std::isfinite(distance) || !std::isfinite(azimuth1))
        return false;
    constexpr double Degree = 180.0 / Pi;
    double lat2 = 0.0, lon2 = 0.0, azi2 = 0.0;
    try {
        GeodesicOf(a, f).Direct(latitude1 * Degree, longitude1 * Degree, azimuth1 * Degree, distance, lat2, lon2,
                                azi2);
    } catch (const std::exception &) {
        return false;
    }
    if (!std::isfinite(lat2) || !std::isfinite(lon2) || !std::isfinite(azi2))
        return false;
    *latitude2 = lat2 / Degree;
    *longitude2 = std::remainder(lon2, 360.0) / Degree;
    *backAzimuth = BackAzimuth(azi2);
    return true;
}

bool Inverse(double a, double f, double latitude1, double longitude1, double latitude2,
             double longitude2, double *distance, double *azimuth12, double *backAzimuth) {
    if (!Usable(a, f) || !IsPlace(latitude1, longitude1) || !IsPlace(latitude2, longitude2))
        return false;
    constexpr double Degree = 180.0 / Pi;
    double s12 = 0.0, azi1 = 0.0, azi2 = 0.0;
    try {
        GeodesicOf(a, f).Inverse(latitude1 * Degree, longitude1 * Degree, latitude2 * Degree, longitude2 * Degree,
                                 s12, azi1, azi2);
    } catch (const std::exception &) {
        return false;
    }
    if (!std::isfinite(s12) || !std::isfinite(azi1) || !std::isfinite(azi2))
        return false;
    *distance = s12;
    // -180 degrees is the same direction as 180: the range is (-pi, pi].
    *azimuth12 = azi1 <= -180.0 ? Pi : azi1 / Degree;
    *backAzimuth = BackAzimuth(azi2);
    return true;
}

} // namespace Geodesy

} // namespace Domain::EPSG

namespace Domain::EPSG {

namespace {

// Greenwich longitude of the datum's prime meridian in radians; false when the datum, its
// ellipsoid, its prime meridian or the meridian's unit is missing.
bool PrimeMeridianLongitude(const Datum *datum, double *omega) {
    if (datum == nullptr || datum->ellipsoid == nullptr || datum->primeMeridian == nullptr ||
        datum->primeMeridian->uom == nullptr || !PrimeMeridianRefusal(*datum->primeMeridian).empty())
        return false;
    *omega = datum->primeMeridian->uom->ConvertToBase(datum->primeMeridian->greenwichLongitude);
    return true;
}

// The checks of the CRS layer, in their order; the first failure writes its text.
Datum *CheckCRS(CoordRefSys *crs, std::string &error) {
    if (crs == nullptr) {
        error = "invalid coordinate reference system";
        return nullptr;
    }
    Datum *datum = crs->datum;
    if (datum == nullptr) {
        error = "invalid datum";
        return nullptr;
    }
    if (datum->ellipsoid == nullptr) {
        error = "invalid ellipsoid";
        return nullptr;
    }
    if (datum->primeMeridian == nullptr) {
        error = "invalid prime meridian";
        return nullptr;
    }
    if (const std::string refusal = CRSRecordsRefusal(*crs); !refusal.empty()) {
        error = refusal;
        return nullptr;
    }
    if (!datum->ellipsoid->ComputeConstants()) {
        error = "unable to compute ellipsoid constants";
        return nullptr;
    }
    return datum;
}

} // namespace

bool DatumGeographicToGeocentric(Datum *datum, double latitude, double longitude, double height,
                                 double *X, double *Y, double *Z) {
    double omega = 0.0;
    if (!PrimeMeridianLongitude(datum, &omega))
        return false;
    const Ellipsoid *ellipsoid = datum->ellipsoid;
    try {
        double x, y, z;
        Geodesy::GeographicToGeocentric(ellipsoid->a, ellipsoid->e2, latitude, longitude + omega,
                                        height, &x, &y, &z);
        *X = x;
        *Y = y;
        *Z = z;
    } catch (const X_EMathError &) {
        return false;
    }
    return true;
}

bool DatumGeocentricToGeographic(Datum *datum, double X, double Y, double Z, double *latitude,
                                 double *longitude, double *height) {
    double omega = 0.0;
    if (!PrimeMeridianLongitude(datum, &omega))
        return false;
    const Ellipsoid *ellipsoid = datum->ellipsoid;
    try {
        double phi, lambda, h;
        Geodesy::GeocentricToGeographic(ellipsoid->a, ellipsoid->b, ellipsoid->e2, ellipsoid->ep2,
                                        X, Y, Z, &phi, &lambda, &h);
        *latitude = phi;
        *longitude = lambda - omega; // not brought back into -pi..pi
        *height = h;
    } catch (const X_EMathError &) {
        return false;
    }
    return true;
}

bool GeographicToGeocentric(CoordRefSys *crs, double latitude, double longitude, double height,
                            double *X, double *Y, double *Z, std::string &error) {
    Datum *datum = CheckCRS(crs, error);
    if (datum == nullptr)
        return false;
    return DatumGeographicToGeocentric(datum, latitude, longitude, height, X, Y, Z);
}

bool GeocentricToGeographic(CoordRefSys *crs, double X, double Y, double Z, double *latitude,
                            double *longitude, double *height, std::string &error) {
    Datum *datum = CheckCRS(crs, error);
    if (datum == nullptr)
        return false;
    return DatumGeocentricToGeographic(datum, X, Y, Z, latitude, longitude, height);
}

bool GeodesicDirect(Ellipsoid *ellipsoid, double latitude1, double longitude1, double distance,
                    double azimuth1, double *latitude2, double *longitude2, double *backAzimuth) {
    if (ellipsoid == nullptr || !ellipsoid->ComputeConstants())
        return false;
    try {
        return Geodesy::Direct(ellipsoid->a, ellipsoid->f, latitude1, longitude1, distance,
                               azimuth1, latitude2, longitude2, backAzimuth);
    } catch (const X_EMathError &) {
        return false;
    }
}

bool GeodesicInverse(Ellipsoid *ellipsoid, double latitude1, double longitude1, double latitude2,
                     double longitude2, double *distance, double *azimuth12, double *backAzimuth) {
    if (ellipsoid == nullptr || !ellipsoid->ComputeConstants())
        return false;
    try {
        return Geodesy::Inverse(ellipsoid->a, ellipsoid->f, latitude1, longitude1, latitude2,
                                longitude2, distance, azimuth12, backAzimuth);
    } catch (const X_EMathError &) {
        return false;
    }
}

void MakePoly4ParameterValues(std::vector<CoordOpParmVal *> &values, bool negate) {
    for (const Geodesy::Poly4Coefficient &row : Geodesy::Poly4Coefficients) {
        auto value = std::make_unique<CoordOpParmVal>();
        value->parameterCode = row.code;
        value->uomCode = Geodesy::CoefficientUnitCode;
        value->value = negate ? -row.value : row.value;
        values.push_back(value.get());
        value.release(); // owned by the caller from here on
    }
}

} // namespace Domain::EPSG
