// Oblique Stereographic (EPSG method 9809), EPSG Guidance Note 7 part 2, section on the Oblique
// and Equatorial Stereographic: the double projection through the conformal sphere of the origin.
//
// Beyond the guidance note:
// - the poles are given the conformal latitude +-pi/2 directly (the ratio (1 + sin phi) /
//   (1 - sin phi) is infinite there), so a pole that is not the antipode has grid coordinates;
// - a point without grid coordinates (the antipode of the origin) makes Forward return false;
// - the convergence has the sign of every other projection (from grid north to true north),
//   the opposite of the angle from true north to grid north that the sphere's formula gives;
// - the inverse's latitude iteration is bounded and returns false when it does not settle, for
//   example on a not-a-number input, instead of looping for ever.
#include "Domain/EPSG/Projections/OS_Projection.h"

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
    try {
        const double e = m_e, e2 = m_e2;
        const double sinPhi0 = std::sin(m_phi0);
        const double cosPhi0 = std::cos(m_phi0);
        const double w = 1.0 - e2 * sinPhi0 * sinPhi0;
        const double rho0 = m_a * (1.0 - e2) / checked::pow(w, 1.5);
        const double nu0 = m_a / checked::sqrt(w);
        m_R = checked::sqrt(rho0 * nu0);
        m_n = checked::sqrt(1.0 + e2 * cosPhi0 * cosPhi0 * cosPhi0 * cosPhi0 / (1.0 - e2));
        const double S1 = (1.0 + sinPhi0) / (1.0 - sinPhi0);
        const double S2 = (1.0 - e * sinPhi0) / (1.0 + e * sinPhi0);
        const double w1 = checked::pow(S1 * checked::pow(S2, e), m_n);
        const double sinChi00 = (w1 - 1.0) / (w1 + 1.0);
        m_c = (m_n + sinPhi0) * (1.0 - sinChi00) / ((m_n - sinPhi0) * (1.0 + sinChi00));
        const double w2 = m_c * w1;
        m_chi0 = checked::asin((w2 - 1.0) / (w2 + 1.0));
        m_Lambda0 = m_lambda0;
        m_sinChi0 = std::sin(m_chi0);
        m_cosChi0 = std::cos(m_chi0);
        m_m0 = cosPhi0 / checked::sqrt(w);
        m_g = 2.0 * m_R * m_k0 * checked::tan(Pi / 4.0 - m_chi0 / 2.0);
        m_h = 4.0 * m_R * m_k0 * checked::tan(m_chi0) + m_g;
        m_halfLnC = 0.5 * checked::log(m_c);
        m_conformalN.Compute(m_invF);
    } catch (const X_EMathError &error) {
        SetError(m_CRS->GetName() + "\n\nCannot compute projection constants: " + error.what());
        return;
    }
    if (!std::isfinite(m_R) || !std::isfinite(m_c) || !std::isfinite(m_chi0))
        SetError(m_CRS->GetName() + "\n\nCannot compute projection constants");
}

