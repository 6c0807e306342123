// Geodetic computations on one ellipsoid.
//
// Geographic to geocentric follows EPSG Guidance Note 7 part 2, method 9602. The way back is
// exact, within nanometres of the nearest point of the ellipsoid for every finite point: within
// 3,000 km of the earth's centre by H. Vermeille's closed method as GeographicLib's Geocentric
// completes it (Karney, "Geodesics on an ellipsoid of revolution", 2011, appendix B), beyond by
// Bowring's formula (with two-argument arctangents) and one Newton step. The guidance note's
// single step of Bowring's formula alone is more than a millimetre off from about 30 to 200 km
// from the centre and hundreds of metres off next to it, where its one-argument arctangent also
// puts the point into the wrong hemisphere. Near the centre several normals of the ellipsoid pass
// through a point; the latitude given is that of the nearest foot point (the largest height), so
// the point converts back to where it was.
// The geodesic problems are solved by GeographicLib's Geodesic
// (C. F. F. Karney, "Algorithms for geodesics", J. Geodesy 87, 2013): exact to a few nanometres
// and with an answer for every pair of points, antipodal ones included.
//
// Departures from the textbook steps, all deliberate:
// - the exact way back above, with a longitude by the two-argument arctangent (0 on the polar
//   axis, where a point gets latitude +-90 degrees by the sign of Z);
// - the longitude given back on a datum whose prime meridian is not Greenwich is brought into
//   -pi..pi after the meridian is taken off;
// - a geodesic problem with a point that is no place (not finite, latitude beyond a pole) or an
//   ellipsoid GeographicLib cannot work on reports failure.
#include "Domain/EPSG/Geodesy/Epsg_geo.h"

#include <GeographicLib/Geocentric.hpp>
#include <GeographicLib/Geodesic.hpp>

#include <algorithm>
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
#include "Domain/EPSG/Projections/ProjectionMath.h"
#include "Utils/Angularutils.h"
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

namespace {

// Within this distance of the centre (metres) the latitude is solved in closed form; beyond it,
// where the normals of the ellipsoid through a point are far apart, Bowring's formula and one
// Newton step are as exact (within 1e-8 m of the closed form from 2.5e6 m out) and take half
// the time.
constexpr double NearTheCentre = 3.0e6;
// Bowring's formula and one Newton step hold to 1e-7 m on ellipsoids up to this flattening
// (either sign); on flatter ones they drift (6 cm at 1/10, metres at 1/6), and the latitude is
// solved in closed form at every distance.
constexpr double BowringFlattening = 0.01;

// An ellipsoid GeographicLib can work on.
bool Usable(double a, double f) { return std::isfinite(a) && a > 0.0 && std::isfinite(f) && f < 1.0; }

// GeographicLib's object (Geocentric, Geodesic) of the ellipsoid last asked for, kept per thread:
// a Geodesic works out its series coefficients when it is made, which would cost more than one
// problem.
template <class Solver> const Solver &SolverOf(double a, double f)
{
    thread_local double lastA = 0.0, lastF = 0.0;
    thread_local std::unique_ptr<Solver> solver;
    if (!solver || a != lastA || f != lastF) {
        solver = std::make_unique<Solver>(a, f);
        lastA = a;
        lastF = f;
    }
    return *solver;
}

} // namespace

void GeocentricToGeographic(double a, double f, double X, double Y, double Z, double *latitude,
                            double *longitude, double *height) {
    if (!Usable(a, f))
        throw X_EMathError("ellipsoid without usable axes");
    *longitude = ArcTan2(Y, X);
    // The squares overflow only for points far beyond any orbit; hypot is slower.
    const double p2 = X * X + Y * Y;
    const double p = std::isfinite(p2) ? std::sqrt(p2) : std::hypot(X, Y);
    if (p * p + Z * Z < NearTheCentre * NearTheCentre || std::fabs(f) > BowringFlattening) {
        constexpr double Degree = 180.0 / Pi;
        double latitudeDegrees = 0.0, longitudeDegrees = 0.0, h = 0.0;
        SolverOf<GeographicLib::Geocentric>(a, f).Reverse(X, Y, Z, latitudeDegrees, longitudeDegrees, h);
        *latitude = latitudeDegrees / Degree;
        *height = h;
        return;
    }
    // Bowring's formula with two-argument arctangents, then one Newton step on the condition that
    // the normal at the latitude passes through the point: p sin(phi) - Z cos(phi) = e2 nu
    // sin(phi) cos(phi), nu = a / w, w = sqrt(1 - e2 sin2(phi)).
    // The parametric latitude q and the latitude are carried as sine and cosine (a pair scaled to
    // length 1), so that the latitude given back is the only arctangent; p and Z are first divided
    // by the larger of the two, so that no product overflows however far the point lies.
    const double b = a * (1.0 - f), e2 = f * (2.0 - f), ep2 = e2 / (1.0 - e2);
    const double perScale = 1.0 / std::max(p, std::fabs(Z));
    const double pn = p * perScale, Zn = Z * perScale;
    const auto unit = [](double &sine, double &cosine) {
        const double perLength = 1.0 / std::sqrt(sine * sine + cosine * cosine);
        sine *= perLength;
        cosine *= perLength;
    };
    double sinQ = Zn * a, cosQ = pn * b;
    unit(sinQ, cosQ);
    double s = Zn + ep2 * b * perScale * sinQ * sinQ * sinQ;
    double c = pn - e2 * a * perScale * cosQ * cosQ * cosQ;
    const double phi = std::atan2(s, c);
    unit(s, c);
    const double w2 = 1.0 - e2 * s * s, w = std::sqrt(w2);
    const double condition = p * s - Z * c - e2 * a * s * c / w;
    const double slope = p * c + Z * s - e2 * a * (c * c - s * s + e2 * s * s * s * s) / (w2 * w);
    const double corrected = std::clamp(phi - condition / slope, -Pi / 2.0, Pi / 2.0);
    // The step is some nanoradians near the earth's surface: the sine and cosine of the corrected
    // latitude follow from those of phi by the angle-sum rule.
    double sinD = 0.0, cosD = 1.0;
    ProjectionMath::SinCosSmall(phi - corrected, &sinD, &cosD);
    const double sine = s * cosD - c * sinD;
    c = c * cosD + s * sinD;
    s = sine;
    // Height along the normal; a w = a^2 / nu. Exact at the poles and on the equator alike.
    *latitude = corrected;
    *height = p * c + Z * s - a * std::sqrt(1.0 - e2 * s * s);
}

