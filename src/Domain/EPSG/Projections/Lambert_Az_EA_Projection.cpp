// Lambert Azimuthal Equal Area (EPSG method 9820), ellipsoidal oblique form of EPSG Guidance
// Note 7 part 2 (and Snyder, "Map Projections - A Working Manual", USGS Professional Paper 1395,
// 1987): authalic latitude beta, authalic sphere of radius Rq, azimuthal projection about
// the origin with the factor D that keeps the scale true at the origin.
//
// The guidance note gives no point scale or convergence. Both are computed here from the
// derivatives of the mapping: the point scale is the scale along the parallel,
// |d(E, N)/d lambda| / (nu cos phi), and the convergence the angle of the meridian's northward
// direction from grid north, atan2(dE/d phi, dN/d phi). At the origin they are 1 and 0; at a pole
// they are reported as not computed.
// A sphere (e = 0, where 1/(2e) divides by zero) is refused at set-up; a point that has no grid
// coordinates (the antipode of the origin and its neighbourhood within AntipodeArc, the opposite
// pole of a polar aspect) makes Forward return false, and the grid points of the rim next to
// the antipode's circle make Inverse return false. The inverse adds one Newton
// step to the guidance note's latitude series, which stops at e^6 and is otherwise good to about
// 1.5 mm.
#include "Domain/EPSG/Projections/Lambert_Az_EA_Projection.h"

#include <algorithm>
#include <cmath>

#include "App/ApplicationConstants.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Projections/ProjectionMath.h"
#include "Utils/MathError.h"

