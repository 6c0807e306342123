// Lambert Conic Conformal (EPSG 9801, 9802). Symbols as in EPSG Guidance Note 7-2 section 3.2.1.
#include "Domain/EPSG/Projections/Lambert_Projection.h"

#include <cfloat>
#include <cmath>

#include "App/ApplicationConstants.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/Ellipsoid.h"
#include "Domain/EPSG/Entities/ParameterUnits.h"
#include "Domain/EPSG/Projections/ProjectionMath.h"
#include "Utils/MathError.h"

namespace Domain::EPSG {

Lambert_Projection::Lambert_Projection(CoordRefSys *crs) : Projection(crs)
{
    if (m_MethodCode == 9802) {
        m_Variant = VariantSP2;
        m_RequiredParameterCount = 6;
    } else {
        m_Variant = VariantSP1;
        m_RequiredParameterCount = 5;
    }
}

std::string Lambert_Projection::GetName() const
{
    return "Lambert Conic Conformal Projection " + VariantSuffix(m_Variant);
}

void Lambert_Projection::ReadParameters()
{
    if (m_Variant == VariantSP1) {
        phi0 = Parameter(PC::LatitudeOfNaturalOrigin);
        lambda0 = Parameter(PC::LongitudeOfNaturalOrigin);
        k0 = Parameter(PC::ScaleFactorAtNaturalOrigin);
        FE = Parameter(PC::FalseEasting);
        FN = Parameter(PC::FalseNorthing);
    } else {
        phi1 = Parameter(PC::LatitudeOf1stStandardParallel);
        phi2 = Parameter(PC::LatitudeOf2ndStandardParallel);
        phiF = Parameter(PC::LatitudeOfFalseOrigin);
        lambdaF = Parameter(PC::LongitudeOfFalseOrigin);
        EF = Parameter(PC::EastingAtFalseOrigin);
        NF = Parameter(PC::NorthingAtFalseOrigin);
    }
}

// ln t, t = tan(pi/4 - phi/2) / ((1 - e sin(phi)) / (1 + e sin(phi)))^(e/2) the exponential of minus
// the isometric latitude, as ln tan(pi/4 - phi/2) + e atanh(e sin(phi)) from the sine and cosine of
// phi: the tangent taken as cos / (1 + sin) or (1 - sin) / cos has no cancellation next to either
// pole, where pi/4 - phi/2 would keep only the digits of phi's rounding. On an ellipsoid flatter
// than FlatEccentricity the two terms cancel to (1 - e) times their size as e nears 1, and
// e sin(phi) nears 1 next to a pole, where atanh loses the digits of 1 - e sin(phi): there ln t is
// taken as -(1 - e) atanh(sin(phi)) - e atanh(x), x = (1 - e) sin(phi) / (1 - e sin^2(phi)), from
// atanh(sin(phi)) - atanh(e sin(phi)) = atanh(x), two terms of one sign; atanh(x) as
// log1p(2x / (1 - x)) / 2, 2x / (1 - x) = 2 (1 - e) s (1 + s) / (c^2 (1 + e s)) for s = |sin(phi)|,
// c = cos(phi), exact where x is all but 0 (e next to 1) and where it is all but 1 (next to a pole).
double Lambert_Projection::LnT(double sinPhi, double cosPhi) const
{
    if (m_e < FlatEccentricity)
        return checked::log(ProjectionMath::TanHalfColatitude(sinPhi, cosPhi)) +
               ProjectionMath::EAtanh(m_e, m_e * sinPhi);
    const double s = std::fabs(sinPhi);
    const double atanhS = -checked::log(ProjectionMath::TanHalfColatitude(s, cosPhi));
    const double atanhX = 0.5 * std::log1p(2.0 * oneMinusE * s * (1.0 + s) / (cosPhi * cosPhi * (1.0 + m_e * s)));
    return std::copysign(oneMinusE * atanhS + m_e * atanhX, -sinPhi);
}

// m = cos(phi) / sqrt(1 - e^2 sin^2(phi)), the radius of the parallel over a, from the same sine
// and cosine: next to a pole m and t are both proportional to the colatitude, and taken from one
// cosine their ratios keep the precision that each alone loses to the rounding of phi. The root
// of cos^2(phi) + (1 - e^2) sin^2(phi), two positive terms, keeps its digits next to the pole of
// an ellipsoid as flat as a disc, where 1 - e^2 sin^2(phi) is all rounding.
double Lambert_Projection::M(double sinPhi, double cosPhi) const
{
    return cosPhi / checked::sqrt(cosPhi * cosPhi + oneMinusE2 * sinPhi * sinPhi);
}

// ln m = ln cos(phi) - ln(1 - e^2 sin^2(phi)) / 2 = -ln(1 + (1 - e^2) tan^2(phi)) / 2, as one
// logarithm of a sum of two positive terms: on an ellipsoid nearly as flat as a disc m is 1 to
// within (1 - e^2) tan^2(phi) at every latitude short of the pole, and the difference of the
// logarithms of M keeps none of that.
double Lambert_Projection::LnM(double sinPhi, double cosPhi) const
{
    const double tanPhi = sinPhi / cosPhi;
    return -0.5 * std::log1p(oneMinusE2 * tanPhi * tanPhi);
}

// n = (ln m1 - ln m2) / (ln t1 - ln t2) with both differences taken from the half difference h and
// the mean mu of the parallels, in forms that keep their relative precision however near the
// parallels lie and however near e is to 1: the differences of the logarithms themselves keep
// only their absolute rounding, which on nearly tangent parallels (a thousandth of a degree
// apart) put the cone constant 1e-11 off and a flat cone's grid 0.1 m off the closed formulas,
// and on an ellipsoid as flat as a disc (both differences (1 - e) times their size) 2 % off.
// With s1 - s2 = 2 cos(mu) sin(h), 1 - s1 s2 = sin^2(h) + cos^2(mu) and
// tan^2(phi1) - tan^2(phi2) = sin(phi1 - phi2) sin(phi1 + phi2) / (c1 c2)^2:
//     ln m1 - ln m2 = -ln(1 + (1 - e^2)(tan^2(phi1) - tan^2(phi2)) / (1 + (1 - e^2) tan^2(phi2))) / 2,
//     ln t1 - ln t2 = -atanh(X1) + e atanh(Xe) = -(1 - e) atanh(X1) - e atanh((X1 - Xe) / (1 - X1 Xe)),
//     X1 = (s1 - s2) / (1 - s1 s2),  Xe = e (s1 - s2) / (1 - e^2 s1 s2),
//     X1 - Xe = (s1 - s2)(1 - e)(1 + e s1 s2) / ((1 - s1 s2)(1 - e^2 s1 s2)),
// the last two terms of one sign. cos(mu) from the parallel nearer its pole, a sum of two positive
// terms that keeps its digits next to that pole.
double Lambert_Projection::ConeConstant(double s1, double c1, double s2, double c2) const
{
    const double h = 0.5 * (phi1 - phi2);
    const double sh = std::sin(h), ch = std::cos(h);
    const bool firstPoleward = std::fabs(phi1) >= std::fabs(phi2);
    const double cosMu = (firstPoleward ? c1 : c2) * ch + std::fabs((firstPoleward ? s1 : s2) * sh);
    // Parallels farther apart than the nearer's distance from the pole: atanh's argument,
    // 2 cos(mu) sin(h) / (sin^2(h) + cos^2(mu)), nears 1, where it loses its digits, and the
    // differences are far from 0 and keep theirs.
    if (std::fabs(sh) > 0.5 * cosMu)
        return (LnM(s1, c1) - LnM(s2, c2)) / (LnT(s1, c1) - LnT(s2, c2));
    const double sinMu = std::sin(0.5 * (phi1 + phi2));
    const double dS = 2.0 * cosMu * sh;
    const double tan2 = s2 / c2 * (s2 / c2);
    const double dTan2 = 2.0 * sh * ch * (2.0 * sinMu * cosMu) / (c1 * c2 * (c1 * c2));
    const double dLnM = -0.5 * std::log1p(oneMinusE2 * dTan2 / (1.0 + oneMinusE2 * tan2));
    const double oneMinusS1S2 = sh * sh + cosMu * cosMu;
    const double oneMinusE2S1S2 = oneMinusS1S2 + oneMinusE2 * s1 * s2;
    const double X1 = dS / oneMinusS1S2, Xe = m_e * dS / oneMinusE2S1S2;
    const double X1MinusXe = dS * oneMinusE * (1.0 + m_e * s1 * s2) / (oneMinusS1S2 * oneMinusE2S1S2);
    const double dLnT =
        -oneMinusE * checked::atanh(X1) - m_e * checked::atanh(X1MinusXe / (1.0 - X1 * Xe));
    return dLnM / dLnT;
}

void Lambert_Projection::ComputeConstants()
{
    // 1 - e^2 = (b / a)^2 from the axes, and 1 - e = (1 - e^2) / (1 + e): as e nears 1 the
    // subtractions from e^2 and e keep only their absolute rounding (on a disc-flat ellipsoid
    // 1 - e^2 is 8e-15, its rounding 0.07 % of it, 460 m of grid next to the pole).
    const double bOverA = m_Ellipsoid->b / m_a;
    oneMinusE2 = bOverA * bOverA;
    oneMinusE = oneMinusE2 / (1.0 + m_e);
    double mRef = 0.0, lnTRef = 0.0;
    if (m_Variant == VariantSP1) {
        const double s0 = std::sin(phi0), c0 = std::cos(phi0);
        mRef = M(s0, c0);
        lnTRef = LnT(s0, c0);
        n = s0;
        Estar = FE;
        Nstar = FN;
        lambdaOrigin = lambda0;
    } else {
        // Parallels symmetric about the equator make ln m1 = ln m2: a cone of constant 0.
        const std::string symmetric = SymmetricParallelsRefusal(m_MethodCode, phi1, phi2);
        if (!symmetric.empty()) {
            SetError(m_CRS->GetName() + "\n\n" + symmetric + ": the projection cannot be computed with them.");
            return;
        }
        const double s1 = std::sin(phi1), c1 = std::cos(phi1), s2 = std::sin(phi2), c2 = std::cos(phi2);
        const double m1 = M(s1, c1);
        const double lnT1 = LnT(s1, c1);
        // Equal standard parallels make the quotient 0/0; its limit is the cone constant of the
        // tangent cone, sin(phi1), as in the 1SP form.
        n = phi1 == phi2 ? s1 : ConeConstant(s1, c1, s2, c2);
        k0 = 1.0;
        Estar = EF;
        Nstar = NF;
        lambdaOrigin = lambdaF;
        mRef = m1;
        lnTRef = lnT1;
    }
    // A cone of constant 0 is a cylinder (the checks of the parameters keep it out).
    if (!(std::fabs(n) > 0.0)) {
        SetError(m_CRS->GetName() + "\n\nCannot compute projection constants");
        return;
    }
    sign = n < 0.0 ? -1.0 : 1.0;
    // For 1SP the scale factor k0 is folded into F.
    F = mRef * k0 / (n * checked::exp(n * lnTRef));
    aF = m_a * F;
    if (m_Variant == VariantSP1) {
        // a F t0^n in the forward's own form, so that the origin maps to the false origin exactly.
        rOrigin = aF * checked::exp(n * lnTRef);
    } else if (std::fabs(phiF) >= HalfPi - PoleInputTolerance) {
        // A false origin at a pole: the cone's apex (r = 0) in the cone's own hemisphere; the other
        // pole lies at infinity, where no grid can start.
        if (phiF * n < 0.0) {
            SetError(m_CRS->GetName() + "\n\nThe latitude of false origin lies at the pole opposite the apex of "
                                        "the cone, at an infinite distance on the grid: the projection cannot be "
                                        "computed with it.");
            return;
        }
        rOrigin = 0.0;
    } else {
        rOrigin = aF * checked::exp(n * LnT(std::sin(phiF), std::cos(phiF)));
    }

    conformal.Compute(m_e2);

    // The line scale approximation is taken about the parallel of least scale, the natural origin:
    // for 1SP the latitude of natural origin with scale k0; for 2SP the parallel phi = asin(n),
    // where the scale of the secant cone is below 1 (both parallels are needed to find it).
    double phiC = phi0;
    kCentral = k0;
    nCentral = Nstar;
    if (m_Variant == VariantSP2) {
        phiC = std::asin(n);
        const double sC = std::sin(phiC), cC = std::cos(phiC);
        const double r = aF * checked::exp(n * LnT(sC, cC));
        kCentral = r * n / (m_a * M(sC, cC));
        nCentral = Nstar + rOrigin - r; // northing of the natural origin on the central meridian
    }
    const double s = std::sin(phiC);
    const double w = 1.0 - m_e2 * s * s;
    const double nu0 = m_a / std::sqrt(w);
    const double rho0 = m_a * (1.0 - m_e2) / (w * std::sqrt(w));
    sixNuRho = 6.0 * nu0 * rho0;
}

bool Lambert_Projection::Forward(double latitude, double longitude, double *easting, double *northing,
                                 bool scaleFlag, double *convergence, double *pointScale) const
{
    // r = a F t^n, taken as a F exp(n ln t) with
    //     ln t = ln tan(pi/4 - phi/2) + e atanh(e sin(phi)),  tan(pi/4 - phi/2) = cos(phi) / (1 + sin(phi)),
    // which needs one logarithm and one exponential where t^n needs a tangent and two powers. The
    // form (1 - sin(phi)) / cos(phi) of the same tangent avoids cancellation in the south.
    const double sinPhi = std::sin(latitude), cosPhi = std::cos(latitude);
    // At a pole the cosine of the double nearest pi/2 is a residue of 6e-17, which a flat cone
    // (n = 0.02) raises to 0.44 in place of 0: the pole of the cone's hemisphere is its apex
    // (t = 0, r = 0), the other pole lies at infinity and has no grid coordinates.
    const bool atPole = std::fabs(latitude) >= HalfPi - PoleInputTolerance;
    if (atPole && latitude * n <= 0.0)
        return false;
    const double r = atPole ? 0.0 : aF * checked::exp(n * LnT(sinPhi, cosPhi));
    const double theta = n * ReduceLongitude(longitude - lambdaOrigin);
    *easting = Estar + r * std::sin(theta);
    *northing = Nstar + rOrigin - r * std::cos(theta);
    if (scaleFlag) {
        *convergence = atPole ? NotComputedDouble : -theta;
        // k = r n / (a m(phi)); at the apex a limit that is infinite but for a cone of n = 1.
        *pointScale = atPole ? NotComputedDouble : r * n / (m_a * M(sinPhi, cosPhi));
    }
    return true;
}

bool Lambert_Projection::Inverse(double easting, double northing, double *latitude, double *longitude) const
{
    const double dE = easting - Estar;
    const double dN = rOrigin - (northing - Nstar);
    const double rP = sign * std::sqrt(dE * dE + dN * dN);
    // The apex is the pole of the cone's hemisphere (for n < 0, t = 0^(1/n) would be a pole error).
    if (rP == 0.0) {
        *latitude = sign * HalfPi;
        *longitude = lambdaOrigin;
        return true;
    }
    // The cone's angle in its own quadrant (for n < 0 both coordinates of the radius change sign);
    // the cone spans n times a turn, and beyond it lies no meridian.
    const double thetaP = std::atan2(sign * dE, sign * dN);
    if (std::fabs(thetaP) > std::fabs(n) * Pi * (1.0 + 4.0 * DBL_EPSILON))
        return false;
    const double tP = checked::pow(rP / (m_a * F), 1.0 / n);
    double phi = 0.0;
    if (m_e < FlatEccentricity) {
        phi = conformal.LatitudeFromT(tP);
    } else {
        // On flatter ellipsoids the series in e^2, which stops at e^8, is centimetres off (1/f = 30)
        // or no latitude at all: Newton's method on tan(phi) from the tangent of the conformal
        // latitude, tan(chi) = sinh(-ln t') = (1 - t'^2) / (2 t'), half the larger term where the
        // square would overflow; false where it does not settle (an ellipsoid so flat that the
        // grid no longer resolves the latitude).
        const double tauPrime = tP > 1e100 ? -0.5 * tP : tP < 1e-100 ? 0.5 / tP : (1.0 - tP) * (1.0 + tP) / (2.0 * tP);
        double tanPhi = 0.0;
        if (std::isinf(tauPrime))
            phi = std::copysign(HalfPi, tauPrime);
        else if (ProjectionMath::TanLatitudeFromConformal(m_e, oneMinusE2, tauPrime, MaxIterations, &tanPhi))
            phi = std::atan(tanPhi);
        else
            return false;
    }
    // The pole opposite the apex lies at infinity: a radius so large that its latitude rounds
    // to that pole has no place.
    if (phi * n < 0.0 && !(std::fabs(phi) < HalfPi - PoleInputTolerance))
        return false;
    *latitude = phi;
    *longitude = ReduceLongitude(thetaP / n + lambdaOrigin);
    return true;
}

void Lambert_Projection::PointScaleAndConvergence(double easting, double northing, double *convergence,
                                                  double *pointScale) const
{
    InverseThenForwardPointScale(easting, northing, convergence, pointScale);
}

// Scale of a line from the northings of its ends: k = k0 (1 + (d1^2 + d1 d2 + d2^2) / (6 nu0 rho0)),
// with d the northing from the parallel of least scale.
double Lambert_Projection::LineScaleFactor(double, double northing1, double, double northing2) const
{
    const double d1 = northing1 - nCentral;
    const double d2 = northing2 - nCentral;
    return kCentral * (1.0 + (d1 * d1 + d1 * d2 + d2 * d2) / sixNuRho);
}

double Lambert_Projection::OriginLatitude() const { return m_Variant == VariantSP1 ? phi0 : phiF; }

double Lambert_Projection::OriginLongitude() const { return m_Variant == VariantSP1 ? lambda0 : lambdaF; }

} // namespace Domain::EPSG