bool OS_Projection::Forward(double latitude, double longitude, double *easting, double *northing,
                            bool scaleFlag, double *convergence, double *pointScale) const
{
    // Conformal longitude difference, from the geodetic one in -pi..pi.
    const double dLambda = m_n * ReduceLongitude(longitude - m_Lambda0);
    const double sinPhi = std::sin(latitude), cosPhi = std::cos(latitude);
    double sinChi, cosChi;
    if (sinPhi == 1.0 || sinPhi == -1.0) {
        sinChi = sinPhi;
        cosChi = 0.0;
    } else {
        // w = c (Sa Sb^e)^n = exp(2x) with x = ln(c)/2 + n psi, psi the isometric latitude
        // atanh(sin phi) - e atanh(e sin phi); then sin(chi) = (w - 1) / (w + 1) = tanh(x) and
        // cos(chi) = 2 sqrt(w) / (w + 1) = 1 / cosh(x): one logarithm and one exponential in place of
        // two powers, an arcsine, a sine and a cosine.
        const double psi = -checked::log(ProjectionMath::TanHalfColatitude(sinPhi, cosPhi)) -
                           ProjectionMath::EAtanh(m_e, m_e * sinPhi);
        const double ex = checked::exp(m_halfLnC + m_n * psi), iex = 1.0 / ex;
        const double invCosh = 2.0 / (ex + iex);
        sinChi = 0.5 * (ex - iex) * invCosh;
        cosChi = invCosh;
    }
    const double sinDL = std::sin(dLambda), cosDL = std::cos(dLambda);
    const double B = 1.0 + sinChi * m_sinChi0 + cosChi * m_cosChi0 * cosDL;
    const double twoRk0 = 2.0 * m_R * m_k0;
    const double E = m_FE + twoRk0 * cosChi * sinDL / B;
    const double N = m_FN + twoRk0 * (sinChi * m_cosChi0 - cosChi * m_sinChi0 * cosDL) / B;
    // The antipode of the origin (B = 0) has no grid coordinates.
    if (!std::isfinite(E) || !std::isfinite(N))
        return false;
    *easting = E;
    *northing = N;
    if (scaleFlag) {
        const double m = cosPhi / checked::sqrt(1.0 - m_e2 * sinPhi * sinPhi);
        *pointScale = 2.0 * m_k0 * m_m0 * cosChi / (m_cosChi0 * B * m);
        // The angle on the conformal sphere from true north to grid north, taken with the sign of
        // every projection (from grid north to true north): negative east of the origin's
        // meridian in the northern hemisphere.
        *convergence = -std::atan(sinDL * (sinChi + m_sinChi0) /
                                  (m_cosChi0 * cosChi + (1.0 + sinChi * m_sinChi0) * cosDL));
    }
    return true;
}

bool OS_Projection::Inverse(double easting, double northing, double *latitude, double *longitude) const
{
    const double dE = easting - m_FE;
    const double dN = northing - m_FN;
    const double twoRk0 = 2.0 * m_R * m_k0;
    const double i = std::atan(dE / (m_h + dN));
    const double j = std::atan(dE / (m_g - dN)) - i;
    const double chi = m_chi0 + 2.0 * std::atan((dN - dE * checked::tan(j / 2.0)) / twoRk0);
    const double Lambda = j + 2.0 * i + m_Lambda0;
    const double lambda = ReduceLongitude((Lambda - m_Lambda0) / m_n + m_Lambda0);
    const double sinChi = std::sin(chi);
    const double psi = 0.5 * checked::log((1.0 + sinChi) / (m_c * (1.0 - sinChi))) / m_n;
    if (m_conformalN.exact) {
        // psi is the isometric latitude of the ellipsoid; the conformal latitude atan(sinh(psi))
        // gives the latitude by its series in n, exact to rounding where the iteration below
        // would settle on the same value after three or four steps.
        const double ex = checked::exp(psi), iex = 1.0 / ex;
        const double sinhPsi = 0.5 * (ex - iex), invCosh = 2.0 / (ex + iex);
        const double phi = m_conformalN.Latitude(std::atan(sinhPsi), sinhPsi * invCosh, invCosh);
        if (!std::isfinite(phi))
            return false;
        *latitude = phi;
        *longitude = lambda;
        return true;
    }
    // Starting value: the base of the power is the constant 2.718281828 of the guidance note.
    double phi = 2.0 * std::atan(checked::pow(2.718281828, psi)) - HalfPi;
    const double halfE = m_e / 2.0;
    for (int iteration = 0; iteration < MaxIterations; ++iteration) {
        const double sinPhi = std::sin(phi);
        const double psiI = checked::log(checked::tan(phi / 2.0 + Pi / 4.0) *
                                         checked::pow((1.0 - m_e * sinPhi) / (1.0 + m_e * sinPhi), halfE));
        const double next = phi - (psiI - psi) * std::cos(phi) * (1.0 - m_e2 * sinPhi * sinPhi) / (1.0 - m_e2);
        const bool settled = std::fabs(next - phi) <= Tolerance;
        phi = next;
        if (settled) {
            *latitude = phi;
            *longitude = lambda;
            return true;
        }
    }
    return false;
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
