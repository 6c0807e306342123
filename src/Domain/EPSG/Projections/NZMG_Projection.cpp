// New Zealand Map Grid (EPSG method 9811), EPSG Guidance Note 7 part 2. The coefficient sets are
// those of the guidance note; the point-scale series K1..K8 gives the scale from the isometric
// latitude difference. Longitudes west of Greenwich are taken east of it (the grid straddles the
// antimeridian).
#include "Domain/EPSG/Projections/NZMG_Projection.h"

#include <cmath>

#include "App/ApplicationConstants.h"
#include "Utils/Mathutils.h"

namespace Domain::EPSG {

namespace {
constexpr double A[10] = {0.6399175073, -0.1358797613, 0.063294409, -0.02526853, 0.0117879,
                          -0.0055161,   0.0026906,     -0.001333,   0.00067,     -0.00034};
constexpr double D[9] = {1.5627014243, 0.5185406398, -0.03333098, -0.1052906, -0.0368594,
                         0.007317,     0.0122,       0.00394,     -0.0013};
constexpr Complex B[6] = {{0.7557853228, 0.0},        {0.249204646, 0.003371507},
                          {-0.001541739, 0.04105856}, {-0.10162907, 0.01727609},
                          {-0.26623489, -0.36249218}, {-0.6870983, -1.1651967}};
constexpr Complex C[6] = {{1.3231270439, 0.0},        {-0.577245789, -0.007809598},
                          {0.508307513, -0.112208952}, {-0.15094762, 0.18200602},
                          {1.01418179, 1.64497696},    {1.9660549, 2.5127645}};
constexpr double K[8] = {1.3230946238, -0.8680281742, 0.6629999306, -0.14371346,
                         0.05551665,   -0.00729966,   0.001708,     -0.00021};
// Degrees per radian and radians per degree as the guidance note writes them.
constexpr double DegreesPerRadianNZ = 57.29577951308232;
constexpr double RadiansPerDegreeNZ = 0.017453292519943295;
// The latitude difference is counted in units of 10^5 arc-seconds: 3600 / 10^5.
constexpr double ArcSecondUnits = 0.036;
// How far (metres) the forward projection of an inverse's result may lie from the grid point.
constexpr double InverseCheckTolerance = 1e-3;
// The inverse's iteration: at most this many steps, and none after one that moved z (radians of
// the isometric latitude and longitude, |re| + |im|) by no more than the limit. Newton's method
// squares the error at each step, and the polynomial's second derivative over its first is
// below 4 within several thousand kilometres of the origin: after a step of 1e-9 the error is
// below 4e-18, far under a micrometre.
constexpr int MaxNewtonSteps = 20;
constexpr double NewtonStepLimit = 1e-9;
// Where the settled iteration's result lies within these distances of the origin (radians of
// latitude and longitude, 6 and 30 degrees) the guidance note's two latitude series undo each
// other to 0.1 mm or better: its forward projection is the polynomial at the root found, which
// is the grid point, and it is not projected again to be checked. Farther out the series part
// (by 0.5 mm at 7 degrees, by metres at 15) and a root reached there may be no place whose
// projection is the grid point: every such result is checked.
constexpr double TrustedLatitude = 6.0 * 0.017453292519943295;
constexpr double TrustedLongitude = 30.0 * 0.017453292519943295;

// The complex arithmetic of ComplexMultiply, ComplexAdd, ComplexScale and ComplexDivide
// (Utils/Vectorutils.h), inline: the polynomials evaluate some forty of them per point.
inline Complex Mul(const Complex &a, const Complex &b) { return {a.re * b.re - a.im * b.im, a.re * b.im + b.re * a.im}; }
inline Complex Add(const Complex &a, const Complex &b) { return {a.re + b.re, a.im + b.im}; }
inline Complex Scale(const Complex &a, double s) { return {a.re * s, a.im * s}; }
inline Complex Div(const Complex &a, const Complex &b)
{
    const double d = b.re * b.re + b.im * b.im;
    return Mul(a, Complex{b.re / d, -b.im / d});
}

// The polynomials are evaluated in Estrin's order (pairs of terms, then pairs of pairs with the
// square and fourth power of the variable): the same sums as Horner's scheme, with a chain of
// dependent operations half as long.

// sum_{n=0..9} c[n] x^n.
inline double Poly10(const double c[10], double x)
{
    const double x2 = x * x, x4 = x2 * x2, x8 = x4 * x4;
    const double q0 = c[0] + c[1] * x, q1 = c[2] + c[3] * x, q2 = c[4] + c[5] * x, q3 = c[6] + c[7] * x,
                 q4 = c[8] + c[9] * x;
    return (q0 + x2 * q1) + x4 * (q2 + x2 * q3) + x8 * q4;
}

// sum_{n=0..8} c[n] x^n.
inline double Poly9(const double c[9], double x)
{
    const double x2 = x * x, x4 = x2 * x2, x8 = x4 * x4;
    const double q0 = c[0] + c[1] * x, q1 = c[2] + c[3] * x, q2 = c[4] + c[5] * x, q3 = c[6] + c[7] * x;
    return (q0 + x2 * q1) + x4 * (q2 + x2 * q3) + x8 * c[8];
}

// sum_{n=0..7} c[n] x^n.
inline double Poly8(const double c[8], double x)
{
    const double x2 = x * x, x4 = x2 * x2;
    const double q0 = c[0] + c[1] * x, q1 = c[2] + c[3] * x, q2 = c[4] + c[5] * x, q3 = c[6] + c[7] * x;
    return (q0 + x2 * q1) + x4 * (q2 + x2 * q3);
}

// Powers of a complex number shared by the polynomials of one point.
struct Powers {
    Complex z, z2, z4;
    explicit Powers(const Complex &v) : z(v), z2(Mul(v, v)), z4(Mul(z2, z2)) {}
};

// sum_{n=0..5} c[n] z^n.
inline Complex Poly6(const Complex c[6], const Powers &p)
{
    const Complex q0 = Add(c[0], Mul(c[1], p.z)), q1 = Add(c[2], Mul(c[3], p.z)), q2 = Add(c[4], Mul(c[5], p.z));
    return Add(Add(q0, Mul(p.z2, q1)), Mul(p.z4, q2));
}

// sum_{n=0..4} c[n] z^n.
inline Complex Poly5(const Complex c[5], const Powers &p)
{
    const Complex q0 = Add(c[0], Mul(c[1], p.z)), q1 = Add(c[2], Mul(c[3], p.z));
    return Add(Add(q0, Mul(p.z2, q1)), Mul(p.z4, c[4]));
}
} // namespace

NZMG_Projection::NZMG_Projection(CoordRefSys *crs) : Projection(crs)
{
    m_Variant = NoVariant;
    m_RequiredParameterCount = 4;
}

std::string NZMG_Projection::GetName() const { return "New Zealand Map Grid"; }

void NZMG_Projection::ReadParameters()
{
    m_phi0 = Parameter(PC::LatitudeOfNaturalOrigin);
    m_lambda0 = Parameter(PC::LongitudeOfNaturalOrigin);
    m_FE = Parameter(PC::FalseEasting);
    m_FN = Parameter(PC::FalseNorthing);
}

void NZMG_Projection::ComputeConstants()
{
    // The coefficients are fixed (independent of the ellipsoid); a is the base's copy.
    for (int i = 0; i < 10; ++i)
        m_A[i] = A[i];
    for (int i = 0; i < 9; ++i)
        m_D[i] = D[i];
    for (int i = 0; i < 6; ++i) {
        m_B[i] = B[i];
        m_C[i] = C[i];
    }
    for (int i = 0; i < 8; ++i)
        m_K[i] = K[i];
    // The coefficients of the derivative, n Bn, and of the Newton step's numerator, (n - 1) Bn.
    for (int i = 0; i < 6; ++i)
        m_dB[i] = Scale(B[i], i + 1.0);
    for (int i = 1; i < 6; ++i)
        m_nB[i - 1] = Scale(B[i], static_cast<double>(i));
}

bool NZMG_Projection::Forward(double latitude, double longitude, double *easting, double *northing,
                              bool scaleFlag, double *convergence, double *pointScale) const
{
    const double dPhi = (latitude * DegreesPerRadianNZ - m_phi0 * DegreesPerRadianNZ) * ArcSecondUnits;
    const double dPsi = dPhi * Poly10(m_A, dPhi);
    const Powers z(Complex{dPsi, ReduceLongitude(longitude - m_lambda0)});
    // zeta = sum Bn z^n.
    const Complex zeta = Mul(Poly6(m_B, z), z.z);
    *northing = m_FN + m_a * zeta.re;
    *easting = m_FE + m_a * zeta.im;
    if (scaleFlag) {
        // w = a dzeta/dz = a sum n Bn z^(n-1).
        const Complex w = Scale(Poly6(m_dB, z), m_a);
        *convergence = std::atan(w.im / w.re);
        const double s = Poly8(m_K, dPsi);
        *pointScale = std::sqrt(w.re * w.re + w.im * w.im) * s / m_a;
    }
    return true;
}

bool NZMG_Projection::Inverse(double easting, double northing, double *latitude, double *longitude) const
{
    const Complex zeta{(northing - m_FN) / m_a, (easting - m_FE) / m_a};
    // First guess z = sum Cn zeta^n.
    Complex z = Mul(Poly6(m_C, Powers(zeta)), zeta);
    // Newton-Raphson steps z = (zeta + sum (n-1) Bn z^n) / (sum n Bn z^(n-1)): the guidance
    // note's two, which hold over New Zealand, and more while the step still moves z (farther
    // out, where the first guess is poorer), up to a bound.
    bool settled = false;
    for (int step = 0; step < MaxNewtonSteps; ++step) {
        const Powers p(z);
        const Complex numerator = Add(Mul(Poly5(m_nB, p), p.z2), zeta);
        const Complex denominator = Poly6(m_dB, p);
        const Complex next = Div(numerator, denominator);
        const double moved = std::fabs(next.re - z.re) + std::fabs(next.im - z.im);
        z = next;
        if (!(moved > NewtonStepLimit)) {
            settled = true;
            break;
        }
    }
    double lambda = m_lambda0 + z.im;
    if (lambda > Pi)
        lambda -= TwoPi;
    else if (lambda < -Pi)
        lambda += TwoPi;
    const double dPsi = z.re;
    const double sum = Poly9(m_D, dPsi);
    const double phi = m_phi0 + RadiansPerDegreeNZ * (dPsi / ArcSecondUnits) * sum;
    // Far outside New Zealand the iteration can settle on another root of the polynomial and
    // give a place on another continent, and the latitude series no longer undo each other: a
    // result there is one only where its forward projection gives the grid point back.
    if (!settled || !(std::fabs(phi - m_phi0) <= TrustedLatitude) || !(std::fabs(z.im) <= TrustedLongitude)) {
        double E = 0.0, N = 0.0, unused = 0.0;
        if (!Forward(phi, lambda, &E, &N, false, &unused, &unused))
            return false;
        const double dE = E - easting, dN = N - northing;
        if (!(dE * dE + dN * dN <= InverseCheckTolerance * InverseCheckTolerance))
            return false;
    }
    *latitude = phi;
    *longitude = lambda;
    return true;
}

void NZMG_Projection::PointScaleAndConvergence(double easting, double northing, double *convergence,
                                               double *pointScale) const
{
    InverseThenForwardPointScale(easting, northing, convergence, pointScale);
}

double NZMG_Projection::LineScaleFactor(double easting1, double northing1, double easting2,
                                        double northing2) const
{
    // A plain mean of the three point scales (not Simpson's rule).
    double k1 = 0.0, km = 0.0, k2 = 0.0;
    LinePointScales(easting1, northing1, easting2, northing2, &k1, &km, &k2);
    return (k1 + k2 + km) / 3.0;
}

} // namespace Domain::EPSG
