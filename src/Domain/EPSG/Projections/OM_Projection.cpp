// Hotine Oblique Mercator, variants A (EPSG method 9812) and B (method 9815), EPSG Guidance
// Note 7 part 2. The ellipsoid is mapped onto the aposphere (constants B, A, H), on which the
// initial line through the projection centre becomes a great circle; (u, v) are the rectified
// coordinates along and across it, rotated into the skew grid by gammac.
//
// Beyond the guidance note: the poles and |U| = 1 are special cases, the latitude comes from the
// conformal latitude by a series in e, and the convergence is the angle of the meridian's
// northward direction from grid north, from the derivatives of (E, N) along the meridian.
//
// An initial line that crosses the centre's meridian at right angles (azimuth 90 degrees, the
// Swiss and Hungarian grids) puts the natural origin a quarter of the aposphere's great circle
// from the centre, so that B (lambdac - lambda0) = pi/2 and cos(B dlambda) changes sign on the
// centre's meridian. Three departures keep that case exact; wherever cos(B dlambda) > 0 (every
// other grid over its area) they give what the guidance note's formulas give:
// - G tan(gamma0) is exactly +-1 there, but the product of its rounded factors lands a few units
//   of the last place off 1, where the arcsine's slope is unbounded: lambda0 (and with it uc and
//   every point) would move by 1e-8 rad, 4 cm, and more for an azimuth given in degrees, whose
//   90 is not exactly pi/2. asin(G tan gamma0) is taken as atan2(G sin alphac, D |cos alphac|),
//   the same angle (G^2 = D^2 - 1), which has no such slope anywhere.
// - u = A atan2(S cos gamma0 + V sin gamma0, cos(B dlambda)) / B, the angle along the initial
//   line in its own quadrant: the one-argument arctangent jumps by pi where cos(B dlambda) turns
//   negative (the centre's meridian), a jump that the guidance note's sign(lambdac - lambda) term
//   makes up only as far as uc is exact. With atan2, u - uc serves both sides.
// - The point scale takes cos(B u / A) / cos(B dlambda) as 1 / sqrt(cos^2(B dlambda) + ...), the
//   ratio of two cosines of one sign, positive on both sides of that meridian.
//
// A centre on the equator with the azimuth at 90 or 270 degrees makes the initial line the
// equator itself: G = 0, sin gamma0 = sin alphac = +-1, and the aposphere is the ellipsoid's
// conformal sphere scaled by B. The guidance note's formulas then divide a rounding by a rounding
// (G from F - 1/F, sin alphac / D a unit past 1), which put the natural origin anywhere along the
// line; G from tan phic is exactly 0 there, so that lambda0 = lambdac and uc = 0, and the
// formulas give their limit, a Mercator projection of scale kc along the equator (turned by
// gammac - alphac); a centre and azimuth on that line to the rounding of their units
// (InitialLineIsTheEquator) are taken as on it. Variant B, measured from the centre, computes
// it; variant A, measured from a natural origin that is not defined on that line, is refused by
// name (EquatorialInitialLineRefusal).
//
// Next to the poles of the initial line (the geographic poles when it is the equator) U nears
// +-1 and 1 -+ U loses its digits to the rounding of U: the forward and the inverse take both
// from T -+ S sin gamma0 +- W cos gamma0 without that difference (OneMinusAndPlusU).
#include "Domain/EPSG/Projections/OM_Projection.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "App/ApplicationConstants.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/ParameterUnits.h"
#include "Domain/EPSG/Projections/ProjectionMath.h"
#include "Utils/MathError.h"
#include "Utils/Mathutils.h"

