// Albers Equal Area (EPSG method 9822), EPSG Guidance Note 7 part 2 (and Snyder, "Map
// Projections - A Working Manual", USGS Professional Paper 1395).
//
// The point scale reported is the scale along the parallel, k = sqrt(C - n alpha) / m (the scale
// along the meridian is its reciprocal); the convergence is exact for a cone: the meridian is the
// radius at the angle theta = n (lambda - lambdaF), so its northward direction lies at -theta from
// grid north; at a pole neither exists and both are reported as not computed. A sphere, where
// 1/(2e) divides by zero, is refused at set-up; equal standard parallels are the tangent cone,
// the limit of the cone constant (ComputeConeConstant). The inverse adds one Newton step to the
// guidance note's latitude series, which stops at e^6 and is otherwise good to about 1.5 mm.
#include "Domain/EPSG/Projections/Albers_EA_Projection.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "App/ApplicationConstants.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/ParameterUnits.h"
#include "Domain/EPSG/Projections/ProjectionMath.h"
#include "Utils/MathError.h"

namespace Domain::EPSG {

Albers_EA_Projection::Albers_EA_Projection(CoordRefSys *crs) : Projection(crs)
{
    m_Variant = NoVariant;
    m_RequiredParameterCount = 6;
}

std::string Albers_EA_Projection::GetName() const { return "Albers Equal Area"; }

void Albers_EA_Projection::ReadParameters()
{
    m_phiF = Parameter(PC::LatitudeOfFalseOrigin);
    m_lambdaF = Parameter(PC::LongitudeOfFalseOrigin);
    m_phi1 = Parameter(PC::LatitudeOf1stStandardParallel);
    m_phi2 = Parameter(PC::LatitudeOf2ndStandardParallel);
    m_EF = Parameter(PC::EastingAtFalseOrigin);
    m_NF = Parameter(PC::NorthingAtFalseOrigin);
}

void Albers_EA_Projection::ComputeConstants()
{
    m_aa = m_a;
    m_ee = m_e;
    // Parallels symmetric about the equator make m1 = m2: a cone of constant 0.
    const std::string symmetric = SymmetricParallelsRefusal(m_MethodCode, m_phi1, m_phi2);
    if (!symmetric.empty()) {
        SetError(m_CRS->GetName() + "\n\n" + symmetric + ": the projection cannot be computed with them.");
        return;
    }
    try {
        m_authalic.Compute(m_ee);
        m_alpha0 = Alpha(m_phiF);
        m_alpha1 = Alpha(m_phi1);
        m_alpha2 = Alpha(m_phi2);
        auto m = [this](double phi) {
            const double eSin = m_ee * std::sin(phi);
            return std::cos(phi) / checked::sqrt(1.0 - eSin * eSin);
        };
        m_m1 = m(m_phi1);
        m_m2 = m(m_phi2);
        m_n = ComputeConeConstant();
        m_C = m_m1 * m_m1 + m_n * m_alpha1;
        // C -+ n qP = m^2 + n (alpha -+ qP) at the standard parallel nearer that pole, its
        // difference from qP in the form that keeps its digits there (a parallel at the pole
        // makes it the apex: exactly 0).
        const double qP = m_authalic.qP;
        // The size of its terms, for its rounding.
        auto poleConstant = [&](double phi, double m, double toward, double *size) {
            const double s = std::sin(phi), c = std::cos(phi);
            const double fromPole = s * toward > 0.0 ? m_authalic.QPMinusAbsQ(s, c) : qP + std::fabs(m_authalic.Q(s));
            *size = m * m + std::fabs(m_n) * fromPole;
            return m * m - toward * m_n * fromPole;
        };
        const bool firstNorther = m_phi1 >= m_phi2;
        m_CNorth = poleConstant(firstNorther ? m_phi1 : m_phi2, firstNorther ? m_m1 : m_m2, 1.0, &m_CNorthSize);
        m_CSouth = poleConstant(firstNorther ? m_phi2 : m_phi1, firstNorther ? m_m2 : m_m1, -1.0, &m_CSouthSize);
        m_rho0 = m_aa * checked::sqrt(RootSquared(std::sin(m_phiF), std::cos(m_phiF))) / m_n;
    } catch (const X_EMathError &error) {
        SetError(m_CRS->GetName() + "\n\nCannot compute projection constants: " + error.what());
        return;
    }
    if (!std::isfinite(m_n) || m_n == 0.0 || !std::isfinite(m_C) || !std::isfinite(m_rho0) ||
        !std::isfinite(m_authalic.qP)) {
        SetError(m_CRS->GetName() + "\n\nCannot compute projection constants");
        return;
    }
    m_aOverN = m_aa / m_n;
    // For the rounding of a grid point's distance from each pole (Inverse).
    m_originSize = std::fabs(m_EF) + std::fabs(m_NF) + 2.0 * std::fabs(m_rho0);
    m_nOverA2 = std::fabs(m_n) / (m_aa * m_aa);
}

// n = (m1^2 - m2^2) / (alpha2 - alpha1) divides two differences that lose their digits as the
// standard parallels near each other (a tenth of a millimetre apart, kilometres off; a thousandth
// of a degree, 0.1 m next to a pole). With s = sin(phi), w = 1 - e^2 s^2,
//     m1^2 - m2^2 = -(1 - e^2)(s1^2 - s2^2) / (w1 w2),
//     alpha2 - alpha1 = -(1 - e^2) [(s1 - s2)(1 + e^2 s1 s2) / (w1 w2) + atanh(x) / e],
//     x = e (s1 - s2) / (1 - e^2 s1 s2),
// and s1^2 - s2^2 = (s1 - s2) 2 sin(mu) cos(h) for the mean mu and the half difference h of the
// parallels, the difference s1 - s2 cancels:
//     n = 2 sin(mu) cos(h) / (1 + e^2 s1 s2 + w1 w2 atanh(x) / (x (1 - e^2 s1 s2))),
// whose terms are all of one sign; s1 - s2 = 2 cos(mu) sin(h), cos(mu) from the parallel nearer
// its pole (a sum of two positive terms). Equal parallels give sin(phi1), the tangent cone's.
double Albers_EA_Projection::ComputeConeConstant() const
{
    const double s1 = std::sin(m_phi1), c1 = std::cos(m_phi1), s2 = std::sin(m_phi2), c2 = std::cos(m_phi2);
    const double h = 0.5 * (m_phi1 - m_phi2);
    const double sh = std::sin(h), ch = std::cos(h);
    const bool firstPoleward = std::fabs(m_phi1) >= std::fabs(m_phi2);
    const double cosMu = (firstPoleward ? c1 : c2) * ch + std::fabs((firstPoleward ? s1 : s2) * sh);
    const double sinMu = std::sin(0.5 * (m_phi1 + m_phi2));
    const double e2s1s2 = m_ee * m_ee * s1 * s2;
    const double x = m_ee * 2.0 * cosMu * sh / (1.0 - e2s1s2);
    const double atanhXOverX = x == 0.0 ? 1.0 : ProjectionMath::Atanh(x) / x;
    const double w1 = 1.0 - m_ee * m_ee * s1 * s1, w2 = 1.0 - m_ee * m_ee * s2 * s2;
    return 2.0 * sinMu * ch / (1.0 + e2s1s2 + w1 * w2 * atanhXOverX / (1.0 - e2s1s2));
}

double Albers_EA_Projection::RootSquared(double sinPhi, double cosPhi) const
{
    double r2;
    if (sinPhi > AuthalicLatitude::NearPoleSine)
        r2 = m_CNorth + m_n * m_authalic.QPMinusAbsQ(sinPhi, cosPhi);
    else if (sinPhi < -AuthalicLatitude::NearPoleSine)
        r2 = m_CSouth - m_n * m_authalic.QPMinusAbsQ(sinPhi, cosPhi);
    else
        r2 = m_C - m_n * m_authalic.Q(sinPhi);
    // At the apex the pole's constant is 0 but for its rounding.
    if (r2 < 0.0 && r2 > -8.0 * DBL_EPSILON * (std::fabs(m_C) + std::fabs(m_n) * m_authalic.qP))
        return 0.0;
    return r2;
}

bool Albers_EA_Projection::Forward(double latitude, double longitude, double *easting, double *northing,
                                   bool scaleFlag, double *convergence, double *pointScale) const
{
    const double sinPhi = std::sin(latitude);
    const double root = checked::sqrt(RootSquared(sinPhi, std::cos(latitude)));
    const double rho = m_aOverN * root;
    const double theta = m_n * ReduceLongitude(longitude - m_lambdaF);
    *easting = m_EF + rho * std::sin(theta);
    *northing = m_NF + m_rho0 - rho * std::cos(theta);
    if (scaleFlag) {
        if (std::fabs(latitude) == HalfPi) {
            // A pole is a point (or an arc) of the cone: no parallel, no meridian direction.
            *pointScale = NotComputedDouble;
            *convergence = NotComputedDouble;
        } else {
            // Over m = cos(phi) / sqrt(1 - e^2 sin^2 phi).
            const double eSin = m_ee * sinPhi;
            *pointScale = root * std::sqrt(1.0 - eSin * eSin) / std::cos(latitude);
            *convergence = -theta;
        }
    }
    return true;
}

bool Albers_EA_Projection::Inverse(double easting, double northing, double *latitude, double *longitude) const
{
    const double dE = easting - m_EF;
    const double dN = m_rho0 - (northing - m_NF);
    // The cone's angle in its own quadrant: for n < 0 the cone opens to the south and both
    // coordinates of the radius change sign.
    const double sign = m_n < 0.0 ? -1.0 : 1.0;
    const double theta = std::atan2(sign * dE, sign * dN);
    // The cone spans n times a turn: beyond it lies no meridian.
    const bool beyondSpan = std::fabs(theta) > std::fabs(m_n) * Pi * (1.0 + 4.0 * DBL_EPSILON);
    const double r2 = (dE * dE + dN * dN) * m_n * m_n / (m_aa * m_aa); // (rho n / a)^2
    const double qP = m_authalic.qP;
    const double alphaPrime = (m_C - r2) / m_n;
    // qP - alpha' and qP + alpha' from the poles' own constants, which keep the digits of the
    // distance from each pole; below 0 beyond the pole by more than rounding: no place.
    double fromNorth = (r2 - m_CNorth) / m_n, fromSouth = (m_CSouth - r2) / m_n;
    // Their rounding: that of r2 and of each pole's constant relative to their size; that of the
    // grid point itself, whose radius from the apex is measured from the false origin and the
    // origin's radius (a few units in the last place of the largest of them, 1e-7 m for a false
    // northing of 1e9 m, move r2 by (2 rho + themselves) n^2 / a^2 times them, rho <= |dE| + |dN|,
    // and the distance from the pole by that over n); and a colatitude of a few units in the last
    // place of pi/2, which no latitude resolves.
    const double colatitudeUlp2 = 64.0 * DBL_EPSILON * DBL_EPSILON;
    const double gridRounding = 2.0 * DBL_EPSILON * (std::fabs(easting) + std::fabs(northing) + m_originSize);
    const double fromGrid = (2.0 * (std::fabs(dE) + std::fabs(dN)) + gridRounding) * gridRounding * m_nOverA2;
    const double relative = 8.0 * DBL_EPSILON / std::fabs(m_n);
    const double roundingNorth = relative * (r2 + m_CNorthSize) + fromGrid + colatitudeUlp2;
    const double roundingSouth = relative * (r2 + m_CSouthSize) + fromGrid + colatitudeUlp2;
    if (fromNorth < -roundingNorth || fromSouth < -roundingSouth)
        return false;
    // Within its rounding of a pole the grid point is the pole's: where the pole is an arc of the
    // grid the distance from it grows with the square of the colatitude, and the rounding alone
    // would otherwise make 1e-8 rad of it. A pole that is the apex of the cone (a standard
    // parallel there, its radius 0 to the rounding) is one point of the grid, the direction to
    // which from the grid point is all rounding: any longitude is the pole's.
    if (fromNorth <= roundingNorth || fromSouth <= roundingSouth) {
        const bool north = fromNorth <= roundingNorth;
        const bool apex = north ? std::fabs(m_CNorth) <= roundingNorth : std::fabs(m_CSouth) <= roundingSouth;
        if (beyondSpan && !apex)
            return false;
        *latitude = north ? HalfPi : -HalfPi;
        *longitude = apex ? m_lambdaF : ReduceLongitude(m_lambdaF + theta / m_n);
        return true;
    }
    if (beyondSpan)
        return false;
    // sin(beta') = alpha' / qP, cos(beta') = sqrt((qP - alpha')(qP + alpha')) / qP.
    const double sinB = std::clamp(alphaPrime / qP, -1.0, 1.0), cosB = std::sqrt(fromNorth * fromSouth) / qP;
    const double betaPrime = std::atan2(sinB, cosB);
    const double fromPole = alphaPrime >= 0.0 ? fromNorth : fromSouth;
    *latitude = m_authalic.Latitude(betaPrime, sinB, cosB, alphaPrime, &fromPole);
    *longitude = ReduceLongitude(m_lambdaF + theta / m_n);
    return true;
}

void Albers_EA_Projection::PointScaleAndConvergence(double easting, double northing, double *convergence,
                                                    double *pointScale) const
{
    InverseThenForwardPointScale(easting, northing, convergence, pointScale);
}

double Albers_EA_Projection::LineScaleFactor(double easting1, double northing1, double easting2,
                                             double northing2) const
{
    return GeodesicLineScaleFactor(easting1, northing1, easting2, northing2);
}

} // namespace Domain::EPSG
