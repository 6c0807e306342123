// Geodetic computations on one ellipsoid.
//
// Geographic/geocentric conversions follow EPSG Guidance Note 7 part 2, method 9602 (Bowring's
// closed formula for the way back). The geodesic problems are Vincenty's solutions (Survey Review
// XXIII, 1975) in the modified Rainsford form with Helmert's elliptical terms.
//
// Departures from the textbook steps, all deliberate:
// - the ellipsoidal height on the way back is h = p cos(phi) + Z sin(phi) - a sqrt(1 - e2 sin2(phi)),
//   which holds everywhere; the usual X / (cos(phi) cos(lambda)) - nu divides by zero at the poles
//   and on the meridians where cos(lambda) or sin(lambda) vanishes;
// - a point on the polar axis (p = 0) gets latitude +-90 degrees by the sign of Z;
// - both geodesic iterations are bounded and report failure when the bound is reached (nearly
//   antipodal points, not-a-number input), so a caller never gets a distance that did not converge;
// - coincident points give a distance of zero instead of 0/0.
#include "Domain/EPSG/Geodesy/Epsg_geo.h"

#include <cmath>
#include <memory>
#include <numbers>

#include "Domain/EPSG/Entities/CoordOpParmVal.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/Datum.h"
#include "Domain/EPSG/Entities/Ellipsoid.h"
#include "Domain/EPSG/Entities/PrimeMeridian.h"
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

bool Direct(double a, double f, double latitude1, double longitude1, double distance,
            double azimuth1, double *latitude2, double *longitude2, double *backAzimuth) {
    const double R = 1.0 - f;
    const double t = R * std::sin(latitude1) / std::cos(latitude1);
    const double sAlpha = std::sin(azimuth1);
    const double cAlpha = std::cos(azimuth1);
    double w = 0.0; // twice the arc from the equator to point 1 on the auxiliary sphere
    if (cAlpha != 0.0)
        w = 2.0 * ArcTan2(t, cAlpha);
    const double cu = 1.0 / checked::sqrt(t * t + 1.0);
    const double su = t * cu;
    const double sa = cu * sAlpha;
    const double c2a = 1.0 - sa * sa;
    double x = checked::sqrt((1.0 / (R * R) - 1.0) * c2a + 1.0) + 1.0;
    x = (x - 2.0) / x;
    const double C = (x * x / 4.0 + 1.0) / (1.0 - x);
    const double D = (0.375 * x * x - 1.0) * x;
    const double sigma0 = distance / R / a / C;
    double sigma = sigma0;
    double sSigma = 0.0, cSigma = 0.0, cz = 0.0, e = 0.0;
    bool converged = false;
    for (int i = 0; i < MaxGeodesicIterations; ++i) {
        sSigma = std::sin(sigma);
        cSigma = std::cos(sigma);
        cz = std::cos(w + sigma);
        e = 2.0 * cz * cz - 1.0;
        const double previous = sigma;
        sigma = ((((4.0 * sSigma * sSigma - 3.0) * (2.0 * e - 1.0) * cz * D / 6.0 + e * cSigma) *
                      D / 4.0 -
                  cz) *
                     sSigma * D +
                 sigma0);
        if (std::fabs(sigma - previous) <= GeodesicTolerance) {
            converged = true;
            break;
        }
    }
    if (!converged)
        return false;
    const double g = cu * cSigma * cAlpha - su * sSigma;
    const double phi2 =
        ArcTan2(su * cSigma + cu * sSigma * cAlpha, R * checked::sqrt(sa * sa + g * g));
    x = ArcTan2(sSigma * sAlpha, cu * cSigma - su * sSigma * cAlpha);
    const double c = ((4.0 - 3.0 * c2a) * f + 4.0) * c2a * f / 16.0;
    const double d = ((e * cSigma * c + cz) * sSigma * c + sigma) * sa;
    double lambda2 = longitude1 + x - (1.0 - c) * d * f;
    if (lambda2 > Pi)
        lambda2 -= TwoPi;
    if (lambda2 > Pi)
        lambda2 -= TwoPi;
    else if (lambda2 < -Pi)
        lambda2 += TwoPi;
    *latitude2 = phi2;
    *longitude2 = lambda2;
    *backAzimuth = ArcTan2(sa, g) + Pi;
    return std::isfinite(phi2) && std::isfinite(lambda2);
}

