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
}

bool NZMG_Projection::Forward(double latitude, double longitude, double *easting, double *northing,
                              bool scaleFlag, double *convergence, double *pointScale) const
{
    const double dPhi = (latitude * DegreesPerRadianNZ - m_phi0 * DegreesPerRadianNZ) * ArcSecondUnits;
    double dPsi = m_A[9];
    for (int n = 8; n >= 0; --n)
        dPsi = dPsi * dPhi + m_A[n];
    dPsi *= dPhi;
    const Complex z{dPsi, ReduceLongitude(longitude - m_lambda0)};
    // zeta = sum Bn z^n by Horner's scheme.
    Complex zeta = m_B[5];
    for (int n = 4; n >= 0; --n) {
        zeta = Mul(zeta, z);
        zeta = Add(zeta, m_B[n]);
    }
    zeta = Mul(zeta, z);
    *northing = m_FN + m_a * zeta.re;
    *easting = m_FE + m_a * zeta.im;
    if (scaleFlag) {
        // w = a dzeta/dz = a sum n Bn z^(n-1).
        Complex w = Scale(m_B[5], 6.0);
        for (int n = 4; n >= 0; --n) {
            w = Mul(w, z);
            w = Add(w, Scale(m_B[n], n + 1.0));
        }
        w = Scale(w, m_a);
        *convergence = std::atan(w.im / w.re);
        double s = m_K[7];
        for (int n = 6; n >= 0; --n)
            s = s * dPsi + m_K[n];
        *pointScale = std::sqrt(w.re * w.re + w.im * w.im) * s / m_a;
    }
    return true;
}

bool NZMG_Projection::Inverse(double easting, double northing, double *latitude, double *longitude) const
{
    const Complex zeta{(northing - m_FN) / m_a, (easting - m_FE) / m_a};
    // First guess z = sum Cn zeta^n.
    Complex z = m_C[5];
    for (int n = 4; n >= 0; --n) {
        z = Mul(z, zeta);
        z = Add(z, m_C[n]);
    }
    z = Mul(z, zeta);
    // Two Newton-Raphson steps: z = (zeta + sum (n-1) Bn z^n) / (sum n Bn z^(n-1)).
    for (int step = 0; step < 2; ++step) {
        Complex numerator = Scale(m_B[5], 5.0);
        for (int n = 4; n >= 1; --n) {
            numerator = Mul(numerator, z);
            numerator = Add(numerator, Scale(m_B[n], static_cast<double>(n)));
        }
        numerator = Mul(numerator, z);
        numerator = Mul(numerator, z);
        numerator = Add(numerator, zeta);
        Complex denominator = Scale(m_B[5], 6.0);
        for (int n = 4; n >= 0; --n) {
            denominator = Mul(denominator, z);
            denominator = Add(denominator, Scale(m_B[n], n + 1.0));
        }
        z = Div(numerator, denominator);
    }
    double lambda = m_lambda0 + z.im;
    if (lambda > Pi)
        lambda -= TwoPi;
    else if (lambda < -Pi)
        lambda += TwoPi;
    const double dPsi = z.re;
    double sum = m_D[8];
    for (int n = 7; n >= 0; --n)
        sum = sum * dPsi + m_D[n];
    *latitude = m_phi0 + RadiansPerDegreeNZ * (dPsi / ArcSecondUnits) * sum;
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
