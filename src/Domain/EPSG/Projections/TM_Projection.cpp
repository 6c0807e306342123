// Transverse Mercator (EPSG 9807) and the formulas it shares with the south-orientated form
// (EPSG 9808). Symbols as in EPSG Guidance Note 7-2 section 3.4.1 (the Poder/Engsager series in
// the third flattening n).
//
// The series sums sum h_i sin(2i xi) cosh(2i eta) and sum h_i cos(2i xi) sinh(2i eta) are the
// real and imaginary parts of sum h_i sin(2i zeta) for zeta = xi + i eta; they are evaluated
// together by Clenshaw summation, which needs one circular and one hyperbolic function pair in
// place of sixteen. Likewise the conformal latitude beta and the angles xi0, eta0 are taken from
// tan(beta) by equivalent forms (atan2 in place of asin) that stay accurate near the poles.
//
// Convergence and point scale go beyond the guidance note, which gives Redfearn's series in the
// longitude difference for them (convergence to omega^3, scale to omega^6): those series drift
// from the directions and distances of the grid itself by 1.3 to 72 arc-seconds at 10 to 23
// degrees from the central meridian, where wide-extent grids reach. Here both are taken from the
// mapping that gives the grid coordinates, as its derivative: the transverse Mercator of the
// conformal sphere (whose convergence and scale are closed expressions) followed by the series
// zeta = zeta0 + sum h_k sin(2k zeta0), whose complex derivative rotates and scales every
// direction at the point alike. They are then exact wherever the grid coordinates are.
#include "Domain/EPSG/Projections/TM_Projection.h"

#include <cmath>

#include "Domain/EPSG/Projections/ProjectionMath.h"

#include "Utils/MathError.h"

namespace Domain::EPSG {

namespace {

constexpr double HalfPi = 1.5707963267948966;
// Within about two arc-seconds of a pole the isometric latitude of the origin is not used.
constexpr double PoleBand = 1.570786631;
constexpr double PoleTolerance = 1e-12;

// Clenshaw's recurrence b_k = c_k + y b_{k+1} - b_{k+2}, k = 4 down to 1, for the complex
// y = 2 cos(2 zeta) = yr + i yi: gives b_1 and b_2, from which the sums of sines and of cosines
// of the multiple angles follow.
struct Clenshaw {
    double b1r = 0.0, b1i = 0.0, b2r = 0.0, b2i = 0.0;