namespace {

// A point that is a place on the ellipsoid.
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
        SolverOf<GeographicLib::Geodesic>(a, f).Direct(latitude1 * Degree, longitude1 * Degree, azimuth1 * Degree, distance, lat2, lon2,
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
        SolverOf<GeographicLib::Geodesic>(a, f).Inverse(latitude1 * Degree, longitude1 * Degree, latitude2 * Degree, longitude2 * Degree,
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
    return datum != nullptr && datum->ellipsoid != nullptr && DatumPrimeMeridian(datum, omega);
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

bool DatumPrimeMeridian(const Datum *datum, double *greenwichLongitude) {
    if (datum == nullptr || datum->primeMeridian == nullptr || datum->primeMeridian->uom == nullptr ||
        !PrimeMeridianRefusal(*datum->primeMeridian).empty())
        return false;
    *greenwichLongitude = datum->primeMeridian->uom->ConvertToBase(datum->primeMeridian->greenwichLongitude);
    return true;
}

bool DatumFrame::Read(const Datum *datum) {
    if (!PrimeMeridianLongitude(datum, &greenwichLongitude))
        return false;
    const Ellipsoid *ellipsoid = datum->ellipsoid;
    a = ellipsoid->a;
    f = ellipsoid->f;
    e2 = ellipsoid->e2;
    return true;
}

bool DatumFrame::ToGeocentric(double latitude, double longitude, double height, double *X, double *Y,
                              double *Z) const {
    try {
        double x, y, z;
        Geodesy::GeographicToGeocentric(a, e2, latitude, longitude + greenwichLongitude, height, &x, &y, &z);
        *X = x;
        *Y = y;
        *Z = z;
    } catch (const X_EMathError &) {
        return false;
    }
    return true;
}

bool DatumFrame::ToGeographic(double X, double Y, double Z, double *latitude, double *longitude,
                              double *height) const {
    try {
        double phi, lambda, h;
        Geodesy::GeocentricToGeographic(a, f, X, Y, Z, &phi, &lambda, &h);
        *latitude = phi;
        *longitude = ReduceLongitude(lambda - greenwichLongitude);
        *height = h;
    } catch (const X_EMathError &) {
        return false;
    }
    return true;
}

bool DatumGeographicToGeocentric(Datum *datum, double latitude, double longitude, double height,
                                 double *X, double *Y, double *Z) {
    DatumFrame frame;
    return frame.Read(datum) && frame.ToGeocentric(latitude, longitude, height, X, Y, Z);
}

bool DatumGeocentricToGeographic(Datum *datum, double X, double Y, double Z, double *latitude,
                                 double *longitude, double *height) {
    DatumFrame frame;
    return frame.Read(datum) && frame.ToGeographic(X, Y, Z, latitude, longitude, height);
}

CRSFrame::CRSFrame(CoordRefSys *crs) {
    if (Datum *datum = CheckCRS(crs, m_checkError))
        m_read = m_frame.Read(datum);
}

bool CRSFrame::Usable(std::string &error) const {
    if (!m_checkError.empty())
        error = m_checkError;
    return m_read;
}

bool CRSFrame::ToGeocentric(double latitude, double longitude, double height, double *X, double *Y, double *Z,
                            std::string &error) const {
    return Usable(error) && m_frame.ToGeocentric(latitude, longitude, height, X, Y, Z);
}

bool CRSFrame::ToGeographic(double X, double Y, double Z, double *latitude, double *longitude, double *height,
                            std::string &error) const {
    return Usable(error) && m_frame.ToGeographic(X, Y, Z, latitude, longitude, height);
}

bool GeographicToGeocentric(CoordRefSys *crs, double latitude, double longitude, double height,
                            double *X, double *Y, double *Z, std::string &error) {
    return CRSFrame(crs).ToGeocentric(latitude, longitude, height, X, Y, Z, error);
}

bool GeocentricToGeographic(CoordRefSys *crs, double X, double Y, double Z, double *latitude,
                            double *longitude, double *height, std::string &error) {
    return CRSFrame(crs).ToGeographic(X, Y, Z, latitude, longitude, height, error);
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

void MakePoly4ParameterValues(std::vector<std::unique_ptr<CoordOpParmVal>> &values, bool negate) {
    for (const Geodesy::Poly4Coefficient &row : Geodesy::Poly4Coefficients) {
        auto value = std::make_unique<CoordOpParmVal>();
        value->parameterCode = row.code;
        value->uomCode = Geodesy::CoefficientUnitCode;
        value->value = negate ? -row.value : row.value;
        values.push_back(std::move(value));
    }
}

} // namespace Domain::EPSG
