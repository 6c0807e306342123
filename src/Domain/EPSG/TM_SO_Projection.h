// Transverse Mercator (South Orientated), EPSG method 9808, after EPSG Guidance Note 7-2 section
// 3.4.1.2: the grid axes point west and south, so the easting and northing outputs hold the
// westing W and the southing S.
#pragma once

#include "Domain/EPSG/Projection.h"
#include "Domain/EPSG/TM_Projection.h"

namespace Domain::EPSG {

class TM_SO_Projection : public Projection {
public:
    explicit TM_SO_Projection(CoordRefSys *crs);

    std::string GetName() const override;
    void ReadParameters() override;
    void ComputeConstants() override;
    bool Forward(double latitude, double longitude, double *westing, double *southing, bool scaleFlag,
                 double *convergence, double *pointScale) const override;
    bool Inverse(double westing, double southing, double *latitude, double *longitude) const override;
    void PointScaleAndConvergence(double westing, double southing, double *convergence,
                                  double *pointScale) const override;
    double LineScaleFactor(double westing1, double southing1, double westing2, double southing2) const override;
    double OriginLatitude() const override;
    double OriginLongitude() const override;

private:
    double phi0 = 0.0, lambda0 = 0.0, k0 = 0.0, FE = 0.0, FN = 0.0;
    double invBk0 = 0.0; // 1 / (B k0)
    TMCore core;
};

} // namespace Domain::EPSG