    Clenshaw(const double c[4], double yr, double yi)
    {
        for (int k = 3; k >= 0; --k) {
            const double br = c[k] + yr * b1r - yi * b1i - b2r;
            const double bi = yr * b1i + yi * b1r - b2i;
            b2r = b1r;
            b2i = b1i;
            b1r = br;
            b1i = bi;
        }
    }
};

// sum_{k=1..4} c[k-1] * sin(2k zeta) for complex zeta = xi + i eta; by the recurrence the sum is
// b_1 sin(2 zeta). The caller passes sin(2 xi), cos(2 xi), sinh(2 eta) and cosh(2 eta), which it
// can mostly form without further library calls.
inline void ClenshawSin(const double c[4], double s2, double c2, double sh2, double ch2, double *re, double *im)
{
    // sin(2 zeta) = sin(2xi) cosh(2eta) + i cos(2xi) sinh(2eta);
    // cos(2 zeta) = cos(2xi) cosh(2eta) - i sin(2xi) sinh(2eta).
    const double sr = s2 * ch2, si = c2 * sh2;
    const Clenshaw b(c, 2.0 * c2 * ch2, -2.0 * s2 * sh2);
    *re = b.b1r * sr - b.b1i * si;
    *im = b.b1r * si + b.b1i * sr;
}

inline void ClenshawSin(const double c[4], double xi, double eta, double *re, double *im)
{
    const double ex = std::exp(2.0 * eta);
    ClenshawSin(c, std::sin(2.0 * xi), std::cos(2.0 * xi), 0.5 * (ex - 1.0 / ex), 0.5 * (ex + 1.0 / ex), re, im);
}

// sum_{k=1..4} c[k-1] * cos(2k zeta) for complex zeta; the sum is b_1 cos(2 zeta) - b_2.
// Arguments as for ClenshawSin.
inline void ClenshawCos(const double c[4], double s2, double c2, double sh2, double ch2, double *re, double *im)
{
    const double cr = c2 * ch2, ci = -s2 * sh2; // cos(2 zeta)
    const Clenshaw b(c, 2.0 * cr, 2.0 * ci);
    *re = b.b1r * cr - b.b1i * ci - b.b2r;
    *im = b.b1r * ci + b.b1i * cr - b.b2i;
}

using ProjectionMath::SinCosSmall;
using ProjectionMath::SinhCoshOfEAtanh;
using ProjectionMath::SinhCoshSmall;

} // namespace

void TMCore::Compute(double a_, double e_, double e2_, double ep2_, double invF, double phi0)
{
    a = a_;
    e = e_;
    e2 = e2_;
    ep2 = ep2_;
    invE2m = 1.0 / (1.0 - e2);
    // A sphere carries no inverse flattening: its flattening is 0, not 1/0.
    const double f = invF != 0.0 ? 1.0 / invF : 0.0;
    n = f / (2.0 - f);
    const double n2 = n * n, n3 = n2 * n, n4 = n2 * n2;
    B = a / (1.0 + n) * (1.0 + n2 / 4.0 + n4 / 64.0);
    BOverA = B / a;
    h[0] = n / 2.0 - (2.0 / 3.0) * n2 + (5.0 / 16.0) * n3 + (41.0 / 180.0) * n4;
    h[1] = (13.0 / 48.0) * n2 - (3.0 / 5.0) * n3 + (557.0 / 1440.0) * n4;
    h[2] = (61.0 / 240.0) * n3 - (103.0 / 140.0) * n4;
    h[3] = (49561.0 / 161280.0) * n4;
    for (int k = 0; k < 4; ++k)
        dh[k] = 2.0 * (k + 1) * h[k];
    hP[0] = n / 2.0 - (2.0 / 3.0) * n2 + (37.0 / 96.0) * n3 - (1.0 / 360.0) * n4;
    hP[1] = (1.0 / 48.0) * n2 + (1.0 / 15.0) * n3 - (437.0 / 1440.0) * n4;
    hP[2] = (17.0 / 480.0) * n3 - (37.0 / 840.0) * n4;
    hP[3] = (4397.0 / 161280.0) * n4;
    conformal.Compute(e2);

    conformalN.Compute(invF);

    if (phi0 == 0.0) {
        M0 = 0.0;
    } else if (std::fabs(phi0 - HalfPi) < PoleTolerance) {
        M0 = B * HalfPi;
    } else if (std::fabs(phi0 + HalfPi) < PoleTolerance) {
        M0 = -B * HalfPi;
    } else if (std::fabs(phi0) > PoleBand) {
        // So close to a pole that tan(phi0) loses the isometric latitude: the meridian arc series.
        MeridianArcSeries arc;
        arc.Compute(e2);
        M0 = arc.Arc(a, phi0);
    } else {
        const double Q0 = std::asinh(checked::tan(phi0)) - e * checked::atanh(e * std::sin(phi0));
        const double beta0 = std::atan(std::sinh(Q0));
        const double xi00 = checked::asin(std::sin(beta0));
        double re = 0.0, im = 0.0;
        ClenshawSin(h, xi00, 0.0, &re, &im);
        M0 = B * (xi00 + re);
    }
}

void TMCore::Forward(double phi, double omega, double k0, double *x, double *y, bool scaleFlag, double *convergence,
                     double *pointScale) const
{
    const double sinPhi = std::sin(phi), cosPhi = std::cos(phi);
    // tan(beta) = sinh(Q) with Q = asinh(tan phi) - e atanh(e sin phi):
    // sinh(u - v) = tan(phi) cosh(v) - sec(phi) sinh(v), v = e atanh(e sin phi).
    const double tau = sinPhi / cosPhi;
    double shv = 0.0, chv = 1.0;
    SinhCoshOfEAtanh(e, e * sinPhi, &shv, &chv);
    const double tauP = tau * chv - std::sqrt(1.0 + tau * tau) * shv;
    const double sinOmega = std::sin(omega), cosOmega = std::cos(omega);
    // eta0 = atanh(cos(beta) sin(omega)) = asinh(sin(omega) / sqrt(tan^2(beta) + cos^2(omega)));
    // xi0 = asin(sin(beta) cosh(eta0)) = atan2(tan(beta), cos(omega)).
    const double shEta0 = sinOmega / std::sqrt(tauP * tauP + cosOmega * cosOmega);
    // At 90 degrees from the central meridian on the equator cos(beta) sin(omega) = tanh(eta0)
    // reaches 1 and eta0 is infinite: a singularity of atanh, reported as such.
    const double thEta0 = shEta0 / std::sqrt(1.0 + shEta0 * shEta0);
    if (!(std::fabs(thEta0) < 1.0)) [[unlikely]]
        RaiseMathError(MathErrorSing, "atanh", thEta0, 0.0);
    const double eta0 = std::asinh(shEta0);
    const double xi0 = std::atan2(tauP, cosOmega);
    // The double angles for the series follow algebraically: sin(xi0) = tan(beta) / D,
    // cos(xi0) = cos(omega) / D and cosh^2(eta0) = 1 + sinh^2(eta0).
    const double iD2 = 1.0 / (tauP * tauP + cosOmega * cosOmega);
    const double shEta0Sq = shEta0 * shEta0;
    const double s2 = 2.0 * tauP * cosOmega * iD2, c2 = (cosOmega * cosOmega - tauP * tauP) * iD2;
    const double sh2 = 2.0 * shEta0 * std::sqrt(1.0 + shEta0Sq), ch2 = 1.0 + 2.0 * shEta0Sq;
    double re = 0.0, im = 0.0;
    ClenshawSin(h, s2, c2, sh2, ch2, &re, &im);
    *x = B * (eta0 + im);
    *y = B * (xi0 + re) - M0;
    if (!scaleFlag)
        return;
    // The derivative of the series, dzeta/dzeta0 = 1 + sum 2k h_k cos(2k zeta0) = p - i q, turns
    // every direction at the point by atan2(-q, p) (directions counted from the xi axis, grid
    // north, towards the eta axis, grid east) and scales it by |p - i q|.
    double dre = 0.0, dim = 0.0;
    ClenshawCos(dh, s2, c2, sh2, ch2, &dre, &dim);
    const double p = 1.0 + dre, q = -dim;
    // On the conformal sphere the meridian lies at -atan(sin(beta) tan(omega)) from grid north,
    // sin(beta) = tan(beta) / sqrt(1 + tan^2(beta)); the series turns it further.
    *convergence = -std::atan2(tauP * sinOmega, std::sqrt(1.0 + tauP * tauP) * cosOmega) - std::atan2(q, p);
    // The scale of the ellipsoid on the conformal sphere of radius a, cos(beta) / (cos(phi) nu / a),
    // times that of the sphere's transverse Mercator, 1 / sqrt(1 - cos^2(beta) sin^2(omega)),
    // is sqrt(1 - e^2 sin^2(phi)) / (cos(phi) sqrt(tan^2(beta) + cos^2(omega))); the series and
    // the grid's radius B / a and k0 scale it further.
    *pointScale = k0 * BOverA * std::hypot(p, q) * std::sqrt((1.0 - e2 * sinPhi * sinPhi) * iD2) / cosPhi;
}

bool TMCore::Inverse(double etaP, double xiP, double *phi, double *omega) const
{
    // One sine-cosine pair and one exponential serve the series and the angles after it: the
    // double angles by the double-angle formulas, xi0' = xi' - re and eta0' = eta' - im by the
    // addition theorems with the small corrections re and im.
    const double s1 = std::sin(xiP), c1 = std::cos(xiP);
    const double ex = std::exp(etaP), iex = 1.0 / ex;
    const double sh1 = 0.5 * (ex - iex), ch1 = 0.5 * (ex + iex);
    double re = 0.0, im = 0.0;
    ClenshawSin(hP, 2.0 * s1 * c1, c1 * c1 - s1 * s1, 2.0 * sh1 * ch1, ch1 * ch1 + sh1 * sh1, &re, &im);
    double sr = 0.0, cr = 1.0, shIm = 0.0, chIm = 1.0;
    SinCosSmall(re, &sr, &cr);
    SinhCoshSmall(im, &shIm, &chIm);
    const double sinXi = s1 * cr - c1 * sr;   // sin(xi' - re)
    const double cosXi = c1 * cr + s1 * sr;   // cos(xi' - re)
    const double shEta = sh1 * chIm - ch1 * shIm; // sinh(eta' - im)
    const double chEta = ch1 * chIm - sh1 * shIm; // cosh(eta' - im)
    // tan(beta') = sin(xi0') / sqrt(cosh^2(eta0') - sin^2(xi0')) = sin(xi0') / sqrt(sinh^2(eta0') + cos^2(xi0')),
    // sec(beta') = cosh(eta0') / sqrt(sinh^2(eta0') + cos^2(xi0')).
    const double rD = 1.0 / std::sqrt(shEta * shEta + cosXi * cosXi);
    const double tauP = sinXi * rD;
    const double tauP1 = chEta * rD;
    const double cosChi = 1.0 / tauP1, sinChi = tauP * cosChi;
    // omega = asin(tanh(eta0') / cos(beta')) = atan2(sinh(eta0'), cos(xi0')).
    *omega = std::atan2(shEta, cosXi);
    if (conformalN.exact) {
        // The latitude from the conformal latitude chi = beta' by its series in the third
        // flattening, exact to rounding on every terrestrial ellipsoid: no iteration.
        *phi = conformalN.Latitude(std::atan(tauP), sinChi, cosChi);
        return std::isfinite(*phi);
    }
    // The latitude from the conformal latitude chi = beta': Q'' = Q' + e atanh(e tanh Q'') for the
    // isometric latitudes Q' = asinh(tan(chi)) and Q'' = asinh(tan(phi)). The Guidance Note
    // repeats that step as a fixed-point iteration, which gains only a factor e^2 (about 1/150) a
    // step and needs eight or nine steps to settle in doubles. The same equation, written for
    // tau = tan(phi) = sinh(Q''), reads tau' = tau cosh(v) - sec(phi) sinh(v) with
    // v = e atanh(e sin(phi)), and Newton's method on it, with
    //     d tau' / d tau = (1 - e^2) sec(chi) sec(phi) / (1 + (1 - e^2) tau^2),
    // settles in one step when it starts from the closed series in the conformal latitude
    // (good to about 1e-13 rad), and in a few from any start. Non-finite input never settles,
    // so the steps are bounded and such input is reported as a failure instead of looping.
    // (sec(chi) in the derivative is taken at the target rather than at each step's value: the
    // two differ by the tiny residual, which keeps the quadratic convergence.)
    const double chi = std::atan(tauP);
    // Series start phi_s = chi + delta, delta the series in e.
    const double delta = conformal.Correction(sinChi, cosChi);
    double sd = 0.0, cd = 1.0;
    SinCosSmall(delta, &sd, &cd);
    const double sinS = sinChi * cd + cosChi * sd; // sin(phi_s)
    const double cosS = cosChi * cd - sinChi * sd; // cos(phi_s)

    const double e2m = 1.0 - e2;
    const double absTauP = std::fabs(tauP);
    const double tol = NewtonTolerance * (absTauP > 1.0 ? absTauP : 1.0);
    // First step, in the sine and cosine of the start.
    const double secS = 1.0 / cosS;
    const double tauS = sinS * secS;
    double shv = 0.0, chv = 1.0;
    SinhCoshOfEAtanh(e, e * sinS, &shv, &chv);
    const double tauPs = (sinS * chv - shv) * secS;
    // 1 / (e2m sec(phi_s) sec(chi)) as products: cos(phi_s) and cos(chi) are at hand.
    const double dtauS = (tauP - tauPs) * (1.0 + e2m * tauS * tauS) * (cosS * cosChi) * invE2m;
    if (std::fabs(dtauS) < tol && std::fabs(dtauS) < 1e-8 * (std::fabs(tauS) > 1.0 ? std::fabs(tauS) : 1.0)) {
        // A correction this small enters the latitude to first order, which spares the
        // arctangent: d phi = d tau cos^2(phi); the second-order term is below 1e-16 rad at the
        // bound and of order 1e-26 rad in practice.
        *phi = chi + delta + dtauS * cosS * cosS;
    } else {
        double tau = tauS + dtauS;
        bool settled = false;
        for (int i = 0; i < MaxIterations; ++i) {
            const double tau1 = std::sqrt(1.0 + tau * tau);
            SinhCoshOfEAtanh(e, e * tau / tau1, &shv, &chv);
            const double tauPi = tau * chv - tau1 * shv;
            const double dtau = (tauP - tauPi) * (1.0 + e2m * tau * tau) / (e2m * tau1 * tauP1);
            tau += dtau;
            if (std::fabs(dtau) < tol) {
                settled = true;
                break;
            }
        }
        if (!settled || !std::isfinite(tau)) [[unlikely]]
            return false;
        *phi = std::atan(tau);
    }
    return true;
}

// ---- TM_Projection ---------------------------------------------------------------------------

TM_Projection::TM_Projection(CoordRefSys *crs) : TM_Projection(crs, 1.0) {}

TM_Projection::TM_Projection(CoordRefSys *crs, double axisSign) : Projection(crs), axisSign(axisSign)
{
    m_Variant = NoVariant;
    m_RequiredParameterCount = 5;
}

std::string TM_Projection::GetName() const { return "Transverse Mercator"; }

void TM_Projection::ReadParameters()
{
    phi0 = Parameter(PC::LatitudeOfNaturalOrigin);
    lambda0 = Parameter(PC::LongitudeOfNaturalOrigin);
    k0 = Parameter(PC::ScaleFactorAtNaturalOrigin);
    FE = Parameter(PC::FalseEasting);
    FN = Parameter(PC::FalseNorthing);
}

void TM_Projection::ComputeConstants()
{
    core.Compute(m_a, m_e, m_e2, m_ep2, m_invF, phi0);
    invBk0 = 1.0 / (core.B * k0);
    signedK0 = axisSign * k0;
    signedInvBk0 = axisSign * invBk0;
}

bool TM_Projection::Forward(double latitude, double longitude, double *easting, double *northing,
                            bool scaleFlag, double *convergence, double *pointScale) const
{
    const double omega = ReduceLongitude(longitude - lambda0);
    double x = 0.0, y = 0.0;
    // Convergence and scale are those of the ordinary grid, with the same sign, on reversed axes too.
    core.Forward(latitude, omega, k0, &x, &y, scaleFlag, convergence, pointScale);
    *easting = FE + signedK0 * x;
    *northing = FN + signedK0 * y;
    return true;
}

bool TM_Projection::Inverse(double easting, double northing, double *latitude, double *longitude) const
{
    double omega = 0.0;
    if (!core.Inverse((easting - FE) * signedInvBk0, (axisSign * (northing - FN) + k0 * core.M0) * invBk0,
                      latitude, &omega))
        return false;
    *longitude = ReduceLongitude(lambda0 + omega);
    // Far from the central meridian the forward and inverse series part (by a millimetre some 20
    // degrees out, by metres beyond), and behind the poles the inverse gives a position of
    // another grid point: there the forward, which defines the grid, is solved for the grid
    // point by Newton steps, or the point is refused.
    if (std::fabs(omega) > SeriesPartLongitude && !SettleOnGridPoint(easting, northing, latitude, longitude))
        return false;
    return true;
}

void TM_Projection::PointScaleAndConvergence(double easting, double northing, double *convergence,
                                             double *pointScale) const
{
    // From the geographic position of the grid point, with the forward's exact formulas; the
    // south-orientated grid inverts its westing and southing to the same point.
    InverseThenForwardPointScale(easting, northing, convergence, pointScale);
}

double TM_Projection::LineScaleFactor(double easting1, double northing1, double easting2, double northing2) const
{
    return SimpsonLineScaleFactor(easting1, northing1, easting2, northing2);
}

double TM_Projection::OriginLatitude() const { return phi0; }

double TM_Projection::OriginLongitude() const { return lambda0; }

} // namespace Domain::EPSG
