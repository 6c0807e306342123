// Polar Stereographic, EPSG methods 9810 (variant A), 9829 (variant B) and 9830 (variant C), after
// EPSG Guidance Note 7-2 section 3.5.2. The pole is chosen by the sign of the latitude parameter;
// the inverse latitude comes from the closed series in the conformal latitude.
#pragma once

#include "Domain/EPSG/Projections/Projection.h"

namespace Domain::EPSG {

class PS_Projection : public Projection {
public:
    explicit PS_Projection(CoordRefSys *crs);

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
    double m(double phi) const;
    double t(double phi) const;

    // Parameters: phi0 (A), phiF (B, C), the longitude of origin and k0 (A), the false easting
    // and northing (A, B) or the easting and northing at the false origin (C).
    double phi0 = 0.0, phiF = 0.0, lambda0 = 0.0, k0 = 0.0, FE = 0.0, FN = 0.0, EF = 0.0, NF = 0.0;
    // Constants.
    bool south = false;
    double Estar = 0.0, Nstar = 0.0, K = 0.0, tF = 0.0, mF = 0.0, rhoF = 0.0;
    ConformalLatitudeSeries conformal; // latitude from conformal latitude (inverse)
    double rhoFactor = 0.0;            // rho / t: rhoF / tF (variant C, south), else 2 a k0 / K
};

} // namespace Domain::EPSG
