// Mercator, EPSG methods 9804 (variant A, scale factor at the equator given) and 9805 (variant B,
// latitude of the standard parallel given), after EPSG Guidance Note 7-2 section 3.5.1. The
// inverse latitude comes from the closed series in the conformal latitude.
#pragma once

#include "Domain/EPSG/Projections/Projection.h"

namespace Domain::EPSG {

class Mercator_Projection : public Projection {
public:
    explicit Mercator_Projection(CoordRefSys *crs);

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
    double PointScale(double phi) const;

    double phi0 = 0.0, lambda0 = 0.0, k0 = 0.0, phi1 = 0.0, FE = 0.0, FN = 0.0;
    // a * k0 and the coefficients of the inverse latitude series.
    double ak0 = 0.0;
    ConformalLatitudeSeries conformal; // latitude from conformal latitude (inverse)
};

} // namespace Domain::EPSG