namespace Domain::EPSG {

namespace {
// -1 for negative x, +1 for positive x, 0 for zero of either sign.
double Sign(double x) { return x < 0.0 ? -1.0 : (x > 0.0 ? 1.0 : 0.0); }
} // namespace

OM_Projection::OM_Projection(CoordRefSys *crs) : Projection(crs)
{
    m_RequiredParameterCount = 7;
    m_Variant = m_MethodCode == 9815 ? VariantB : VariantA;
}

std::string OM_Projection::GetName() const
{
    return "Hotine Oblique Mercator Variant " + VariantSuffix(m_Variant);
}

void OM_Projection::ReadParameters()
{
    m_phic = Parameter(PC::LatitudeOfProjectionCentre);
    m_lambdac = Parameter(PC::LongitudeOfProjectionCentre);
    m_kc = Parameter(PC::ScaleFactorOnInitialLine);
    m_alphac = Parameter(PC::AzimuthOfInitialLine);
    m_gammac = Parameter(PC::AngleFromRectifiedToSkewGrid);
    m_Ec = Parameter(PC::EastingAtProjectionCentre);
    m_Nc = Parameter(PC::NorthingAtProjectionCentre);
    m_FE = Parameter(PC::FalseEasting);
    m_FN = Parameter(PC::FalseNorthing);
}

void OM_Projection::ComputeConstants()
{
    const std::string equatorial = EquatorialInitialLineRefusal(m_MethodCode, m_phic, m_alphac);
    if (!equatorial.empty()) {
        SetError(m_CRS->GetName() + "\n\n" + equatorial + ": the projection cannot be computed with them.");
        return;
    }
    try {
        const double e = m_e, e2 = m_e2;
        // An initial line along the equator to the rounding of the units is the equator: the
        // centre on it and gamma0 a quarter turn exactly, where the EPSG degree's 90 (5e-15 rad
        // short of pi/2) would tilt the line and move the points next to the poles, that line's
        // own poles, by millimetres.
        const bool equator = InitialLineIsTheEquator(m_phic, m_alphac);
        const double phic = equator ? 0.0 : m_phic;
        const double sinPhic = std::sin(phic), cosPhic = std::cos(phic);
        const double w = 1.0 - e2 * sinPhic * sinPhic;
        m_B = checked::sqrt(1.0 + e2 * cosPhic * cosPhic * cosPhic * cosPhic / (1.0 - e2));
        m_A = m_a * m_B * m_kc * checked::sqrt(1.0 - e2) / w;
        // t0 as the forward takes t, tan(pi/4 - phic/2) exp(e atanh(e sin phic)): exactly 1 on the
        // equator, where tan(pi/4) is not.
        const double t0 =
            ProjectionMath::TanHalfColatitude(sinPhic, cosPhic) * ProjectionMath::ExpEAtanh(e, e * sinPhic);
        // D^2 - 1 = (1 - e^2) tan^2(phic) / (1 - e^2 sin^2 phic), so that G = (F - 1/F) / 2 =
        // sqrt(D^2 - 1) sign(phic) needs no difference: exactly 0 for a centre on the equator,
        // where D B sqrt(1 - e^2) / (cos phic sqrt(w)) and its square land a unit of the last
        // place either side of 1.
        const double G = checked::sqrt(1.0 - e2) * checked::tan(phic) / checked::sqrt(w);
        const double D = std::hypot(1.0, G);
        const double F = D + G;
        m_H = F * checked::pow(t0, m_B);
        const double sinAlphac = std::sin(m_alphac), cosAlphac = std::cos(m_alphac);
        // asin(sin alphac / D), whose cosine is sqrt(D^2 - sin^2 alphac) / D = sqrt(cos^2 alphac +
        // G^2) / D: the arcsine's argument never passes 1, also where alphac is 90 degrees.
        m_gamma0 = std::atan2(sinAlphac, std::hypot(cosAlphac, G));
        // asin(G tan gamma0): with tan gamma0 = sin alphac / sqrt(D^2 - sin^2 alphac) and
        // G^2 = D^2 - 1 its cosine is D |cos alphac| / sqrt(D^2 - sin^2 alphac).
        const double originOffset = std::atan2(G * sinAlphac, D * std::fabs(cosAlphac));
        m_lambda0 = m_lambdac - originOffset / m_B;
        if (std::fabs(m_alphac) == HalfPi)
            m_uc = m_A * originOffset / m_B; // A (lambdac - lambda0), without the rounding of the difference
        else
            m_uc = (m_A / m_B) * std::atan(std::fabs(G) / cosAlphac) * Sign(m_phic);
        m_rectifiedGridAngle = m_gammac;
        m_conformal.Compute(e2);
        if (equator)
            m_gamma0 = std::copysign(HalfPi, sinAlphac);
        m_sinGamma0 = equator ? std::copysign(1.0, sinAlphac) : std::sin(m_gamma0);
        m_cosGamma0 = equator ? 0.0 : std::cos(m_gamma0);
        m_oneMinusAbsSinGamma0 = m_cosGamma0 * m_cosGamma0 / (1.0 + std::fabs(m_sinGamma0));
        m_sinGammac = std::sin(m_rectifiedGridAngle);
        m_cosGammac = std::cos(m_rectifiedGridAngle);
        m_signedUc = std::fabs(m_uc) * Sign(m_phic);
        m_invB = 1.0 / m_B;
        m_AOverB = m_A / m_B;
    } catch (const X_EMathError &error) {
        SetError(m_CRS->GetName() + "\n\nCannot compute projection constants: " + error.what());
        return;
    }
    if (!std::isfinite(m_A) || !std::isfinite(m_H) || !std::isfinite(m_lambda0) || !std::isfinite(m_uc))
        SetError(m_CRS->GetName() + "\n\nCannot compute projection constants");
}

void OM_Projection::OneMinusAndPlusU(double Q, double S, double T, double W, double *oneMinusU,
                                     double *onePlusU) const
{
    // T -+ S sin gamma0 cancels where |U| nears 1 (next to a pole of the initial line, the
    // geographic poles when that line is the equator): there T - |S sin gamma0| is taken as
    // (T - |S|) + |S| (1 - |sin gamma0|), with T - |S| = min(Q, 1/Q), all of one sign.
    const double sSin = S * m_sinGamma0;
    const double near = std::min(Q, 1.0 / Q) + std::fabs(S) * m_oneMinusAbsSinGamma0;
    const double far = T + std::fabs(sSin);
    const double across = W * m_cosGamma0;
    *oneMinusU = ((sSin >= 0.0 ? near : far) + across) / T;
    *onePlusU = ((sSin >= 0.0 ? far : near) - across) / T;
}

bool OM_Projection::Forward(double latitude, double longitude, double *easting, double *northing,
                            bool scaleFlag, double *convergence, double *pointScale) const
{
    const double dLambda = ReduceLongitude(longitude - m_lambda0);
    const double BdLambda = m_B * dLambda;
    const double V = std::sin(BdLambda), cosBdLambda = std::cos(BdLambda);
    const double sinPhi = std::sin(latitude), cosPhi = std::cos(latitude);
    const bool atPole = std::fabs(latitude) >= HalfPi - PoleInputTolerance;
    double u, v;
    // Quantities of the general case, kept for the point scale and the convergence.
    double Q = 0.0, S = 0.0, U = 0.0, oneMinusU = 1.0, onePlusU = 1.0;
    double along = 0.0, tanQuarter = 0.0, eAtanh = 0.0;
    if (atPole) {
        // Where the neighbouring latitudes tend to: towards the north pole Q grows without bound,
        // U tends to sin(gamma0) and the angle along the initial line to a quarter turn; towards
        // the south pole U tends to -sin(gamma0). (The guidance note's v = (A/B) ln tan(pi/4 +
        // gamma0/2) has the sign of the south pole at both.)
        const double pole = latitude > 0.0 ? 1.0 : -1.0;
        v = -m_AOverB * ProjectionMath::Atanh(pole * m_sinGamma0);
        u = pole * m_AOverB * HalfPi;
    } else {
        // t = tan(pi/4 - phi/2) / ((1 - e sin phi) / (1 + e sin phi))^(e/2) = tan(pi/4 - phi/2) exp(w)
        // with w = e atanh(e sin phi), and Q = H / t^B = H exp(-B ln t): one logarithm and one
        // exponential in place of a tangent and two powers.
        tanQuarter = ProjectionMath::TanHalfColatitude(sinPhi, cosPhi);
        eAtanh = ProjectionMath::EAtanh(m_e, m_e * sinPhi);
        Q = m_H * checked::exp(-m_B * (checked::log(tanQuarter) + eAtanh));
        const double iQ = 1.0 / Q;
        S = (Q - iQ) / 2.0;
        const double T = (Q + iQ) / 2.0;
        U = (-V * m_cosGamma0 + S * m_sinGamma0) / T;
        OneMinusAndPlusU(Q, S, T, V, &oneMinusU, &onePlusU);
        // v = A ln((1 - U) / (1 + U)) / (2B) = -(A/B) atanh(U); |U| stays below 0.1 within some
        // 600 km of the initial line, where atanh is its short series; beyond, the logarithm of
        // the quotient keeps the digits of 1 -+ U.
        if (oneMinusU == 0.0 || onePlusU == 0.0)
            v = 0.0;
        else if (std::fabs(U) < 0.1)
            v = -m_AOverB * ProjectionMath::Atanh(U);
        else
            v = 0.5 * m_AOverB * checked::log(oneMinusU / onePlusU);
        // In the quadrant of (cos(B dlambda), along): continuous where cos(B dlambda) passes 0.
        along = S * m_cosGamma0 + V * m_sinGamma0;
        u = m_AOverB * std::atan2(along, cosBdLambda);
    }
    if (m_Variant == VariantB) {
        // With the azimuth at 90 degrees the centre's meridian is the line u = uc itself.
        const double uPrime =
            std::fabs(m_alphac) == HalfPi && longitude == m_lambdac ? 0.0 : u - m_signedUc;
        *easting = v * m_cosGammac + uPrime * m_sinGammac + m_Ec;
        *northing = uPrime * m_cosGammac - v * m_sinGammac + m_Nc;
    } else {
        *easting = v * m_cosGammac + u * m_sinGammac + m_FE;
        *northing = u * m_cosGammac - v * m_sinGammac + m_FN;
    }
    if (!scaleFlag)
        return true;
    if (atPole) {
        *pointScale = 1.0;
    } else {
        // cos(B u / A) / cos(B dlambda) = 1 / sqrt(cos^2(B dlambda) + along^2): positive on both
        // sides of the meridian where cos(B dlambda) changes sign.
        *pointScale = m_A * checked::sqrt(1.0 - m_e2 * sinPhi * sinPhi) /
                      (m_a * cosPhi * std::sqrt(cosBdLambda * cosBdLambda + along * along));
    }
    if (atPole || oneMinusU == 0.0 || onePlusU == 0.0) {
        // The derivative chain is undefined there (t or 1 - U^2 is zero).
        *convergence = NotComputedDouble;
        return true;
    }
    double sh = 0.0, ch = 1.0;
    ProjectionMath::SinhCoshSmall(eAtanh, &sh, &ch);
    const double rHalfE = ch - sh; // r^(e/2) with r = (1 - e sin phi) / (1 + e sin phi)
    const double r = (1.0 - m_e * sinPhi) / (1.0 + m_e * sinPhi);
    const double t = tanQuarter / rHalfE;
    // A (U + 1) / (B (U^3 + U^2 - U - 1)) = -A / (B (1 - U) (1 + U)).
    const double dvdU = -m_AOverB / (oneMinusU * onePlusU);
    const double dUdQ = (4.0 * Q * m_sinGamma0 + 2.0 * V * Q * Q * m_cosGamma0 - 2.0 * V * m_cosGamma0) /
                        (Q * Q * Q * Q + 2.0 * Q * Q + 1.0);
    // t^(-B-1) = t^(-B) / t = Q / (H t); r^((e-2)/2) = r^(e/2) / r; r^e = (r^(e/2))^2.
    const double dQdt = -m_B * Q / t;
    const double rho = -m_e2 * cosPhi * (rHalfE / r) / (1.0 + 2.0 * m_e * sinPhi + m_e2 * sinPhi * sinPhi);
    // sec^2(pi/4 - phi/2) = 1 + tan^2(pi/4 - phi/2).
    const double sec2 = 1.0 + tanQuarter * tanQuarter;
    const double dtdPhi = (-0.5 * sec2 * rHalfE - tanQuarter * rho) / (rHalfE * rHalfE);
    // The denominator cos^2(B dlambda) + S^2 cos^2 gamma0 + V^2 sin^2 gamma0 + 2 S V cos gamma0
    // sin gamma0 is cos^2(B dlambda) + along^2.
    const double dudS =
        m_A * m_cosGamma0 * cosBdLambda / (m_B * (cosBdLambda * cosBdLambda + along * along));
    const double dSdQ = Q == 0.0 ? 0.5 : 0.5 + 0.5 / (Q * Q);
    const double dvdPhi = dvdU * dUdQ * dQdt * dtdPhi;
    const double dudPhi = dudS * dSdQ * dQdt * dtdPhi;
    const double dEdPhi = m_cosGammac * dvdPhi + m_sinGammac * dudPhi;
    const double dNdPhi = m_cosGammac * dudPhi - m_sinGammac * dvdPhi;
    *convergence = std::atan(dEdPhi / dNdPhi);
    return true;
}

bool OM_Projection::Inverse(double easting, double northing, double *latitude, double *longitude) const
{
    double dE, dN;
    if (m_Variant == VariantB) {
        dE = easting - m_Ec;
        dN = northing - m_Nc;
    } else {
        dE = easting - m_FE;
        dN = northing - m_FN;
    }
    const double v = dE * m_cosGammac - dN * m_sinGammac;
    double u = dN * m_cosGammac + dE * m_sinGammac;
    if (m_Variant == VariantB)
        u += m_signedUc;
    const double Q = checked::exp(-m_B * v / m_A);
    const double iQ = 1.0 / Q;
    const double S = (Q - iQ) / 2.0;
    const double T = (Q + iQ) / 2.0;
    const double Bu = m_B * u / m_A;
    const double V = std::sin(Bu), cosBu = std::cos(Bu);
    double oneMinusU, onePlusU; // U = (V cos gamma0 + S sin gamma0) / T
    OneMinusAndPlusU(Q, S, T, -V, &oneMinusU, &onePlusU);
    double phi, lambda;
    if (oneMinusU == 0.0 || onePlusU == 0.0) {
        phi = oneMinusU == 0.0 ? HalfPi : -HalfPi;
        lambda = m_lambda0;
    } else {
        const double t = checked::pow(m_H / checked::sqrt(onePlusU / oneMinusU), m_invB);
        phi = m_conformal.LatitudeFromT(t);
        lambda = m_lambda0 - ArcTan2(S * m_cosGamma0 - V * m_sinGamma0, cosBu) / m_B;
    }
    lambda = ReduceLongitude(lambda);
    // Next to a pole t = (H / sqrt((1 + U) / (1 - U)))^(1/B) keeps few digits of 1 - |U|, and far
    // from the initial line the formulas can give a position of another grid point: there the
    // forward tells, and Newton steps on it take the position to the grid point, or the point is
    // refused.
    // The angle along the initial line is the forward's two-argument arctangent: beyond half a
    // turn either way no point lies; beyond a quarter turn (behind the aposphere's poles) the
    // position is checked too.
    if (std::fabs(Bu) > Pi * (1.0 + 4.0 * DBL_EPSILON))
        return false;
    if (!(std::fabs(phi) < NearPole && std::fabs(v) < FarFromInitialLine * m_A && std::fabs(Bu) < HalfPi) &&
        !SettleOnGridPoint(easting, northing, &phi, &lambda))
        return false;
    *latitude = phi;
    *longitude = lambda;
    return true;
}

void OM_Projection::PointScaleAndConvergence(double easting, double northing, double *convergence,
                                             double *pointScale) const
{
    InverseThenForwardPointScale(easting, northing, convergence, pointScale);
}

double OM_Projection::LineScaleFactor(double easting1, double northing1, double easting2, double northing2) const
{
    return GeodesicLineScaleFactor(easting1, northing1, easting2, northing2);
}

} // namespace Domain::EPSG
