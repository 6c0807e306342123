// Oblique Stereographic (EPSG method 9809), EPSG Guidance Note 7 part 2, section on the Oblique
// and Equatorial Stereographic: the double projection through the conformal sphere of the origin.
//
// Beyond the guidance note:
// - the constants and the conformal latitude are taken in forms that keep their digits next to
//   a pole, and an origin at a pole is the formulas' limit there, the polar stereographic;
// - the poles are given the conformal latitude +-pi/2 directly (the ratio (1 + sin phi) /
//   (1 - sin phi) is infinite there), so a pole that is not the antipode has grid coordinates;
// - the inverse undoes the stereographic projection with two-argument arctangents, keeping the
//   quadrant beyond the pole as seen from the origin, and a grid point within the rounding of a
//   pole's grid point inverts to the pole;
// - a point without grid coordinates (the antipode of the origin, which goes to infinity, and
//   its neighbourhood within AntipodeArc) makes Forward return false, and Inverse refuses the
//   grid points beyond their image;
// - the convergence has the sign of every other projection (from grid north to true north),
//   the opposite of the angle from true north to grid north that the sphere's formula gives;
// - on ellipsoids flatter than the latitude series serves, the inverse's latitude comes from
//   Newton's method on the tangent of the latitude (exact up to the poles) in place of the
//   guidance note's iteration on the latitude; it is bounded and returns false when it does not
//   settle, for example on a not-a-number input, instead of looping for ever.
#include "Domain/EPSG/Projections/OS_Projection.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "App/ApplicationConstants.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Projections/ProjectionMath.h"
#include "Utils/MathError.h"