namespace Domain::EPSG {

Lambert_Az_EA_Projection::Lambert_Az_EA_Projection(CoordRefSys *crs) : Projection(crs)
{
    m_Variant = NoVariant;
    m_RequiredParameterCount = 4;
}

std::string Lambert_Az_EA_Projection::GetName() const { return "Lambert Azimuthal Equal Area"; }

void Lambert_Az_EA_Projection::ReadParameters()
{
    m_phiO = Parameter(PC::LatitudeOfNaturalOrigin);
    m_lambdaO = Parameter(PC::LongitudeOfNaturalOrigin);
    m_FE = Parameter(PC::FalseEasting);
    m_FN = Parameter(PC::FalseNorthing);
}

void Lambert_Az_EA_Projection::ComputeConstants()
{
    m_aa = m_a;
    m_ee = m_e;
    // An origin at a pole (to rounding of its parameter) is the polar aspect; next to it the
    // oblique formulas hold their digits (the cosine of beta0 from qP - |q0|).
    m_polar = std::fabs(m_phiO - HalfPi) < PoleInputTolerance ? 1
              : std::fabs(m_phiO + HalfPi) < PoleInputTolerance ? -1
                                                                 : 0;
    try {
        m_authalic.Compute(m_ee);
        const double sinPhiO = std::sin(m_phiO), cosPhiO = std::cos(m_phiO);
        m_qO = m_authalic.Q(sinPhiO);
        m_qP = m_authalic.qP;
        m_invQP = 1.0 / m_qP;
        // beta0 by the forward's own formula, so that the origin maps to the false origin exactly.
        AuthalicSinCos(sinPhiO, cosPhiO, &m_sinBetaO, &m_cosBetaO);
        m_betaO = std::atan2(m_sinBetaO, m_cosBetaO);
        m_Rq = m_aa * checked::sqrt(m_qP / 2.0);
        const double eSin = m_ee * sinPhiO;
        // D = a m0 / (Rq cos beta0): next to a pole m0 and cos(beta0) both go as cos(phi0) and
        // their ratio tends to 1, the polar aspect's.
        m_D = m_polar != 0 ? 1.0 : m_aa * (cosPhiO / checked::sqrt(1.0 - eSin * eSin)) / (m_Rq * m_cosBetaO);
    } catch (const X_EMathError &error) {
        SetError(m_CRS->GetName() + "\n\nCannot compute projection constants: " + error.what());
        return;
    }
    if (!std::isfinite(m_qP) || !std::isfinite(m_betaO) || !std::isfinite(m_D) || m_D == 0.0) {
        SetError(m_CRS->GetName() + "\n\nCannot compute projection constants");
        return;
    }
    m_invD = 1.0 / m_D;
}

void Lambert_Az_EA_Projection::AuthalicSinCos(double sinPhi, double cosPhi, double *sinBeta, double *cosBeta) const
{
    // beta = asin(q / qP) is needed only through its sine and cosine (cos(beta) >= 0); q exceeds
    // qP only by rounding at a pole. Near a pole sqrt((1 - s)(1 + s)) would turn one unit of
    // rounding in s into 1.5e-8 rad (9 cm): there the cosine comes from qP - |q|, computed in
    // the form that keeps its digits, as sqrt((qP - |q|)(qP + |q|)) / qP.
    if (std::fabs(sinPhi) <= AuthalicLatitude::NearPoleSine) {
        *sinBeta = std::clamp(m_authalic.Q(sinPhi) * m_invQP, -1.0, 1.0);
        *cosBeta = std::sqrt((1.0 - *sinBeta) * (1.0 + *sinBeta));
    } else {
        const double d = m_authalic.QPMinusAbsQ(sinPhi, cosPhi);
        *sinBeta = std::copysign(1.0 - d * m_invQP, sinPhi);
        *cosBeta = std::sqrt(d * (2.0 * m_qP - d)) * m_invQP;
    }
}

bool Lambert_Az_EA_Projection::Forward(double latitude, double longitude, double *easting, double *northing,
                                       bool scaleFlag, double *convergence, double *pointScale) const
{
    const double sinPhi = std::sin(latitude);
    const double dLambda = ReduceLongitude(longitude - m_lambdaO);
    const double sinDL = std::sin(dLambda), cosDL = std::cos(dLambda);
    if (m_polar != 0)
        return ForwardPolar(latitude, sinPhi, m_authalic.Q(sinPhi), sinDL, cosDL, dLambda, easting, northing,
                            scaleFlag, convergence, pointScale);
    double sinBeta = 0.0, cosBeta = 0.0;
    AuthalicSinCos(sinPhi, std::cos(latitude), &sinBeta, &cosBeta);
    // den = 1 + cos of the arc from the origin on the authalic sphere, in the form that keeps its
    // digits next to the origin's antipode.
    const double den = ProjectionMath::OnePlusCosArc(m_sinBetaO, m_cosBetaO, sinBeta, cosBeta, sinDL, cosDL);
    // The antipode of the origin is the rim of the map, a circle, no point; within AntipodeArc of
    // it the direction to the point on the rim is all rounding (no double form holds a millimetre
    // there): refused.
    if (!(den >= 0.5 * AntipodeArc * AntipodeArc))
        return false;
    const double invDen = 1.0 / den;
    const double B = m_Rq * std::sqrt(2.0 * invDen);
    const double across = m_cosBetaO * sinBeta - m_sinBetaO * cosBeta * cosDL;
    *easting = m_FE + (B * m_D) * cosBeta * sinDL;
    *northing = m_FN + (B * m_invD) * across;
    if (scaleFlag && std::fabs(latitude) == HalfPi) {
        // A pole has no parallel and no meridian direction of its own.
        *pointScale = NotComputedDouble;
        *convergence = NotComputedDouble;
    } else if (scaleFlag) {
        // Along the parallel (beta fixed): B varies through den.
        const double halfBOverDen = 0.5 * B * invDen;
        const double dBdL = halfBOverDen * m_cosBetaO * cosBeta * sinDL;
        const double dEdL = m_D * cosBeta * (dBdL * sinDL + B * cosDL);
        const double dNdL = (dBdL * across + B * m_sinBetaO * cosBeta * sinDL) * m_invD;
        // Over the radius of the parallel, a cos(phi) / sqrt(1 - e^2 sin^2 phi).
        const double eSin = m_ee * sinPhi;
        *pointScale =
            std::sqrt((dEdL * dEdL + dNdL * dNdL) * (1.0 - eSin * eSin)) / (m_aa * std::cos(latitude));
        // Along the meridian (lambda fixed); d beta / d phi > 0 away from the poles, so the
        // direction of (dE/d beta, dN/d beta) is that of the meridian's northward direction.
        const double dDenDBeta = m_sinBetaO * cosBeta - m_cosBetaO * sinBeta * cosDL;
        const double dBdBeta = -halfBOverDen * dDenDBeta;
        const double dEdBeta = m_D * sinDL * (dBdBeta * cosBeta - B * sinBeta);
        const double dNdBeta =
            (dBdBeta * across + B * (m_cosBetaO * cosBeta + m_sinBetaO * sinBeta * cosDL)) * m_invD;
        // Where the meridian has a northward grid component (everywhere but far beyond 90 degrees
        // of arc from the origin) the one-argument arctangent gives the same angle, for less.
        *convergence = dNdBeta > 0.0 ? std::atan(dEdBeta / dNdBeta) : std::atan2(dEdBeta, dNdBeta);
    }
    return true;
}

// Polar aspects (guidance note): rho = a sqrt(qP -+ q); E = FE + rho sin(dlambda),
// N = FN -+ rho cos(dlambda), upper signs for the north pole. The parallels are circles about the
// origin, so the scale along the parallel is rho / (a m) with m = cos(phi) / sqrt(1 - e^2 sin^2 phi),
// and the meridians are radii: the convergence is -dlambda in the north and +dlambda in the south.
bool Lambert_Az_EA_Projection::ForwardPolar(double latitude, double sinPhi, double q, double sinDL, double cosDL,
                                            double dLambda, double *easting, double *northing, bool scaleFlag,
                                            double *convergence, double *pointScale) const
{
    // The opposite pole is a circle, no point: it has no grid coordinates.
    if (m_polar * latitude <= -(HalfPi - PoleInputTolerance))
        return false;
    // qP - q for the origin's hemisphere in the form that keeps its digits up to the pole.
    const double qFromOrigin = m_polar * sinPhi > AuthalicLatitude::NearPoleSine
                                   ? m_authalic.QPMinusAbsQ(sinPhi, std::cos(latitude))
                                   : m_qP - m_polar * q;
    const double rho = m_aa * checked::sqrt(std::max(0.0, qFromOrigin));
    *easting = m_FE + rho * sinDL;
    *northing = m_FN - m_polar * rho * cosDL;
    if (!scaleFlag)
        return true;
    if (std::fabs(latitude) == HalfPi) {
        // The origin is true to scale in every direction but has no meridian of its own; the
        // other pole is a circle.
        *pointScale = NotComputedDouble;
        *convergence = NotComputedDouble;
        return true;
    }
    const double eSin = m_ee * sinPhi;
    const double m = std::cos(latitude) / std::sqrt(1.0 - eSin * eSin);
    *pointScale = rho / (m_aa * m);
    *convergence = -m_polar * dLambda;
    return true;
}

bool Lambert_Az_EA_Projection::Inverse(double easting, double northing, double *latitude, double *longitude) const
{
    const double dE = easting - m_FE;
    const double dN = northing - m_FN;
    if (m_polar != 0) {
        const double rho = std::hypot(dE, dN);
        // sin(beta') = +-(1 - x), x = rho^2 / (a^2 qP); its cosine sqrt(x (2 - x)) and qP x, which
        // is qP - |q'| in the origin's hemisphere, keep their digits near the origin, where
        // asin(1 - x) would not.
        const double x = rho * rho / (m_aa * m_aa * m_qP);
        // Beyond the circle of the opposite pole there is no point of the ellipsoid.
        if (x > 2.0 + 1e-12)
            return false;
        const double sinB = m_polar * (1.0 - x), cosB = std::sqrt(x * std::max(0.0, 2.0 - x));
        const double fromPole = m_qP * std::min(x, std::max(0.0, 2.0 - x)); // qP - |q'|
        *latitude = m_authalic.Latitude(std::atan2(sinB, cosB), sinB, cosB, m_qP * sinB, &fromPole);
        // The rim, to the rounding of the grid point (a band of 1e-8 m), is the image of the
        // opposite pole's neighbourhood: not of the pole itself, which has no grid coordinates,
        // but of the latitudes next to it, where the forward gives the rim back.
        if (m_polar * *latitude <= -(HalfPi - PoleInputTolerance))
            *latitude = -m_polar * (HalfPi - 2.0 * PoleInputTolerance);
        *longitude = rho == 0.0 ? m_lambdaO : ReduceLongitude(m_lambdaO + std::atan2(dE, -m_polar * dN));
        return true;
    }
    const double rho = std::sqrt((dE / m_D) * (dE / m_D) + (m_D * dN) * (m_D * dN));
    if (rho == 0.0) {
        *latitude = m_phiO;
        *longitude = m_lambdaO;
        return true;
    }
    // C = 2 asin(h) with h = rho / (2 Rq), through its sine and cosine: sin(C) = 2 h sqrt(1 - h^2),
    // cos(C) = 1 - 2 h^2. Beyond h = 1 there is no point of the ellipsoid.
    const double h = rho / (2.0 * m_Rq);
    if (!(h <= 1.0))
        RaiseMathError(MathErrorDomain, "asin", h, 0.0);
    // The rim, the image of the origin's antipode: within AntipodeArc of the antipode no point
    // has grid coordinates (Forward), and no grid point there has a place whose forward gives it
    // back within a millimetre. 1 - h^2 is sin^2 of half the arc from the antipode.
    if ((1.0 - h) * (1.0 + h) < 0.25 * AntipodeArc * AntipodeArc)
        return false;
    const double sinC = 2.0 * h * std::sqrt((1.0 - h) * (1.0 + h)), cosC = 1.0 - 2.0 * h * h;
    // sin(beta') and the two parts of cos(beta') along and across the origin's meridian,
    // cos(beta') sin(dlambda) and cos(beta') cos(dlambda): their length is cos(beta') to full
    // precision up to the pole, where sqrt(1 - sin^2(beta')) would keep only half the digits.
    const double sinBetaP = cosC * m_sinBetaO + m_D * dN * sinC * m_cosBetaO / rho;
    const double across = dE * sinC / (m_D * rho);
    const double along = m_cosBetaO * cosC - m_D * dN * m_sinBetaO * sinC / rho;
    const double cosBetaP = std::hypot(across, along);
    const double betaPrime = std::atan2(sinBetaP, cosBetaP);
    const double unit = std::hypot(sinBetaP, cosBetaP);
    const double sinB = sinBetaP / unit, cosB = cosBetaP / unit;
    const double fromPole = m_qP * cosB * cosB / (1.0 + std::fabs(sinB)); // qP - |q'|
    *latitude = m_authalic.Latitude(betaPrime, sinB, cosB, m_qP * sinB, &fromPole);
    // atan2 keeps the quadrant beyond 90 degrees of arc from the origin.
    *longitude = ReduceLongitude(m_lambdaO + std::atan2(across, along));
    return true;
}

void Lambert_Az_EA_Projection::PointScaleAndConvergence(double easting, double northing, double *convergence,
                                                        double *pointScale) const
{
    InverseThenForwardPointScale(easting, northing, convergence, pointScale);
}

double Lambert_Az_EA_Projection::LineScaleFactor(double easting1, double northing1, double easting2,
                                                 double northing2) const
{
    return GeodesicLineScaleFactor(easting1, northing1, easting2, northing2);
}

} // namespace Domain::EPSG
