// Lambert Conic Conformal, EPSG methods 9801 (1SP) and 9802 (2SP), after EPSG Guidance Note 7-2
// section 3.2.1. The inverse latitude comes from the closed series in the conformal latitude
// rather than the Guidance Note's iteration.
#pragma once

#include "Domain/EPSG/Projections/Projection.h"

namespace Domain::EPSG {

class Lambert_Projection : public Projection {
public:
    explicit Lambert_Projection(CoordRefSys *crs);

    std::string GetName() const override;
    void ReadParameters() override;
    void ComputeConstants() override;
    bool Forward(double latitude, double longitude, double *easting, double *northing, bool scaleFlag,
                 double *convergence, double *pointScale) const override;
    bool Inverse(double easting, double northing, double *latitude, double *longitude) const override;
    void PointScaleAndConvergence(double easting, double northing, double *convergence,
                                  double *pointScale) const override;
    double LineScaleFactor(double easting1, double northing1, double easting2, double northing2) const override;
    double OriginLatitude() const override;
    double OriginLongitude() const override;

private:
    double M(double sinPhi, double cosPhi) const;
    double LnT(double sinPhi, double cosPhi) const;
    // ln m in a form that keeps its digits as e nears 1 (the cone constant's).
    double LnM(double sinPhi, double cosPhi) const;
    // The cone constant of 2SP from the sines and cosines of its two (different) standard
    // parallels, exact to rounding however near they lie.
    double ConeConstant(double s1, double c1, double s2, double c2) const;

    // Parameters (radians, metres, unity).
    double phi0 = 0.0, lambda0 = 0.0, k0 = 0.0, FE = 0.0, FN = 0.0;   // 1SP
    double phi1 = 0.0, phi2 = 0.0, phiF = 0.0, lambdaF = 0.0, EF = 0.0, NF = 0.0; // 2SP

    // Constants: cone constant n, F, radius of the origin parallel, sign of n, the false
    // easting and northing in use, and the coefficients of the inverse latitude series.
    double n = 0.0, F = 0.0, rOrigin = 0.0, sign = 1.0, Estar = 0.0, Nstar = 0.0;
    ConformalLatitudeSeries conformal; // latitude from conformal latitude (inverse)
    double lambdaOrigin = 0.0; // lambda0 (1SP) or lambdaF (2SP)
    double oneMinusE2 = 0.0, oneMinusE = 0.0; // 1 - e^2 and 1 - e
    // From this eccentricity on (as e sin(phi), the limit of the series of ProjectionMath::Atanh)
    // ln t is taken in the form that keeps its digits as e nears 1, and the inverse's latitude
    // by Newton's method in place of the series in e^2.
    static constexpr double FlatEccentricity = 0.1;
    // Bound of the inverse's latitude iteration on those ellipsoids (Newton's method, which
    // settles in a handful of steps).
    static constexpr int MaxIterations = 50;
    double aF = 0.0;           // a F
    // Line scale: latitude, scale factor and northing of the parallel of least scale (the natural
    // origin), and 6 * nu0 * rho0 there.
    double kCentral = 1.0, nCentral = 0.0, sixNuRho = 1.0;
};

} // namespace Domain::EPSG
