// Cassini-Soldner, EPSG method 9806, after the series of EPSG Guidance Note 7-2 section 3.3.1.
// The class computes neither grid convergence nor scale: it reports both as NotComputedDouble.
#pragma once

#include "Domain/EPSG/Projections/Projection.h"

namespace Domain::EPSG {

class CS_Projection : public Projection {
public:
    explicit CS_Projection(CoordRefSys *crs);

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
    // Meridian distance from the equator to latitude phi (metres).
    double MeridianDistance(double phi) const;
    // The series of the forward for latitude phi (with its sine s and cosine c) and longitude
    // difference L (radians): easting and northing from the false origin (metres); with
    // jacobian, also their derivatives d(x, y)/d(phi, L) in the order dx/dphi, dx/dL, dy/dphi,
    // dy/dL.
    void Series(double phi, double s, double c, double L, double *x, double *y, double jacobian[4]) const;

    // Bound on the Newton steps of the inverse; one or two settle it for any point of the grid.
    static constexpr int MaxNewtonSteps = 4;
    // Beyond this latitude (86 degrees) the inverse checks its position on the forward.
    static constexpr double NearPole = 1.5009831567151233;

    double phi0 = 0.0, lambda0 = 0.0, FE = 0.0, FN = 0.0;
    double M0 = 0.0;
    // Coefficients of the meridian distance series and of its inverse in the footpoint latitude.
    MeridianArcSeries arc; // meridian distance
    double fc2 = 0.0, fc4 = 0.0, fc6 = 0.0, fc8 = 0.0;
    // 1 / (a (1 - e^2/4 - 3e^4/64 - 5e^6/256)), 1 / a and 1 / (1 - e^2).
    double invArcA = 0.0, invA = 0.0, invOneMinusE2 = 0.0;
};

} // namespace Domain::EPSG
