// The authalic (equal-area) latitude of an ellipsoid, shared by the equal-area projections (EPSG
// Guidance Note 7 part 2, Albers and Lambert azimuthal equal area; Snyder, "Map Projections - A
// Working Manual", USGS Professional Paper 1395, 3-11 and 3-18).
//
// q(phi) = (1 - e^2) (sin(phi) / (1 - e^2 sin^2 phi) - 1/(2e) ln((1 - e sin phi) / (1 + e sin phi)))
// is proportional to the area between the equator and the parallel phi; the authalic latitude is
// beta = asin(q / qP), qP = q(90 deg). Going back, the series in e^2 to e^6 gives phi from beta to
// about 2e-10 rad (1.5 mm); one Newton step on q(phi) = q' takes it to rounding.
//
// Header only: the projections call these per point, and they must stay inline.
#pragma once

#include <cmath>

#include "Domain/EPSG/Projections/ProjectionMath.h"
#include "Utils/MathError.h"

namespace Domain::EPSG {

struct AuthalicLatitude {
    // Beyond this sine of the latitude the differences from the pole are taken in the forms that
    // keep their precision there (QPMinusQ); below it the plain ones lose under 3e-16 rad.
    static constexpr double NearPoleSine = 0.9;

    double e = 0.0, e2 = 0.0, invE = 0.0;
    double qP = 0.0;                    // q at the pole, 1 - (1 - e^2)/(2e) ln((1 - e)/(1 + e))
    double s2 = 0.0, s4 = 0.0, s6 = 0.0; // series from authalic to geodetic latitude

    // Constants for the eccentricity e. For a sphere (e = 0) q divides by zero: qP is not finite,
    // which the projections refuse at set-up. Raises X_EMathError where the logarithm fails.
    void Compute(double eccentricity)
    {
        e = eccentricity;
        e2 = e * e;
        invE = 1.0 / e;
        qP = Q(1.0);
        const double e4 = e2 * e2, e6 = e4 * e2;
        s2 = e2 / 3.0 + 31.0 * e4 / 180.0 + 517.0 * e6 / 5040.0;
        s4 = 23.0 * e4 / 360.0 + 251.0 * e6 / 3780.0;
        s6 = 761.0 * e6 / 45360.0;
    }

    // q from the sine of the geodetic latitude; -1/(2e) ln((1 - e sin) / (1 + e sin)) is
    // atanh(e sin) / e.
    double Q(double sinPhi) const
    {
        const double eSin = e * sinPhi;
        return (1.0 - e2) * (sinPhi / (1.0 - eSin * eSin) + ProjectionMath::Atanh(eSin) * invE);
    }

    // qP - q(phi) for a latitude in the north (a southern one by its size), from s = sin(phi) and
    // 1 - s (which the caller computes as cos^2(phi) / (1 + s), keeping its digits up to the pole,
    // where q - qP cancels to nothing):
    //     qP - q = (1 - s)(1 + e^2 s) / (1 - e^2 s^2) + (1 - e^2) atanh(e (1 - s) / (1 - e^2 s)) / e,
    // from atanh(e) - atanh(e s) = atanh(e (1 - s) / (1 - e^2 s)).
    double QPMinusQ(double s, double oneMinusS) const
    {
        const double e2s = e2 * s;
        return oneMinusS * (1.0 + e2s) / (1.0 - e2s * s) +
               (1.0 - e2) * ProjectionMath::Atanh(e * oneMinusS / (1.0 - e2s)) * invE;
    }

    // The same from the sine and cosine of the latitude, for either hemisphere: qP - |q(phi)|.
    double QPMinusAbsQ(double sinPhi, double cosPhi) const
    {
        const double s = std::fabs(sinPhi);
        return QPMinusQ(s, cosPhi * cosPhi / (1.0 + s));
    }

    // The geodetic latitude whose q is qPrime, from its authalic latitude betaPrime.
    // dq / d phi = 2 (1 - e^2) cos(phi) / (1 - e^2 sin^2 phi)^2, zero only at the poles, where the
    // series value is kept.
    double Latitude(double betaPrime, double qPrime) const
    {
        return Latitude(betaPrime, std::sin(betaPrime), std::cos(betaPrime), qPrime);
    }

    // The same from betaPrime with its sine and cosine: the series by Clenshaw's recurrence on
    // sin(2 beta') and cos(2 beta'), and the sine and cosine of the latitude for the Newton step
    // from those of beta' and the series' small correction (a few thousandths of a radian).
    // Near a pole q(phi) - q' is the difference of two numbers that agree in nearly all their
    // digits; where the caller knows qP - |q'| to full precision (`qPMinusAbsQPrime`, not null)
    // the step takes it as (qP - |q'|) - (qP - |q(phi)|), and stays exact up to the pole.
    double Latitude(double betaPrime, double sinB, double cosB, double qPrime,
                    const double *qPMinusAbsQPrime = nullptr) const
    {
        const double sb2 = 2.0 * sinB * cosB, y = 2.0 * (cosB - sinB) * (cosB + sinB);
        const double b2 = s4 + y * s6;
        const double b1 = s2 + y * b2 - s6;
        const double delta = b1 * sb2;
        double phi = betaPrime + delta;
        double sd = 0.0, cd = 1.0;
        ProjectionMath::SinCosSmall(delta, &sd, &cd);
        const double sinPhi = sinB * cd + cosB * sd, cosPhi = cosB * cd - sinB * sd;
        const double w = 1.0 - e2 * sinPhi * sinPhi;
        const double slope = 2.0 * (1.0 - e2) * cosPhi / (w * w);
        if (slope > 0.0 && std::fabs(sinPhi) < 1.0) {
            const double f = qPMinusAbsQPrime != nullptr && std::fabs(sinPhi) > NearPoleSine
                                 ? (sinPhi < 0.0 ? -1.0 : 1.0) * (*qPMinusAbsQPrime - QPMinusAbsQ(sinPhi, cosPhi))
                                 : Q(sinPhi) - qPrime;
            phi -= f / slope;
        }
        return phi;
    }
};

} // namespace Domain::EPSG