namespace Domain::EPSG {

OS_Projection::OS_Projection(CoordRefSys *crs) : Projection(crs)
{
    m_Variant = NoVariant;
    m_RequiredParameterCount = 5;
}

std::string OS_Projection::GetName() const { return "Oblique Stereographic"; }

void OS_Projection::ReadParameters()
{
    m_phi0 = Parameter(PC::LatitudeOfNaturalOrigin);
    m_lambda0 = Parameter(PC::LongitudeOfNaturalOrigin);
    m_k0 = Parameter(PC::ScaleFactorAtNaturalOrigin);
    m_FE = Parameter(PC::FalseEasting);
    m_FN = Parameter(PC::FalseNorthing);
}

void OS_Projection::ComputeConstants()
{
    // The guidance note's constants, written in the forms that keep their digits up to the poles:
    // its (1 + sin phi0) / (1 - sin phi0) and n - sin phi0 are all rounding within a few metres
    // of a pole, where sin phi0 is 1 to the last digit. An origin at a pole (to the rounding of
    // its parameter) is the limit of the formulas there, the polar stereographic: n = 1,
    // chi0 = +-pi/2.
    try {
        const double e = m_e, e2 = m_e2;
        const bool atPole = std::fabs(m_phi0) >= HalfPi - PoleInputTolerance;
        const double s = atPole ? std::copysign(1.0, m_phi0) : std::sin(m_phi0);
        const double C = atPole ? 0.0 : std::cos(m_phi0);
        const double w = 1.0 - e2 * s * s;
        // R = sqrt(rho0 nu0) = a sqrt(1 - e^2) / (1 - e^2 sin^2 phi0).
        m_R = m_a * checked::sqrt(1.0 - e2) / w;
        const double C2 = C * C, eC2 = e2 * C2 / (1.0 - e2);
        m_n = std::sqrt(1.0 + eC2 * C2);
        // d = n - 1, and d / (1 -+ sin phi0) from the cosine: (1 - s)(1 + s) = cos^2 phi0.
        const double d = eC2 * C2 / (m_n + 1.0);
        const double dOverOneMinusS = eC2 * (1.0 + s) / (m_n + 1.0);
        const double dOverOnePlusS = eC2 * (1.0 - s) / (m_n + 1.0);
        // ln c = ln((n + s) / (n - s)) - 2 n psi0, psi0 = atanh(s) - e atanh(e s) the isometric
        // latitude of the origin; with (n + s) / (n - s) = (1 + s)(1 + d/(1 + s)) /
        // ((1 - s)(1 + d/(1 - s))) and ln((1 + s) / (1 - s)) = 2 atanh(s) the infinite parts
        // cancel by hand:
        //     ln c = ln(1 + d/(1 + s)) - ln(1 + d/(1 - s)) - 2 d atanh(s) + 2 n e atanh(e s).
        // At a pole d = 0 and ln c = +-2 e atanh(e).
        const double atanhS = d == 0.0 ? 0.0 : -checked::log(ProjectionMath::TanHalfColatitude(s, C));
        const double lnC = std::log1p(dOverOnePlusS) - std::log1p(dOverOneMinusS) - 2.0 * d * atanhS +
                           2.0 * m_n * ProjectionMath::EAtanh(e, e * s);
        m_c = std::exp(lnC);
        m_halfLnC = 0.5 * lnC;
        // chi0 through the forward's own formula, so that the origin maps to the false origin
        // exactly (sin chi0 = sin(phi0) / n, as the guidance note's w2 gives it).
        ConformalSinCos(s, C, &m_sinChi0, &m_cosChi0);
        m_chi0 = std::atan2(m_sinChi0, m_cosChi0);
        m_Lambda0 = m_lambda0;
        // The point scale 2 k0 m0 cos(chi) / (cos(chi0) B m) with m0 / cos(chi0) = n sqrt(1 - e^2) / w,
        // which holds its value at a polar origin, where both are 0.
        m_scaleFactor = 2.0 * m_k0 * m_n * std::sqrt(1.0 - e2) / w;
        m_conformalN.Compute(m_invF);
    } catch (const X_EMathError &error) {
        SetError(m_CRS->GetName() + "\n\nCannot compute projection constants: " + error.what());
        return;
    }
    if (!std::isfinite(m_R) || !std::isfinite(m_halfLnC) || !std::isfinite(m_chi0) || !std::isfinite(m_scaleFactor)) {
        SetError(m_CRS->GetName() + "\n\nCannot compute projection constants");
        return;
    }
    // The poles' grid points through the forward's own formula, for the inverse.
    for (int i = 0; i < 2; ++i) {
        m_poleOnGrid[i] = GeographicToGrid(i == 0 ? HalfPi : -HalfPi, m_lambda0, &m_poleE[i], &m_poleN[i]);
        m_poleSize[i] = std::fabs(m_FE) + std::fabs(m_FN) + std::hypot(m_poleE[i] - m_FE, m_poleN[i] - m_FN);
    }
}

void OS_Projection::ConformalSinCos(double sinPhi, double cosPhi, double *sinChi, double *cosChi) const
{
    if (cosPhi <= 0.0) {
        *sinChi = sinPhi < 0.0 ? -1.0 : 1.0;
        *cosChi = 0.0;
        return;
    }
    // w = c (Sa Sb^e)^n = exp(2x) with x = ln(c)/2 + n psi, psi the isometric latitude
    // atanh(sin phi) - e atanh(e sin phi); then sin(chi) = (w - 1) / (w + 1) = tanh(x) and
    // cos(chi) = 2 sqrt(w) / (w + 1) = 1 / cosh(x): one logarithm and one exponential in place of
    // two powers, an arcsine, a sine and a cosine. atanh(sin phi) from tan(pi/4 - phi/2) keeps its
    // digits up to the pole, where sin phi is 1 to the last digit.
    const double psi = -checked::log(ProjectionMath::TanHalfColatitude(sinPhi, cosPhi)) -
                       ProjectionMath::EAtanh(m_e, m_e * sinPhi);
    const double ex = checked::exp(m_halfLnC + m_n * psi), iex = 1.0 / ex;
    const double invCosh = 2.0 / (ex + iex);
    *sinChi = 0.5 * (ex - iex) * invCosh;
    *cosChi = invCosh;
}

bool OS_Projection::Forward(double latitude, double longitude, double *easting, double *northing,
                            bool scaleFlag, double *convergence, double *pointScale) const
{
    // Conformal longitude difference, from the geodetic one in -pi..pi.
    const double dLambda = m_n * ReduceLongitude(longitude - m_Lambda0);
    // A pole to the rounding of its latitude is the pole; next to it the cosine (not the sine,
    // which is 1 to the last digit within 10 cm of it) carries the distance.
    const bool atPole = std::fabs(latitude) >= HalfPi - PoleInputTolerance;
    const double sinPhi = atPole ? std::copysign(1.0, latitude) : std::sin(latitude);
    const double cosPhi = atPole ? 0.0 : std::cos(latitude);
    double sinChi = 0.0, cosChi = 0.0;
    ConformalSinCos(sinPhi, cosPhi, &sinChi, &cosChi);
    const double sinDL = std::sin(dLambda), cosDL = std::cos(dLambda);
    // B = 1 + cos of the arc from the origin on the conformal sphere, in the form that keeps its
    // digits next to the origin's antipode.
    const double B = ProjectionMath::OnePlusCosArc(m_sinChi0, m_cosChi0, sinChi, cosChi, sinDL, cosDL);
    // The antipode of the origin goes to infinity; within AntipodeArc of it the grid
    // coordinates (beyond 400 times the radius of the sphere) would move by a millimetre for a
    // few units of rounding in the point: no grid coordinates.
    if (!(B >= 0.5 * AntipodeArc * AntipodeArc))
        return false;
    const double twoRk0 = 2.0 * m_R * m_k0;
    const double E = m_FE + twoRk0 * cosChi * sinDL / B;
    const double N = m_FN + twoRk0 * (sinChi * m_cosChi0 - cosChi * m_sinChi0 * cosDL) / B;
    if (!std::isfinite(E) || !std::isfinite(N))
        return false;
    *easting = E;
    *northing = N;
    if (scaleFlag) {
        // k = 2 k0 m0 cos(chi) / (cos(chi0) B m). At a pole cos(chi) and m are both 0: their
        // ratio tends to sqrt(1 - e^2) exp(e atanh(e) -+ ln(c)/2) where n = 1 (at a polar origin
        // it gives k0) and to 0 where n > 1 (the conformal longitude, n times the geodetic one,
        // closes the pole's angle to more than a turn).
        double cosChiOverM = 0.0;
        if (!atPole)
            cosChiOverM = cosChi * checked::sqrt(1.0 - m_e2 * sinPhi * sinPhi) / cosPhi;
        else if (m_n == 1.0)
            cosChiOverM = std::sqrt(1.0 - m_e2) *
                          std::exp(ProjectionMath::EAtanh(m_e, m_e) - (sinPhi > 0.0 ? m_halfLnC : -m_halfLnC));
        *pointScale = m_scaleFactor * cosChiOverM / B;
        // The angle on the conformal sphere from true north to grid north, taken with the sign of
        // every projection (from grid north to true north): negative east of the origin's
        // meridian in the northern hemisphere. atan2 keeps it beyond a right angle (a polar
        // origin turns its meridians through the whole circle).
        *convergence = -std::atan2(sinDL * (sinChi + m_sinChi0),
                                   m_cosChi0 * cosChi + (1.0 + sinChi * m_sinChi0) * cosDL);
    }
    return true;
}

bool OS_Projection::Inverse(double easting, double northing, double *latitude, double *longitude) const
{
    const double dE = easting - m_FE;
    const double dN = northing - m_FN;
    if (dE == 0.0 && dN == 0.0) {
        *latitude = m_phi0;
        *longitude = m_lambda0;
        return true;
    }
    // Within the rounding of a pole's grid point (a few units in the last place of the grid
    // coordinates, of the false origin and of the pole's distance from it) the grid point is the
    // pole's. With a false northing of 1e9 m that rounding is 1e-7 m, and where the grid's scale
    // at the pole is small (a small scale factor or ellipsoid) it stands for a colatitude of 1e-9
    // degrees and more, which the inverse of the grid point would otherwise give in place of the
    // pole itself.
    for (int i = 0; i < 2; ++i) {
        const double rounding = 2.0 * DBL_EPSILON * (std::fabs(easting) + std::fabs(northing) + m_poleSize[i]);
        if (m_poleOnGrid[i] && std::hypot(easting - m_poleE[i], northing - m_poleN[i]) <= rounding) {
            *latitude = i == 0 ? HalfPi : -HalfPi;
            *longitude = m_lambda0;
            return true;
        }
    }
    // The stereographic projection from the antipode, undone on the conformal sphere: the point
    // lies at the arc c = 2 atan(rho / (2 R k0)) from the origin, in the direction (dE, dN). Its
    // sine and cosine of chi and the two parts of cos(chi) along and across the origin's meridian
    // come without a quadrant lost (the guidance note's one-argument arctangents i and j turn
    // the longitude by 180 degrees beyond the pole as seen from the origin) and keep their digits
    // next to a pole, where asin would not. With tau = tan(c/2): cos(c) = 2 / (1 + tau^2) - 1,
    // sin(c) / rho = 1 / (R k0 (1 + tau^2)).
    const double Rk0 = m_R * m_k0;
    const double tau = std::hypot(dE, dN) / (2.0 * Rk0);
    // tau = cot of half the arc from the antipode: beyond 2 / AntipodeArc the grid point is the
    // image of no point that Forward maps (a grid point there has no place whose forward gives
    // it back within a millimetre).
    if (!(tau <= 2.0 / AntipodeArc))
        return false;
    const double q = 1.0 + tau * tau;
    const double cosC = 2.0 / q - 1.0, sinCOverRho = 1.0 / (Rk0 * q);
    const double sinChi = cosC * m_sinChi0 + dN * sinCOverRho * m_cosChi0;
    const double across = dE * sinCOverRho;                             // cos(chi) sin(dLambda)
    const double along = cosC * m_cosChi0 - dN * sinCOverRho * m_sinChi0; // cos(chi) cos(dLambda)
    const double cosChi = std::hypot(across, along);
    const double lambda = ReduceLongitude(std::atan2(across, along) / m_n + m_Lambda0);
    // The isometric latitude of the sphere, asinh(tan chi), then that of the ellipsoid:
    // x = ln(c)/2 + n psi (ConformalSinCos).
    const double psiSphere = std::copysign(std::log((1.0 + std::fabs(sinChi)) / cosChi), sinChi);
    const double psi = (psiSphere - m_halfLnC) / m_n;
    if (!std::isfinite(psi)) {
        // cos(chi) = 0: a pole.
        if (std::isnan(psi))
            return false;
        *latitude = std::copysign(HalfPi, psi);
        *longitude = lambda;
        return true;
    }
    if (m_conformalN.exact) {
        // psi is the isometric latitude of the ellipsoid; the conformal latitude gd(psi) gives the
        // latitude by its series in n, exact to rounding where the iteration below would settle
        // on the same value after three or four steps. tanh and sech from exp(-|psi|), which
        // cannot overflow.
        const double ex = std::exp(-std::fabs(psi)), ex2 = ex * ex;
        const double sinX = std::copysign((1.0 - ex2) / (1.0 + ex2), psi), cosX = 2.0 * ex / (1.0 + ex2);
        const double phi = m_conformalN.Latitude(std::atan2(sinX, cosX), sinX, cosX);
        if (!std::isfinite(phi))
            return false;
        *latitude = phi;
        *longitude = lambda;
        return true;
    }
    // Flatter ellipsoids: Newton's method on t = tan(phi) for tau' = sinh(psi), the tangent of
    // the conformal latitude, exact up to the poles.
    const double tauPrime = std::sinh(psi);
    if (std::isinf(tauPrime)) {
        // A pole to far more than the last digit of its latitude.
        *latitude = std::copysign(HalfPi, psi);
        *longitude = lambda;
        return true;
    }
    double tanPhi = 0.0;
    if (!ProjectionMath::TanLatitudeFromConformal(m_e, 1.0 - m_e2, tauPrime, MaxIterations, &tanPhi))
        return false;
    *latitude = std::atan(tanPhi);
    *longitude = lambda;
    return true;
}

void OS_Projection::PointScaleAndConvergence(double easting, double northing, double *convergence,
                                             double *pointScale) const
{
    InverseThenForwardPointScale(easting, northing, convergence, pointScale);
}

double OS_Projection::LineScaleFactor(double easting1, double northing1, double easting2, double northing2) const
{
    return GeodesicLineScaleFactor(easting1, northing1, easting2, northing2);
}

} // namespace Domain::EPSG