bool Inverse(double a, double f, double latitude1, double longitude1, double latitude2,
             double longitude2, double *distance, double *azimuth12, double *backAzimuth) {
    const double R = 1.0 - f;
    const double t1 = R * std::sin(latitude1) / std::cos(latitude1);
    const double t2 = R * std::sin(latitude2) / std::cos(latitude2);
    const double c1 = 1.0 / checked::sqrt(t1 * t1 + 1.0);
    const double s1 = c1 * t1;
    const double c2 = 1.0 / checked::sqrt(t2 * t2 + 1.0);
    const double k = c1 * c2;
    const double m = k * t2;
    const double n = m * t1;
    const double dLambda = longitude2 - longitude1;
    double x = dLambda;
    double sx = 0.0, cx = 0.0, p = 0.0, q = 0.0, sy = 0.0, cy = 0.0, y = 0.0;
    double c2a = 0.0, cz = 0.0, e = 0.0;
    bool converged = false;
    for (int i = 0; i < MaxGeodesicIterations; ++i) {
        sx = std::sin(x);
        cx = std::cos(x);
        p = c2 * sx;
        q = m - s1 * c2 * cx;
        sy = checked::sqrt(p * p + q * q);
        cy = k * cx + n;
        if (sy == 0.0) {
            // The two points coincide on the auxiliary sphere (cy > 0), or are exactly antipodal,
            // where the geodesic is not unique and the iteration has no answer.
            if (cy > 0.0) {
                *distance = 0.0;
                *azimuth12 = 0.0;
                *backAzimuth = Pi;
                return true;
            }
            return false;
        }
        y = ArcTan2(sy, cy);
        const double sa = k * sx / sy;
        c2a = 1.0 - sa * sa;
        cz = 2.0 * n;
        if (c2a > 0.0)
            cz = cy - cz / c2a;
        e = 2.0 * cz * cz - 1.0;
        const double c = ((4.0 - 3.0 * c2a) * f + 4.0) * c2a * f / 16.0;
        const double previous = x;
        x = (1.0 - c) * ((e * cy * c + cz) * sy * c + y) * sa * f + dLambda;
        if (std::fabs(previous - x) <= GeodesicTolerance) {
            converged = true;
            break;
        }
    }
    // Without convergence (nearly antipodal points, a not-a-number input) the values at hand
    // belong to no geodesic.
    if (!converged)
        return false;
    *azimuth12 = ArcTan2(p, q);
    *backAzimuth = ArcTan2(c1 * sx, m * cx - s1 * c2) + Pi;
    double xx = checked::sqrt((1.0 / (R * R) - 1.0) * c2a + 1.0) + 1.0;
    xx = (xx - 2.0) / xx;
    const double C = (xx * xx / 4.0 + 1.0) / (1.0 - xx);
    const double D = (0.375 * xx * xx - 1.0) * xx;
    const double s =
        ((((4.0 * sy * sy - 3.0) * (1.0 - 2.0 * e) * cz * D / 6.0 - e * cy) * D / 4.0 + cz) * sy *
             D +
         y) *
        C * a * R;
    *distance = s;
    return std::isfinite(s);
}

} // namespace Geodesy

} // namespace Domain::EPSG

namespace Domain::EPSG {

namespace {

// Greenwich longitude of the datum's prime meridian in radians; false when the datum, its
// ellipsoid, its prime meridian or the meridian's unit is missing.
bool PrimeMeridianLongitude(const Datum *datum, double *omega) {
    if (datum == nullptr || datum->ellipsoid == nullptr || datum->primeMeridian == nullptr ||
        datum->primeMeridian->uom == nullptr)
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
