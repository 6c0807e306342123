// Small numerical helpers that the projections call per point: the sine, cosine, hyperbolic sine
// and cosine of the small corrections of their series, and e atanh(e sin(phi)), the difference of
// the isometric latitude of the ellipsoid and that of the sphere, summed as a power series.
// Each is exact to the resolution of doubles in the range where it takes the short way and hands
// everything else to the library.
//
// Header only: they must stay inline on the per-point path.
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Utils/MathError.h"

namespace Domain::EPSG::ProjectionMath {

// Below this size the Taylor series to x^7 (x^8 for the cosines) are exact in doubles.
inline constexpr double SmallAngle = 0.05;

// Taylor coefficients 1/k! (multiplications: a division by a constant is not turned into one).
inline constexpr double F2 = 1.0 / 2.0, F3 = 1.0 / 6.0, F4 = 1.0 / 24.0, F5 = 1.0 / 120.0, F6 = 1.0 / 720.0,
                        F7 = 1.0 / 5040.0, F8 = 1.0 / 40320.0;

inline void SinCosSmall(double x, double *s, double *c)
{
    if (std::fabs(x) < SmallAngle) {
        const double x2 = x * x;
        *s = x * (1.0 - x2 * (F3 - x2 * (F5 - x2 * F7)));
        *c = 1.0 - x2 * (F2 - x2 * (F4 - x2 * (F6 - x2 * F8)));
    } else {
        *s = std::sin(x);
        *c = std::cos(x);
    }
}

inline void SinhCoshSmall(double x, double *sh, double *ch)
{
    if (std::fabs(x) < SmallAngle) {
        const double x2 = x * x;
        *sh = x * (1.0 + x2 * (F3 + x2 * (F5 + x2 * F7)));
        *ch = 1.0 + x2 * (F2 + x2 * (F4 + x2 * (F6 + x2 * F8)));
    } else {
        *sh = std::sinh(x);
        *ch = std::cosh(x);
    }
}

// atanh(y), for y = e sin(phi). For |y| below 0.1 (every terrestrial ellipsoid) it is summed as
// its odd power series to y^17 (error below 1e-19 relative), in Estrin's order to keep the chain
// of dependent operations short; otherwise the library computes it (and raises at |y| = 1).
inline double Atanh(double y)
{
    if (std::fabs(y) < 0.1) {
        // atanh(y) / y = sum c_k z^k, z = y^2, c_k = 1 / (2k + 1).
        const double z = y * y, z2 = z * z, z4 = z2 * z2;
        const double p01 = 1.0 + z * (1.0 / 3), p23 = 1.0 / 5 + z * (1.0 / 7);
        const double p45 = 1.0 / 9 + z * (1.0 / 11), p67 = 1.0 / 13 + z * (1.0 / 15);
        const double p03 = p01 + z2 * p23, p47 = p45 + z2 * p67;
        return y * (p03 + z4 * (p47 + z4 * (1.0 / 17)));
    }
    return checked::atanh(y);
}

// e atanh(y), for y = e sin(phi).
inline double EAtanh(double e, double y) { return e * Atanh(y); }

// sinh(v) and cosh(v) for v = e atanh(y); v is under 0.01 on terrestrial ellipsoids, where the
// Taylor series serve.
inline void SinhCoshOfEAtanh(double e, double y, double *sh, double *ch) { SinhCoshSmall(EAtanh(e, y), sh, ch); }

// ((1 + y) / (1 - y))^(e/2) = exp(e atanh(y)) for y = e sin(phi), the factor by which the
// conformal functions of the ellipsoid differ from those of the sphere.
inline double ExpEAtanh(double e, double y)
{
    double sh = 0.0, ch = 1.0;
    SinhCoshOfEAtanh(e, y, &sh, &ch);
    return ch + sh;
}

// tan(phi) for the latitude phi whose conformal latitude has the tangent tauPrime (the sinh of
// the isometric latitude), for the eccentricity e and oneMinusE2 = 1 - e^2, by Newton's method on
// t = tan(phi): tau' = t sqrt(1 + sigma^2) - sigma sqrt(1 + t^2), sigma = sinh(e atanh(e sin(phi))).
// It serves ellipsoids of any flattening, where the series from the conformal latitude stop
// short. Unlike an iteration on phi itself, whose steps next to a pole are differences of two
// angles next to pi/2 (it stopped 3 cm short of a pole, or failed on a tangent beyond it), every
// quantity keeps its relative precision up to the pole, where t is 1e16 and more. False when it
// does not settle within maxIterations steps or leaves the finite numbers (a not-a-number tau').
inline bool TanLatitudeFromConformal(double e, double oneMinusE2, double tauPrime, int maxIterations, double *tanPhi)
{
    double t = std::fabs(tauPrime) > 70.0 ? tauPrime * std::exp(EAtanh(e, e)) : tauPrime / oneMinusE2;
    const double stop = std::sqrt(DBL_EPSILON) / 10.0 * std::max(1.0, std::fabs(tauPrime));
    for (int iteration = 0; iteration < maxIterations; ++iteration) {
        const double hypotTau = std::hypot(1.0, t);
        const double sigma = std::sinh(EAtanh(e, e * (t / hypotTau)));
        const double tauPrimeI = std::hypot(1.0, sigma) * t - sigma * hypotTau;
        const double step =
            (tauPrime - tauPrimeI) * (1.0 + oneMinusE2 * t * t) / (oneMinusE2 * hypotTau * std::hypot(1.0, tauPrimeI));
        t += step;
        if (!std::isfinite(t))
            return false;
        if (!(std::fabs(step) >= stop)) {
            *tanPhi = t;
            return true;
        }
    }
    return false;
}

// tan(pi/4 - phi/2) from the sine and cosine of phi, in the form without cancellation on either
// side of the equator: cos / (1 + sin) in the north, (1 - sin) / cos in the south.
inline double TanHalfColatitude(double sinPhi, double cosPhi)
{
    return sinPhi >= 0.0 ? cosPhi / (1.0 + sinPhi) : (1.0 - sinPhi) / cosPhi;
}

// 1 + cos(d), d the arc on a sphere between a point of latitude chi0 (its sine and cosine) and a
// point of latitude chi at the longitude difference dLambda (the sines and cosines). On the far
// side (below 0.5) it is taken as half the squared chord from the point to the antipode of the
// first, which keeps its digits where the sum cancels to nothing next to that antipode.
inline double OnePlusCosArc(double sinChi0, double cosChi0, double sinChi, double cosChi, double sinDL, double cosDL)
{
    const double sum = 1.0 + sinChi * sinChi0 + cosChi * cosChi0 * cosDL;
    if (sum >= 0.5)
        return sum;
    const double x = cosChi * cosDL + cosChi0, y = cosChi * sinDL, z = sinChi + sinChi0;
    return 0.5 * (x * x + y * y + z * z);
}

} // namespace Domain::EPSG::ProjectionMath
