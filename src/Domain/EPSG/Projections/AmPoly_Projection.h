// American Polyconic (EPSG method 9818), ellipsoidal form of the USGS manual "Map Projections - A
// Working Manual" (Professional Paper 1395). Every parallel is true to scale; the point scale
// reported is the scale along the meridian.
#pragma once

#include "Domain/EPSG/Projections/Projection.h"

namespace Domain::EPSG {

class AmPoly_Projection : public Projection {
public:
    explicit AmPoly_Projection(CoordRefSys *crs);

    std::string GetName() const override;
    void ReadParameters() override;
    void ComputeConstants() override;
    bool Forward(double latitude, double longitude, double *easting, double *northing, bool scaleFlag,
                 double *convergence, double *pointScale) const override;
    // Newton-Raphson iteration of the latitude; false when it does not settle.
    bool Inverse(double easting, double northing, double *latitude, double *longitude) const override;
    void PointScaleAndConvergence(double easting, double northing, double *convergence,
                                  double *pointScale) const override;
    double LineScaleFactor(double easting1, double northing1, double easting2, double northing2) const override;
    double OriginLatitude() const override { return m_phi0; }
    double OriginLongitude() const override { return m_lambda0; }

    // Bound and tolerance (radians) of the inverse's latitude iteration.
    static constexpr int MaxIterations = 50;
    static constexpr double Tolerance = 1e-8;
    // How near a pole's grid point a grid point is that pole (metres).
    static constexpr double PoleGridTolerance = 1e-4;

private:
    double MeridianArc(double phi) const;      // M(phi), metres

    double m_phi0 = 0.0;
    double m_lambda0 = 0.0;
    double m_FE = 0.0;
    double m_FN = 0.0;
    double m_aa = 0.0; // semi-major axis (m)
    double m_ee = 0.0; // eccentricity
    double m_c1 = 0.0, m_c2 = 0.0, m_c3 = 0.0, m_c4 = 0.0;
    double m_M0 = 0.0;
    double m_invOneMinusE2 = 0.0; // 1 / (1 - e^2)
};

} // namespace Domain::EPSG
