// Transverse Mercator, EPSG method 9807, after EPSG Guidance Note 7-2 section 3.4.1 (the series in
// the third flattening n to n^4). The inverse takes the latitude from the conformal latitude by
// its series in n to n^6, exact to rounding on terrestrial ellipsoids, and by Newton's method on
// the isometric latitude on flatter ones. Convergence and point scale are those of the mapping
// the grid coordinates come from: the transverse Mercator of the conformal sphere and the
// rotation and scale of the series in n (its complex derivative), exact wherever the grid
// coordinates are. PointScaleAndConvergence inverts the grid point and takes both from there.
//
// TMCore holds the constants and the formulas of the ellipsoidal mapping; TM_Projection applies
// scale and false origin, and with its axes reversed also serves the south-orientated form (9808).
#pragma once

#include <cmath>

#include "Domain/EPSG/Projections/Projection.h"

namespace Domain::EPSG {

class TMCore {
public:
    // Bound on the steps of the isometric-latitude iteration. It settles in one or two steps
    // for any finite input; the bound only stops non-finite input from looping for ever.
    static constexpr int MaxIterations = 20;
    // Relative size of the Newton step for tan(latitude) after which the error left is below
    // the resolution of doubles (the error after a step of size s is of order e^2 s^2).
    static constexpr double NewtonTolerance = 1.5e-9;

    // Constants from the ellipsoid (a, e, e^2, e'^2, inverse flattening, 0 for a sphere) and the
    // latitude of natural origin phi0 (radians).
    void Compute(double a, double e, double e2, double ep2, double invF, double phi0);

    // Core forward: latitude and longitude difference omega (radians) to the coordinates B*eta
    // and B*xi - M0 (metres) before k0 and the false origin; with scaleFlag also the convergence
    // (the convention of Projection::Forward) and the point scale factor (k0 included).
    void Forward(double phi, double omega, double k0, double *x, double *y, bool scaleFlag, double *convergence,
                 double *pointScale) const;
    // Core inverse from eta' and xi' (dimensionless); false when the latitude is not finite or
    // its iteration does not settle.
    bool Inverse(double etaP, double xiP, double *phi, double *omega) const;

    double a = 0.0, e = 0.0, e2 = 0.0, ep2 = 0.0;
    double invE2m = 0.0; // 1 / (1 - e^2)
    double n = 0.0, B = 0.0, BOverA = 0.0, M0 = 0.0;
    double h[4] = {0.0, 0.0, 0.0, 0.0};
    double dh[4] = {0.0, 0.0, 0.0, 0.0}; // 2k h_k, the coefficients of the series' derivative
    double hP[4] = {0.0, 0.0, 0.0, 0.0};
    ConformalLatitudeSeries conformal;        // latitude from conformal latitude, series in e (Newton start)
    ConformalLatitudeSeriesN conformalN;      // latitude from conformal latitude, series in n
};

class TM_Projection : public Projection {
public:
    explicit TM_Projection(CoordRefSys *crs);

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

    // Meridian distance of the origin as computed in set-up (metres).
    double GetM0() const { return core.M0; }

protected:
    // axisSign +1: easting and northing; -1: both grid axes reversed about the false origin
    // (westing W = FE - x, southing S = FN - y), the south-orientated form.
    TM_Projection(CoordRefSys *crs, double axisSign);

private:
    // Beyond this longitude from the central meridian (15 degrees) the inverse is checked on the
    // forward.
    static constexpr double SeriesPartLongitude = 0.2617993877991494;
    double phi0 = 0.0, lambda0 = 0.0, k0 = 0.0, FE = 0.0, FN = 0.0;
    double axisSign = 1.0;
    // axisSign * k0 and axisSign / (B k0): negating is exact, so the reversed axes give the
    // same bits as subtracting from the false origin.
    double signedK0 = 0.0, signedInvBk0 = 0.0;
    double invBk0 = 0.0; // 1 / (B k0)
    TMCore core;
};

} // namespace Domain::EPSG
