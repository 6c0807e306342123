// The ellipsoid's functions of the closed-form projection formulas in quadruple precision (GCC's
// __float128, 34 significant digits), for the tests that settle what doubles cannot: next to a
// pole or between nearly equal standard parallels the differences these formulas take keep some
// 16 digits where doubles keep none.
#pragma once

#include <cmath>

#include <quadmath.h>

namespace ProjectionTest {

using Quad = __float128;
inline const Quad QuadPi = 4 * atanq(1);

struct QuadEllipsoid {
    Quad a, e2, e;
    QuadEllipsoid(double semiMajorAxis, double inverseFlattening)
    {
        const Quad f = 1 / Quad(inverseFlattening);
        a = semiMajorAxis;
        e2 = f * (2 - f);
        e = sqrtq(e2);
    }
    // q of the authalic latitude, from sin(phi).
    Quad Q(Quad s) const { return (1 - e2) * (s / (1 - e2 * s * s) - logq((1 - e * s) / (1 + e * s)) / (2 * e)); }
    // m = cos(phi) / sqrt(1 - e^2 sin^2 phi) and t = tan(pi/4 - phi/2) / ((1 - e sin) / (1 + e sin))^(e/2).
    Quad M(Quad phi) const { return cosq(phi) / sqrtq(1 - e2 * sinq(phi) * sinq(phi)); }
    Quad T(Quad phi) const
    {
        const Quad s = sinq(phi);
        return tanq(QuadPi / 4 - phi / 2) / powq((1 - e * s) / (1 + e * s), e / 2);
    }
};

// The latitude in quadruple precision; the double nearest a pole is the pole (the latitude 90
// degrees given), as the projections take it.
inline Quad QuadLatitude(double lat)
{
    return std::fabs(lat) == M_PI / 2.0 ? std::copysign(1.0, lat) * QuadPi / 2 : Quad(lat);
}

} // namespace ProjectionTest
