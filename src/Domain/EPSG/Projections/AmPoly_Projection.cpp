// American Polyconic (EPSG method 9818), ellipsoidal formulas of J. P. Snyder, "Map Projections -
// A Working Manual", USGS Professional Paper 1395 (1987), chapter on the polyconic projection:
// forward with the equator as special case, Newton-Raphson inverse. The point scale is the scale
// along the meridian; the convergence is the angle of the meridian from grid north, from the
// derivatives of (E, N) along the meridian.
//
// The inverse's iteration is bounded and returns false when it does not settle (a grid point far
// outside the projection, a not-a-number input) instead of looping for ever. It returns the
// latitude of the Newton step after the one that met the tolerance, not the iterate before it,
// which can be centimetres off.
#include "Domain/EPSG/Projections/AmPoly_Projection.h"

#include <cmath>

#include "App/ApplicationConstants.h"
#include "Domain/EPSG/Projections/ProjectionMath.h"
#include "Utils/MathError.h"

namespace Domain::EPSG {

namespace {
// sin and cos of 2 phi, 4 phi and 6 phi from sin and cos of phi, by the double- and sum-angle
// identities: the meridian arc and its derivative need all six at every step of the inverse.
struct MultipleAngles {
    double s2, c2, s4, c4, s6, c6;
    explicit MultipleAngles(double phi) : MultipleAngles(std::sin(phi), std::cos(phi)) {}
    MultipleAngles(double sinPhi, double cosPhi)
    {
        s2 = 2.0 * sinPhi * cosPhi;
        c2 = cosPhi * cosPhi - sinPhi * sinPhi;
        s4 = 2.0 * s2 * c2;
        c4 = 2.0 * c2 * c2 - 1.0;
        s6 = s4 * c2 + c4 * s2;
        c6 = c4 * c2 - s4 * s2;
    }
};
} // namespace

AmPoly_Projection::AmPoly_Projection(CoordRefSys *crs) : Projection(crs)
{
    m_Variant = NoVariant;
    m_RequiredParameterCount = 4;
}

std::string AmPoly_Projection::GetName() const { return "American Polyconic"; }

void AmPoly_Projection::ReadParameters()
{
    m_phi0 = Parameter(PC::LatitudeOfNaturalOrigin);
    m_lambda0 = Parameter(PC::LongitudeOfNaturalOrigin);
    m_FE = Parameter(PC::FalseEasting);
    m_FN = Parameter(PC::FalseNorthing);
}

void AmPoly_Projection::ComputeConstants()
{
    m_aa = m_a;
    m_ee = m_e;
    // The meridian arc's coefficients; the arc and its derivative are evaluated here from the
    // multiple angles, which the inverse's iteration needs anyway.
    MeridianArcSeries arc;
    arc.Compute(m_ee * m_ee);
    m_c1 = arc.c0;
    m_c2 = arc.c2;
    m_c3 = arc.c4;
    m_c4 = arc.c6;
    m_M0 = MeridianArc(m_phi0);
    m_invOneMinusE2 = 1.0 / (1.0 - m_ee * m_ee);
}

double AmPoly_Projection::MeridianArc(double phi) const
{
    const MultipleAngles m(phi);
    return m_aa * (m_c1 * phi - m_c2 * m.s2 + m_c3 * m.s4 - m_c4 * m.s6);
}

bool AmPoly_Projection::Forward(double latitude, double longitude, double *easting, double *northing,
                                bool scaleFlag, double *convergence, double *pointScale) const
{
    const double phi = latitude;
    const double dLambda = ReduceLongitude(longitude - m_lambda0);
    const double sinPhi = std::sin(phi), cosPhi = std::cos(phi);
    const double L = dLambda * sinPhi;
    const double sinL = std::sin(L), cosL = std::cos(L);
    const double e2 = m_ee * m_ee;
    const double w = 1.0 - e2 * sinPhi * sinPhi;
    const double invSqrtW = 1.0 / checked::sqrt(w);
    const double nu = m_aa * invSqrtW;
    const MultipleAngles angles(sinPhi, cosPhi);
    // The cotangent as Cot gives it (0 where tan is exactly 0) and the secant as Sec gives it (0
    // where cos is exactly 0), both from one reciprocal.
    const double invSinCos = 1.0 / (sinPhi * cosPhi);
    const double cot = sinPhi == 0.0 ? 0.0 : cosPhi * cosPhi * invSinCos;
    if (phi == 0.0) {
        *easting = m_FE + m_aa * dLambda;
        *northing = m_FN - m_M0;
    } else {
        const double M = m_aa * (m_c1 * phi - m_c2 * angles.s2 + m_c3 * angles.s4 - m_c4 * angles.s6);
        const double nuCot = nu * cot;
        *easting = m_FE + nuCot * sinL;
        *northing = m_FN + M - m_M0 + nuCot * (1.0 - cosL);
    }
    if (scaleFlag) {
        const double Mp = m_c1 - 2.0 * m_c2 * angles.c2 + 4.0 * m_c3 * angles.c4 - 6.0 * m_c4 * angles.c6;
        const double sec = cosPhi == 0.0 ? 0.0 : sinPhi == 0.0 ? 1.0 / cosPhi : sinPhi * invSinCos;
        const double sec2 = sec * sec;
        if (phi == 0.0) {
            *pointScale = (dLambda * dLambda / 2.0 + Mp) * m_invOneMinusE2;
        } else {
            // Sec^2 phi (0 where cos phi is exactly 0); theta = atan(x) with cos(theta) =
            // 1 / sqrt(1 + x^2); sin^2(L/2) = (1 - cos L) / 2.
            const double x = (L - sinL) / (sec2 - cosL - e2 * sinPhi * sinPhi * invSqrtW * invSqrtW);
            const double sinHalfL2 = (1.0 - cosL) / 2.0;
            *pointScale = (1.0 - e2 + 2.0 * w * sinHalfL2 * cot * cot) * std::sqrt(1.0 + x * x) * m_invOneMinusE2;
        }
        const double oneMinusCosL = 1.0 - cosL;
        if (std::fabs(dLambda) < 1e-10 || std::fabs(phi) < 1e-10 || std::fabs(oneMinusCosL) < 1e-10) {
            *convergence = 0.0;
        } else {
            // Derivative of nu with respect to the latitude: a e^2 sin cos (1 - e^2 sin^2)^-1.5.
            // nu' / nu = e^2 sin cos / (1 - e^2 sin^2) and (1 / sin^2) / cot = cot sec^2; sin(L)
            // and 1 - cos(L) are not 0 here, so they multiply into the brackets.
            const double g = e2 * sinPhi * cosPhi * invSqrtW * invSqrtW - cot * sec2;
            const double nuCot = nu * cot;
            const double dEdPhi = nuCot * (sinL * g + dLambda * cosPhi * cosL);
            const double dNdPhi = nuCot * (oneMinusCosL * g + dLambda * cosPhi * sinL) + m_aa * Mp;
            *convergence = std::atan(dEdPhi / dNdPhi);
        }
    }
    return true;
}

bool AmPoly_Projection::Inverse(double easting, double northing, double *latitude, double *longitude) const
{
    const double dE = easting - m_FE;
    const double dN = northing - m_FN;
    double phi, lambda;
    // The poles' grid points (on the central meridian, at the arc to the pole): the iteration
    // divides by sin(2 phi) there.
    const double toPole = m_aa * m_c1 * HalfPi;
    if (std::fabs(dE) <= PoleGridTolerance && std::fabs(std::fabs(dN + m_M0) - toPole) <= PoleGridTolerance) {
        *latitude = std::copysign(HalfPi, dN + m_M0);
        *longitude = m_lambda0;
        return true;
    }
    if (dN == -m_M0) {
        // The grid line of the equator.
        phi = 0.0;
        lambda = m_lambda0 + dE / m_aa;
    } else {
        const double e2 = m_ee * m_ee;
        const double A = (dN + m_M0) / m_aa;
        const double B = A * A + dE * dE / (m_aa * m_aa);
        double phiN = A;
        double C = 0.0;
        bool settled = false;
        // Sine and cosine of the current iterate: from the library for the first and after large
        // steps, else from those of the iterate before and the step (a small rotation).
        double sinPhi = std::sin(phiN), cosPhi = std::cos(phiN);
        for (int iteration = 0; iteration < MaxIterations; ++iteration) {
            const MultipleAngles angles(sinPhi, cosPhi);
            const double sin2Phi = angles.s2;
            C = checked::sqrt(1.0 - e2 * sinPhi * sinPhi) * (sinPhi / cosPhi);
            const double Ma = m_c1 * phiN - m_c2 * angles.s2 + m_c3 * angles.s4 - m_c4 * angles.s6;
            const double Mp = m_c1 - 2.0 * m_c2 * angles.c2 + 4.0 * m_c3 * angles.c4 - 6.0 * m_c4 * angles.c6;
            const double numerator = A * (C * Ma + 1.0) - Ma - 0.5 * (Ma * Ma + B) * C;
            const double denominator = e2 * sin2Phi * (Ma * Ma + B - 2.0 * A * Ma) * C * 0.25 +
                                       (A - Ma) * (C * Mp - 2.0 / sin2Phi) - Mp;
            const double step = numerator / denominator;
            const double next = phiN - step;
            settled = std::fabs(next - phiN) <= Tolerance;
            phiN = next;
            if (std::fabs(step) < ProjectionMath::SmallAngle) {
                double sd = 0.0, cd = 1.0;
                ProjectionMath::SinCosSmall(step, &sd, &cd);
                const double s = sinPhi * cd - cosPhi * sd;
                cosPhi = cosPhi * cd + sinPhi * sd;
                sinPhi = s;
            } else {
                sinPhi = std::sin(phiN);
                cosPhi = std::cos(phiN);
            }
            if (settled)
                break;
        }
        if (!settled || !std::isfinite(phiN) || std::fabs(phiN) > HalfPi)
            return false;
        // The iterate after the step that fell within the tolerance: Newton's method squares
        // the error at each step, so it is exact to rounding but next to a pole, where the
        // iteration stalls on the rounding of tan(phi) and the longitude comes from a quotient of
        // two small numbers.
        phi = phiN;
        C = checked::sqrt(1.0 - e2 * sinPhi * sinPhi) * (sinPhi / cosPhi);
        const double sinL = C * dE / m_aa;
        if (!(std::fabs(sinL) <= 1.0))
            return false;
        lambda = ReduceLongitude(m_lambda0 + std::asin(sinL) / sinPhi);
        // Far out the iteration can settle on another root, and next to a pole it stops short:
        // the forward tells, and Newton steps on it take the position to the grid point, or the
        // point is refused.
        if (!SettleOnGridPoint(easting, northing, &phi, &lambda))
            return false;
    }
    *latitude = phi;
    *longitude = ReduceLongitude(lambda);
    return true;
}

void AmPoly_Projection::PointScaleAndConvergence(double easting, double northing, double *convergence,
                                                 double *pointScale) const
{
    InverseThenForwardPointScale(easting, northing, convergence, pointScale);
}

double AmPoly_Projection::LineScaleFactor(double easting1, double northing1, double easting2,
                                          double northing2) const
{
    return GeodesicLineScaleFactor(easting1, northing1, easting2, northing2);
}

} // namespace Domain::EPSG
